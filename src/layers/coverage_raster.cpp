/*
 * Fills polygons with anti-aliased coverage. AddPolygon stores each non-horizontal edge from top
 * to bottom, with its winding direction and group. Fill sorts the edges by their top, walks the
 * pixel rows keeping a list of active edges, and adds each edge's piece in the row into that
 * group's accumulation row. It then sweeps the touched cells left to right, keeping a running sum
 * for each group. Every Fill, including an early return, clears the polygons afterwards.
 */
#include "layers/coverage_raster.h"

#include "layers/edge_coverage.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Adds to `acc` the coverage a straight piece of an edge contributes within
// one pixel row: it crosses the row from x `xa` to x `xb` (either order)
// over the height |d|, signed by its direction. Prefix sums of `acc` then
// give each pixel's signed covered fraction. `limit` is the last usable
// index minus one; x is clamped to [0, limit]. Returns the first and one
// past the last cell written.
std::pair<int, int> AccumulatePiece(float* acc, double xa, double xb, double d, double limit) {
    // Clamping moves a piece that lies left of the frame onto x 0, so its coverage still counts
    // for the pixels to its right. A piece right of the frame lands on `limit`.
    const double x0 = std::clamp(std::min(xa, xb), 0.0, limit);
    const double x1 = std::clamp(std::max(xa, xb), 0.0, limit);
    return AddEdgePiece(acc, x0, x1, d);
}

}  // namespace

void CoverageRaster::BeginGroup() { ++groups_; }

void CoverageRaster::AddPolygon(const QPolygonF& polygon) {
    // Polygons added without a BeginGroup go into group 0.
    if (groups_ == 0) groups_ = 1;
    const qsizetype n = polygon.size();
    // Fewer than three points add nothing, but they still open group 0.
    if (n < 3) return;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = polygon[i];
        // The modulo joins the last point back to the first.
        const QPointF b = polygon[(i + 1) % n];
        if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y())) continue;
        if (a.y() == b.y()) continue;  // horizontal edges cover nothing
        Edge e;
        // The edge is stored top to bottom, so its original direction is kept as a sign: +1 when
        // it was added going down.
        e.direction = a.y() < b.y() ? 1.0f : -1.0f;
        const QPointF top = a.y() < b.y() ? a : b;
        const QPointF bottom = a.y() < b.y() ? b : a;
        e.x0 = top.x(), e.y0 = top.y(), e.x1 = bottom.x(), e.y1 = bottom.y();
        // This cannot divide by zero, because horizontal edges were skipped above.
        e.dxdy = (e.x1 - e.x0) / (e.y1 - e.y0);
        e.group = groups_ - 1;
        // Clear does not reset minX_ and maxX_, so the first edge after a Clear starts the bounds
        // over.
        if (edges_.empty()) {
            minX_ = std::min(e.x0, e.x1), maxX_ = std::max(e.x0, e.x1);
        } else {
            minX_ = std::min({minX_, e.x0, e.x1}), maxX_ = std::max({maxX_, e.x0, e.x1});
        }
        edges_.push_back(e);
    }
}

void CoverageRaster::AddPath(const QPainterPath& path) {
    for (const QPolygonF& polygon : path.toSubpathPolygons()) AddPolygon(polygon);
}

void CoverageRaster::Clear() {
    edges_.clear();
    groups_ = 0;
}

