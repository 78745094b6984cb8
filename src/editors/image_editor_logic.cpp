/*
 * Plain arithmetic behind the image editor: the size knobs mapped to and from percent along
 * kSizeTrack, a picture fitted into a square box, the alignment grid's percent positions and a new
 * image layer's starting values. DragSizeKnobs leaves the track test to KnobDragTo for each knob
 * separately.
 */
#include "editors/image_editor_logic.h"

#include "layers/numeric.h"

namespace corvane {

// Example: L 690 → 100 and L 711 → 200.
int ScaleAtLeft(int L) { return RoundEven32(Real(L - kSizeTrack.from) * 100 / 21); }

// Example: v 100 → 21 + 669 = 690.
int LeftForScale(int v) { return RoundEven32(Real(v) * Real(0.21L)) + kSizeTrack.from; }

SizeKnobMove DragSizeKnobs(int draggedLeft, int otherLeft, int dx, bool locked) {
    SizeKnobMove m;
    m.dragged = KnobDragTo(draggedLeft, dx, kSizeTrack);
    if (locked) m.other = KnobDragTo(otherLeft, dx, kSizeTrack);
    return m;
}

QRect FitInSquare(QSize picture, int box) {
    if (picture.isEmpty() || box <= 0) return {};
    const Real B = box;
    const Real d = Real(picture.width()) / picture.height();
    Real w = B * d, h = B;
    // A picture wider than tall is capped at the box width, and its height shrinks to keep the
    // ratio.
    if (w > B) {
        w = B;
        h = B / d;
    }
    if (h > B) {
        h = B;
        w = B * d;
    }
    // Leftover space is split, with the start taking half. Example: a 200 x 100 picture in box 100
    // gives h 50, so y runs from 25 to 75.
    auto span = [B](Real size, int& from, int& to) {
        if (size < B) {
            const int64_t g = RoundEven(B - size);
            from = static_cast<int>(g / 2);
            to = static_cast<int>(RoundEven(size) + g / 2);
        } else {
            from = 0;
            to = static_cast<int>(RoundEven(size));
        }
    };
    int x0, x1, y0, y1;
    span(w, x0, x1);
    span(h, y0, y1);
    return QRect(QPoint(x0, y0), QSize(x1 - x0, y1 - y0));
}

std::optional<int> AlignImageX(int column, int W, int w) {
    if (W <= 0) return std::nullopt;
    switch (column) {
        // Left and top keep a fixed 5 percent.
        case 0: return 5;
        // Example: W 400 and w 100 give 300 / 2 / 400 * 100 = 37.5 before rounding.
        case 1: return RoundEven32(Real(W - w) / 2 / W * 100);
        default: return RoundEven32(Real(W - w) / W * 100);
    }
}

std::optional<int> AlignImageY(int row, int H, int h) {
    if (H <= 0) return std::nullopt;
    switch (row) {
        case 0: return 5;
        case 1: return RoundEven32((Real(H) / 2 - Real(h) / 2) / H * 100);
        default: return RoundEven32(Real(H - h) / H * 100);
    }
}

double SizeFraction(int drawn, int frame) { return frame > 0 ? static_cast<double>(drawn) / frame : 0.0; }

TMyImage_LAYER NewImageLayerState(int rx, int ry) {
    TMyImage_LAYER s;
    s.PosX = 40 + rx;
    s.PosY = 40 + ry;
    s.ScaleW = 100;
    s.ScaleH = 100;
    // Opacity 255 and both scales at 100 percent.
    s.Opacity = 255;
    return s;
}

}  // namespace corvane
