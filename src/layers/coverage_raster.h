#pragma once
// Anti-aliased polygon filling for the shape layers: exact signed-area
// coverage accumulated one pixel row at a time, so the cost follows the
// outline's length and the rows it spans rather than its bounding box.
//
// Polygons are added in groups. Within a group the nonzero rule applies;
// groups are united by taking the larger coverage of each pixel, so parts
// of one colour that overlap (a line and its arrow head) blend only once.

#include <QImage>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdint>
#include <vector>

namespace corvane {

class CoverageRaster {
public:
    // Starts a new group for the polygons that follow.
    void BeginGroup();
    // A closed polygon (the last point joins the first) in frame pixels.
    void AddPolygon(const QPolygonF& polygon);
    // Every subpath of `path`, flattened.
    void AddPath(const QPainterPath& path);
    bool isEmpty() const { return edges_.empty(); }

    // Blends `rgb` (0xRRGGBB) into the frame with alpha `alpha` (0..255)
    // times each pixel's coverage, then forgets the polygons. The frame is
    // Format_RGB32 or Format_ARGB32; pixels outside it are skipped.
    void Fill(QImage& frame, uint32_t rgb, int alpha);
    void Clear();

private:
    struct Edge {
        double x0, y0, x1, y1;  // y0 < y1
        double dxdy;
        float direction;  // +1 downward, -1 upward as added
        int group;
    };
    std::vector<Edge> edges_;
    int groups_ = 0;
    double minX_ = 0, maxX_ = 0;
};

// The outline of a stroke of `width` pixels along `polyline` (flat ends,
// mitred joins), as polygons for CoverageRaster.
QPainterPath StrokeOutline(const QPolygonF& polyline, bool closed, double width);

}  // namespace corvane
