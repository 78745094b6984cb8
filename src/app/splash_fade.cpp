/*
 * Runs the splash opacity: it fades in by 15 a tick, holds, then fades out by 10 a tick until the
 * window closes.
 */
#include "app/splash_fade.h"

namespace corvane {

void SplashFade::Start() {
    fadeTimer_ = true;
    level_ = 0;
    fadingOut_ = false;
}

void SplashFade::FadeTick() {
    // alpha lags level by one tick: at level 255 the tick still shows 255 and moves level on to
    // 270, and only the next tick clamps it and starts the hold.
    if (level_ > 255) {
        level_ = 255;
        fadeTimer_ = false;
        holdTimer_ = true;
        return;
    }
    alpha_ = level_;
    level_ += fadingOut_ ? -kFadeOutStep : kFadeInStep;
    if (level_ < 0) {
        fadeTimer_ = false;
        closed_ = true;
    }
}

void SplashFade::HoldTick() {
    fadingOut_ = true;
    holdTimer_ = false;
    fadeTimer_ = true;
}

void SplashFade::MouseButton() {
    if (fadeTimer_ && !fadingOut_) {
        level_ = 255;
        fadeTimer_ = false;
        holdTimer_ = true;
        alpha_ = 255;
    } else if (holdTimer_) {
        HoldTick();
    }
}

}  // namespace corvane
