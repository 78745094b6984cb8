#pragma once
// The editors' design canvas: the frame fitted into the 481 x 361 view, the
// mapping between view and frame pixels, which layer a press picks, and
// where a dragged layer goes.

#include "layers/design.h"
#include "widgets/frame_fit.h"

#include <QPoint>
#include <QRectF>
#include <QSize>

#include <optional>

namespace corvane {

constexpr QSize kCanvasSize{481, 361};

// Where the frame lands in the canvas (or another view): scaled uniformly
// to fit, centred, as the frame view paints it.
ViewFit FitFrame(QSize frame, QSize view = kCanvasSize);

// A view point in frame pixels: offset removed, divided by the scale,
// rounded. nullopt without a frame.
std::optional<QPoint> ViewToFrame(const ViewFit& fit, QPoint view);

// The same without rounding, for handles finer than a frame pixel.
QPointF ViewToFramePoint(const ViewFit& fit, QPoint view);

// The frame-pixel rectangle of a layer as its last draw left it, and
// whether a layer may be picked on the canvas (own kind, visible, not
// tiled; with Freeze others only the current layer).
bool LayerPickable(const TLayer& layer, int index, int32_t kind, bool freeze, int currentLayer);
// Whether p lies in the layer's Bounds, edges included on both axes.
bool PointOverLayer(const TLayer& layer, QPoint p);

// The topmost pickable layer under p (lowest index), -1 when none.
int PickLayer(const Design& design, int32_t kind, QPoint p, bool freeze);

// One move of a layer drag. Without Shift both axes follow the pointer;
// with Shift the axis is chosen against the point of the first shifted
// move (kept in `axisOrigin`): the one the pointer has gone further along.
struct DragMove {
    double PosX;
    double PosY;
};
DragMove DragLayer(double PosX, double PosY, QSize frame, QPoint p, QPoint last, bool shift,
                   std::optional<QPoint>& axisOrigin);

// Where a layer lies on the frame, in frame pixels, as snapping sees it: a
// text or image layer's Bounds from its last draw, a shape's points' box.
// nullopt for a layer with nothing to show there.
std::optional<QRectF> LayerFrameRect(const TLayer& layer);

// PosX, PosY (percent) of a layer of any kind; nullopt for an unknown kind.
std::optional<DragMove> LayerPosition(const TLayer& layer);

}  // namespace corvane
