#include "layers/sign_layer.h"

#include "layers/colors.h"
#include "layers/coverage_raster.h"
#include "layers/key_evaluation.h"
#include "layers/numeric.h"
#include "layers/shape_geometry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// The stroke of an outline: the polyline itself and, for an arrow, the
// dart at its last point with the line ending at the dart's notch so that a
// wide pen does not run past the tip.
struct Stroke {
    QPolygonF line;
    QPolygonF dart;
    bool closed = false;
};

Stroke MakeStroke(const std::vector<TFixedPoint>& outline, bool closed, bool arrow, int32_t arrowSize) {
    Stroke s;
    s.line = ToPolygon(outline);
    s.closed = closed;
    if (!arrow || s.line.size() < 2) return s;
    const QPointF tip = s.line.back();
    qsizetype back = s.line.size() - 2;
    while (back >= 0 && s.line[back] == tip) --back;
    if (back < 0) return s;
    const QPointF along = tip - s.line[back];
    const double length = std::hypot(along.x(), along.y());
    const QPointF unit = along / length;
    const QPointF normal(-unit.y(), unit.x());
    const double size = std::clamp(arrowSize, 1, 50);
    const QPointF base = tip - unit * (2 * size);
    const QPointF notch = tip - unit * (1.5 * size);
    s.dart = QPolygonF({tip, base + normal * size, notch, base - normal * size});
    if (length > 1.5 * size) s.line.back() = notch;
    return s;
}

// Strokes with the pen colour at `opacity`. The line and the dart are
// united before blending, so that where they overlap the frame is blended
// once.
void StrokeOnto(QImage& frame, const Stroke& s, TColor pen, int width, int opacity) {
    if (s.line.size() < 2) return;
    CoverageRaster raster;
    raster.BeginGroup();
    raster.AddPath(StrokeOutline(s.line, s.closed, std::max(width, 1)));
    if (!s.dart.isEmpty()) {
        raster.BeginGroup();
        raster.AddPolygon(s.dart);
        raster.BeginGroup();
        raster.AddPath(StrokeOutline(s.dart, true, 1));
    }
    raster.Fill(frame, ColorToRgb(pen), opacity);
}

// A filled outline (nonzero rule) with a 1-pixel border in the pen colour.
void FillOutlined(QImage& frame, const std::vector<TFixedPoint>& outline, TColor fill, TColor pen, int opacity) {
    if (outline.size() < 3) return;
    const QPolygonF polygon = ToPolygon(outline);
    CoverageRaster raster;
    raster.AddPolygon(polygon);
    raster.Fill(frame, ColorToRgb(fill), opacity);
    raster.AddPath(StrokeOutline(polygon, true, 1));
    raster.Fill(frame, ColorToRgb(pen), opacity);
}

// The dashed frame around the whole canvas while a shape is being placed.
void DrawCreatingFrame(QPainter& painter, int width, int height) {
    const int pen = static_cast<int>(RoundEven(Real(width) / 320)) + 7;
    const QPolygonF frame({QPointF(0, 0), QPointF(width - 2, 0), QPointF(width - 2, height - 2), QPointF(0, height - 2)});
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, pen, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPolygon(frame);
    // Four red steps, then three black ones; dash lengths count in pen widths.
    QPen red(Qt::red, pen, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    red.setDashPattern({4.0 / pen, 3.0 / pen});
    painter.setPen(red);
    painter.drawPolygon(frame);
}

void DrawHandles(QPainter& painter, const std::vector<TFixedPoint>& points, int selected, int frameWidth) {
    const int b = HandleHalfSize(frameWidth);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    for (size_t i = 0; i < points.size(); ++i) {
        const double x = static_cast<double>(points[i].X) / kFixedOne;
        const double y = static_cast<double>(points[i].Y) / kFixedOne;
        painter.setBrush(static_cast<int>(i) == selected ? Qt::red : Qt::white);
        painter.drawPolygon(QPolygonF({QPointF(x - b, y - b), QPointF(x + b, y - b), QPointF(x + b, y + b),
                                       QPointF(x - b, y + b)}));
    }
}

}  // namespace

int HandleHalfSize(int frameWidth) { return static_cast<int>(RoundEven(Real(frameWidth) / 320)) + 7; }

TSignLayer::TSignLayer(int32_t kind) : TLayer(kSignLayer), ShapeKind(kind) { State.Points.push_back({0, 0}); }

void TSignLayer::AddKey() {
    auto key = std::make_unique<TMySign_LAYER>(State);
    if ((ShapeKind == kShapeLine || ShapeKind == kShapeCurve) && State.Angle != 0)
        RotateAboutFirst(key->Points, -static_cast<Real>(static_cast<int32_t>(State.Angle)));
    LastKey = key.get();
    Keys.push_back(std::move(key));
}

