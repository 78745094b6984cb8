/*
 * Checks the slider maths: each knob's left edge maps linearly onto a value range and back with
 * rounding. Also covers the drag bound, the seek bar and the playback speed list.
 */
#include "editors/knob_math.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(KnobMath, OpacityEndsAndBack) {
    struct Case {
        int L, opacity, percent;
    } cases[] = {{551, 0, 0}, {711, 255, 100}, {631, 128, 50}};  // 80 * 255 / 160 = 127.5 -> 128
    for (const auto& c : cases) {
        // The opacity track is 551 .. 711, 160 pixels for 0 .. 255.
        EXPECT_EQ(OpacityAtLeft(c.L), c.opacity);
        EXPECT_EQ(OpacityPercent(c.opacity), c.percent);
    }
    EXPECT_EQ(LeftForOpacity(255), 711);
    EXPECT_EQ(LeftForOpacity(0), 551);
}

TEST(KnobMath, RotationWithTurns) {
    EXPECT_EQ(BaseAngleAtLeft(711), 360);
    EXPECT_EQ(AngleAtLeft(711, 3), 1080);
    EXPECT_EQ(BaseAngleAtLeft(551), 0);
    EXPECT_EQ(AngleAtLeft(552, 1), 2);  // 2.25 -> 2
    EXPECT_EQ(LeftForBaseAngle(360), 711);
    // Turns are the angle over the base, and a zero base counts as one turn.
    EXPECT_EQ(TurnsFor(1080, 360), 3);
    EXPECT_EQ(TurnsFor(0, 0), 1);
}

TEST(KnobMath, TileGap) {
    EXPECT_EQ(TileGapAtLeft(639), 0);
    EXPECT_EQ(TileGapAtLeft(711), 100);
    EXPECT_EQ(LeftForTileGap(100), 711);
    // The gap track is 639 .. 711, so 50 lies 36 pixels in, at 675.
    EXPECT_EQ(LeftForTileGap(50), 675);
}

TEST(KnobMath, DragStaysStrictlyInsideTheWidenedTrack) {
    struct Case {
        int left, dx;
        std::optional<int> to;
    } cases[] = {
        {560, -9, 551},
        {560, -10, std::nullopt},  // 550 is outside 550 < L
        {700, 11, 711},
        {700, 12, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(KnobDragTo(c.left, c.dx, kOpacityTrack), c.to);
}

TEST(KnobMath, SeekKnob) {
    const int64_t D = 10000000;  // round(D / 433) = 23095
    EXPECT_EQ(SeekTimeAtLeft(27, D), 0);
    // 100 pixels past 27 give 100 × 23095; the step is rounded before it is multiplied.
    EXPECT_EQ(SeekTimeAtLeft(127, D), 2309500);
    EXPECT_EQ(SeekLeftForPosition(0, D), 27);
    EXPECT_EQ(SeekLeftForPosition(5000000, D), 243);  // 433 * 5e6 / 1e7 = 216.5 -> 216
    EXPECT_FALSE(SeekTimeAtLeft(100, -1).has_value());
    // A duration of zero or less gives no value.
    EXPECT_FALSE(SeekLeftForPosition(100, 0).has_value());
}

TEST(KnobMath, SpeedList) {
    const int expected[] = {33, 40, 42, 66, 125, 250};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PlaybackIntervalMs(i), expected[i]);
    EXPECT_EQ(PlaybackIntervalMs(-1), kInitialPlaybackIntervalMs);
}

}  // namespace
}  // namespace corvane
