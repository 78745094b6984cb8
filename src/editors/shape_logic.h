#pragma once
// The shape editor's decisions as plain functions: the kind and settings of
// a new shape, placing its points with the mouse, which shape and which
// point handle a press finds, and how a drag moves a shape or one point.
//
// Threads: main thread; the caller holds the design's mutex while a
// function reads or changes a layer.

#include "layers/design.h"
#include "layers/records.h"

#include <QPoint>
#include <QSize>

#include <optional>
#include <vector>

namespace corvane {

class TSignLayer;

// What the property panel says about the next shape.
struct ShapePanel {
    bool lineRadio = true, curveRadio = false, rectRadio = false, circleRadio = false;
    TColor Color = 0;  // the pen swatch
    int32_t LineWidth = 2;
    bool lineArrow = false;
    int32_t lineArrowSize = 8;
    bool lineClose = false;
    bool lineFill = false;
    TColor lineColor = 0;
    bool curveArrow = false;
    int32_t curveArrowSize = 8;
    bool rectFill = false;
    TColor rectFillColor = 0;
    bool circleFill = false;
    TColor circleFillColor = 0;
};

// The kind the radios choose: circle before rectangle before curve, else a line.
int32_t ShapeKindFromPanel(const ShapePanel& panel);
// The settings a new shape of that kind takes from the panel, centred at
// 50 %, opaque and unturned, with its one initial point at (0, 0).
TMySign_LAYER NewShapeState(int32_t kind, const ShapePanel& panel);

// Points a finished shape needs: 3 for a curve, 2 for the others.
int MinimumShapePoints(int32_t kind);

// The kind's caption in the layer list and on its radio.
const char* ShapeKindCaption(int32_t kind);

// Which option groups a checked radio enables.
struct ShapeOptionGroups {
    bool line = false, curve = false, rectangle = false, ellipse = false;
};
ShapeOptionGroups EnabledOptionGroups(int32_t kind);

// The line options that exclude each other: an arrow head or a closed
// outline, and only a closed line is filled.
struct LineOptionState {
    bool arrow = false;
    bool close = false;
    bool arrowSizeEnabled = true;
    bool fillEnabled = true;
    bool colorEnabled = true;
};
// After the arrow box was set to `checked`.
LineOptionState LineArrowClicked(LineOptionState s, bool checked);
// After the close box was set to `checked`.
LineOptionState LineCloseClicked(LineOptionState s, bool checked);

// ---- placing ------------------------------------------------------------------

// A left press while placing: the moving end takes the point. A rectangle
// or an ellipse whose second corner this is is finished (true, Creating
// cleared); otherwise a new moving end is appended (false).
bool PlaceShapePoint(TSignLayer& shape, QPoint p);
// The pointer moved while placing: the moving end follows it.
void MoveShapeEnd(TSignLayer& shape, QPoint p);

// Ends placing as a right press does: the moving end is dropped and
// Creating cleared. `keep` is false when too few points remain (the caller
// removes the shape). A kept line or curve is positioned at its points'
// smallest x and y in percent of the frame.
struct PlacingEnd {
    bool keep = false;
    std::optional<QPointF> position;  // PosX, PosY for a line or a curve
};
PlacingEnd EndShapePlacing(TSignLayer& shape, QSize frame);

// ---- drawing by dragging ----------------------------------------------------------

// Whether a press-drag-release on an empty part of the canvas draws a new
// shape of the panel's kind at once: a line without an arrow head, a
// rectangle or an ellipse. An arrow and a curve take their points one
// click at a time after "Add".
bool DrawsByDrag(const ShapePanel& panel);
// How far (view pixels, either axis) the pointer goes before a press on
// the empty canvas becomes a drawing; a mere click draws nothing.
constexpr int kDrawDragThreshold = 3;
// The far end of a shape drawn from `from` to `to`. With Shift a rectangle
// or an ellipse keeps a square box whose side is the drag's longer one, and
// a line keeps to the nearest multiple of 45 degrees.
QPoint DrawnShapeEnd(int32_t kind, QPoint from, QPoint to, bool shift);
// Gives a shape the two points of a drag (frame pixels) and positions it as
// a shape finished by clicks is.
PlacingEnd DrawShapeByDrag(TSignLayer& shape, QPoint from, QPoint to, QSize frame);

// Keeps a placed point on the frame (where the pointer cannot be held in
// the canvas by the window system).
QPoint ClampToFrame(QPoint p, QSize frame);

// ---- picking and handles -----------------------------------------------------------

// The topmost visible shape (lowest index) whose outline passes within 5
// pixels of p; with `freeze` only the current layer counts. -1 for none.
int PickShape(const Design& design, QPoint p, bool freeze);

// The first point whose handle square of half-size `half` contains p,
// edges included; -1 for none.
int HandleAt(const std::vector<TFixedPoint>& points, QPoint p, int half);
// Half-sizes of the square that shows the resize cursor and of the one a
// press grabs on a frame `frameWidth` pixels wide.
constexpr int kHoverHandleHalf = 7;
int PressHandleHalf(int frameWidth);

// ---- moving --------------------------------------------------------------------

// The movement of one drag step: the pointer's movement since the last
// event, with Shift limited to the axis the pointer has gone further along
// since the first shifted move (kept in `axisOrigin`).
QPoint DragStep(QPoint p, QPoint last, bool shift, std::optional<QPoint>& axisOrigin);

// Moves the whole shape by d frame pixels: PosX, PosY and every point;
// while the cursor is on a key (KeyIndex not -1) that key's points move
// instead of State's.
void MoveShape(TSignLayer& shape, QSize frame, QPoint d);

// Moves the point SelectedPoint of State by d; on a key, the key's point
// of that index takes the moved coordinates when the key has such a point.
// False when SelectedPoint names no point.
bool MoveShapePoint(TSignLayer& shape, QPoint d);

}  // namespace corvane
