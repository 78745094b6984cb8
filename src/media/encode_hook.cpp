/*
 * Converts decoded frames to a 32-bit QImage for the video hook and back. Apply chooses a path.
 * When a region function is set and the frame is already in the return format, the asked region is
 * widened to aligned blocks; if these cover at most half the frame, only those rectangles are
 * converted into the reused image and written back into the same frame. Otherwise the whole frame
 * is converted, hooked and converted into a new pooled frame of the return format. The image and
 * the buffer pool are kept between calls and rebuilt only when the size or shape changes.
 */
#include "media/encode_hook.h"

#include "media/media_error.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>

namespace corvane::encode {

namespace {

// Row alignment of pooled frames, as wide as the widest SIMD loads.
constexpr int kFrameAlign = 64;

// Pixels converted at once through the region path are cut at these steps,
// so that chroma planes stay whole and rows start on aligned bytes.
constexpr int kAlignX = 16;
constexpr int kAlignY = 4;

// A format qualifies when its pixels lie in plain byte planes (not bit-packed, paletted or on a
// hardware surface) and its chroma is subsampled by at most 4 each way. The 16 by 4 blocks then
// always cover whole chroma samples.
bool RegionCapable(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    if (!d) return false;
    if (d->flags & (AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL)) return false;
    return d->log2_chroma_w <= 2 && d->log2_chroma_h <= 2;
}

}  // namespace

AVPixelFormat HookReturnFormat(AVPixelFormat decoded, const AVCodec* encoder, AVPixelFormat forced, bool byRegion) {
    // The region path writes back into the decoded frame itself, so the decoded format is kept
    // whenever that path can draw in it.
    if (byRegion && RegionCapable(decoded)) return decoded;
    if (forced != AV_PIX_FMT_NONE) return forced;
    if (!encoder || !encoder->pix_fmts) return decoded;
    // The decoded format wins when the encoder lists it, since the frame then needs no further
    // conversion.
    for (const AVPixelFormat* f = encoder->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == decoded) return decoded;
    // Next comes the first non-RGB format with at least three components, 2x2 chroma subsampling
    // and 8-bit luma, such as yuv420p.
    for (const AVPixelFormat* f = encoder->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(*f);
        if (d && !(d->flags & AV_PIX_FMT_FLAG_RGB) && d->nb_components >= 3 && d->log2_chroma_w == 1 &&
            d->log2_chroma_h == 1 && d->comp[0].depth == 8)
            return *f;
    }
    return encoder->pix_fmts[0];
}

HookConverter::HookConverter(VideoInputHookFunction hook, VideoHookRegionFunction region, AVPixelFormat returnFormat)
    : hook_(std::move(hook)), region_(std::move(region)), returnFormat_(returnFormat) {}

av::FramePtr HookConverter::PooledFrame(AVPixelFormat format, int w, int h) {
    const std::tuple<int, int, int> shape{format, w, h};
    // All buffers of a pool have one size, so a change of format, width or height replaces the
    // pool.
    if (!pool_ || poolShape_ != shape) {
        // For example, yuv420p at 1920x1080 with 64-byte rows needs 1920*1080 + 2*(960*540) =
        // 3110400 bytes.
        const int size = av_image_get_buffer_size(format, w, h, kFrameAlign);
        if (size < 0) throw MediaError(size, QStringLiteral("Sizing a frame for the video hook"));
        // Padded like the decoders' own buffers, for converters that read
        // a little past the last row.
        pool_.reset(av_buffer_pool_init(static_cast<std::size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE, nullptr));
        if (!pool_) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating frames for the video hook"));
        poolShape_ = shape;
    }
    av::FramePtr frame(av_frame_alloc());
    if (!frame) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating a frame"));
    frame->format = format;
    frame->width = w;
    frame->height = h;
    frame->buf[0] = av_buffer_pool_get(pool_.get());
    if (!frame->buf[0]) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating a frame"));
    // The same alignment that sized the buffer lays out the planes, so they fit inside it exactly.
    const int ret = av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, format, w, h, kFrameAlign);
    if (ret < 0) throw MediaError(ret, QStringLiteral("Allocating a frame"));
    return frame;
}

void HookConverter::EnsureImage(int w, int h) {
    // The image is also rebuilt when the converter does not find the padding it needs on it.
    if (image_.width() != w || image_.height() != h || !converter_.IsPadded(image_))
        image_ = converter_.NewImage(w, h);
    if (image_.isNull()) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating the frame hook's picture"));
}

void HookConverter::CheckImage(int w, int h) {
    // The conversions back use the frame's size, so an image of another size cannot be mapped onto
    // the frame.
    if (image_.width() != w || image_.height() != h)
        throw MediaError(AVERROR(EINVAL), QStringLiteral("The video hook changed the frame's size"));
}

