#pragma once
// The arithmetic of the preview's two knobs: where the seek knob sits for a
// play position, which time a dragged knob asks for, how far a drag step may
// move a knob, and the volume a volume knob position stands for. Positions
// are the knobs' left edges in client pixels of the main window.

#include <cstdint>

namespace corvane {

// Seek bar: the knob's left edge travels 445..814, 370 pixels for the whole
// file; the fill starts at 446.
inline constexpr int kSeekKnobLeft = 445;
inline constexpr int kSeekKnobRight = 814;
inline constexpr int kSeekTravel = 370;
inline constexpr int kSeekFillLeft = 446;

// Volume bar: the knob is dragged over 772..811 and rests at 812 with the
// fill 45 wide; each pixel is 6 volume steps.
inline constexpr int kVolumeKnobLeft = 772;
inline constexpr int kVolumeKnobRight = 811;
inline constexpr int kVolumeKnobRest = 812;
inline constexpr int kVolumeFillLeft = 772;
inline constexpr int kVolumeFillRestWidth = 45;
inline constexpr int kVolumeStep = 6;

// The seek knob's left edge for a play position: 445 + (370 x position) div
// duration. A duration of 0 or less leaves the knob at the start, and no
// position (a clock running past the reported duration, a negative time)
// puts it outside 445..814.
int SeekKnobLeftFor(std::int64_t positionUs, std::int64_t durationUs);

// The time a dragged seek knob asks for: (left - 445) x round(duration /
// 370), the quotient rounded to the nearest integer with halves to even.
// The right limit 814 therefore asks for 369/370 of the file, not its end.
std::int64_t SeekTargetFor(int knobLeft, std::int64_t durationUs);

// One drag step: left + dx when that lies strictly between lowExclusive and
// highExclusive, else left unchanged (the knob stops rather than jumping
// to the limit).
int DraggedLeft(int left, int dx, int lowExclusive, int highExclusive);

// The player volume for a volume knob position: (left - 772) x 6; 240 at
// the resting place 812.
int VolumeForKnob(int knobLeft);

// Round-half-to-even of numerator / denominator (denominator > 0).
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator);

}  // namespace corvane
