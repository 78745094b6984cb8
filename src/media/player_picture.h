#pragma once
// Pictures of the preview player: a decoded frame as a full-size 32-bit
// image, and that image fitted into the display. Internal to src/media.

#include "media/av_ptr.h"
#include "media/frame_convert.h"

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

// Converts pictures for one thread (through the media layer's one frame
// converter, which keeps libswscale inside padded buffers).
class PictureConverter {
public:
    PictureConverter();
    // The frame as a new Format_RGB32 picture at its own size; null when the
    // frame cannot be converted.
    QImage ToRgb32(const AVFrame& frame);
    // `full` fitted into a new black picture of `screen` (see FitPicture);
    // null when either is empty.
    QImage FitToScreen(const QImage& full, double aspect, QSize screen);

private:
    FrameConverter converter_;
};

}  // namespace corvane::player
