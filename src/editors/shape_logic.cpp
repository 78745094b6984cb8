/*
 * Holds the shape editor's decisions. The panel's radios choose a kind, and NewShapeState builds
 * its first record. While a shape is placed, the last entry of State.Points is a moving end:
 * MoveShapeEnd makes it follow the pointer, PlaceShapePoint fixes it and appends a new one, and
 * EndShapePlacing drops it and decides whether the shape stays. DrawShapeByDrag builds the same
 * three points and reuses EndShapePlacing. For editing, PickShape and HandleAt find what a press
 * hits, and DragStep turns pointer moves into steps for MoveShape or MoveShapePoint. Points are
 * kept in fixed point, pixel values times kFixedOne.
 */
#include "editors/shape_logic.h"

#include "layers/numeric.h"
#include "layers/sign_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvane {

namespace {

// Multiplies each pixel coordinate by kFixedOne to get the fixed-point form kept in Points.
TFixedPoint Fixed(QPoint p) { return {p.x() * kFixedOne, p.y() * kFixedOne}; }

// Adds a pixel offset in fixed units, so stored points stay whole multiples of kFixedOne when they
// start as such.
TFixedPoint Shifted(TFixedPoint p, QPoint d) { return {p.X + d.x() * kFixedOne, p.Y + d.y() * kFixedOne}; }

}  // namespace

int32_t ShapeKindFromPanel(const ShapePanel& panel) {
    if (panel.circleRadio) return kShapeEllipse;
    if (panel.rectRadio) return kShapeRectangle;
    if (panel.curveRadio) return kShapeCurve;
    return kShapeLine;
}

TMySign_LAYER NewShapeState(int32_t kind, const ShapePanel& panel) {
    TMySign_LAYER s;
    s.PosX = 50.0;
    s.PosY = 50.0;
    s.Color = panel.Color;
    s.LineWidth = panel.LineWidth;
    s.Opacity = 255;
    // This single point is the first moving end that PlaceShapePoint fills on the first press.
    s.Points = {{0, 0}};
    // Only the options of the chosen kind are copied from the panel. Other fields keep their
    // TMySign_LAYER defaults, and an unknown kind gets only the common fields set above.
    switch (kind) {
        case kShapeLine:
            s.Arrow = panel.lineArrow;
            s.Closed = panel.lineClose;
            s.ArrowSize = panel.lineArrowSize;
            s.Filled = panel.lineFill;
            s.FillColor = panel.lineColor;
            break;
        case kShapeCurve:
            s.Arrow = panel.curveArrow;
            s.ArrowSize = panel.curveArrowSize;
            break;
        case kShapeRectangle:
            s.Filled = panel.rectFill;
            s.FillColor = panel.rectFillColor;
            break;
        case kShapeEllipse:
            s.Filled = panel.circleFill;
            s.FillColor = panel.circleFillColor;
            break;
        default: break;
    }
    return s;
}

int MinimumShapePoints(int32_t kind) { return kind == kShapeCurve ? 3 : 2; }

const char* ShapeKindCaption(int32_t kind) {
    switch (kind) {
        case kShapeLine: return "Line segment";
        case kShapeCurve: return "Curve";
        case kShapeRectangle: return "Rectangle";
        case kShapeEllipse: return "Circle";
        default: return "";
    }
}

ShapeOptionGroups EnabledOptionGroups(int32_t kind) {
    ShapeOptionGroups g;
    // A known kind enables exactly one group. An unknown kind enables none.
    g.line = kind == kShapeLine;
    g.curve = kind == kShapeCurve;
    g.rectangle = kind == kShapeRectangle;
    g.ellipse = kind == kShapeEllipse;
    return g;
}

LineOptionState LineArrowClicked(LineOptionState s, bool checked) {
    s.arrow = checked;
    // Unchecking only clears the arrow. The other options stay as they were.
    if (checked) {
        s.close = false;
        s.arrowSizeEnabled = true;
        s.fillEnabled = false;
        s.colorEnabled = false;
    }
    return s;
}

LineOptionState LineCloseClicked(LineOptionState s, bool checked) {
    s.close = checked;
    // Unchecking only clears close, leaving the arrow off until it is checked again.
    if (checked) {
        s.arrow = false;
        s.arrowSizeEnabled = false;
        s.fillEnabled = true;
        s.colorEnabled = true;
    }
    return s;
}

