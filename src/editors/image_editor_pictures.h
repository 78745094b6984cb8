#pragma once
// Pictures of the image editor: the built-in badge a new layer takes when
// no picture file can be read, its mask, a picture file's first frame laid
// over white for the preview box, and the smooth resize the box draws with.

#include "layers/picture_file.h"

#include <QImage>

namespace corvane {

// A round glossy blue badge with a ringed letter C, 159 x 158, on black.
QImage BuiltInBadge();
// Its mask: a white disc with a soft edge on black, the same size (grey).
QImage BuiltInBadgeMask();

// The frame's colour where its mask lets it show, white where it is
// transparent (Format_RGB32).
QImage OverWhite(const PictureFrame& frame);

// `source` resized smoothly to width x height with the layers' bilinear
// resize (nearest neighbour for a source one pixel wide or high).
QImage SmoothResized(const QImage& source, int width, int height);

}  // namespace corvane
