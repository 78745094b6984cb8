// The preview knobs' arithmetic: seek knob for a position, seek time for a
// knob, drag steps at the limits, volume for a knob.
#include "app/preview_knobs.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corvane {
namespace {

TEST(PreviewKnobs, SeekKnobFollowsThePosition) {
    constexpr std::int64_t D = 10'000'000;  // 10 s
    const struct {
        std::int64_t position, duration;
        int left;
    } cases[] = {
        {0, D, 445},
        {D / 2, D, 630},         // half way: 445 + 185
        {D - 1, D, 814},         // 369.99... truncates to 369
        {D, D, 814},             // the end itself stays on the bar (445 + 370 would be 815)
        {D + 2'000'000, D, 814},  // a clock that runs past the reported duration
        {-40'000, D, 445},        // a negative start time
        {5'000'000, 0, 445},      // no duration: the knob stays at the start
        {5'000'000, -1, 445},
        {INT64_MAX / 2, INT64_MAX, 629},  // no overflow on absurd durations (just under half)
    };
    for (const auto& c : cases)
        EXPECT_EQ(SeekKnobLeftFor(c.position, c.duration), c.left) << c.position << " of " << c.duration;
}

TEST(PreviewKnobs, SeekTargetIsKnobOffsetTimesRoundedStep) {
    const struct {
        int left;
        std::int64_t duration, target;
    } cases[] = {
        {445, 10'000'000, 0},
        // The right limit asks for 369/370 of the file: 369 x round(27027.03).
        {814, 10'000'000, 369 * 27027},
        {630, 10'000'000, 185 * 27027},
        // Halves of the step go to the even neighbour.
        {446, 925, 2},   // 925 / 370 = 2.5 -> 2
        {446, 1295, 4},  // 3.5 -> 4
        {446, 1296, 4},  // 3.503 -> 4
        {446, 184, 0},   // 0.497 -> 0
        {446, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SeekTargetFor(c.left, c.duration), c.target) << c.left << " " << c.duration;
}

TEST(PreviewKnobs, RoundHalfEvenOnBothSides) {
    const struct {
        std::int64_t n, d, q;
    } cases[] = {{5, 2, 2}, {7, 2, 4}, {-5, 2, -2}, {-7, 2, -4}, {-6, 4, -2}, {-5, 4, -1}, {1, 3, 0}, {2, 3, 1}};
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.n, c.d), c.q) << c.n << "/" << c.d;
}

TEST(PreviewKnobs, DragStepsStopShortOfTheLimits) {
    const struct {
        int left, dx, low, high, result;
    } cases[] = {
        {445, 5, 444, 815, 450},
        {810, 4, 444, 815, 814},   // the last pixel is reachable
        {810, 5, 444, 815, 810},   // a step past the end does not move the knob
        {446, -1, 444, 815, 445},
        {445, -1, 444, 815, 445},
        {772, -1, 771, 812, 772},  // volume: 772..811 while dragged
        {810, 1, 771, 812, 811},
        {811, 1, 771, 812, 811},   // the resting place 812 is not reached by dragging
    };
    for (const auto& c : cases)
        EXPECT_EQ(DraggedLeft(c.left, c.dx, c.low, c.high), c.result) << c.left << "+" << c.dx;
}

TEST(PreviewKnobs, VolumeIsSixStepsPerPixel) {
    const struct {
        int left, volume;
    } cases[] = {{772, 0}, {773, 6}, {793, 126}, {811, 234}, {812, 240}};
    for (const auto& c : cases) EXPECT_EQ(VolumeForKnob(c.left), c.volume) << c.left;
}

// A longer bar gives the same share of the file or of the volume for the
// same share of its travel; at the default bars the figures are the ones
// above.
TEST(PreviewKnobs, LongerBarsKeepTheProportions) {
    constexpr std::int64_t D = 10'000'000;
    const KnobBar seek2{445, 740, 446};  // twice the default travel
    const KnobBar seek3{445, 1110, 446};
    const struct {
        std::int64_t position;
        int atDefault, atDouble, atTriple;
    } seeks[] = {
        {0, 445, 445, 445},
        {D / 4, 537, 630, 722},
        {D / 2, 630, 815, 1000},
        {D, 814, 1184, 1554},  // the last pixel of each travel
    };
    for (const auto& c : seeks) {
        EXPECT_EQ(SeekKnobLeftFor(c.position, D), c.atDefault) << c.position;
        EXPECT_EQ(SeekKnobLeftFor(c.position, D, kSeekBar), c.atDefault) << c.position;
        EXPECT_EQ(SeekKnobLeftFor(c.position, D, seek2), c.atDouble) << c.position;
        EXPECT_EQ(SeekKnobLeftFor(c.position, D, seek3), c.atTriple) << c.position;
    }
    // Half of each bar asks for half of the file, within one step of the bar.
    EXPECT_EQ(SeekTargetFor(630, D), 185 * 27027);
    EXPECT_EQ(SeekTargetFor(815, D, seek2), 370 * 13514);  // round(13513.51)
    EXPECT_EQ(SeekTargetFor(1000, D, seek3), 555 * 9009);
    for (const KnobBar& bar : {kSeekBar, seek2, seek3})
        EXPECT_NEAR(static_cast<double>(SeekTargetFor(bar.knobLeft + bar.travel / 2, D, bar)), D / 2.0,
                    static_cast<double>(D) / bar.travel);

    // Volume: 240 at the resting place of any bar, proportional between.
    const KnobBar volume2{1000, 80, 1000};
    const struct {
        int left, volume;
    } volumes[] = {{1000, 0}, {1001, 3}, {1020, 60}, {1040, 120}, {1079, 237}, {1080, 240}};
    for (const auto& c : volumes) EXPECT_EQ(VolumeForKnob(c.left, volume2), c.volume) << c.left;
    EXPECT_EQ(VolumeForKnob(kVolumeBar.End()), kVolumeAtRest);
}

TEST(PreviewKnobs, ResizedBarsKeepTheKnobsShare) {
    const KnobBar wide{445, 740, 446};
    const KnobBar movedVolume{1100, 40, 1100};
    const struct {
        int left;
        KnobBar from, to;
        int result;
    } cases[] = {
        {445, kSeekBar, wide, 445},
        {630, kSeekBar, wide, 815},
        {814, kSeekBar, wide, 1183},
        {815, wide, kSeekBar, 630},     // back: 370 x 370 / 740
        {1184, wide, kSeekBar, 814},
        {792, kVolumeBar, movedVolume, 1120},
        {812, kVolumeBar, movedVolume, 1140},  // the resting place stays the resting place
        {1140, movedVolume, kVolumeBar, 812},
    };
    for (const auto& c : cases) EXPECT_EQ(RescaledKnobLeft(c.left, c.from, c.to), c.result) << c.left;
}

TEST(PreviewKnobs, PressOnTheBarPutsTheKnobsCentreThere) {
    const struct {
        KnobBar bar;
        int x, knobWidth, left;
    } cases[] = {
        {kSeekBar, 636, 13, 630},
        {kSeekBar, 445, 13, 445},  // the knob cannot leave the bar
        {kSeekBar, 900, 13, 814},
        {kVolumeBar, 790, 10, 785},
        {kVolumeBar, 820, 10, 811},  // a press never reaches the resting place, as a drag does not
        {kVolumeBar, 700, 10, 772},
    };
    for (const auto& c : cases) EXPECT_EQ(c.bar.LeftForPress(c.x, c.knobWidth), c.left) << c.x;
}

}  // namespace
}  // namespace corvane
