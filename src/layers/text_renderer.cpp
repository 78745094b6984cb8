/*
 * Turns lines of text into filled, anti-aliased pixels of a 32-bit image. TText32 asks its font
 * cache for a shaped line, then scales and spaces the glyph outlines. It turns them by its angle
 * or stands them along a polyline, and hands the polygons to AreaRaster, a signed-area rasteriser
 * that either blends into the target or yields a CoverageMask. When record_ is set, each fill is
 * blended and also appended there as a mask, which BlendCoverage can apply again without
 * rasterising. PathWalker and ArcPoints give arc text its polyline and the glyph positions along
 * it.
 */
#include "layers/text_renderer.h"

#include "layers/edge_coverage.h"

#include "layers/numeric.h"

#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane {

namespace {

// A NaN or infinite value takes `otherwise`; others are clamped. Example: SetSpacing(30) keeps 20,
// and SetSpacing(NaN) keeps 0.
double ClampFinite(double v, double lo, double hi, double otherwise) {
    if (!std::isfinite(v)) return otherwise;
    return std::clamp(v, lo, hi);
}

// Counter-clockwise on screen (y grows downward).
QTransform TurnCounterClockwise(double degrees) {
    const SinCos sc = SinCosDegrees(degrees);
    const double s = static_cast<double>(sc.sin), c = static_cast<double>(sc.cos);
    // Maps (x, y) to (x cos + y sin, y cos - x sin), the same turn as TurnAbout; at 90 degrees (1,
    // 0) goes to (0, -1), straight up on screen.
    return QTransform(c, -s, s, c, 0, 0);
}

// Arc-length positions along a polyline, extended straight past both ends.
class PathWalker {
public:
    // lengths_[i] is the distance along the path from its first point to point i, so it never
    // decreases and lengths_[0] is 0.
    explicit PathWalker(const QPolygonF& path) : path_(path) {
        lengths_.reserve(static_cast<size_t>(path.size()));
        double total = 0;
        for (qsizetype i = 0; i < path.size(); ++i) {
            if (i > 0) total += std::hypot(path[i].x() - path[i - 1].x(), path[i].y() - path[i - 1].y());
            lengths_.push_back(total);
        }
    }

    double length() const { return lengths_.empty() ? 0 : lengths_.back(); }

    QPointF At(double t) const {
        // Fewer than two points give no segment: the result is the single point, or the origin for
        // an empty path.
        if (path_.size() < 2) return path_.isEmpty() ? QPointF() : path_.front();
        const size_t i = Segment(t);
        const double a = lengths_[i], b = lengths_[i + 1];
        const QPointF p = path_[static_cast<qsizetype>(i)], q = path_[static_cast<qsizetype>(i) + 1];
        // A zero-length segment returns its start point, which avoids dividing by zero.
        if (b <= a) return p;
        // f lies outside 0..1 before the start or past the end, which extends the first or last
        // segment straight. Example: points (0,0), (3,4), (6,8) at t 15: last segment 5..10, f 2,
        // giving (9,12).
        const double f = (t - a) / (b - a);
        return p + (q - p) * f;
    }

    // Unit direction of the segment at t (the first one that has a length).
    QPointF Direction(double t) const {
        if (path_.size() < 2) return QPointF(1, 0);
        // Starts at t's segment and tries the others in turn, wrapping to the first, until one has
        // length; if all points coincide the result falls back to (1, 0).
        for (size_t i = Segment(t), tried = 0; tried < lengths_.size(); ++tried) {
            const QPointF d = path_[static_cast<qsizetype>(i) + 1] - path_[static_cast<qsizetype>(i)];
            const double len = std::hypot(d.x(), d.y());
            if (len > 1e-9) return d / len;
            i = (i + 1 < lengths_.size() - 1) ? i + 1 : 0;
        }
        return QPointF(1, 0);
    }

private:
    // Index of the segment holding t; the first and last segments take the
    // positions before and after the path.
    size_t Segment(double t) const {
        // upper_bound finds the first cumulative length past t, so a t on a joint belongs to the
        // segment starting there. A t below 0 maps to segment 0, and one past the end maps to the
        // last segment, size - 2. Example: lengths 0, 5, 5, 10 with t 5 give segment 2, skipping
        // the empty segment 1.
        const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), t);
        size_t i = it == lengths_.begin() ? 0 : static_cast<size_t>(it - lengths_.begin()) - 1;
        return std::min(i, lengths_.size() - 2);
    }

    QPolygonF path_;
    std::vector<double> lengths_;
};

}  // namespace

