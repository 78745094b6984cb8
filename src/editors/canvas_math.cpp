/*
 * Maps between canvas view pixels and frame pixels, and decides which layer a press hits and how a
 * drag moves it. ViewToFrame and ViewToFramePoint undo the fit that FitFrame computes. PickLayer
 * walks the design's layer list, filtering with LayerPickable and hit-testing with PointOverLayer
 * against the Bounds stored in a text or image layer. DragLayer turns a pointer step into new
 * percent positions and keeps the Shift axis choice in the caller's axisOrigin across moves.
 * LayerFrameRect and LayerPosition give a layer's box and position whatever its kind.
 */
#include "editors/canvas_math.h"

#include "layers/image_layer.h"
#include "layers/numeric.h"
#include "layers/sign_layer.h"
#include "layers/text_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvane {

ViewFit FitFrame(QSize frame, QSize view) { return FitFrameInto(frame, view); }

std::optional<QPoint> ViewToFrame(const ViewFit& fit, QPoint view) {
    // A scale that is zero or negative means there is no frame. Returning here also avoids
    // dividing by it.
    if (fit.scale <= 0) return std::nullopt;
    const Real x = (view.x() - static_cast<Real>(fit.target.left())) / fit.scale;
    const Real y = (view.y() - static_cast<Real>(fit.target.top())) / fit.scale;
    return QPoint(RoundEven32(x), RoundEven32(y));
}

QPointF ViewToFramePoint(const ViewFit& fit, QPoint view) {
    if (fit.scale <= 0) return {};
    return {(view.x() - fit.target.left()) / fit.scale, (view.y() - fit.target.top()) / fit.scale};
}

namespace {

// Only text and image layers carry Bounds; any other kind gives null. PointOverLayer then never
// hits such a layer, and LayerFrameRect goes on to the sign layer's points.
const TRect* BoundsOf(const TLayer& layer) {
    if (auto* t = dynamic_cast<const TTextLayer*>(&layer)) return &t->State.Bounds;
    if (auto* i = dynamic_cast<const TImageLayer*>(&layer)) return &i->State.Bounds;
    return nullptr;
}

bool TiledOf(const TLayer& layer) {
    if (auto* t = dynamic_cast<const TTextLayer*>(&layer)) return t->State.Tile;
    if (auto* i = dynamic_cast<const TImageLayer*>(&layer)) return i->State.Tile;
    return false;
}

}  // namespace

bool LayerPickable(const TLayer& layer, int index, int32_t kind, bool freeze, int currentLayer) {
    // Tiled layers are never pickable. With freeze set, only the current index passes.
    if (layer.Kind != kind || !layer.Visible || TiledOf(layer)) return false;
    return !freeze || index == currentLayer;
}

bool PointOverLayer(const TLayer& layer, QPoint p) {
    const TRect* b = BoundsOf(layer);
    if (!b) return false;
    return p.x() >= b->Left && p.x() <= b->Right && p.y() >= b->Top && p.y() <= b->Bottom;
}

int PickLayer(const Design& design, int32_t kind, QPoint p, bool freeze) {
    // The scan runs from index 0 and returns the first hit, so lower indices win.
    for (size_t i = 0; i < design.LayerList.size(); ++i) {
        const TLayer* layer = design.LayerList[i].get();
        if (!layer || !LayerPickable(*layer, static_cast<int>(i), kind, freeze, design.CurrentLayer)) continue;
        if (PointOverLayer(*layer, p)) return static_cast<int>(i);
    }
    return -1;
}

DragMove DragLayer(double PosX, double PosY, QSize frame, QPoint p, QPoint last, bool shift,
                   std::optional<QPoint>& axisOrigin) {
    const int W = frame.width();
    const int H = frame.height();
    // Without a frame size no percent can be derived, so the position stays unchanged.
    if (W <= 0 || H <= 0) return {PosX, PosY};
    // The position goes to pixels, moves by the pointer step p - last, and comes back to percent.
    // Example: W 400 and PosX 25 give xp 100; a pointer moving from 200 to 210 gives (210 + 100 -
    // 200) / 400 * 100 = 27.5.
    const int xp = RoundEven32(static_cast<Real>(W) * PosX / 100);
    const int yp = RoundEven32(static_cast<Real>(H) * PosY / 100);
    const double newX = static_cast<double>(p.x() + xp - last.x()) / W * 100;
    const double newY = static_cast<double>(p.y() + yp - last.y()) / H * 100;
    if (!shift) return {newX, newY};
    // The origin is set on the first shifted move and kept after that; this function never clears
    // it.
    if (!axisOrigin) axisOrigin = p;
    // Equal distances on both axes choose the vertical axis.
    if (std::abs(p.y() - axisOrigin->y()) < std::abs(p.x() - axisOrigin->x())) return {newX, PosY};
    return {PosX, newY};
}

std::optional<QRectF> LayerFrameRect(const TLayer& layer) {
    if (const TRect* b = BoundsOf(layer)) {
        // Bounds with no width or height give nullopt.
        if (b->Right <= b->Left || b->Bottom <= b->Top) return std::nullopt;
        return QRectF(QPointF(b->Left, b->Top), QPointF(b->Right, b->Bottom));
    }
    auto* s = dynamic_cast<const TSignLayer*>(&layer);
    if (!s || s->State.Points.empty()) return std::nullopt;
    // Sign points are fixed-point. The box is gathered in those units and divided by kFixedOne at
    // the end.
    double minX = s->State.Points.front().X, maxX = minX;
    double minY = s->State.Points.front().Y, maxY = minY;
    for (const TFixedPoint& q : s->State.Points) {
        minX = std::min<double>(minX, q.X);
        maxX = std::max<double>(maxX, q.X);
        minY = std::min<double>(minY, q.Y);
        maxY = std::max<double>(maxY, q.Y);
    }
    return QRectF(QPointF(minX, minY) / kFixedOne, QPointF(maxX, maxY) / kFixedOne);
}

std::optional<DragMove> LayerPosition(const TLayer& layer) {
    if (auto* t = dynamic_cast<const TTextLayer*>(&layer)) return DragMove{t->State.PosX, t->State.PosY};
    if (auto* i = dynamic_cast<const TImageLayer*>(&layer)) return DragMove{i->State.PosX, i->State.PosY};
    if (auto* s = dynamic_cast<const TSignLayer*>(&layer)) return DragMove{s->State.PosX, s->State.PosY};
    return std::nullopt;
}

}  // namespace corvane
