#include "media/frame_convert.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace corvane {

namespace {

// Rows start on 64-byte boundaries (the widest vector loads), and every row
// and the picture's end get one spare block: libswscale's vector loops
// finish the block they started.
constexpr std::int64_t kRowAlign = 64;
constexpr std::int64_t kSpare = 64;
constexpr std::int64_t kTail = kSpare + AV_INPUT_BUFFER_PADDING_SIZE;

// Contexts for sizes that change on every frame (growing layers) would pile
// up: keep the cache small rather than complete.
constexpr std::size_t kMaxContexts = 32;

// Picture buffers straight from the kernel: their pages read as zero and
// take memory only once written. The frame hook's region path writes the
// rows of a watermark's rectangles and nothing else, so a 1080p picture
// costs a few of its 8 MB instead of all of them.
void UnmapBuffer(void* opaque, std::uint8_t* data) { munmap(data, reinterpret_cast<std::size_t>(opaque)); }

AVBufferRef* MapZeroedBuffer(std::size_t size) {
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return nullptr;
    AVBufferRef* buffer = av_buffer_create(static_cast<std::uint8_t*>(pages), size, &UnmapBuffer,
                                           reinterpret_cast<void*>(size), 0);
    if (!buffer) munmap(pages, size);
    return buffer;
}

bool IsFullRangeFormat(AVPixelFormat f) {
    return f == AV_PIX_FMT_YUVJ420P || f == AV_PIX_FMT_YUVJ422P || f == AV_PIX_FMT_YUVJ444P ||
           f == AV_PIX_FMT_YUVJ440P || f == AV_PIX_FMT_YUVJ411P;
}

bool IsRgbFormat(AVPixelFormat f) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(f);
    return d && (d->flags & AV_PIX_FMT_FLAG_RGB);
}

// The frame's colour matrix for sws_getCoefficients.
int FrameMatrix(const AVFrame& frame) {
    return frame.colorspace == AVCOL_SPC_UNSPECIFIED || frame.colorspace == AVCOL_SPC_RGB
               ? SWS_CS_DEFAULT
               : static_cast<int>(frame.colorspace);
}

int FrameFullRange(const AVFrame& frame) {
    return frame.color_range == AVCOL_RANGE_JPEG || IsFullRangeFormat(static_cast<AVPixelFormat>(frame.format)) ? 1
                                                                                                             : 0;
}

std::int64_t PaddedSize(int width, int height) {
    return static_cast<std::int64_t>(PaddedStride(width)) * height + kTail;
}

// Plane pointers of a frame moved to pixel (x, y).
bool OffsetPlanes(const AVFrame& frame, int x, int y, std::uint8_t* planes[4]) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!d) return false;
    for (int p = 0; p < 4; ++p) {
        planes[p] = nullptr;
        if (!frame.data[p]) continue;
        const bool chroma = (p == 1 || p == 2) && !(d->flags & AV_PIX_FMT_FLAG_RGB);
        const int hs = chroma ? d->log2_chroma_w : 0;
        const int vs = chroma ? d->log2_chroma_h : 0;
        int step = 0;
        for (int c = 0; c < d->nb_components; ++c)
            if (d->comp[c].plane == p) step = std::max(step, d->comp[c].step);
        planes[p] = frame.data[p] + static_cast<std::ptrdiff_t>(y >> vs) * frame.linesize[p] + (x >> hs) * step;
    }
    return true;
}

void ReleaseBuffer(void* info) {
    auto* ref = static_cast<AVBufferRef*>(info);
    av_buffer_unref(&ref);
}

bool IsThirtyTwoBit(const QImage& image) {
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

}  // namespace

int PaddedStride(int width) {
    if (width <= 0) return 0;
    const std::int64_t stride = (static_cast<std::int64_t>(width) * 4 + kRowAlign - 1) / kRowAlign * kRowAlign + kSpare;
    return stride > INT_MAX ? 0 : static_cast<int>(stride);
}

FrameConverter::FrameConverter(int swsFlags) : flags_(swsFlags) {}

FrameConverter::~FrameConverter() { av_buffer_unref(&lastBuffer_); }

FrameConverter::FrameConverter(FrameConverter&& other) noexcept
    : flags_(other.flags_),
      contexts_(std::move(other.contexts_)),
      pool_(std::move(other.pool_)),
      poolSize_(std::exchange(other.poolSize_, 0)),
      lastBuffer_(std::exchange(other.lastBuffer_, nullptr)) {}