namespace {

// The strength of a fill at a pixel: its covered fraction (the running
// sum's magnitude, capped at full) times the colour's alpha, rounded.
inline int Strength(float running, float alpha) {
    // Example: running 0.5 at alpha 255 gives 128; -1.3 is capped to full and gives 255, so both
    // windings count.
    return static_cast<int>(std::min(1.0f, std::fabs(running)) * alpha + 0.5f);
}

// Anti-aliased filling by signed-area accumulation: every edge adds, cell
// by cell along the rows it crosses, the area it leaves to its right; a
// running sum along each row then gives every pixel's coverage. Nonzero
// rule: the magnitude of the sum, capped at full coverage. The cost is
// the edges' length plus the area of their bounding box, with no sorting.
class AreaRaster {
public:
    // The pixels of `target` that the polygons may cover.
    AreaRaster(const QList<QPolygonF>& polygons, int targetWidth, int targetHeight) {
        // The box covers finite points only; if none is finite the raster stays empty and every
        // fill does nothing.
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool first = true;
        for (const QPolygonF& polygon : polygons)
            for (const QPointF& p : polygon) {
                if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
                minX = first ? p.x() : std::min(minX, p.x()), maxX = first ? p.x() : std::max(maxX, p.x());
                minY = first ? p.y() : std::min(minY, p.y()), maxY = first ? p.y() : std::max(maxY, p.y());
                first = false;
            }
        if (first) return;
        x0_ = static_cast<int>(std::clamp(std::floor(minX), 0.0, double(targetWidth)));
        // One column beyond ceil(maxX) gives area carried right of the rightmost edge a cell; rows
        // end at ceil(maxY). Everything is clipped to the target, and an empty clip leaves cells_
        // empty.
        x1_ = static_cast<int>(std::clamp(std::ceil(maxX) + 1, 0.0, double(targetWidth)));
        y0_ = static_cast<int>(std::clamp(std::floor(minY), 0.0, double(targetHeight)));
        y1_ = static_cast<int>(std::clamp(std::ceil(maxY), 0.0, double(targetHeight)));
        if (x0_ >= x1_ || y0_ >= y1_) return;
        // Each row keeps two cells beyond the clipped width; Blend and Coverage read only the
        // first width of them.
        stride_ = x1_ - x0_ + 2;
        cells_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(y1_ - y0_), 0.0f);
        for (const QPolygonF& polygon : polygons) {
            const qsizetype n = polygon.size();
            // Polygons of fewer than three points add no edges, though their points still widened
            // the box above. Each polygon is closed by the edge from its last point back to its
            // first.
            if (n < 3) continue;
            for (qsizetype i = 0; i < n; ++i) AddEdge(polygon[i], polygon[(i + 1) % n]);
        }
    }

    // The running sum restarts at 0 on every row, and pixels of strength 0 are left untouched.
    void Blend(QImage& target, uint32_t rgb, int alpha) const {
        if (cells_.empty()) return;
        const int sr = static_cast<int>((rgb >> 16) & 0xFF), sg = static_cast<int>((rgb >> 8) & 0xFF),
                  sb = static_cast<int>(rgb & 0xFF);
        const float scale = static_cast<float>(alpha);
        const int width = x1_ - x0_;
        for (int y = y0_; y < y1_; ++y) {
            const float* acc = cells_.data() + static_cast<size_t>(y - y0_) * static_cast<size_t>(stride_);
            auto* dst = reinterpret_cast<uint32_t*>(target.scanLine(y)) + x0_;
            float running = 0;
            for (int x = 0; x < width; ++x) {
                running += acc[x];
                const int a = Strength(running, scale);
                if (a > 0) dst[x] = BlendCovered(dst[x], sr, sg, sb, a);
            }
        }
    }

