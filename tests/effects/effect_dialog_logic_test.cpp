/*
 * Checks the integer arithmetic behind the effect dialog. It covers how a value knob's left edge
 * maps to an effect setting and back, and which EffectValues field each effect index edits. It
 * also covers how the position knob converts between pixels and time, and which times are tried
 * when stepping back from a seek point.
 */
#include "effects/effect_dialog_logic.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(EffectDialogLogic, ValueKnobScales) {
    struct Case {
        int effect, L, value;
    } cases[] = {
        {0, 524, 255}, {0, 108, -255}, {0, 316, 0}, {1, 420, 128}, {2, 212, -128},
        {3, 108, 0},   {3, 524, 100},  {3, 191, 20}, {4, 524, 10}, {6, 316, 5},
        {7, 524, 255}, {7, 108, 0},    {8, 524, 10}, {8, 150, 1},
    };
    // Effects 0 to 2 are signed with zero at 316, so 108..524 spans -255..255; the others start at
    // zero at 108 and reach their own top at 524, such as 100 for effect 3 or 10 for effect 8.
    for (const auto& c : cases) EXPECT_EQ(EffectValueAtLeft(c.effect, c.L), c.value) << c.effect << " at " << c.L;
    struct Back {
        int effect, value, L;
    } backs[] = {{3, 20, 191}, {0, 255, 524}, {0, -255, 108}, {0, 0, 316}, {4, 10, 523}, {7, 255, 523}, {3, 100, 523}};
    // The way back is not an exact inverse: value 10 of effect 4 and 255 of effect 7 give 523, one
    // pixel short of the 524 that reads them.
    for (const auto& b : backs) EXPECT_EQ(EffectLeftForValue(b.effect, b.value), b.L) << b.effect << " " << b.value;
    for (int e = 0; e < kDialogEffectCount; ++e) EXPECT_EQ(EffectZeroLeft(e), e < 3 ? 316 : 108);
}

TEST(EffectDialogLogic, EachButtonEditsItsOwnSetting) {
    for (int e = 0; e < kDialogEffectCount; ++e) {
        EffectValues v;
        EffectSetting(v, e) = 7;
        int set = 0;
        for (int other = 0; other < kDialogEffectCount; ++other) set += EffectSetting(v, other) == 7;
        EXPECT_EQ(set, 1) << DialogEffectName(e);
        // No dialog index reaches Mirror or Flip.
        EXPECT_EQ(v.Mirror + v.Flip, 0);
    }
    EXPECT_STREQ(DialogEffectName(8), "Old Film");
    EffectValues v;
    EffectSetting(v, 8) = 3;
    EXPECT_EQ(v.OldFilm, 3);
}

TEST(EffectDialogLogic, PositionKnob) {
    const int64_t D = 5700000;  // round(D / 570) = 10000
    EXPECT_EQ(DialogSeekTime(38, D), 0);
    EXPECT_EQ(DialogSeekTime(138, D), 1000000);
    EXPECT_EQ(DialogSeekTime(100, 0), std::nullopt);
    EXPECT_EQ(DialogKnobForPosition(0, D), 37);
    EXPECT_EQ(DialogKnobForPosition(D, D), 608);
    // Positions past the duration stop at 608, the first left edge that DialogKnobInTrack rejects.
    EXPECT_EQ(DialogKnobForPosition(D * 3, D), 608);
    EXPECT_EQ(DialogKnobForPosition(10, -1), std::nullopt);
    struct Track {
        int L;
        bool in;
    } tracks[] = {{36, false}, {37, true}, {607, true}, {608, false}};
    for (const auto& t : tracks) EXPECT_EQ(DialogKnobInTrack(t.L), t.in) << t.L;
    EXPECT_TRUE(ValueKnobInTrack(108));
    EXPECT_TRUE(ValueKnobInTrack(524));
    EXPECT_FALSE(ValueKnobInTrack(107));
    EXPECT_FALSE(ValueKnobInTrack(525));
}

TEST(EffectDialogLogic, BackOffStopsAtTheStart) {
    std::vector<int64_t> tries;
    for (int step = 0;; ++step) {
        const auto t = BackOffTime(25000, step);
        if (!t) break;
        tries.push_back(*t);
    }
    // Steps of 10000 back from 25000; the step that would pass the start is clamped to 0 once, and
    // the next step yields nullopt.
    EXPECT_EQ(tries, (std::vector<int64_t>{25000, 15000, 5000, 0}));
    EXPECT_EQ(BackOffTime(0, 0), std::nullopt);
    EXPECT_EQ(BackOffTime(20000, 2), 0);
    EXPECT_EQ(BackOffTime(20000, 3), std::nullopt);
}

}  // namespace
}  // namespace corvane
