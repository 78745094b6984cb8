#include "media/real_video_limits.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
constexpr int kMacroblock = 16;
constexpr int kMaxMacroblocks = 4095;

int Macroblocks(int w, int h) { return (w / kMacroblock) * (h / kMacroblock); }
}  // namespace

QSize FitRealVideoSize(QSize size) {
    const int w0 = std::max(size.width(), kMacroblock);
    const int h0 = std::max(size.height(), kMacroblock);
    // Nearest multiple of 16 first; shrink only when that is too many blocks.
    int w = std::max(kMacroblock, (w0 + kMacroblock / 2) / kMacroblock * kMacroblock);
    int h = std::max(kMacroblock, (h0 + kMacroblock / 2) / kMacroblock * kMacroblock);
    if (Macroblocks(w, h) <= kMaxMacroblocks) return {w, h};
    const double factor = std::sqrt(static_cast<double>(kMaxMacroblocks) * kMacroblock * kMacroblock /
                                    (static_cast<double>(w0) * h0));
    w = std::max(kMacroblock, static_cast<int>(std::lround(w0 * factor / kMacroblock)) * kMacroblock);
    h = std::max(kMacroblock, static_cast<int>(std::lround(h0 * factor / kMacroblock)) * kMacroblock);
    // Rounding to the nearest step may overshoot by a row or a column; the
    // longer side gives way then.
    while (Macroblocks(w, h) > kMaxMacroblocks) {
        if (w >= h) w -= kMacroblock;
        else h -= kMacroblock;
    }
    return {w, h};
}

RealVideoRateControl RealMediaRateControl(std::int64_t requestedBitRate, double framesPerSecond) {
    RealVideoRateControl rc;
    rc.BufferBits = kRealMediaMaxVideoPacket * 8;
    const double fps = framesPerSecond > 0 ? framesPerSecond : 25.0;
    // The buffer may be refilled completely between two frames.
    rc.MaxRate = static_cast<std::int64_t>(rc.BufferBits * fps);
    // An average above half of that could never be met in frames that small.
    const std::int64_t ceiling = rc.MaxRate / 2;
    rc.BitRate = requestedBitRate > 0 ? std::min(requestedBitRate, ceiling) : std::min<std::int64_t>(200000, ceiling);
    return rc;
}

}  // namespace corvane
