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

}  // namespace
}  // namespace corvane
