#pragma once
// What RealVideo output can take. The RV10 and RV20 encoders want a picture
// whose sides are multiples of 16 (RV10) or 4 (RV20), and RV10 refuses 4096
// macroblocks or more; the RealMedia muxer refuses a video packet of 64 kB
// or more. A large source (1080p) therefore cannot be written at its own
// size, and a busy one at 720p overflows the muxer unless the encoder's
// rate control keeps every frame small. These rules apply inside the media
// layer only; the option string the profile builds stays as it is.
//
// Threads: pure functions.

#include <QSize>

#include <cstdint>

namespace corvane {

// The largest video packet the RealMedia muxer takes, with room for its own
// slice headers.
inline constexpr int kRealMediaMaxVideoPacket = 60000;

// The picture size RealVideo gets for a filtered picture of `size`: both
// sides multiples of 16, fewer than 4096 macroblocks, the shape kept as
// closely as those steps allow (the display aspect is kept by the scaler's
// sample aspect). A size that already fits comes back unchanged.
QSize FitRealVideoSize(QSize size);

// Rate-control figures that keep every encoded frame of a RealMedia video
// under kRealMediaMaxVideoPacket bytes: a buffer (bits) no frame can exceed,
// refilled at most once per frame, and the average rate lowered where the
// requested one could not fit that buffer at this frame rate.
struct RealVideoRateControl {
    int BufferBits = 0;
    std::int64_t MaxRate = 0;  // bits per second
    std::int64_t BitRate = 0;  // bits per second
};
RealVideoRateControl RealMediaRateControl(std::int64_t requestedBitRate, double framesPerSecond);

}  // namespace corvane
