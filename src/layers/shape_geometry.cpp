/*
 * Implements the shape geometry on 16.16 fixed-point points. Rotation, the curve and the outlines
 * compute in Real and round back to fixed point through RoundEven32. Hit testing converts to
 * pixels first, because its 5-pixel tolerance is in pixels. The outline functions feed both
 * drawing, through ToPolygon, and PolylineHit.
 */
#include "layers/shape_geometry.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// In frame pixels, so points must pass through Pixels before SegmentHit compares distances with
// it.
constexpr double kHitDistance = 5.0;

// 16.16 to pixels, for example 98304 / 65536 = 1.5.
double Pixels(int32_t fixed) { return static_cast<double>(fixed) / kFixedOne; }

}  // namespace

TFixedPoint RotateFixed(TFixedPoint p, Real centreX, Real centreY, Real degrees) {
    const SinCos sc = SinCosDegrees(degrees);
    const Real dx = static_cast<Real>(p.X) - centreX;
    const Real dy = static_cast<Real>(p.Y) - centreY;
    // Screen y grows downward, so this turns counter-clockwise on screen. For example, (2, 0)
    // pixels about the origin by 90 degrees (cos 0, sin 1) gives y' = -2 pixels, which is straight
    // up.
    return {RoundEven32(dx * sc.cos + dy * sc.sin + centreX), RoundEven32(dy * sc.cos - dx * sc.sin + centreY)};
}

void RotatePoints(std::vector<TFixedPoint>& points, Real centreX, Real centreY, Real degrees) {
    for (TFixedPoint& p : points) p = RotateFixed(p, centreX, centreY, degrees);
}

void RotateAboutFirst(std::vector<TFixedPoint>& points, Real degrees) {
    if (points.empty()) return;
    const TFixedPoint first = points.front();
    RotatePoints(points, first.X, first.Y, degrees);
}

std::vector<TFixedPoint> SmoothCurve(const std::vector<TFixedPoint>& points) {
    std::vector<TFixedPoint> out;
    const size_t n = points.size();
    if (n < 3) return out;
    // Clamps the index to the last point, so the final piece uses p2 as its p3, just as the first
    // piece uses p1 as its p0.
    auto at = [&](size_t i) { return points[std::min(i, n - 1)]; };
    // Each piece then adds only its points for t > 0 and ends exactly on p2, so the joints are not
    // duplicated.
    out.push_back(points.front());
    for (size_t i = 0; i + 1 < n; ++i) {
        const TFixedPoint p0 = i == 0 ? points[0] : points[i - 1];
        const TFixedPoint p1 = points[i];
        const TFixedPoint p2 = points[i + 1];
        const TFixedPoint p3 = at(i + 2);
        // Bezier control points from the neighbours' chords.
        const Real c1x = p1.X + (Real(p2.X) - p0.X) / 6, c1y = p1.Y + (Real(p2.Y) - p0.Y) / 6;
        const Real c2x = p2.X - (Real(p3.X) - p1.X) / 6, c2y = p2.Y - (Real(p3.Y) - p1.Y) / 6;
        const Real chord = std::hypot(Pixels(p2.X) - Pixels(p1.X), Pixels(p2.Y) - Pixels(p1.Y));
        // Pieces of about 10 pixels stay well within a tenth of a pixel of
        // the curve for any bend a hand-placed point list makes.
        const int steps = std::clamp(static_cast<int>(std::ceil(chord / 10)), 4, 32);
        for (int s = 1; s <= steps; ++s) {
            const Real t = Real(s) / steps, u = 1 - t;
            const Real b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
            const Real x = b0 * p1.X + b1 * c1x + b2 * c2x + b3 * p2.X;
            const Real y = b0 * p1.Y + b1 * c1y + b2 * c2y + b3 * p2.Y;
            out.push_back({RoundEven32(x), RoundEven32(y)});
        }
    }
    return out;
}

std::vector<TFixedPoint> RectangleOutline(TFixedPoint a, TFixedPoint b, Real degrees) {
    std::vector<TFixedPoint> out = {{a.X, a.Y}, {b.X, a.Y}, {b.X, b.Y}, {a.X, b.Y}};
    // Summing in Real keeps a.X + b.X from overflowing int32_t.
    const Real cx = (Real(a.X) + b.X) / 2, cy = (Real(a.Y) + b.Y) / 2;
    if (degrees != 0) RotatePoints(out, cx, cy, degrees);
    return out;
}

std::vector<TFixedPoint> EllipseOutline(TFixedPoint a, TFixedPoint b, Real degrees) {
    const Real cx = (Real(a.X) + b.X) / 2, cy = (Real(a.Y) + b.Y) / 2;
    const Real rx = std::fabs(Real(b.X) - a.X) / 2, ry = std::fabs(Real(b.Y) - a.Y) / 2;
    // About one point per 3 pixels of circumference, at least 16.
    const Real perimeter = 2 * 3.14159265358979323846L * std::sqrt((rx * rx + ry * ry) / 2) / kFixedOne;
    const int count = std::clamp(static_cast<int>(std::ceil(perimeter / 3)), 16, 720);
    std::vector<TFixedPoint> out;
    out.reserve(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        const SinCos sc = SinCosDegrees(Real(360) * i / count);
        // Subtracting the sine makes growing angles run upward on screen, counter-clockwise as in
        // RotateFixed.
        out.push_back({RoundEven32(cx + rx * sc.cos), RoundEven32(cy - ry * sc.sin)});
    }
    // Repeating the first point closes the outline, so its hit test needs no closed flag.
    out.push_back(out.front());
    if (degrees != 0) RotatePoints(out, cx, cy, degrees);
    return out;
}

bool SegmentHit(double px, double py, double ax, double ay, double bx, double by) {
    // The box test rejects far points cheaply, with strict bounds on each side.
    if (!(std::min(ax, bx) - kHitDistance < px && px < std::max(ax, bx) + kHitDistance)) return false;
    if (!(std::min(ay, by) - kHitDistance < py && py < std::max(ay, by) + kHitDistance)) return false;
    const double length = std::hypot(ax - bx, ay - by);
    // Guards the division by length below.
    if (length == 0) return std::hypot(px - ax, py - ay) <= kHitDistance;
    // The cross product over the length is the distance to the infinite line; only the box test
    // above keeps the hit near the segment.
    const double distance = std::fabs((ay - by) * (px - ax) - (ax - bx) * (py - ay)) / length;
    return distance <= kHitDistance;
}

bool PolylineHit(const std::vector<TFixedPoint>& points, double px, double py, bool closed) {
    const size_t n = points.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        if (SegmentHit(px, py, Pixels(points[i].X), Pixels(points[i].Y), Pixels(points[i + 1].X),
                       Pixels(points[i + 1].Y)))
            return true;
    }
    // With exactly two points, the closing segment repeats the only segment.
    if (closed && n >= 2)
        return SegmentHit(px, py, Pixels(points[n - 1].X), Pixels(points[n - 1].Y), Pixels(points[0].X),
                          Pixels(points[0].Y));
    return false;
}

QPolygonF ToPolygon(const std::vector<TFixedPoint>& points) {
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(points.size()));
    for (const TFixedPoint& p : points) poly.append(QPointF(Pixels(p.X), Pixels(p.Y)));
    return poly;
}

}  // namespace corvane