bool PlaceShapePoint(TSignLayer& shape, QPoint p) {
    auto& points = shape.State.Points;
    // A shape with no points first gets a moving end to write into.
    if (points.empty()) points.push_back({});
    points.back() = Fixed(p);
    const bool corners = shape.ShapeKind == kShapeRectangle || shape.ShapeKind == kShapeEllipse;
    // A rectangle starting from {(0,0)} works like this: press one sets the end to p1 (size 1) and
    // appends p1; press two sets the end to p2 (size 2) and finishes with exactly {p1, p2}. Lines
    // and curves keep appending.
    if (corners && points.size() >= 2) {
        shape.Creating = false;
        return true;
    }
    points.push_back(Fixed(p));
    return false;
}

void MoveShapeEnd(TSignLayer& shape, QPoint p) {
    if (!shape.State.Points.empty()) shape.State.Points.back() = Fixed(p);
}

PlacingEnd EndShapePlacing(TSignLayer& shape, QSize frame) {
    PlacingEnd end;
    auto& points = shape.State.Points;
    // The moving end is never part of the finished shape.
    if (!points.empty()) points.pop_back();
    shape.Creating = false;
    end.keep = static_cast<int>(points.size()) >= MinimumShapePoints(shape.ShapeKind);
    // An empty frame keeps the shape but gives it no position. Rectangles and ellipses are never
    // repositioned here.
    if (!end.keep || frame.isEmpty()) return end;
    if (shape.ShapeKind == kShapeLine || shape.ShapeKind == kShapeCurve) {
        // The minimum starts from the first point, so negative coordinates are handled.
        int32_t minX = points.front().X, minY = points.front().Y;
        for (const TFixedPoint& q : points) {
            minX = std::min(minX, q.X);
            minY = std::min(minY, q.Y);
        }
        // Divides by kFixedOne to get pixels, then converts to percent. Points (10,20) and (30,5)
        // in a 200 x 100 frame give x = 10 / 200 * 100 = 5 and y = 5 / 100 * 100 = 5.
        const double x = static_cast<double>(minX) / kFixedOne / frame.width() * 100;
        const double y = static_cast<double>(minY) / kFixedOne / frame.height() * 100;
        shape.State.PosX = x;
        shape.State.PosY = y;
        end.position = QPointF(x, y);
    }
    return end;
}

bool DrawsByDrag(const ShapePanel& panel) {
    // A curve or an unknown kind is never drawn by dragging, and a line only when it has no arrow.
    switch (ShapeKindFromPanel(panel)) {
        case kShapeLine: return !panel.lineArrow;
        case kShapeRectangle:
        case kShapeEllipse: return true;
        default: return false;
    }
}

QPoint DrawnShapeEnd(int32_t kind, QPoint from, QPoint to, bool shift) {
    if (!shift) return to;
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    // A zero difference counts as positive.
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    if (kind == kShapeRectangle || kind == kShapeEllipse) {
        // A drag of (10, -4) gives side 10, so the end is from + (10, -10).
        const int side = std::max(std::abs(dx), std::abs(dy));
        return from + QPoint(sx * side, sy * side);
    }
    // A curve or an unknown kind keeps the raw end even with Shift.
    if (kind != kShapeLine) return to;
    // Horizontal, vertical or diagonal: whichever the drag's angle is
    // nearest to (22.5 degrees either side of each).
    const double ax = std::abs(dx), ay = std::abs(dy);
    constexpr double kTan22_5 = 0.41421356237309503;
    // dx = 10 and dy = 3 give 3 <= 4.14, so the line is horizontal. dx = 10 and dy = 8 match
    // neither test, so the diagonal uses d = lround(9) = 9.
    if (ay <= ax * kTan22_5) return {to.x(), from.y()};
    if (ax <= ay * kTan22_5) return {from.x(), to.y()};
    const int d = static_cast<int>(std::lround((ax + ay) / 2));
    return from + QPoint(sx * d, sy * d);
}

PlacingEnd DrawShapeByDrag(TSignLayer& shape, QPoint from, QPoint to, QSize frame) {
    // The same as two clicks and a right-click: the last point is the
    // moving end that finishing drops.
    shape.State.Points = {Fixed(from), Fixed(to), Fixed(to)};
    // Dropping the repeated end leaves two points: enough for every kind except a curve, whose
    // minimum is 3.
    return EndShapePlacing(shape, frame);
}