FrameConverter& FrameConverter::operator=(FrameConverter&& other) noexcept {
    if (this != &other) {
        av_buffer_unref(&lastBuffer_);
        flags_ = other.flags_;
        contexts_ = std::move(other.contexts_);
        pool_ = std::move(other.pool_);
        poolSize_ = std::exchange(other.poolSize_, 0);
        lastBuffer_ = std::exchange(other.lastBuffer_, nullptr);
    }
    return *this;
}

QImage FrameConverter::NewImage(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const int stride = PaddedStride(width);
    if (stride == 0) return {};
    const std::int64_t size = PaddedSize(width, height);
    // QImage keeps its byte count in a qsizetype but its rows in ints; stay
    // far below either limit.
    if (size > INT_MAX) return {};
    if (!pool_ || poolSize_ != static_cast<std::size_t>(size)) {
        // Zeroed when first made, so the padding never holds uninitialised
        // bytes that could flow into an output file.
        pool_.reset(av_buffer_pool_init(static_cast<std::size_t>(size), &MapZeroedBuffer));
        if (!pool_) return {};
        poolSize_ = static_cast<std::size_t>(size);
    }
    AVBufferRef* buffer = av_buffer_pool_get(pool_.get());
    if (!buffer) return {};
    AVBufferRef* mark = av_buffer_ref(buffer);
    if (!mark) {
        av_buffer_unref(&buffer);
        return {};
    }
    QImage image(buffer->data, width, height, stride, QImage::Format_RGB32, &ReleaseBuffer, buffer);
    if (image.isNull()) {
        av_buffer_unref(&buffer);
        av_buffer_unref(&mark);
        return {};
    }
    av_buffer_unref(&lastBuffer_);
    lastBuffer_ = mark;
    return image;
}

bool FrameConverter::IsPadded(const QImage& image) const {
    if (image.isNull() || !lastBuffer_ || image.format() != QImage::Format_RGB32) return false;
    if (image.constBits() != lastBuffer_->data) return false;
    if (image.bytesPerLine() != PaddedStride(image.width())) return false;
    return PaddedSize(image.width(), image.height()) <= static_cast<std::int64_t>(lastBuffer_->size);
}

QImage FrameConverter::Readable(const QImage& image) {
    if (IsPadded(image)) return image;
    const QImage source = IsThirtyTwoBit(image) ? image : image.convertToFormat(QImage::Format_RGB32);
    QImage copy = NewImage(source.width(), source.height());
    if (copy.isNull()) return {};
    const std::size_t rowBytes = static_cast<std::size_t>(source.width()) * 4;
    for (int y = 0; y < source.height(); ++y) std::memcpy(copy.scanLine(y), source.constScanLine(y), rowBytes);
    return copy;
}

SwsContext* FrameConverter::Context(int srcW, int srcH, AVPixelFormat from, int dstW, int dstH, AVPixelFormat to,
                                    int matrix, int yuvFull, bool toRgb) {
    const auto key = std::make_tuple(srcW, srcH, static_cast<int>(from), dstW, dstH, static_cast<int>(to),
                                     matrix * 4 + yuvFull * 2 + (toRgb ? 1 : 0));
    auto it = contexts_.find(key);
    if (it != contexts_.end()) return it->second.get();
    if (contexts_.size() >= kMaxContexts) contexts_.clear();
    // Between two RGB pictures libswscale would otherwise go through 4:2:0
    // chroma, which smears colours and miscolours the last column of odd
    // widths.
    const int flags = from == AV_PIX_FMT_RGB32 && to == AV_PIX_FMT_RGB32
                          ? flags_ | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP
                          : flags_;
    av::ScalerPtr context(sws_getContext(srcW, srcH, from, dstW, dstH, to, flags, nullptr, nullptr, nullptr));
    if (!context) return nullptr;
    // Between a YUV frame and our RGB pictures the frame decides the matrix
    // and range; the RGB side is always full range.
    const AVPixelFormat yuv = toRgb ? from : to;
    if (!IsRgbFormat(yuv) && yuv != AV_PIX_FMT_RGB32) {
        const int* coefficients = sws_getCoefficients(matrix);
        if (toRgb)
            sws_setColorspaceDetails(context.get(), coefficients, yuvFull, coefficients, 1, 0, 1 << 16, 1 << 16);
        else
            sws_setColorspaceDetails(context.get(), coefficients, 1, coefficients, yuvFull, 0, 1 << 16, 1 << 16);
    }
    return contexts_.emplace(key, std::move(context)).first->second.get();
}

