#pragma once
// Pictures shown turned: a phone films sideways and says in the stream's
// display matrix how far the picture is to be turned when shown. Every
// place where decoded pictures leave a decoder (the probe and thumbnails,
// the editors, the preview player, the conversion) turns them here, so all
// of them see the upright picture at its shown size, and a watermark is
// drawn on what the viewer sees. Outputs get the upright pictures and no
// display matrix of their own.
//
// Threads: an UprightFrames belongs to one thread at a time.
// Internal to src/media (it includes libav headers).

#include "media/av_ptr.h"

namespace corvane::detail {

// How far the stream's pictures are turned clockwise when shown: 0, 90,
// 180 or 270 degrees. Matrices that mirror the picture or turn it by other
// angles count as 0 (they are shown as stored).
int DisplayRotation(const AVStream& stream);

// True when a picture turned by `rotation` degrees swaps its width and height.
inline bool SwapsSides(int rotation) { return rotation == 90 || rotation == 270; }

class UprightFrames {
public:
    // `rotation` as DisplayRotation gives it; 0 leaves frames as they are.
    explicit UprightFrames(int rotation = 0);
    ~UprightFrames();
    UprightFrames(UprightFrames&&) noexcept;
    UprightFrames& operator=(UprightFrames&&) noexcept;
    UprightFrames(const UprightFrames&) = delete;
    UprightFrames& operator=(const UprightFrames&) = delete;

    int Rotation() const { return rotation_; }

    // Replaces the picture in *frame by the turned one, keeping its times
    // and colour properties; width, height and sample aspect are swapped for
    // a quarter turn. A frame-level display matrix is dropped. Throws
    // MediaError when the picture cannot be turned (an unsupported pixel
    // format, no memory).
    void Apply(AVFrame* frame);

private:
    void Build(const AVFrame& frame);

    int rotation_ = 0;
    av::FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    int width_ = 0, height_ = 0, format_ = -1;  // what the graph was built for
};

}  // namespace corvane::detail
