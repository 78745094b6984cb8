#pragma once
// The text renderer of the text layers: measures a line and draws it plain,
// outlined or along a path, anti-aliased, into a 32-bit image.
//
// A line's box runs from its pen start to its pen end across and is one cell
// high (the font's ascent plus descent), both after the scale; an empty line
// measures 0 x 0. A line is drawn with its baseline's left end at a point and
// turned about that point by the angle, counter-clockwise on screen.
// Colours are 0xAARRGGBB: the alpha (0..255) blends the colour into the
// target by each pixel's coverage.
//
// Threads: one TText32 belongs to one draw on one thread; the font cache it
// reads may be shared.

#include "layers/font_cache.h"

#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace corvane {

struct TextBox {
    double width = 0;
    double height = 0;
};

// What one fill does to a target of a given size, kept so that it can be
// done again without rasterising: each pixel of `area` takes `rgb` at its
// own strength (0..255, row by row) by the blend of FillPolygons. Blending
// the same fills in the same order onto the same pixels gives the same
// pixels as the fills themselves.
struct CoverageMask {
    QRect area;
    std::vector<std::uint8_t> alpha;  // area.width() * area.height()
    uint32_t rgb = 0;
};

class TText32 {
public:
    explicit TText32(std::shared_ptr<const TTrueTypeFontCache> font);

    // Extra pixels between characters, clamped to -5..20.
    void SetSpacing(double spacing);
    // Glyph scale per axis, each clamped to 0.001..200.
    void SetScale(double x, double y);
    // Degrees counter-clockwise on screen, reduced to -180..180.
    void SetAngle(double degrees);

    double Spacing() const { return spacing_; }
    double ScaleX() const { return scaleX_; }
    double ScaleY() const { return scaleY_; }
    double Angle() const { return angle_; }
    const std::shared_ptr<const TTrueTypeFontCache>& font() const { return font_; }

    // From now on every fill of the draws below is also appended to
    // `fills` (nullptr stops that), for BlendCoverage to repeat them.
    void RecordFills(std::vector<CoverageMask>* fills) { record_ = fills; }

    // The line's box; the angle plays no part.
    TextBox Measure(const QString& line) const;

    // The glyph outlines of `line` with the baseline's left end at (x, y),
    // turned by the angle about that point.
    QPainterPath LinePath(const QString& line, double x, double y) const;

    void Draw(QImage& target, const QString& line, double x, double y, uint32_t argb) const;
    // Glyph outlines stroked with a pen `penWidth` wide in `outlineArgb`,
    // over interiors filled with `fillArgb` (no fill when its alpha is 0).
    void DrawOutlined(QImage& target, const QString& line, double x, double y, double penWidth,
                      uint32_t outlineArgb, uint32_t fillArgb) const;
    // The glyphs spread evenly over the whole length of `path` (the first at
    // its start, the last ending at its end), each standing on the path
    // with its baseline along it. The angle plays no part.
    void DrawAlongPath(QImage& target, const QString& line, const QPolygonF& path, uint32_t argb) const;

private:
    void Fill(QImage& target, const QList<QPolygonF>& polygons, uint32_t argb) const;
    void Fill(QImage& target, const QPainterPath& path, uint32_t argb) const;

    std::shared_ptr<const TTrueTypeFontCache> font_;
    std::vector<CoverageMask>* record_ = nullptr;
    double spacing_ = 0;
    double scaleX_ = 1;
    double scaleY_ = 1;
    double angle_ = 0;
};

// Fills `path` (nonzero rule) into `target` (Format_RGB32 or ARGB32) with
// `argb`: each pixel gets the colour blended in at the alpha times its
// covered fraction, d + (s - d) * a / 255 rounded.
void FillPath(QImage& target, const QPainterPath& path, uint32_t argb);
// The same for closed polygons.
void FillPolygons(QImage& target, const QList<QPolygonF>& polygons, uint32_t argb);
// FillPolygons in two steps: the strengths it would blend into a target
// of `targetSize` (an empty area when it would change nothing), then the
// blend. `target` must have that size and be Format_RGB32 or ARGB32.
CoverageMask PolygonCoverage(const QList<QPolygonF>& polygons, const QSize& targetSize, uint32_t argb);
void BlendCoverage(QImage& target, const CoverageMask& mask);

// Points of the arc of the ellipse inscribed in `rect` that runs clockwise
// on screen from `startDegrees` to `endDegrees` (degrees counter-clockwise
// from the positive x axis as seen from the centre; equal angles make a
// whole turn). The first point lies at the start angle.
QPolygonF ArcPoints(const QRectF& rect, int startDegrees, int endDegrees);

}  // namespace corvane
