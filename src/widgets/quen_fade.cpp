/*
 * Gives the cell rectangles of a strip, the per-channel blend and the fade's step. Tick reports
 * the level before it moves it, and a move past 0 or 255 clamps the level, names the plain end
 * cell and stops the fade.
 */
#include "widgets/quen_fade.h"

#include <algorithm>
#include <cstdint>

namespace corvane {

QRect QuenCellRect(int stripWidth, int stripHeight, QuenCell cell) {
    // Integer division: a 103-wide strip gives 25-wide cells and leaves 3 columns unused at the
    // right.
    const int w = stripWidth / 4;
    return QRect(static_cast<int>(cell) * w, 0, w, stripHeight);
}

void QuenBlend(QImage& dst, const QImage& src, int a) {
    const int h = std::min(dst.height(), src.height());
    const int w = std::min(dst.width(), src.width());
    for (int y = 0; y < h; ++y) {
        auto* d = dst.scanLine(y);
        const auto* s = src.constScanLine(y);
        for (int x = 0; x < w * 4; x += 4) {
            for (int c = 0; c < 3; ++c) {
                // An arithmetic shift of the signed product is floor(a*diff/256).
                const int step = (a * (s[x + c] - d[x + c])) >> 8;
                d[x + c] = static_cast<std::uint8_t>(d[x + c] + step);
            }
        }
    }
}

QuenFade::Frame QuenFade::Tick() {
    Frame f;
    if (!fadingIn_ && !fadingOut_) {
        timer_ = false;
        return f;
    }
    f.blend = true;
    f.level = level_;
    level_ += fadingIn_ ? kStep : -kStep;
    // From 0 the frames show 0, 10, …, 250. The next step makes 260, so the frame that shows 250
    // also asks for the plain hover cell, and the level becomes 255.
    if (level_ < 0 || level_ > 255) {
        f.plainCell = true;
        if (fadingIn_) {
            level_ = 255;
            f.cell = QuenCell::Hover;
        } else {
            level_ = 0;
            f.cell = QuenCell::Normal;
        }
        Stop();
    }
    return f;
}

}  // namespace corvane