QPoint ClampToFrame(QPoint p, QSize frame) {
    // Clamping to width - 1 and height - 1 keeps the point on the last pixel. An empty frame
    // leaves the point unchanged.
    if (frame.isEmpty()) return p;
    return {std::clamp(p.x(), 0, frame.width() - 1), std::clamp(p.y(), 0, frame.height() - 1)};
}

int PickShape(const Design& design, QPoint p, bool freeze) {
    // Scanning from index 0 makes the lowest index win. Layers that are not shapes, and hidden
    // shapes, are skipped.
    for (size_t i = 0; i < design.LayerList.size(); ++i) {
        const auto* shape = dynamic_cast<const TSignLayer*>(design.LayerList[i].get());
        if (!shape || !shape->Visible) continue;
        if (freeze && static_cast<int>(i) != design.CurrentLayer) continue;
        if (HitTest(*shape, p.x(), p.y())) return static_cast<int>(i);
    }
    return -1;
}

int HandleAt(const std::vector<TFixedPoint>& points, QPoint p, int half) {
    for (size_t i = 0; i < points.size(); ++i) {
        // Points are converted back to pixels and compared inclusively. Where squares overlap, the
        // earlier point in the list wins.
        const double x = static_cast<double>(points[i].X) / kFixedOne;
        const double y = static_cast<double>(points[i].Y) / kFixedOne;
        if (p.x() >= x - half && p.x() <= x + half && p.y() >= y - half && p.y() <= y + half)
            return static_cast<int>(i);
    }
    return -1;
}

// The size comes from HandleHalfSize for this frame width.
int PressHandleHalf(int frameWidth) { return HandleHalfSize(frameWidth); }

QPoint DragStep(QPoint p, QPoint last, bool shift, std::optional<QPoint>& axisOrigin) {
    QPoint d = p - last;
    // Without Shift the raw movement is returned and axisOrigin is left untouched, so the caller
    // decides when to reset it.
    if (!shift) return d;
    // The first shifted move fixes the origin, and later moves measure from it. With equal
    // distances, the x movement is dropped.
    if (!axisOrigin) axisOrigin = p;
    const QPoint from = p - *axisOrigin;
    if (std::abs(from.x()) > std::abs(from.y()))
        d.setY(0);
    else
        d.setX(0);
    return d;
}

void MoveShape(TSignLayer& shape, QSize frame, QPoint d) {
    TMySign_LAYER& s = shape.State;
    if (!frame.isEmpty()) {
        const Real W = frame.width(), H = frame.height();
        // PosX is a percentage. With W = 200 and PosX 10: 20 pixels + 5 = 25, which is 12.5
        // percent. An empty frame leaves the position unchanged, but the points still move.
        s.PosX = static_cast<double>((RoundEven(W * s.PosX / 100) + d.x()) / W * 100);
        s.PosY = static_cast<double>((RoundEven(H * s.PosY / 100) + d.y()) / H * 100);
    }
    const int k = s.KeyIndex;
    if (k >= 0 && k < static_cast<int>(shape.Keys.size())) {
        // On a key, only that key's points move and State's stay where they were.
        for (TFixedPoint& q : shape.Keys[static_cast<size_t>(k)]->Points) q = Shifted(q, d);
        return;
    }
    for (TFixedPoint& q : s.Points) q = Shifted(q, d);
}

bool MoveShapePoint(TSignLayer& shape, QPoint d) {
    TMySign_LAYER& s = shape.State;
    const int i = shape.SelectedPoint;
    if (i < 0 || i >= static_cast<int>(s.Points.size())) return false;
    TFixedPoint& q = s.Points[static_cast<size_t>(i)];
    q = Shifted(q, d);
    const int k = s.KeyIndex;
    if (k >= 0 && k < static_cast<int>(shape.Keys.size())) {
        auto& keyPoints = shape.Keys[static_cast<size_t>(k)]->Points;
        // The key's point is set to State's moved coordinates rather than shifted by its own d, so
        // it ends up equal to State's point.
        if (i < static_cast<int>(keyPoints.size())) keyPoints[static_cast<size_t>(i)] = q;
    }
    return true;
}

}  // namespace corvane
