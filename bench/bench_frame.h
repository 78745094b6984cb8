#pragma once
// The 1920 x 1080 frame the drawing benchmarks draw into: a smooth colour
// ramp, so that blending does real work on every pixel.

#include <QImage>

#include <cstdint>

namespace corvane::bench {

constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;

inline QImage GradientFrame() {
    QImage frame(kFrameWidth, kFrameHeight, QImage::Format_RGB32);
    for (int y = 0; y < kFrameHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(frame.scanLine(y));
        for (int x = 0; x < kFrameWidth; ++x)
            row[x] = 0xFF000000u | static_cast<std::uint32_t>(((x * 255 / kFrameWidth) << 16) |
                                                              ((y * 255 / kFrameHeight) << 8) | 0x40);
    }
    return frame;
}

}  // namespace corvane::bench
