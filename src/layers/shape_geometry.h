#pragma once
// Geometry of shape layers on 16.16 fixed-point frame coordinates: point
// rotation, the smooth curve through points, rectangle and ellipse outlines,
// and the 5-pixel segment hit test.

#include "layers/numeric.h"
#include "layers/records.h"

#include <QPolygonF>

#include <cstdint>
#include <vector>

namespace corvane {

// Turns p about `centre` (both 16.16) by `degrees` counter-clockwise on
// screen: x' = round(dx cos a + dy sin a + cx), y' = round(dy cos a - dx sin a + cy).
TFixedPoint RotateFixed(TFixedPoint p, Real centreX, Real centreY, Real degrees);
void RotatePoints(std::vector<TFixedPoint>& points, Real centreX, Real centreY, Real degrees);
// About the first point; nothing happens to an empty list.
void RotateAboutFirst(std::vector<TFixedPoint>& points, Real degrees);

// A smooth curve through the points (cubic Bezier pieces with Catmull-Rom
// tangents), flattened. Empty for fewer than 3 points.
std::vector<TFixedPoint> SmoothCurve(const std::vector<TFixedPoint>& points);

// The rectangle with opposite corners a and b: (x0,y0), (x1,y0), (x1,y1),
// (x0,y1), turned by `degrees` about its centre.
std::vector<TFixedPoint> RectangleOutline(TFixedPoint a, TFixedPoint b, Real degrees);

// The ellipse inscribed in that rectangle as a closed polygon (the first
// point repeated at the end), turned by `degrees` about the centre.
std::vector<TFixedPoint> EllipseOutline(TFixedPoint a, TFixedPoint b, Real degrees);

// Whether (px, py) lies strictly inside the segment's box widened by 5
// pixels and at most 5 pixels from the line through a and b (pixels). A
// zero-length segment is hit within 5 pixels of its point.
bool SegmentHit(double px, double py, double ax, double ay, double bx, double by);

// Any segment between consecutive points (no closing segment).
bool PolylineHit(const std::vector<TFixedPoint>& points, double px, double py, bool closed = false);

QPolygonF ToPolygon(const std::vector<TFixedPoint>& points);

}  // namespace corvane
