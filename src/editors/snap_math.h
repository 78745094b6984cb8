#pragma once
// Snapping of a dragged layer: the lines it may snap to (the frame's edges
// and centre lines, the other layers' edges) and the shift that brings the
// nearest of its edges or its centre onto one of them. Pure arithmetic in
// frame pixels.

#include <QRectF>
#include <QSize>

#include <optional>
#include <vector>

namespace corvane {

// How near, in screen pixels, a dragged layer must come to a line to snap.
constexpr double kSnapScreenPixels = 6;

// Vertical lines (x) and horizontal lines (y) a layer may snap to.
struct SnapLines {
    std::vector<double> xs;
    std::vector<double> ys;
};

// The frame's edges and centre lines.
SnapLines FrameSnapLines(QSize frame);
// Adds a layer's left, right, top and bottom edges.
void AddEdgeLines(SnapLines& lines, const QRectF& layer);

// The shift that puts `moving` on the nearest line per axis, and that line
// (the guide to show). An axis with no line within `tolerance` frame
// pixels of the rectangle's left edge, centre or right edge (top, middle,
// bottom) is not shifted and has no guide.
struct Snap {
    double dx = 0;
    double dy = 0;
    std::optional<double> guideX;
    std::optional<double> guideY;
};
Snap SnapRect(const QRectF& moving, const SnapLines& lines, double tolerance);

}  // namespace corvane
