#pragma once
// The image editor's arithmetic as plain functions: the two size knobs and
// their lock, the fit of a picture into a square box (the preview box and
// the gallery's thumbnails), the alignment grid and the values of a new
// image layer.

#include "editors/knob_math.h"
#include "layers/records.h"

#include <QRect>
#include <QSize>

#include <optional>

namespace corvane {

// The size knobs' track: 0 % at 669, 100 % at 690, 200 % at 711.
constexpr KnobTrack kSizeTrack{669, 711};
constexpr int kSizeRestLeft = 690;

// Scale in percent at left edge L: round((L - 669) * 100 / 21).
int ScaleAtLeft(int L);
// Left edge for a scale: round(v * 0.21) + 669.
int LeftForScale(int v);

// A drag of one size knob by dx. The dragged knob moves when its new left
// edge stays strictly inside the track widened by one; with the lock down
// the other knob moves by the same amount under the same test, each on its
// own. nullopt for a knob that stays.
struct SizeKnobMove {
    std::optional<int> dragged;
    std::optional<int> other;
};
SizeKnobMove DragSizeKnobs(int draggedLeft, int otherLeft, int dx, bool locked);

// Where a picture of `picture` size lands in a `box` x `box` square, kept
// in proportion and centred: the rectangle (x0, y0)-(x1, y1). Empty for an
// empty picture.
QRect FitInSquare(QSize picture, int box);

// The alignment grid: column 0..2 (left, centre, right) and row 0..2 (top,
// middle, bottom) for a picture drawn w x h on a W x H frame, in whole
// percent. nullopt without a frame.
std::optional<int> AlignImageX(int column, int W, int w);
std::optional<int> AlignImageY(int row, int H, int h);

// The fractions auto size keeps: drawn size over the frame size (0 without a frame).
double SizeFraction(int drawn, int frame);

// The values of a new image layer at PosX = 40 + rx, PosY = 40 + ry.
constexpr int kNewImagePosSpread = 20;
TMyImage_LAYER NewImageLayerState(int rx, int ry);

}  // namespace corvane