    // Each pixel's strength, kept instead of blended.
    CoverageMask Coverage(uint32_t rgb, int alpha) const {
        // The mask's alpha bytes run row by row over area, width bytes a row; an empty raster
        // gives a mask with no area that still carries the colour.
        CoverageMask mask;
        mask.rgb = rgb & 0x00FFFFFFu;
        if (cells_.empty()) return mask;
        const float scale = static_cast<float>(alpha);
        const int width = x1_ - x0_;
        mask.area = QRect(x0_, y0_, width, y1_ - y0_);
        mask.alpha.resize(static_cast<size_t>(width) * static_cast<size_t>(y1_ - y0_));
        std::uint8_t* out = mask.alpha.data();
        for (int y = y0_; y < y1_; ++y, out += width) {
            const float* acc = cells_.data() + static_cast<size_t>(y - y0_) * static_cast<size_t>(stride_);
            float running = 0;
            for (int x = 0; x < width; ++x) {
                running += acc[x];
                out[x] = static_cast<std::uint8_t>(std::clamp(Strength(running, scale), 0, 255));
            }
        }
        return mask;
    }

private:
    void AddEdge(QPointF a, QPointF b) {
        if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y())) return;
        // A horizontal edge spans no height and adds nothing.
        if (a.y() == b.y()) return;
        // direction keeps the winding from before the swap: +1 for an edge going down the screen,
        // -1 for one going up, so opposite windings cancel in the running sum.
        const float direction = a.y() < b.y() ? 1.0f : -1.0f;
        if (a.y() > b.y()) std::swap(a, b);
        const double dxdy = (b.x() - a.x()) / (b.y() - a.y());
        // The edge is clipped to the stored rows; parts above y0_ or below y1_ would touch no
        // cell.
        const double top = std::max(a.y(), double(y0_)), bottom = std::min(b.y(), double(y1_));
        if (top >= bottom) return;
        const double limit = x1_ - x0_;
        for (int row = static_cast<int>(std::floor(top)); row < bottom; ++row) {
            const double ya = std::max(top, double(row)), yb = std::min(bottom, row + 1.0);
            if (yb <= ya) continue;
            // Both ends of the row's piece, in columns relative to x0_. Example: x0_ 0 and an edge
            // from (2.5, 0) to (2.5, 2) give rows 0 and 1 each a piece at x 2.5 with height +1.
            const double xa = a.x() + (ya - a.y()) * dxdy - x0_;
            const double xb = a.x() + (yb - a.y()) * dxdy - x0_;
            float* acc = cells_.data() + static_cast<size_t>(row - y0_) * static_cast<size_t>(stride_);
            Clipped(acc, std::min(xa, xb), std::max(xa, xb), (yb - ya) * direction, limit);
        }
    }

    // A piece of an edge clipped to the columns 0..limit: what lies left of
    // them covers every one of them, what lies right of them none.
    static void Clipped(float* acc, double lo, double hi, double d, double limit) {
        // A piece lying entirely left of the columns puts its whole height into cell 0, so the
        // running sum carries it across the full row.
        if (hi <= 0) {
            acc[0] += static_cast<float>(d);
            return;
        }
        // A piece lying at or past the last column stores nothing.
        if (lo >= limit) return;
        if (hi == lo) {
            Piece(acc, lo, hi, d);
            return;
        }
        const double span = hi - lo;
        // The share of the piece left of column 0 goes into cell 0 whole, the share past limit is
        // dropped, and Piece gets the rest in proportion to its length. Example: lo -2, hi 2, d 1,
        // limit 10: cell 0 gets 0.5 and Piece gets 0..2 with 0.5.
        if (lo < 0) {
            acc[0] += static_cast<float>(d * (-lo / span));
        }
        const double from = std::max(lo, 0.0), to = std::min(hi, limit);
        Piece(acc, from, to, d * ((to - from) / span));
    }

    // The area right of a piece crossing one row from x0 to x1 (x0 <= x1)
    // over the signed height d, as differences of neighbouring cells.
    static void Piece(float* acc, double x0, double x1, double d) { AddEdgePiece(acc, x0, x1, d); }

    int x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0, stride_ = 0;
    std::vector<float> cells_;
};

}  // namespace

