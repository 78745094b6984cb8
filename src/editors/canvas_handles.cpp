/*
 * Arithmetic for the selection handles on a canvas layer. HandleCentre places each handle on the
 * frame box, and HandleUnder hit-tests a pointer against those places. CornerScale and TurnDegrees
 * turn a corner drag or a rotate drag into scale factors or an angle; CornerScale pins the corner
 * that OppositeCorner names. The last two functions convert between an image size percent and its
 * drawing factor: linear up to 100 and quadratic above, so the upper half of the knob range grows
 * faster.
 */
#include "editors/canvas_handles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane {

QPointF HandleCentre(const QRectF& box, CanvasHandle handle, double lift) {
    switch (handle) {
        case CanvasHandle::TopLeft: return box.topLeft();
        case CanvasHandle::TopRight: return box.topRight();
        case CanvasHandle::BottomRight: return box.bottomRight();
        case CanvasHandle::BottomLeft: return box.bottomLeft();
        // The rotate handle sits `lift` above the midpoint of the top edge. CornerScale passes a
        // lift of 0 because it only asks for corners.
        case CanvasHandle::Rotate: return {box.center().x(), box.top() - lift};
        case CanvasHandle::None: break;
    }
    // None falls back to the box centre.
    return box.center();
}

CanvasHandle HandleUnder(const QRectF& box, QPointF p, double half, double lift) {
    // Corners are tested before the rotate handle, so where a corner square and the rotate disc
    // overlap, the corner wins.
    for (CanvasHandle h : {CanvasHandle::TopLeft, CanvasHandle::TopRight, CanvasHandle::BottomRight,
                           CanvasHandle::BottomLeft}) {
        const QPointF c = HandleCentre(box, h, lift);
        if (std::abs(p.x() - c.x()) <= half && std::abs(p.y() - c.y()) <= half) return h;
    }
    const QPointF r = HandleCentre(box, CanvasHandle::Rotate, lift);
    // The rotate handle is hit within a radius of half + 1, so half 4 gives 5 pixels.
    if (std::hypot(p.x() - r.x(), p.y() - r.y()) <= half + 1) return CanvasHandle::Rotate;
    return CanvasHandle::None;
}

CanvasHandle OppositeCorner(CanvasHandle h) {
    switch (h) {
        case CanvasHandle::TopLeft: return CanvasHandle::BottomRight;
        case CanvasHandle::TopRight: return CanvasHandle::BottomLeft;
        case CanvasHandle::BottomRight: return CanvasHandle::TopLeft;
        case CanvasHandle::BottomLeft: return CanvasHandle::TopRight;
        default: return h;
    }
}

HandleScale CornerScale(const QRectF& box, CanvasHandle corner, QPointF p, bool keepRatio, double least) {
    // With no corner, or with an empty box, the default {1, 1} leaves the size as it is.
    if (corner == CanvasHandle::None || corner == CanvasHandle::Rotate || box.isEmpty()) return {};
    // Example: box (0,0)-(100,50) grabbed at BottomRight gives anchor (0,0) and span (100,50). A
    // pointer at (150,50) scales x by 1.5 and y by 1.
    const QPointF anchor = HandleCentre(box, OppositeCorner(corner), 0);
    const QPointF span = HandleCentre(box, corner, 0) - anchor;
    const QPointF moved = p - anchor;
    if (keepRatio) {
        // Projection onto the diagonal: (150*100 + 50*50) / (100² + 50²) = 17500 / 12500 = 1.4. A
        // pointer dragged past the anchor gives a negative factor, which `least` then lifts.
        const double f = QPointF::dotProduct(moved, span) / QPointF::dotProduct(span, span);
        const double k = std::max(f, least);
        return {k, k};
    }
    // span has no zero component here, because a non-empty box has positive width and height.
    return {std::max(moved.x() / span.x(), least), std::max(moved.y() / span.y(), least)};
}

double TurnDegrees(QPointF centre, QPointF from, QPointF to) {
    // Screen y grows downwards, so atan2 turns clockwise; the layers turn
    // the other way.
    const double a = std::atan2(from.y() - centre.y(), from.x() - centre.x());
    const double b = std::atan2(to.y() - centre.y(), to.x() - centre.x());
    // Example: `from` straight right of the centre and `to` straight above it on screen gives b =
    // -90°, so d = +90, a counter-clockwise turn.
    double d = -(b - a) * 180 / std::numbers::pi;
    while (d > 180) d -= 360;
    while (d <= -180) d += 360;
    return d;
}

double ImageScaleFactor(int percent) {
    if (percent <= 100) return percent / 100.0;
    // Example: 150 → 2.25 and 200 → 4. Both formulas give 1 at 100.
    return static_cast<double>(percent) * percent / 10000;
}

int ImageScaleForFactor(double factor) {
    if (!std::isfinite(factor) || factor <= 0) return 0;
    // Inverts both branches: a factor of 2.25 → sqrt 1.5 → 150 percent.
    const double percent = factor <= 1 ? factor * 100 : std::sqrt(factor) * 100;
    // Any factor above 4 is kept to 200.
    return static_cast<int>(std::clamp(std::lround(percent), 0L, 200L));
}

}  // namespace corvane