void HookConverter::Apply(av::FramePtr* frame, std::int64_t ptsUs) {
    AVFrame* f = frame->get();
    const int w = f->width;
    const int h = f->height;
    // The region path writes into this same frame, so the frame must already be in the return
    // format; a frame in any other format takes the whole path.
    if (region_ && f->format == returnFormat_ && RegionCapable(returnFormat_)) {
        const QRegion asked = region_(QSize(w, h), ptsUs).intersected(QRect(0, 0, w, h));
        QRegion aligned;
        // Each rectangle is widened outward to 16 by 4 blocks and clipped to the frame. For
        // example, x from 20 to right() = 45 becomes x0 = 16 and x1 = (45+16)/16*16 = 48. The
        // QRegion union merges overlaps, so no pixel is converted twice.
        for (const QRect& r : asked) {
            const int x0 = r.left() / kAlignX * kAlignX;
            const int y0 = r.top() / kAlignY * kAlignY;
            const int x1 = std::min(w, (r.right() + kAlignX) / kAlignX * kAlignX);
            const int y1 = std::min(h, (r.bottom() + kAlignY) / kAlignY * kAlignY);
            aligned += QRect(x0, y0, x1 - x0, y1 - y0);
        }
        long long area = 0;
        std::vector<Rect> rects;
        for (const QRect& r : aligned) {
            area += static_cast<long long>(r.width()) * r.height();
            rects.push_back(Rect{r.x(), r.y(), r.width(), r.height()});
        }
        // Past half the frame, one whole conversion is cheaper.
        if (area * 2 <= static_cast<long long>(w) * h) {
            ApplyRegion(f, rects, ptsUs);
            return;
        }
    }
    ApplyWhole(frame, ptsUs);
}

// CheckImage runs before the conversion back, so a resized image never reaches the new frame.
// Assigning to *frame at the end releases the old frame.
void HookConverter::ApplyWhole(av::FramePtr* frame, std::int64_t ptsUs) {
    const AVFrame* in = frame->get();
    const int w = in->width;
    const int h = in->height;
    const QRect whole(0, 0, w, h);
    EnsureImage(w, h);
    if (!converter_.ToImageRect(*in, whole, &image_))
        throw MediaError(AVERROR(EINVAL), QStringLiteral("Converting a frame for the video hook"));
    hook_(image_, ptsUs);
    CheckImage(w, h);

    av::FramePtr out = PooledFrame(returnFormat_, w, h);
    // The conversion writes only pixels, so timestamps and the other frame properties are copied
    // over first.
    const int ret = av_frame_copy_props(out.get(), in);
    if (ret < 0) throw MediaError(ret, QStringLiteral("Allocating a frame"));
    if (!converter_.FromImageRect(image_, whole, out.get()))
        throw MediaError(AVERROR(EINVAL), QStringLiteral("Converting a frame back from the video hook"));
    *frame = std::move(out);
}

void HookConverter::ApplyRegion(AVFrame* frame, const std::vector<Rect>& rects, std::int64_t ptsUs) {
    ++regionFrames_;
    const auto format = static_cast<AVPixelFormat>(frame->format);
    // Writing into a picture the decoder still shares would change its reference frames. The
    // copy's references are therefore moved into this same AVFrame, which keeps the caller's
    // pointer valid.
    if (!av_frame_is_writable(frame)) {
        // The decoder still refers to this picture: draw on a copy.
        av::FramePtr copy = PooledFrame(format, frame->width, frame->height);
        int ret = av_frame_copy(copy.get(), frame);
        if (ret >= 0) ret = av_frame_copy_props(copy.get(), frame);
        if (ret < 0) throw MediaError(ret, QStringLiteral("Preparing a frame for the video hook"));
        // av_frame_move_ref needs an empty destination, hence the unref first.
        av_frame_unref(frame);
        av_frame_move_ref(frame, copy.get());
    }
    // Pixels of the image outside the rectangles keep whatever earlier calls left there. Only the
    // rectangles are written back afterwards, so the hook's changes elsewhere are dropped.
    EnsureImage(frame->width, frame->height);
    for (const Rect& r : rects)
        if (!converter_.ToImageRect(*frame, QRect(r.x, r.y, r.w, r.h), &image_))
            throw MediaError(AVERROR(EINVAL), QStringLiteral("Converting a frame for the video hook"));
    hook_(image_, ptsUs);
    CheckImage(frame->width, frame->height);
    for (const Rect& r : rects)
        if (!converter_.FromImageRect(image_, QRect(r.x, r.y, r.w, r.h), frame))
            throw MediaError(AVERROR(EINVAL), QStringLiteral("Converting a frame back from the video hook"));
}

}  // namespace corvane::encode
