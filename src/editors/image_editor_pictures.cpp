/*
 * Builds the image editor's fallback pictures and prepares pictures for the preview box.
 * BuiltInBadge paints the badge in layers (disc, rims, letter, gloss), each drawn over the last.
 * BuiltInBadgeMask computes a matching disc pixel by pixel from the same centre and radius, so the
 * two line up. OverWhite composites a picture over white through its mask, and SmoothResized hands
 * the pixels to the layers' shared bilinear resize.
 */
#include "editors/image_editor_pictures.h"

#include "layers/pixel_ops.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace corvane {

namespace {

constexpr int kBadgeWidth = 159;
constexpr int kBadgeHeight = 158;

// Both the badge and its mask use this centre, (79.5, 79).
QPointF BadgeCentre() { return {kBadgeWidth / 2.0, kBadgeHeight / 2.0}; }
// A radius of 74 keeps the disc and its 3-pixel fade inside the 158-pixel height.
constexpr double kBadgeRadius = 74;

}  // namespace

QImage BuiltInBadge() {
    QImage badge(kBadgeWidth, kBadgeHeight, QImage::Format_RGB32);
    badge.fill(Qt::black);
    QPainter p(&badge);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = BadgeCentre();
    // The disc: deep blue at the rim, lighter towards the upper left.
    QRadialGradient body(c + QPointF(-22, -26), kBadgeRadius * 1.5);
    body.setColorAt(0, QColor(96, 170, 255));
    body.setColorAt(0.55, QColor(20, 92, 214));
    body.setColorAt(1, QColor(6, 34, 110));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(c, kBadgeRadius, kBadgeRadius);
    // A thin bright rim and an inner ring around the letter.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(170, 210, 255), 3));
    // The rim is inset by 3, so the 3-pixel pen stays inside the disc's edge.
    p.drawEllipse(c, kBadgeRadius - 3, kBadgeRadius - 3);
    p.setPen(QPen(QColor(235, 244, 255), 6));
    p.drawEllipse(c, 46, 46);
    // The letter C: an open arc.
    QPen letter(Qt::white, 13, Qt::SolidLine, Qt::RoundCap);
    p.setPen(letter);
    const QRectF arc(c.x() - 24, c.y() - 24, 48, 48);
    // Qt angles count sixteenths of a degree. The arc starts at 45° and sweeps 270°, leaving the
    // right-hand quarter open.
    p.drawArc(arc, 45 * 16, 270 * 16);
    // The gloss: a soft white lens over the upper half.
    QPainterPath gloss;
    gloss.addEllipse(QRectF(c.x() - 56, c.y() - 68, 112, 70));
    // A vertical fade from the lens's top edge to just below the centre, going from alpha 150 to
    // 0.
    QLinearGradient shine(0, c.y() - 68, 0, c.y() + 2);
    shine.setColorAt(0, QColor(255, 255, 255, 150));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawPath(gloss);
    // The painter is ended before returning the image it drew on.
    p.end();
    return badge;
}

QImage BuiltInBadgeMask() {
    QImage mask(kBadgeWidth, kBadgeHeight, QImage::Format_Grayscale8);
    const QPointF c = BadgeCentre();
    for (int y = 0; y < kBadgeHeight; ++y) {
        uchar* row = mask.scanLine(y);
        for (int x = 0; x < kBadgeWidth; ++x) {
            // Distance is measured from each pixel's centre, hence the + 0.5.
            const double d = std::hypot(x + 0.5 - c.x(), y + 0.5 - c.y());
            // Opaque inside, fading to nothing over the last 3 pixels.
            const double a = std::clamp((kBadgeRadius + 1 - d) / 3, 0.0, 1.0);
            row[x] = static_cast<uchar>(std::lround(a * 255));
        }
    }
    return mask;
}

QImage OverWhite(const PictureFrame& frame) {
    QImage out = frame.Picture.convertToFormat(QImage::Format_RGB32);
    // With no mask, or a mask of another size, the picture comes back unblended.
    if (frame.Mask.isNull() || frame.Mask.size() != out.size()) return out;
    const QImage mask = frame.Mask.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < out.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* m = mask.constScanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const int a = m[x];
            // A mask value of 255 keeps the colour and 0 gives white; the + 127 rounds to nearest.
            // Example: c 0 with a 128 → 32512 / 255 → 127.
            auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
            px[x] = qRgb(mix(qRed(px[x])), mix(qGreen(px[x])), mix(qBlue(px[x])));
        }
    }
    return out;
}

QImage SmoothResized(const QImage& source, int width, int height) {
    if (source.isNull() || width <= 0 || height <= 0) return {};
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    // At the requested size, the converted copy is returned without resampling.
    if (rgb.size() == QSize(width, height)) return rgb;
    // QImage::scaled without a mode uses nearest-neighbour sampling.
    if (rgb.width() < 2 || rgb.height() < 2) return rgb.scaled(width, height);
    QImage out(width, height, QImage::Format_RGB32);
    // Strides are passed in pixels: bytesPerLine / 4 for 4-byte RGB32 pixels.
    SmoothResizePixels(reinterpret_cast<const uint32_t*>(rgb.constBits()), rgb.width(), rgb.height(),
                       rgb.bytesPerLine() / 4, reinterpret_cast<uint32_t*>(out.bits()), width, height,
                       out.bytesPerLine() / 4);
    return out;
}

}  // namespace corvane
