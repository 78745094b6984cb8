#include "media/player_picture.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace corvane::player {

namespace {

// libswscale's vector code may write past the end of a row and of the
// last row. Every picture it writes into comes from here: rows padded to
// 64 bytes and a spare row at the end.
QImage PaddedImage(int w, int h) {
    const std::size_t stride = (static_cast<std::size_t>(w) * 4 + 63) / 64 * 64;
    void* buffer = std::aligned_alloc(64, stride * (static_cast<std::size_t>(h) + 1));
    if (!buffer) return {};
    QImage image(static_cast<uchar*>(buffer), w, h, static_cast<qsizetype>(stride), QImage::Format_RGB32, &std::free,
                 buffer);
    if (image.isNull()) std::free(buffer);
    return image;
}

bool IsFullRangeFormat(AVPixelFormat f) {
    return f == AV_PIX_FMT_YUVJ420P || f == AV_PIX_FMT_YUVJ422P || f == AV_PIX_FMT_YUVJ444P ||
           f == AV_PIX_FMT_YUVJ440P || f == AV_PIX_FMT_YUVJ411P;
}

}  // namespace

QRect FitPicture(QSize frame, double aspect, QSize screen) {
    if (frame.isEmpty() || screen.isEmpty()) return {};
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = static_cast<double>(frame.width()) / frame.height();
    int w = screen.width();
    int h = static_cast<int>(std::lround(w / aspect));
    if (h > screen.height()) {
        h = screen.height();
        w = static_cast<int>(std::lround(h * aspect));
    }
    w = std::clamp(w, 1, screen.width());
    h = std::clamp(h, 1, screen.height());
    return QRect((screen.width() - w) / 2, (screen.height() - h) / 2, w, h);
}

double FrameAspect(const AVFrame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return 0;
    double sar = 1;
    if (frame.sample_aspect_ratio.num > 0 && frame.sample_aspect_ratio.den > 0) sar = av_q2d(frame.sample_aspect_ratio);
    return sar * frame.width / frame.height;
}

bool PictureConverter::ToRgb32(const AVFrame& f, QImage& image) {
    if (f.width <= 0 || f.height <= 0 || !f.data[0]) return false;
    const auto format = static_cast<AVPixelFormat>(f.format);
    toRgb_.reset(sws_getCachedContext(toRgb_.release(), f.width, f.height, format, f.width, f.height, AV_PIX_FMT_RGB32,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!toRgb_) return false;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB)) {
        const int matrix = f.colorspace == AVCOL_SPC_UNSPECIFIED || f.colorspace == AVCOL_SPC_RGB
                               ? SWS_CS_DEFAULT
                               : static_cast<int>(f.colorspace);
        const int fullRange = f.color_range == AVCOL_RANGE_JPEG || IsFullRangeFormat(format) ? 1 : 0;
        sws_setColorspaceDetails(toRgb_.get(), sws_getCoefficients(matrix), fullRange,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    // A picture still held elsewhere (the current frame, a snapshot) is not
    // written over; reusing a free one saves a page-faulting allocation.
    if (image.size() != QSize(f.width, f.height) || !image.isDetached() || image.format() != QImage::Format_RGB32 ||
        image.bytesPerLine() % 64 != 0)
        image = PaddedImage(f.width, f.height);
    if (image.isNull()) return false;
    std::uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    return sws_scale(toRgb_.get(), f.data, f.linesize, 0, f.height, dst, dstStride) == f.height;
}

QImage PictureConverter::FitToScreen(const QImage& full, double aspect, QSize screen) {
    const QRect place = FitPicture(full.size(), aspect, screen);
    if (place.isEmpty() || full.format() != QImage::Format_RGB32) return {};
    toScreen_.reset(sws_getCachedContext(toScreen_.release(), full.width(), full.height(), AV_PIX_FMT_RGB32,
                                         place.width(), place.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr,
                                         nullptr, nullptr));
    if (!toScreen_) return {};
    if (fitted_.size() != place.size()) fitted_ = PaddedImage(place.width(), place.height());
    if (fitted_.isNull()) return {};
    const std::uint8_t* src[4] = {full.constBits(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {static_cast<int>(full.bytesPerLine()), 0, 0, 0};
    std::uint8_t* dst[4] = {fitted_.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {static_cast<int>(fitted_.bytesPerLine()), 0, 0, 0};
    if (sws_scale(toScreen_.get(), src, srcStride, 0, full.height(), dst, dstStride) != place.height()) return {};
    // The sink keeps what it is given: every picture is a new one.
    QImage screenPicture(screen, QImage::Format_RGB32);
    if (screenPicture.isNull()) return {};
    screenPicture.fill(0xFF000000u);
    for (int y = 0; y < place.height(); ++y)
        std::memcpy(screenPicture.scanLine(place.y() + y) + static_cast<std::ptrdiff_t>(place.x()) * 4,
                    fitted_.constScanLine(y), static_cast<std::size_t>(place.width()) * 4);
    return screenPicture;
}

}  // namespace corvane::player
