#include "media/recent_frame_filler.h"

#include "media/media_error.h"
#include "media/recent_frames.h"

#include <algorithm>

namespace corvane {

RecentFrameFiller::RecentFrameFiller(RecentFrames& frames) : frames_(frames) {
    // It reads long stretches in order: frame threads pay off at once.
    decoder_.PreferFrameThreads(true);
}

bool RecentFrameFiller::Open(const QString& path) {
    Close();
    try {
        decoder_.Open(path);
    } catch (const MediaError&) {
        decoder_.Close();
        return false;
    }
    const VideoStreamInfo& v = decoder_.Video();
    if (v.streamIndex < 0) {
        // Sound only: there is no picture to keep.
        decoder_.Close();
        return false;
    }
    if (v.frameRateNum > 0 && v.frameRateDen > 0)
        frameUs_ = std::max<std::int64_t>(std::int64_t{1000000} * v.frameRateDen / v.frameRateNum, 1);
    return true;
}

void RecentFrameFiller::Close() noexcept {
    decoder_.Close();
    active_ = false;
}

void RecentFrameFiller::Visit(std::int64_t us) {
    if (!decoder_.IsOpen()) return;
    us = std::max<std::int64_t>(us, 0);
    const std::int64_t from = std::max<std::int64_t>(us - kLookBackUs, 0);
    std::int64_t until = us + kLookAheadUs;
    // Past the end there is nothing to keep.
    const std::int64_t duration = decoder_.Container().durationUs;
    if (duration > 0) until = std::min(until, duration);
    // Nothing to do when every frame of the stretch is kept already.
    bool kept = true;
    for (std::int64_t t = from; t < until && kept; t += frameUs_) kept = frames_.Covers(t);
    if (kept) return;
    from_ = from;
    until_ = until;
    active_ = true;
    // The first pass decodes from the visit's own key frame: the frames
    // nearest the visit are kept first.
    StartPass(us);
    passEnd_ = until;
}

void RecentFrameFiller::StartPass(std::int64_t seekTo) {
    seekTo_ = seekTo;
    positioned_ = false;
    passStart_ = -1;
}

bool RecentFrameFiller::Step(std::chrono::milliseconds budget) {
    if (!active_) return false;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    try {
        if (!positioned_) {
            decoder_.Seek(seekTo_, FFDecoder::SeekMode::KeyFrame);
            positioned_ = true;
        }
        do {
            if (!decoder_.DecodeNextVideoFrame()) {
                passEnd_ = 0;  // the end of the file ends the pass
            } else {
                const std::int64_t at = decoder_.FramePosition();
                if (passStart_ < 0) passStart_ = at;
                if (at < passEnd_) {
                    if (at >= from_ && !frames_.Covers(at)) decoder_.KeepFrameIn(frames_);
                    continue;
                }
            }
            // The pass is over. The stretch before its key frame needs a
            // pass from the key frame before that one.
            if (passStart_ > from_ && passStart_ > 0) {
                const std::int64_t end = passStart_;
                StartPass(passStart_ - 1);
                passEnd_ = end;
                return true;
            }
            active_ = false;
            return false;
        } while (std::chrono::steady_clock::now() < deadline);
    } catch (const MediaError&) {
        active_ = false;
        return false;
    }
    return true;
}

}  // namespace corvane
