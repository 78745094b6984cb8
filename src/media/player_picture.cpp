#include "media/player_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::player {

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

// Bilinear: the display is small, and the picture thread has a frame's
// time for conversion, hook and scaling together.
PictureConverter::PictureConverter() : converter_(SWS_BILINEAR) {}

QImage PictureConverter::ToRgb32(const AVFrame& frame) { return converter_.ToImage(frame); }

QImage PictureConverter::FitToScreen(const QImage& full, double aspect, QSize screen) {
    const QRect place = FitPicture(full.size(), aspect, screen);
    if (place.isEmpty()) return {};
    const QImage fitted = converter_.Scaled(full, place.size());
    if (fitted.isNull()) return {};
    // The sink keeps what it is given: every picture is a new one.
    QImage screenPicture(screen, QImage::Format_RGB32);
    if (screenPicture.isNull()) return {};
    screenPicture.fill(0xFF000000u);
    for (int y = 0; y < place.height(); ++y)
        std::memcpy(screenPicture.scanLine(place.y() + y) + static_cast<std::ptrdiff_t>(place.x()) * 4,
                    fitted.constScanLine(y), static_cast<std::size_t>(place.width()) * 4);
    return screenPicture;
}

}  // namespace corvane::player
