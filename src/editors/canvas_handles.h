#pragma once
// The handles on the selected text or image layer on the canvas: a square
// on each corner of its frame rectangle that resizes it, and a round one
// above the middle of its top edge that turns it. Pure arithmetic in frame
// pixels; sizes on screen are divided by the canvas's scale by the caller.

#include <QPointF>
#include <QRectF>

namespace corvane {

enum class CanvasHandle { None, TopLeft, TopRight, BottomRight, BottomLeft, Rotate };

// Screen pixels: half the side of a corner square, and how far above the
// top edge the rotate handle's centre is.
constexpr double kHandleHalfScreen = 4;
constexpr double kRotateLiftScreen = 18;

QPointF HandleCentre(const QRectF& box, CanvasHandle handle, double lift);
// The corner across the box from a corner; other handles are their own.
CanvasHandle OppositeCorner(CanvasHandle corner);

// The handle under p: a corner whose square of half-side `half` holds p
// (edges included), else the rotate handle when p is within `half` + 1 of
// its centre; None otherwise.
CanvasHandle HandleUnder(const QRectF& box, QPointF p, double half, double lift);

// How a corner drag scales the box: the pointer's offset from the opposite
// corner against the grabbed corner's, per axis. With `keepRatio` one factor
// for both, the pointer's offset projected onto the box's diagonal. Never
// below `least`.
struct HandleScale {
    double x = 1;
    double y = 1;
};
HandleScale CornerScale(const QRectF& box, CanvasHandle corner, QPointF p, bool keepRatio, double least = 0.05);

// How far a rotate drag has turned, counter-clockwise on screen in degrees
// (the layers' sense), from `from` to `to` about `centre`.
double TurnDegrees(QPointF centre, QPointF from, QPointF to);

// An image layer's size percent and the factor it draws at: percent / 100
// up to 100, percent squared / 10000 above. The inverse is rounded and kept
// to the size knobs' 0..200.
double ImageScaleFactor(int percent);
int ImageScaleForFactor(double factor);

}  // namespace corvane
