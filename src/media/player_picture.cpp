#include "media/player_picture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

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

PictureConverter::PictureConverter() : converter_(SWS_BILINEAR) {}

QImage PictureConverter::ToRgb32(const AVFrame& frame) { return converter_.ToImage(frame); }

QImage PictureConverter::FitToScreen(const QImage& full, double aspect, QSize screen) {
    const QRect place = FitPicture(full.size(), aspect, screen);
    if (place.isEmpty() || full.isNull()) return {};
    // The sink keeps what it is given: every picture is a new one.
    QImage screenPicture(screen, QImage::Format_RGB32);
    if (screenPicture.isNull()) return {};
    screenPicture.fill(0xFF000000u);
    // Scaling here has the picture thread's frame time shared with the
    // conversion and the hook, and a maximised window asks for large
    // pictures: libswscale between two RGB pictures costs tens of
    // milliseconds there, Qt's raster scaling a few. Bilinear sampling is
    // right down to half size; below that it skips source pixels and
    // shimmers, so a strong reduction averages areas instead.
    QPainter painter(&screenPicture);
    if (place.size() == full.size()) {
        painter.drawImage(place.topLeft(), full);
    } else if (place.width() * 2 < full.width() || place.height() * 2 < full.height()) {
        painter.drawImage(place.topLeft(),
                          full.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(place), full);
    }
    return screenPicture;
}

}  // namespace corvane::player
