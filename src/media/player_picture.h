#pragma once
// Pictures of the preview player: a decoded frame as a full-size 32-bit
// image, and that image fitted into the display. Internal to src/media.

#include "media/av_ptr.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace corvane::player {

// Where a picture of `frame` pixels shown with the display aspect `aspect`
// (width / height; 0 or less: the pixels are square) lands in a display of
// `screen`: as large as fits, aspect kept, centred. Empty when either size
// is empty.
QRect FitPicture(QSize frame, double aspect, QSize screen);

// The display aspect of a decoded frame: its size and sample aspect.
double FrameAspect(const AVFrame& frame);

// Converts pictures for one thread; keeps its conversion contexts between
// calls.
class PictureConverter {
public:
    // The frame as Format_RGB32 at its own size, written into `image` when
    // that has the size and is not shared, else into a new one. False when
    // the frame cannot be converted.
    bool ToRgb32(const AVFrame& frame, QImage& image);
    // `full` fitted into a black picture of `screen` (see FitPicture).
    QImage FitToScreen(const QImage& full, double aspect, QSize screen);

private:
    av::ScalerPtr toRgb_;
    av::ScalerPtr toScreen_;
    QImage fitted_;
};

}  // namespace corvane::player
