#pragma once
// Runs the video hook on decoded frames: converts the frame (or only the
// parts the hook will touch) to 32-bit pixels, calls the hook and converts
// the result back into the frame's own pixel format. Internal to src/media;
// one converter belongs to one thread.

#include "media/av_ptr.h"
#include "media/ff_encoder.h"
#include "media/frame_convert.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <tuple>

namespace corvane::encode {

class HookConverter {
public:
    // `returnFormat`: the pixel format the frames go back to, chosen with
    // HookReturnFormat.
    HookConverter(VideoInputHookFunction hook, VideoHookRegionFunction region, AVPixelFormat returnFormat);

    // Draws into *frame with the hook; *frame may be replaced. Throws
    // MediaError when a conversion fails.
    void Apply(av::FramePtr* frame, std::int64_t ptsUs);

    // How many frames went through the region path (for the benchmarks).
    std::int64_t RegionFrames() const { return regionFrames_; }

private:
    struct Rect {
        int x, y, w, h;
    };
    void ApplyWhole(av::FramePtr* frame, std::int64_t ptsUs);
    void ApplyRegion(AVFrame* frame, const std::vector<Rect>& rects, std::int64_t ptsUs);
    // A frame of the given format and size whose pixels come from a pool of
    // this converter: a fresh picture-sized allocation for every frame would
    // go to the system and back each time and leave the heap fragmented.
    av::FramePtr PooledFrame(AVPixelFormat format, int w, int h);
    void EnsureImage(int w, int h);
    void CheckImage(int w, int h);

    VideoInputHookFunction hook_;
    VideoHookRegionFunction region_;
    AVPixelFormat returnFormat_;
    FrameConverter converter_{SWS_BICUBIC};
    QImage image_;
    // Frames out of the pool keep it alive until they are freed.
    av::BufferPoolPtr pool_;
    std::tuple<int, int, int> poolShape_{AV_PIX_FMT_NONE, 0, 0};
    std::int64_t regionFrames_ = 0;
};

// The pixel format that hooked frames return to. With a region function
// (`byRegion`) and a decoded format the region path can draw in, that is the
// decoded format, whatever the encoder takes: only the covered part goes
// through 32-bit pixels, and the filters convert the whole picture once, as
// they would without a hook. Otherwise the whole frame is converted anyway,
// and it goes straight to what the encoder takes: `forced` (a preset's pixel
// format) when set, else the decoder's own when the encoder takes it, else
// the first 8-bit 4:2:0 format the encoder lists, else its first format.
AVPixelFormat HookReturnFormat(AVPixelFormat decoded, const AVCodec* encoder, AVPixelFormat forced, bool byRegion);

}  // namespace corvane::encode
