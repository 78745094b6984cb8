/*
 * Computes where rectangles of a designed layout go when a window is larger than designed.
 * StageScale finds one uniform factor for the stage from the room left after the designed margins
 * around it. GrownRect then either scales a rectangle lying wholly inside the stage about the
 * stage's top-left corner, or shifts one outside it right and down by how far the stage's right
 * and bottom edges moved, optionally stretching it by its GrowRule.
 */
#include "widgets/window_growth.h"

#include <algorithm>
#include <cmath>

namespace corvane {

double StageScale(const GrowthPlan& plan, QSize window) {
    const QRect& s = plan.stage;
    // An empty stage gives scale 1, so nothing scales or moves.
    if (s.width() <= 0 || s.height() <= 0) return 1;
    // The room beside and below the stage is what the designed layout gives
    // the panels; they keep it.
    const double byWidth = static_cast<double>(window.width() - (plan.base.width() - s.width())) / s.width();
    const double byHeight = static_cast<double>(window.height() - (plan.base.height() - s.height())) / s.height();
    // Example: base 800x600, stage 400x300, window 1000x700: byWidth = 600/400 = 1.5 and byHeight
    // = 400/300 ≈ 1.333, so 1.333 is chosen and the stage fits both ways. The result is never
    // below 1.
    return std::max(1.0, std::min(byWidth, byHeight));
}

namespace {

// The distance from `origin` is scaled and rounded to the nearest pixel.
int Scaled(int origin, int v, double scale) { return origin + static_cast<int>(std::lround((v - origin) * scale)); }

}  // namespace

QRect GrownStage(const GrowthPlan& plan, QSize window) {
    return GrownRect(plan, window, plan.stage);
}

QRect GrownRect(const GrowthPlan& plan, QSize window, QRect designed, GrowRule rule) {
    const QRect& s = plan.stage;
    const double k = StageScale(plan, window);
    // Edges are scaled, not sizes, so that neighbours inside the stage keep
    // their gaps without a pixel of rounding between them.
    const int stageRight = Scaled(s.left(), s.left() + s.width(), k);
    const int stageBottom = Scaled(s.top(), s.top() + s.height(), k);
    // A rectangle only partly inside the stage is treated as outside it and moves instead of
    // scaling.
    if (s.contains(designed)) {
        const int l = Scaled(s.left(), designed.left(), k);
        const int t = Scaled(s.top(), designed.top(), k);
        const int r = Scaled(s.left(), designed.left() + designed.width(), k);
        const int b = Scaled(s.top(), designed.top() + designed.height(), k);
        return QRect(l, t, r - l, b - t);
    }
    // With the example above, dx = 543 - 410 = 133.
    const int dx = stageRight - (s.left() + s.width());
    const int dy = stageBottom - (s.top() + s.height());
    QRect r = designed;
    // Both tests use the designed stage edges. A rectangle both right of and below the stage moves
    // both ways; one that is neither stays put.
    const bool right = designed.left() >= s.left() + s.width();
    const bool below = designed.top() >= s.top() + s.height();
    if (right) r.translate(dx, 0);
    if (below) r.translate(0, dy);
    switch (rule) {
        case GrowRule::Keep: break;
        case GrowRule::FillWindowWidth:
            // The width grows by the window's growth less the shift: with a window 200 wider, a
            // rectangle right of the stage moved 133 grows by 67, and one not right of it grows by
            // 200.
            r.setWidth(designed.width() + (window.width() - plan.base.width()) - (right ? dx : 0));
            break;
        case GrowRule::FillStageWidth: r.setWidth(designed.width() + dx); break;
        case GrowRule::FillStageHeight: r.setHeight(designed.height() + dy); break;
    }
    return r;
}

}  // namespace corvane