CoverageMask PolygonCoverage(const QList<QPolygonF>& polygons, const QSize& targetSize, uint32_t argb) {
    const int alpha = static_cast<int>(argb >> 24);
    // A transparent colour, no polygons or an empty target give a mask with no area that still
    // carries the colour.
    if (alpha == 0 || polygons.isEmpty() || targetSize.isEmpty()) return {{}, {}, argb & 0x00FFFFFFu};
    return AreaRaster(polygons, targetSize.width(), targetSize.height()).Coverage(argb, alpha);
}

void BlendCoverage(QImage& target, const CoverageMask& mask) {
    // A mask is applied only whole: if any of its area lies outside the target, or the target is
    // not one of the two 32-bit formats, nothing is drawn. The alpha bytes are read as
    // area.width() per row, as Coverage writes them.
    if (mask.area.isEmpty() || !QRect(QPoint(0, 0), target.size()).contains(mask.area) ||
        (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32))
        return;
    const uint32_t rgb = mask.rgb & 0x00FFFFFFu;
    const int sr = static_cast<int>((rgb >> 16) & 0xFF), sg = static_cast<int>((rgb >> 8) & 0xFF),
              sb = static_cast<int>(rgb & 0xFF);
    const int width = mask.area.width();
    const std::uint8_t* strength = mask.alpha.data();
    for (int y = mask.area.top(); y <= mask.area.bottom(); ++y, strength += width) {
        auto* dst = reinterpret_cast<uint32_t*>(target.scanLine(y)) + mask.area.left();
        for (int x = 0; x < width; ++x)
            if (strength[x] > 0) dst[x] = BlendCovered(dst[x], sr, sg, sb, strength[x]);
    }
}

void FillPolygons(QImage& target, const QList<QPolygonF>& polygons, uint32_t argb) {
    const int alpha = static_cast<int>(argb >> 24);
    if (alpha == 0 || polygons.isEmpty() || target.isNull() ||
        (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32))
        return;
    // Rasterised for this one blend; nothing is kept.
    AreaRaster(polygons, target.width(), target.height()).Blend(target, argb & 0x00FFFFFFu, alpha);
}

void FillPath(QImage& target, const QPainterPath& path, uint32_t argb) {
    if ((argb >> 24) == 0 || path.isEmpty()) return;
    FillPolygons(target, path.toSubpathPolygons(), argb);
}

QPolygonF ArcPoints(const QRectF& rect, int startDegrees, int endDegrees) {
    // sweep is how far clockwise the start angle lies from the end angle, in 1..360, and equal
    // angles give a full ellipse. Example: start 90, end 0 gives 90; start 0, end 90 gives -90,
    // which becomes 270.
    int sweep = static_cast<int>((static_cast<int64_t>(startDegrees) - endDegrees) % 360);
    if (sweep < 0) sweep += 360;
    if (sweep == 0) sweep = 360;
    // Built counter-clockwise from the end angle, then reversed so that it
    // runs clockwise from the start angle.
    QPainterPath arc;
    arc.arcMoveTo(rect, endDegrees);
    arc.arcTo(rect, endDegrees, sweep);
    const QList<QPolygonF> parts = arc.toSubpathPolygons();
    // When the arc yields no polygon the result is empty.
    if (parts.isEmpty()) return {};
    QPolygonF points = parts.front();
    std::reverse(points.begin(), points.end());
    return points;
}

TText32::TText32(std::shared_ptr<const TTrueTypeFontCache> font) : font_(std::move(font)) {}

