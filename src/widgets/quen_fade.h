#pragma once
// The image button's hover fade and its blend, kept apart from the widget so
// that levels and bytes can be checked exactly.
//
// Strip pictures hold four equal cells side by side: normal, hover, pressed,
// disabled. The fade moves a level between 0 (normal cell) and 255 (hover
// cell) in steps of 10 every 10 ms.

#include <QImage>
#include <QRect>

namespace corvane {

enum class QuenCell { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

// Cell k of a strip of the given width and height: x from k*w to (k+1)*w
// with w = width div 4.
QRect QuenCellRect(int stripWidth, int stripHeight, QuenCell cell);

// Moves each colour channel of dst a/256 of the way toward src, rounding
// toward minus infinity: dst = (dst + floor(a * (src - dst) / 256)) mod 256.
// Both images are Format_RGB32 (or any 32-bit format with B,G,R in the low
// three bytes); the fourth byte of dst is left as it is. Works over the
// common area of both.
void QuenBlend(QImage& dst, const QImage& src, int a);

class QuenFade {
public:
    static constexpr int kIntervalMs = 10;
    static constexpr int kStep = 10;

    // What one tick asks the widget to show.
    struct Frame {
        bool blend = false;  // show normal blended toward hover at `level`
        int level = 0;
        bool plainCell = false;  // show `cell` as it is (end of a fade)
        QuenCell cell = QuenCell::Normal;
    };

    void Enter() { fadingIn_ = true, fadingOut_ = false, timer_ = true; }
    void Leave() { fadingOut_ = true, fadingIn_ = false, timer_ = true; }
    // A left button press: the pressed cell shows at once, the level is 255.
    void Press() { Stop(), level_ = 255; }
    // A left button release: the hover cell shows at once.
    void Release() { Stop(); }
    Frame Tick();

    int level() const { return level_; }
    bool fadingIn() const { return fadingIn_; }
    bool fadingOut() const { return fadingOut_; }
    bool timerOn() const { return timer_; }

private:
    void Stop() { timer_ = fadingIn_ = fadingOut_ = false; }
    int level_ = 0;
    bool fadingIn_ = false;
    bool fadingOut_ = false;
    bool timer_ = false;
};

}  // namespace corvane
