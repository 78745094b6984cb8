#include "editors/snap_math.h"

#include <cmath>

namespace corvane {

SnapLines FrameSnapLines(QSize frame) {
    if (frame.isEmpty()) return {};
    const double w = frame.width();
    const double h = frame.height();
    return {{0, w / 2, w}, {0, h / 2, h}};
}

void AddEdgeLines(SnapLines& lines, const QRectF& layer) {
    lines.xs.push_back(layer.left());
    lines.xs.push_back(layer.right());
    lines.ys.push_back(layer.top());
    lines.ys.push_back(layer.bottom());
}

namespace {

// The nearest (line - edge) within tolerance over the three edges of one
// axis; ties go to the earlier line, so the frame's lines win.
void SnapAxis(double low, double high, const std::vector<double>& lines, double tolerance, double& shift,
              std::optional<double>& guide) {
    const double edges[] = {low, (low + high) / 2, high};
    double best = tolerance;
    for (double line : lines)
        for (double edge : edges) {
            const double d = line - edge;
            if (std::abs(d) <= best && (!guide || std::abs(d) < best)) {
                best = std::abs(d);
                shift = d;
                guide = line;
            }
        }
}

}  // namespace

Snap SnapRect(const QRectF& moving, const SnapLines& lines, double tolerance) {
    Snap s;
    if (tolerance < 0) return s;
    SnapAxis(moving.left(), moving.right(), lines.xs, tolerance, s.dx, s.guideX);
    SnapAxis(moving.top(), moving.bottom(), lines.ys, tolerance, s.dy, s.guideY);
    return s;
}

}  // namespace corvane
