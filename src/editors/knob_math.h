#pragma once
// Values of the editors' slider knobs. A knob is a picture moved
// horizontally along a printed track; its value is a linear function of its
// left edge L. The tables hold each knob's track and its mapping both ways.

#include "widgets/knob_track.h"

#include <cstdint>
#include <optional>

namespace corvane {

constexpr KnobTrack kOpacityTrack{551, 711};
constexpr KnobTrack kRotateTrack{551, 711};
constexpr KnobTrack kTileGapTrack{639, 711};
constexpr KnobTrack kSeekTrack{27, 459};
constexpr int kSeekRestLeft = 26;  // the seek knob's place while nothing plays
constexpr int kSeekFillLeft = 28;  // where the filled part of the seek track starts

// Opacity 0..255 from L, its label in percent, and L from an opacity.
int OpacityAtLeft(int L);
int OpacityPercent(int opacity);
int LeftForOpacity(int opacity);

// The rotation knob: BaseAngle 0..360 from L, Angle for a number of turns,
// and L from a BaseAngle.
int BaseAngleAtLeft(int L);
int64_t AngleAtLeft(int L, int turns);
int LeftForBaseAngle(int baseAngle);
// The turns box shown for a key: Angle div BaseAngle, 1 when BaseAngle is 0.
int TurnsFor(int64_t angle, int baseAngle);

// The tile gap 0..100 from L and L from a gap.
int TileGapAtLeft(int L);
int LeftForTileGap(int gap);

// The seek knob: the time at L, (L - 27) * round(D / 433), and L for a
// decoded position, (433 * p) div D + 27. Unknown durations give nullopt.
std::optional<int64_t> SeekTimeAtLeft(int L, int64_t D);
std::optional<int> SeekLeftForPosition(int64_t p, int64_t D);

// The playback timer's interval for an item of the speed list (30, 25, 24,
// 15, 8, 4 frames per second).
int PlaybackIntervalMs(int speedIndex);
// Before the list is first changed the timer runs at this interval.
constexpr int kInitialPlaybackIntervalMs = 30;

}  // namespace corvane