void TText32::Fill(QImage& target, const QList<QPolygonF>& polygons, uint32_t argb) const {
    // Without a record the polygons are blended directly. With one, the fill is rasterised to a
    // mask, blended and kept, and a mask with no area is not kept.
    if (!record_) {
        FillPolygons(target, polygons, argb);
        return;
    }
    // The format is checked before rasterising, so no mask is kept for a target that BlendCoverage
    // would refuse.
    if (target.isNull() || (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32))
        return;
    CoverageMask mask = PolygonCoverage(polygons, target.size(), argb);
    if (mask.area.isEmpty()) return;
    BlendCoverage(target, mask);
    record_->push_back(std::move(mask));
}

void TText32::Fill(QImage& target, const QPainterPath& path, uint32_t argb) const {
    if ((argb >> 24) == 0 || path.isEmpty()) return;
    Fill(target, path.toSubpathPolygons(), argb);
}

// Spacing is the extra pixels put after each pen-moving glyph but the last, kept in -5..20.
void TText32::SetSpacing(double spacing) { spacing_ = ClampFinite(spacing, -5, 20, 0); }

void TText32::SetScale(double x, double y) {
    // Scales are kept in 0.001..200, so a zero or negative scale can neither collapse nor flip the
    // outlines; non-finite values reset to 1.
    scaleX_ = ClampFinite(x, 0.001, 200, 1);
    scaleY_ = ClampFinite(y, 0.001, 200, 1);
}

void TText32::SetAngle(double degrees) {
    if (!std::isfinite(degrees)) degrees = 0;
    // Reduced to -180..180: 270 becomes -90, -270 becomes 90, and 540 gives 180, which stays.
    double a = std::fmod(degrees, 360.0);
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    angle_ = a;
}

TextBox TText32::Measure(const QString& line) const {
    // An empty line, or no font, measures as an empty box, with height 0 as well.
    if (!font_ || line.isEmpty()) return {};
    const std::shared_ptr<const ShapedLine> shaped = font_->Shape(line);
    if (shaped->glyphs.empty()) return {};
    int spaced = 0;  // glyphs that move the pen
    for (const ShapedGlyph& g : shaped->glyphs) spaced += g.advance > 0 ? 1 : 0;
    // Spacing goes only between glyphs that advance the pen, one gap fewer than their count.
    // Example: advance 1000, Scale 0.02, scaleX_ 1 and five such glyphs with spacing 2 give 20 + 8
    // = 28. A negative spacing that outweighs the advance is clamped to width 0.
    const double width = shaped->advance * font_->Scale * scaleX_ + spacing_ * std::max(spaced - 1, 0);
    // The height is the font's Ascent plus Descent times scaleY_, without font_->Scale.
    return {std::max(width, 0.0), (font_->Ascent + font_->Descent) * scaleY_};
}

QPainterPath TText32::LinePath(const QString& line, double x, double y) const {
    QPainterPath out;
    if (!font_ || line.isEmpty()) return out;
    const std::shared_ptr<const ShapedLine> shaped = font_->Shape(line);
    const double sx = font_->Scale * scaleX_, sy = font_->Scale * scaleY_;
    // QTransform composes left to right. Each outline is scaled, moved to its pen position, turned
    // by angle_ about the origin, and only then moved to (x, y), so the line turns about its start
    // point.
    const QTransform place = TurnCounterClockwise(angle_) * QTransform::fromTranslate(x, y);
    int spaced = 0;
    for (const ShapedGlyph& g : shaped->glyphs) {
        // spaced counts the pen-moving glyphs before this one, matching how Measure counts them;
        // glyphs with no outline, such as spaces, still raise it before being skipped.
        const double pen = g.x * sx + spacing_ * spaced;
        if (g.advance > 0) ++spaced;
        if (g.outline.isEmpty()) continue;
        const QTransform t = QTransform::fromScale(sx, sy) * QTransform::fromTranslate(pen, g.y * sy) * place;
        out.addPath(t.map(g.outline));
    }
    return out;
}