QImage FrameConverter::ToImage(const AVFrame& frame) {
    if (frame.width <= 0 || frame.height <= 0 || !frame.data[0]) return {};
    QImage image = NewImage(frame.width, frame.height);
    if (image.isNull()) return {};
    if (!ToImageRect(frame, QRect(0, 0, frame.width, frame.height), &image)) return {};
    return image;
}

bool FrameConverter::ToImageRect(const AVFrame& frame, const QRect& rect, QImage* image) {
    if (!image || image->width() != frame.width || image->height() != frame.height) return false;
    // A shared picture detaches here into Qt's own tight rows; then, or when
    // the picture never was ours, libswscale writes into a padded copy.
    image->bits();
    if (!IsPadded(*image)) {
        *image = Readable(*image);
        if (image->isNull()) return false;
    }
    if (rect.isEmpty() || !QRect(0, 0, frame.width, frame.height).contains(rect) || !frame.data[0]) return false;
    const auto format = static_cast<AVPixelFormat>(frame.format);
    SwsContext* context = Context(rect.width(), rect.height(), format, rect.width(), rect.height(), AV_PIX_FMT_RGB32,
                                  FrameMatrix(frame), FrameFullRange(frame), true);
    if (!context) return false;
    std::uint8_t* planes[4];
    if (!OffsetPlanes(frame, rect.x(), rect.y(), planes)) return false;
    const std::uint8_t* src[4] = {planes[0], planes[1], planes[2], planes[3]};
    const int stride = static_cast<int>(image->bytesPerLine());
    // Not shared any more: bits() keeps the padded buffer.
    std::uint8_t* dst[4] = {image->bits() + static_cast<std::ptrdiff_t>(rect.y()) * stride + rect.x() * 4, nullptr,
                            nullptr, nullptr};
    const int dstStride[4] = {stride, 0, 0, 0};
    return sws_scale(context, src, frame.linesize, 0, rect.height(), dst, dstStride) == rect.height();
}

bool FrameConverter::FromImageRect(const QImage& image, const QRect& rect, AVFrame* frame) {
    if (!frame || !frame->data[0] || image.width() != frame->width || image.height() != frame->height) return false;
    if (rect.isEmpty() || !QRect(0, 0, frame->width, frame->height).contains(rect)) return false;
    const QImage source = Readable(image);
    if (source.isNull()) return false;
    const auto format = static_cast<AVPixelFormat>(frame->format);
    SwsContext* context = Context(rect.width(), rect.height(), AV_PIX_FMT_RGB32, rect.width(), rect.height(), format,
                                  FrameMatrix(*frame), FrameFullRange(*frame), false);
    if (!context) return false;
    std::uint8_t* planes[4];
    if (!OffsetPlanes(*frame, rect.x(), rect.y(), planes)) return false;
    const int stride = static_cast<int>(source.bytesPerLine());
    const std::uint8_t* src[4] = {source.constBits() + static_cast<std::ptrdiff_t>(rect.y()) * stride + rect.x() * 4,
                                  nullptr, nullptr, nullptr};
    const int srcStride[4] = {stride, 0, 0, 0};
    return sws_scale(context, src, srcStride, 0, rect.height(), planes, frame->linesize) == rect.height();
}

QImage FrameConverter::Scaled(const QImage& image, const QSize& size) {
    if (image.isNull() || size.isEmpty()) return {};
    const QImage source = Readable(image);
    if (source.isNull()) return {};
    SwsContext* context = Context(source.width(), source.height(), AV_PIX_FMT_RGB32, size.width(), size.height(),
                                  AV_PIX_FMT_RGB32, SWS_CS_DEFAULT, 1, true);
    if (!context) return {};
    QImage out = NewImage(size.width(), size.height());
    if (out.isNull()) return {};
    const std::uint8_t* src[4] = {source.constBits(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {static_cast<int>(source.bytesPerLine()), 0, 0, 0};
    std::uint8_t* dst[4] = {out.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {static_cast<int>(out.bytesPerLine()), 0, 0, 0};
    if (sws_scale(context, src, srcStride, 0, source.height(), dst, dstStride) != size.height()) return {};
    return out;
}

}  // namespace corvane
