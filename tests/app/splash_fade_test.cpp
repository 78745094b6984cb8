/*
 * These tests drive the splash fade as a state machine, calling its tick and mouse handlers by
 * hand instead of running timers, then reading alpha, level and which timer is on. The fade rises
 * from 0 to 255 in steps of 15, then holds. A hold tick, or a second mouse call, starts a fall in
 * steps of 10 until the splash closes. A mouse call during the rise jumps straight to full, and
 * mouse calls during the fall change nothing.
 */
#include "app/splash_fade.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane {
namespace {

// Runs fade ticks until the fade timer stops, collecting the alpha each tick
// sets (the first tick after the fade-in only switches to holding).
std::vector<int> RunFade(SplashFade& f) {
    std::vector<int> alphas;
    // The guard ends the loop after 1000 ticks, so a fade that never stops its timer fails the
    // comparison instead of hanging the test.
    for (int guard = 0; f.fadeTimerOn() && guard < 1000; ++guard) {
        const int before = f.level();
        f.FadeTick();
        if (before <= 255) alphas.push_back(f.alpha());
    }
    return alphas;
}

std::vector<int> Steps(int from, int to, int step) {
    std::vector<int> v;
    // Steps includes `to` when a step lands on it exactly; for example, Steps(255, 5, -10) gives
    // 255, 245, ..., 5, which is 26 values.
    for (int a = from; step > 0 ? a <= to : a >= to; a += step) v.push_back(a);
    return v;
}

TEST(SplashFadeTest, FadesInHoldsAndFadesOut) {
    SplashFade f;
    f.Start();
    EXPECT_EQ(f.alpha(), 0);
    EXPECT_TRUE(f.fadeTimerOn());
    const std::vector<int> in = RunFade(f);
    EXPECT_EQ(in, Steps(0, 255, 15));  // 18 ticks: 0, 15, ..., 255
    EXPECT_EQ(in.size(), 18u);
    EXPECT_TRUE(f.holdTimerOn());
    EXPECT_FALSE(f.fadeTimerOn());
    // During the hold, the level stays at 255.
    EXPECT_EQ(f.level(), 255);
    EXPECT_FALSE(f.closed());

    f.HoldTick();
    EXPECT_TRUE(f.fadingOut());
    EXPECT_FALSE(f.holdTimerOn());
    const std::vector<int> out = RunFade(f);
    EXPECT_EQ(out, Steps(255, 5, -10));  // 26 ticks: 255, 245, ..., 5
    EXPECT_EQ(out.size(), 26u);
    EXPECT_TRUE(f.closed());
}

TEST(SplashFadeTest, PressDuringFadeInJumpsToFullAndReleaseStartsFadeOut) {
    SplashFade f;
    f.Start();
    f.FadeTick();
    f.FadeTick();  // alpha 15, level 30
    f.MouseButton();  // press
    EXPECT_EQ(f.alpha(), 255);
    EXPECT_EQ(f.level(), 255);
    EXPECT_FALSE(f.fadeTimerOn());
    EXPECT_TRUE(f.holdTimerOn());
    f.MouseButton();  // release: as a hold tick
    EXPECT_TRUE(f.fadingOut());
    EXPECT_TRUE(f.fadeTimerOn());
    EXPECT_FALSE(f.holdTimerOn());
    // After the jump, the fall starts from 255 exactly as it does after a full fade-in.
    EXPECT_EQ(RunFade(f), Steps(255, 5, -10));
}

TEST(SplashFadeTest, ClicksDuringFadeOutChangeNothing) {
    SplashFade f;
    f.Start();
    RunFade(f);
    f.HoldTick();
    f.FadeTick();
    f.FadeTick();  // alpha 245, level 235
    f.MouseButton();
    f.MouseButton();
    // Level 235 after two fall ticks is left as it was by both mouse calls, and the fade timer
    // keeps running.
    EXPECT_EQ(f.level(), 235);
    EXPECT_TRUE(f.fadingOut());
    EXPECT_TRUE(f.fadeTimerOn());
}

}  // namespace
}  // namespace corvane
