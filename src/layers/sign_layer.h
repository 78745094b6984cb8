#pragma once
// Shape layers: polylines, smooth curves, rectangles and ellipses stroked
// and filled into the frame with QPainter.

#include "layers/layer.h"
#include "layers/records.h"

#include <vector>

namespace corvane {

class TSignLayer : public TLayer {
public:
    // One point at (0, 0); the editor fills State and places the points.
    explicit TSignLayer(int32_t ShapeKind);
    ~TSignLayer() override = default;

    int32_t ShapeKind;          // ShapeKindValue, fixed at creation
    bool Creating = false;      // being placed with the mouse: frame the canvas
    bool ShowHandles = false;   // point handles in the editor
    int32_t SelectedPoint = -1;  // handle being dragged
    TMySign_LAYER State;
    TMySign_LAYER* LastKey = nullptr;
    KeyList<TMySign_LAYER> Keys;

    void Draw(QImage& frame, bool ForOutput, int64_t time) override;
    QRect Extent(const QSize& frameSize, int64_t time) override;
    // A line or curve key holds its outline unturned: the copy's points are
    // turned back by Angle about its first point.
    void AddKey() override;
    void Release() override;
    void SortKeys() override;
    int KeyCount() const override;

private:
    struct Outline {
        bool drawn = false;  // false: nothing to draw at this time
        std::vector<TFixedPoint> points;
        bool closed = false, arrow = false, filled = false;
    };
    // Brings the state to `time` (turning the points where the rotation
    // asks) and builds the outline that Draw strokes and fills.
    Outline Prepare(int64_t time);
};

// Whether the frame point lies within 5 pixels of the shape's outline, as
// the last draw left it: a line's segments (without the closing one), the
// smooth curve's pieces, the turned rectangle's four sides, the turned
// ellipse's outline.
bool HitTest(const TSignLayer& layer, double x, double y);

// Half the side of a point handle on a frame `frameWidth` pixels wide.
int HandleHalfSize(int frameWidth);

}  // namespace corvane
