#pragma once
// Small fixtures for the effect tests: pictures with known or random
// pixels, and pixel access.

#include <QImage>

#include <cstdint>
#include <random>

namespace corvane::test {

inline uint32_t Px(const QImage& image, int x, int y) {
    return reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x] & 0x00FFFFFFu;
}

inline void SetPx(QImage& image, int x, int y, uint32_t rgb) {
    reinterpret_cast<uint32_t*>(image.scanLine(y))[x] = 0xFF000000u | rgb;
}

inline int Ch(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// Every pixel random (the fourth byte 0xFF), the same for the same seed.
inline QImage RandomPicture(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPx(image, x, y, random() & 0xFFFFFFu);
    return image;
}

// A grey picture of one value per pixel, row after row.
inline QImage GreyPicture(int width, int height, std::initializer_list<int> values) {
    QImage image(width, height, QImage::Format_RGB32);
    auto it = values.begin();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, ++it) SetPx(image, x, y, static_cast<uint32_t>(*it) * 0x010101u);
    return image;
}

}  // namespace corvane::test