void TSignLayer::Release() {
    Keys.clear();
    LastKey = nullptr;
    State.Points.clear();
}

void TSignLayer::SortKeys() { SortKeyList(Keys); }

int TSignLayer::KeyCount() const { return static_cast<int>(Keys.size()); }

TSignLayer::Outline TSignLayer::Prepare(int64_t time) {
    Outline o;
    if (!EvaluateKeys(State, Keys, time)) return o;
    if (State.Opacity <= 0) return o;
    o.drawn = true;
    switch (ShapeKind) {
        case kShapeLine:
        case kShapeCurve:
            // The stored points carry the rotation of a shape without keys;
            // keys hold the outline unturned and are turned at each draw.
            if (Keys.empty()) {
                const Real delta = static_cast<Real>(State.Angle) - static_cast<Real>(State.AppliedAngle);
                if (delta != 0) RotateAboutFirst(State.Points, delta);
                State.AppliedAngle = State.Angle;
            } else if (State.Angle != 0) {
                RotateAboutFirst(State.Points, static_cast<Real>(State.Angle));
            }
            o.closed = ShapeKind == kShapeLine && State.Closed;
            o.arrow = State.Arrow && !o.closed;
            o.filled = o.closed && State.Filled;
            o.points = ShapeKind == kShapeLine ? State.Points : SmoothCurve(State.Points);
            break;
        case kShapeRectangle:
        case kShapeEllipse:
            if (State.Points.size() >= 2) {
                const Real angle = static_cast<Real>(State.Angle);
                o.points = ShapeKind == kShapeRectangle ? RectangleOutline(State.Points[0], State.Points[1], angle)
                                                        : EllipseOutline(State.Points[0], State.Points[1], angle);
            }
            o.closed = true;
            o.filled = State.Filled;
            break;
        default: break;
    }
    return o;
}

void TSignLayer::Draw(QImage& frame, bool ForOutput, int64_t time) {
    if (frame.isNull()) return;
    const Outline o = Prepare(time);
    if (!o.drawn) return;
    const int opacity = std::min(State.Opacity, 255);
    if (o.filled) FillOutlined(frame, o.points, State.FillColor, State.Color, opacity);
    StrokeOnto(frame, MakeStroke(o.points, o.closed, o.arrow, State.ArrowSize), State.Color, State.LineWidth, opacity);
    // The editing marks belong to the editor's canvas only: never to an
    // output frame or a snapshot.
    const bool handles = ShowHandles && State.Angle == 0 && !ForOutput;
    const bool creatingFrame = Creating && !ForOutput;
    if (!creatingFrame && !handles) return;
    QPainter painter(&frame);
    if (creatingFrame) DrawCreatingFrame(painter, frame.width(), frame.height());
    if (handles) DrawHandles(painter, State.Points, SelectedPoint, frame.width());
}

QRect TSignLayer::Extent(const QSize& frameSize, int64_t time) {
    if (frameSize.isEmpty()) return {};
    const Outline o = Prepare(time);
    if (!o.drawn) return {};
    const Stroke stroke = MakeStroke(o.points, o.closed, o.arrow, State.ArrowSize);
    const bool stroked = stroke.line.size() >= 2;
    const bool filled = o.filled && o.points.size() >= 3;
    if (!stroked && !filled) return {};
    // Mitred joins reach out up to twice the pen width from the outline;
    // one more pixel on each side holds the anti-aliased edge.
    const QRectF area = ToPolygon(o.points).boundingRect().united(stroke.dart.boundingRect());
    // Pens wider than any frame reach past it alike; bounded so the sum stays
    // in range.
    const int64_t margin = 2 * int64_t(std::max(State.LineWidth, 1)) + 2;
    return PixelBounds(area, static_cast<int>(std::min<int64_t>(margin, int64_t(1) << 24)));
}

bool HitTest(const TSignLayer& layer, double x, double y) {
    const TMySign_LAYER& s = layer.State;
    switch (layer.ShapeKind) {
        case kShapeLine: return PolylineHit(s.Points, x, y);
        case kShapeCurve: return PolylineHit(SmoothCurve(s.Points), x, y);
        case kShapeRectangle:
            return s.Points.size() >= 2 &&
                   PolylineHit(RectangleOutline(s.Points[0], s.Points[1], static_cast<Real>(s.Angle)), x, y, true);
        case kShapeEllipse:
            return s.Points.size() >= 2 &&
                   PolylineHit(EllipseOutline(s.Points[0], s.Points[1], static_cast<Real>(s.Angle)), x, y);
        default: return false;
    }
}

}  // namespace corvane