void CoverageRaster::Fill(QImage& frame, uint32_t rgb, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    // Early exits also clear the polygons, so a fill that draws nothing still uses them up.
    if (edges_.empty() || alpha == 0 || frame.isNull() ||
        (frame.format() != QImage::Format_RGB32 && frame.format() != QImage::Format_ARGB32)) {
        Clear();
        return;
    }
    const int width = frame.width(), height = frame.height();
    // Sorting by the top y lets the row loop admit edges with the single forward cursor `next`.
    std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    double maxY = edges_.front().y1;
    for (const Edge& e : edges_) maxY = std::max(maxY, e.y1);
    // Rows run from the floor of the highest top to the ceiling of the lowest bottom, clamped to
    // the frame. For example, edges covering y 2.3..5.6 give rows 2 to 5 (rowEnd 6).
    const int rowBegin = static_cast<int>(std::clamp(std::floor(edges_.front().y0), 0.0, double(height)));
    const int rowEnd = static_cast<int>(std::clamp(std::ceil(maxY), 0.0, double(height)));
    const int xBegin = static_cast<int>(std::clamp(std::floor(minX_), 0.0, double(width)));
    const int xEnd = static_cast<int>(std::clamp(std::ceil(maxX_), 0.0, double(width)));
    if (rowBegin >= rowEnd || xBegin >= xEnd) {
        Clear();
        return;
    }
    // Two cells beyond the visible width let a piece clamped to x = limit still write its cell and
    // the one after it.
    const int span = xEnd - xBegin + 2;
    const double limit = span - 2;
    // Each group has its own row of `span` cells, laid out one group after another.
    std::vector<float> acc(static_cast<size_t>(span) * static_cast<size_t>(groups_), 0.0f);
    std::vector<float> running(static_cast<size_t>(groups_));
    std::vector<size_t> active;
    size_t next = 0;
    const int sr = static_cast<int>((rgb >> 16) & 0xFF), sg = static_cast<int>((rgb >> 8) & 0xFF),
              sb = static_cast<int>(rgb & 0xFF);

    // Cells written in the current row, as [first, end) runs. Between runs
    // the coverage is constant: nothing outside a shape, full inside it.
    std::vector<std::pair<int, int>> runs;
    const int visible = xEnd - xBegin;  // cells that are frame pixels
    // Within a group the nonzero rule gives |winding|, capped at 1. Across groups the largest
    // coverage wins. For example, coverage 0.5 with alpha 200 gives int(100.5) = 100.
    auto coverageAlpha = [&]() {
        float coverage = 0;
        for (float r : running) coverage = std::max(coverage, std::min(1.0f, std::fabs(r)));
        return static_cast<int>(coverage * static_cast<float>(alpha) + 0.5f);
    };

    for (int y = rowBegin; y < rowEnd; ++y) {
        const double top = y, bottom = y + 1.0;
        while (next < edges_.size() && edges_[next].y0 < bottom) active.push_back(next++);
        // An edge leaves once it ends at or above the row's top.
        active.erase(std::remove_if(active.begin(), active.end(), [&](size_t i) { return edges_[i].y1 <= top; }),
                     active.end());
        runs.clear();
        for (size_t index : active) {
            const Edge& e = edges_[index];
            const double ya = std::max(e.y0, top), yb = std::min(e.y1, bottom);
            // An edge that only touches the row boundary contributes nothing.
            if (yb <= ya) continue;
            // Both x values are taken relative to xBegin, which is cell 0.
            const double xa = e.x0 + (ya - e.y0) * e.dxdy - xBegin;
            const double xb = e.x0 + (yb - e.y0) * e.dxdy - xBegin;
            float* row = acc.data() + static_cast<size_t>(e.group) * static_cast<size_t>(span);
            // The signed height of the piece (the row height it covers times its direction) is the
            // area weight that AddEdgePiece spreads over the cells.
            runs.push_back(AccumulatePiece(row, xa, xb, (yb - ya) * e.direction, limit));
        }
        // A row that no edge crosses is left as it was.
        if (runs.empty()) continue;
        std::sort(runs.begin(), runs.end());
        // The sums start from zero in every row. Each row's coverage comes only from its own
        // cells, because cells are zeroed as they are read.
        std::fill(running.begin(), running.end(), 0.0f);
        auto* dst = reinterpret_cast<uint32_t*>(frame.scanLine(y)) + xBegin;
        // Pixels left of the first touched cell have zero coverage, so painting starts there.
        int x = runs.front().first;
        for (size_t r = 0; r < runs.size();) {
            // Merge the runs that overlap or touch this one.
            const int first = runs[r].first;
            int end = runs[r].second;
            for (++r; r < runs.size() && runs[r].first <= end; ++r) end = std::max(end, runs[r].second);
            // The stretch before it: constant coverage.
            const int a = coverageAlpha();
            if (a > 0)
                for (int i = x; i < std::min(first, visible); ++i) dst[i] = BlendCovered(dst[i], sr, sg, sb, a);
            for (int i = first; i < end; ++i) {
                for (int g = 0; g < groups_; ++g) {
                    float& cell = acc[static_cast<size_t>(g) * static_cast<size_t>(span) + static_cast<size_t>(i)];
                    running[static_cast<size_t>(g)] += cell;
                    // Each cell is zeroed as it is read, so the buffer is already clean for the
                    // next row without refilling it.
                    cell = 0;
                }
                // Cells beyond the frame still feed the running sums, but they are not pixels.
                if (i >= visible) continue;
                const int ai = coverageAlpha();
                if (ai > 0) dst[i] = BlendCovered(dst[i], sr, sg, sb, ai);
            }
            x = end;
        }
    }
    Clear();
}

QPainterPath StrokeOutline(const QPolygonF& polyline, bool closed, double width) {
    QPainterPath path;
    // Fewer than two points give an empty path.
    if (polyline.size() < 2) return path;
    path.moveTo(polyline.front());
    for (qsizetype i = 1; i < polyline.size(); ++i) path.lineTo(polyline[i]);
    if (closed) path.closeSubpath();
    QPainterPathStroker stroker;
    // Widths below 1 pixel are raised to 1.
    stroker.setWidth(std::max(width, 1.0));
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    return stroker.createStroke(path);
}

}  // namespace corvane
