#pragma once
// RecentFrames: small copies of frames decoded lately, so that a second look
// at a time visited a moment ago (a press on the editors' timeline) shows
// its exact frame without decoding the way from the key frame again.
//
// Each frame is kept at a display size (fitted into the size given, its
// shape kept) as 4:2:0 planes, a quarter of what a 32-bit picture of that
// size takes, under a byte limit: when a new frame does not fit, the
// frames used least lately go first. A frame counts as on show from its
// own time up to the end given with it.
//
// Threads: every function may be called from any thread; calls are
// serialised inside.

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>

struct AVFrame;

namespace corvane {

class RecentFrames {
public:
    // 64 MiB hold about 13 s of 25-fps video at the editors' canvas size.
    static constexpr std::size_t kDefaultByteLimit = std::size_t{64} << 20;
    static constexpr QSize kDefaultKeepSize{481, 361};

    explicit RecentFrames(QSize keepSize = kDefaultKeepSize, std::size_t byteLimit = kDefaultByteLimit);
    ~RecentFrames();
    RecentFrames(const RecentFrames&) = delete;
    RecentFrames& operator=(const RecentFrames&) = delete;

    // A kept frame: its own time and a picture.
    struct Found {
        std::int64_t startUs = -1;
        QImage picture;  // Format_RGB32; null when nothing is kept for the time
    };

    // The frame on show at `us`, as a picture of `size` (the full frame
    // size, for drawing a design on it as on a decoded frame). A null
    // picture when no kept frame covers the time.
    Found At(std::int64_t us, QSize size);
    bool Covers(std::int64_t us) const;

    // Forgets every frame (another file, or another keep size).
    void Clear();
    // The size frames are kept at from now on; the kept ones are dropped
    // when it changes.
    void SetKeepSize(QSize size);

    std::size_t Bytes() const;
    std::size_t Count() const;
    std::size_t ByteLimit() const;

    // Keeps a copy of the decoded frame as on show from startUs until endUs
    // (exclusive); a frame already kept for that start is kept once. Used
    // by the media layer's decoders (src/media only).
    void Keep(const AVFrame& frame, std::int64_t startUs, std::int64_t endUs);

private:
    struct Store;
    std::unique_ptr<Store> store_;
};

}  // namespace corvane
