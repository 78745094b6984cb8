#pragma once
// The arithmetic of the preview's two knobs: where the seek knob sits for a
// play position, which time a dragged knob asks for, how far a drag step may
// move a knob, and the volume a volume knob position stands for. Positions
// are the knobs' left edges in client pixels of the main window.
//
// Each knob runs along a bar (KnobBar): everything is a proportion of the
// bar's travel, so that a window that grows gives the same share of the file
// or of the volume for the same share of the bar. At the window's default
// size the bars are kSeekBar and kVolumeBar, which give the figures written
// beside each function.

#include <cstdint>

namespace corvane {

struct KnobBar {
    int knobLeft = 0;  // the knob's left edge at the start of the bar
    int travel = 1;    // pixels the knob's left edge travels for the whole range (> 0)
    int fillLeft = 0;  // where the bar's filled part starts

    // The first left edge past the end of the travel (the seek bar never
    // puts its knob there; the volume knob rests there).
    int End() const { return knobLeft + travel; }
    // Where the knob's left edge lands for a press at x on the bar: the
    // knob's centre goes under the pointer, within knobLeft..End()-1.
    int LeftForPress(int x, int knobWidth) const;
};

// Seek bar at the default size: the knob's left edge travels 445..814, 370
// pixels for the whole file; the fill starts at 446.
inline constexpr KnobBar kSeekBar{445, 370, 446};
inline constexpr int kSeekKnobLeft = kSeekBar.knobLeft;

// Volume bar at the default size: the knob is dragged over 772..811 and
// rests at 812 with the fill 45 wide (5 pixels past the travel); the
// resting place stands for volume 240, each pixel for 6 steps.
inline constexpr KnobBar kVolumeBar{772, 40, 772};
inline constexpr int kVolumeAtRest = 240;
inline constexpr int kVolumeFillPastRest = 5;

// The seek knob's left edge for a play position: knobLeft + (travel x
// position) div duration (445 + 370 x position div duration by default). A
// duration of 0 or less leaves the knob at the start, and no position (a
// clock running past the reported duration, a negative time) puts it past
// the last pixel of the travel.
int SeekKnobLeftFor(std::int64_t positionUs, std::int64_t durationUs, const KnobBar& bar = kSeekBar);

// The time a dragged seek knob asks for: (left - knobLeft) x round(duration
// / travel), the quotient rounded to the nearest integer with halves to
// even. The last pixel of the travel (814 by default) therefore asks for
// (travel - 1) / travel of the file, not its end.
std::int64_t SeekTargetFor(int knobLeft, std::int64_t durationUs, const KnobBar& bar = kSeekBar);

// One drag step: left + dx when that lies strictly between lowExclusive and
// highExclusive, else left unchanged (the knob stops rather than jumping
// to the limit).
int DraggedLeft(int left, int dx, int lowExclusive, int highExclusive);

// The player volume for a volume knob position: (left - knobLeft) x 240 /
// travel, (left - 772) x 6 by default; 240 at the resting place End().
int VolumeForKnob(int knobLeft, const KnobBar& bar = kVolumeBar);

// The left edge that keeps a knob's share of its bar when the bar changes
// (a window resized): the offset scaled by the travels, rounded down; the
// resting place past the travel maps to the new one.
int RescaledKnobLeft(int left, const KnobBar& from, const KnobBar& to);

// Round-half-to-even of numerator / denominator (denominator > 0).
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator);

}  // namespace corvane
