#pragma once
// FrameConverter: every libswscale conversion between FFmpeg frames and our
// own 32-bit pictures goes through here. libswscale's vector code reads and
// writes whole blocks of pixels, so a row may be touched past its last pixel
// and the last row past the end of the picture; a QImage with tight rows (a
// 4 x 4 picture is 64 bytes) is overrun. The pictures made here therefore
// have rows padded to a multiple of 64 bytes plus one spare block, and a
// spare tail after the last row; a picture that did not come from here is
// first copied into such a buffer before libswscale reads it.
//
// Pictures are QImage::Format_RGB32 (bytes B, G, R, 0xFF per pixel). Their
// bytesPerLine() is larger than width() * 4: read them by scanLine().
//
// Ownership: a picture handed out owns its pixels (a reference to a buffer of
// this converter's pool); it stays valid after the converter is gone and may
// be copied, kept or changed like any QImage. Frames passed in stay the
// caller's.
//
// Threads: one converter belongs to one thread at a time (it caches its
// libswscale contexts and a buffer pool). Pictures it made may travel to any
// thread.
//
// Internal to src/media (it includes libav headers).

#include "media/av_ptr.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <map>
#include <tuple>

namespace corvane {

class FrameConverter {
public:
    // `swsFlags`: the libswscale filter (SWS_BILINEAR, SWS_BICUBIC, ...),
    // used for chroma and for size changes.
    explicit FrameConverter(int swsFlags = SWS_BICUBIC);
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;
    FrameConverter(FrameConverter&& other) noexcept;
    FrameConverter& operator=(FrameConverter&& other) noexcept;

    // A picture of the given size with padded rows and tail; its pixels are
    // not set. A null QImage when the size is not positive or too large, or
    // memory runs out.
    QImage NewImage(int width, int height);

    // True when libswscale may read and write `image` in place: it is a
    // Format_RGB32 picture from NewImage of this converter that has not been
    // detached since (changing a picture in place keeps it ours).
    bool IsPadded(const QImage& image) const;

    // The decoded frame as a new full-size picture. Its colour matrix and
    // range come from the frame. A null QImage when the frame is empty or the
    // conversion fails.
    QImage ToImage(const AVFrame& frame);

    // Converts the part `rect` of `frame` into the same place of *image, a
    // picture of the frame's size. When *image is not a padded picture of
    // this converter (IsPadded), or is shared with a copy, it is first
    // replaced by a padded copy of itself. False when the sizes differ or the
    // conversion fails.
    bool ToImageRect(const AVFrame& frame, const QRect& rect, QImage* image);

    // Converts the part `rect` of `image` (Format_RGB32 or ARGB32 at the
    // frame's size, from anywhere) into the same place of `frame`, whose
    // planes must be writable and allocated by FFmpeg (decoders, pools and
    // av_frame_get_buffer pad them). `frame`'s format, size, colour matrix
    // and range must be set. False when the conversion fails.
    bool FromImageRect(const QImage& image, const QRect& rect, AVFrame* frame);

    // `image` (Format_RGB32 or ARGB32, from anywhere) resized to `size` with
    // this converter's filter, as a new padded picture. A null QImage when a
    // size is empty or the conversion fails.
    QImage Scaled(const QImage& image, const QSize& size);

private:
    SwsContext* Context(int srcW, int srcH, AVPixelFormat from, int dstW, int dstH, AVPixelFormat to, int matrix,
                        int yuvFull, bool toRgb);
    // `image` itself when libswscale may read it, else a padded copy.
    QImage Readable(const QImage& image);

    int flags_;
    std::map<std::tuple<int, int, int, int, int, int, int>, av::ScalerPtr> contexts_;
    av::BufferPoolPtr pool_;
    std::size_t poolSize_ = 0;
    // A reference to the buffer of the last picture made: keeps its address
    // from being reused, so IsPadded can tell that picture by its pixels.
    AVBufferRef* lastBuffer_ = nullptr;
};

// The bytes per row of a padded picture of this width; 0 when it would not
// fit an int.
int PaddedStride(int width);

}  // namespace corvane