void TText32::Draw(QImage& target, const QString& line, double x, double y, uint32_t argb) const {
    if ((argb >> 24) == 0) return;
    Fill(target, LinePath(line, x, y), argb);
}

void TText32::DrawOutlined(QImage& target, const QString& line, double x, double y, double penWidth,
                           uint32_t outlineArgb, uint32_t fillArgb) const {
    // Nothing is drawn only when both colours are transparent; the fill goes first and the outline
    // is drawn over it.
    if ((outlineArgb >> 24) == 0 && (fillArgb >> 24) == 0) return;
    const QList<QPolygonF> glyphs = LinePath(line, x, y).toSubpathPolygons();
    if (glyphs.isEmpty()) return;
    Fill(target, glyphs, fillArgb);
    if ((outlineArgb >> 24) == 0) return;
    // Stroked as polygons: the curves are flattened once, and mitred joins
    // keep the outline's edge count close to the glyphs' own.
    QPainterPath flat;
    for (const QPolygonF& polygon : glyphs) flat.addPolygon(polygon);
    QPainterPathStroker stroker;
    // The pen width is kept in 1..10000, and a non-finite width gives 1. The stroke is centred on
    // the glyph edges, so half of it covers the fill's border.
    stroker.setWidth(ClampFinite(penWidth, 1, 10000, 1));
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::FlatCap);
    Fill(target, stroker.createStroke(flat), outlineArgb);
}

void TText32::DrawAlongPath(QImage& target, const QString& line, const QPolygonF& path, uint32_t argb) const {
    // Needs a font, text, a path of at least two points and a visible colour; angle_ plays no part
    // here, because the path alone turns each glyph.
    if (!font_ || line.isEmpty() || path.size() < 2 || (argb >> 24) == 0) return;
    const std::shared_ptr<const ShapedLine> shaped = font_->Shape(line);
    const size_t n = shaped->glyphs.size();
    if (n == 0) return;
    const double sx = font_->Scale * scaleX_, sy = font_->Scale * scaleY_;
    std::vector<double> widths(n);
    double total = 0;
    for (size_t k = 0; k < n; ++k) {
        widths[k] = shaped->glyphs[k].advance * sx;
        // total is the text's natural length: the advances, plus spacing after each pen-moving
        // glyph but the last.
        total += widths[k] + (k + 1 < n && shaped->glyphs[k].advance > 0 ? spacing_ : 0);
    }
    const PathWalker walker(path);
    // Justified: what the path has beyond the text (or lacks) is shared
    // out evenly between the glyphs.
    const double extra = n > 1 ? (walker.length() - total) / static_cast<double>(n - 1) : 0;
    QPainterPath glyphs;
    double t = 0;
    for (size_t k = 0; k < n; ++k) {
        const ShapedGlyph& g = shaped->glyphs[k];
        if (!g.outline.isEmpty()) {
            const QPointF p0 = walker.At(t);
            // A glyph's direction is the chord from its start to the point one advance further
            // along, so on a curve it leans by its average turn. A zero advance looks 0.001 ahead,
            // and a zero chord falls back to the segment's direction.
            QPointF d = walker.At(t + std::max(widths[k], 1e-3)) - p0;
            const double len = std::hypot(d.x(), d.y());
            d = len > 1e-9 ? d / len : walker.Direction(t);
            // Maps the glyph's x axis onto d and its y axis onto (-d.y, d.x), a quarter turn
            // clockwise on screen, with the origin at p0; for d = (1, 0) the glyph stands upright.
            const QTransform stand(d.x(), d.y(), -d.y(), d.x(), p0.x(), p0.y());
            const QTransform t2 = QTransform::fromScale(sx, sy) * QTransform::fromTranslate(0, g.y * sy) * stand;
            glyphs.addPath(t2.map(g.outline));
        }
        t += widths[k] + (k + 1 < n && g.advance > 0 ? spacing_ : 0) + extra;
    }
    // All glyphs are filled in one pass, so where glyphs overlap with the same winding the nonzero
    // cap counts the pixel only once.
    Fill(target, glyphs, argb);
}

}  // namespace corvane
