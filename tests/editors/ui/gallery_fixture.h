#pragma once
// Picture files for the image editor and gallery tests: still pictures of
// chosen sizes and colours, an animated GIF and files the gallery must skip.

#include "layers/layer_test_util.h"

#include <QDir>
#include <QImage>
#include <QString>

namespace corvane::test {

// A PNG of one colour with an opaque middle and a transparent border.
inline QString WritePicture(const QString& path, QSize size, QRgb colour) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = size.height() / 4; y < size.height() * 3 / 4; ++y)
        for (int x = size.width() / 4; x < size.width() * 3 / 4; ++x) img.setPixel(x, y, colour | 0xFF000000u);
    QDir().mkpath(QFileInfo(path).absolutePath());
    img.save(path);
    return path;
}

// A fully opaque picture of one colour.
inline QString WriteFlat(const QString& path, QSize size, QRgb colour) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    img.save(path);
    return path;
}

// A three-frame GIF (red, green, blue) with the given delay in hundredths.
inline QString WriteAnimatedGif(const QString& path, int delay = 10) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteFile(path, MakeGif(20, 10, {0xFF0000, 0x00FF00, 0x0000FF}, {delay, delay, delay}));
    return path;
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteFile(path, bytes);
}

}  // namespace corvane::test
