#pragma once
// The splash window's fade as a plain state machine, so that its exact tick
// sequence can be checked without a window. The window owns two timers (fade
// every 30 ms, hold 2000 ms) and mirrors fadeTimerOn / holdTimerOn into them.

namespace corvane {

class SplashFade {
public:
    static constexpr int kFadeIntervalMs = 30;
    static constexpr int kHoldIntervalMs = 2000;
    static constexpr int kFadeInStep = 15;
    static constexpr int kFadeOutStep = 10;

    // The window is shown: start fading in from 0.
    void Start();
    // One fade-timer tick.
    void FadeTick();
    // The hold timer fired: start fading out.
    void HoldTick();
    // A mouse button went down or up on the picture. A press during the
    // fade-in jumps to full opacity and holds; during the hold it starts the
    // fade-out at once.
    void MouseButton();

    int alpha() const { return alpha_; }
    int level() const { return level_; }
    bool fadingOut() const { return fadingOut_; }
    bool fadeTimerOn() const { return fadeTimer_; }
    bool holdTimerOn() const { return holdTimer_; }
    // Set when the fade-out has gone below zero: the window closes.
    bool closed() const { return closed_; }

private:
    int alpha_ = 0;
    int level_ = 0;
    bool fadingOut_ = false;
    bool fadeTimer_ = false;
    bool holdTimer_ = false;
    bool closed_ = false;
};

}  // namespace corvane
