// The player's video side: decoding into a short queue of frames, and
// showing each frame at its time.
#include "media/player_session.h"

#include "media/media_error.h"

#include <algorithm>

namespace corvane::player {

namespace {

// Decoded frames waiting to be made into pictures, and pictures waiting for
// their time: enough to ride over a slow frame or a busy machine for a
// moment, few enough that a seek throws little work away.
constexpr std::size_t kFrameQueue = 3;
constexpr std::size_t kPreparedQueue = 2;
// Longest single sleep of the picture threads, so that they notice pause,
// seek and stop in time without being woken.
constexpr std::int64_t kMaxSleepUs = 10000;
// However late the frames come, one is shown at least this often, so that
// a slow hook still gives a moving picture instead of none.
constexpr std::int64_t kShowAtLeastEveryUs = 250000;

}  // namespace

bool Session::HeadingForTargetLocked(int serial) const {
    if (serial != seekTargetSerial_ || video_->passedTarget) return false;
    if (seekExact_) return true;
    // A knob drag step: once its key frame is on its way, the decoder goes
    // on towards the knob's time while the player rests, so that the
    // release finds part of the way done. Only where the sound leads: it
    // starts at the knob's time, so playing on from the drag step would pass
    // over those frames as late anyway (the wall clock of a file without
    // sound starts at the key frame instead).
    return paused_ && audioIndex_ >= 0 && video_->firstQueued;
}

void Session::DeliverVideoFrame(av::FramePtr frame, int serial) {
    VideoState& v = *video_;
    const AVFrame& f = *frame;
    std::int64_t pts = f.best_effort_timestamp;
    FrameItem item;
    item.serial = serial;
    item.durationUs = f.pkt_duration > 0 ? av_rescale_q(f.pkt_duration, v.timeBase, AV_TIME_BASE_Q) : v.frameIntervalUs;
    item.ptsUs = pts == AV_NOPTS_VALUE ? v.nextPtsUs : av_rescale_q(pts, v.timeBase, AV_TIME_BASE_Q) - originUs_;
    v.nextPtsUs = item.ptsUs + item.durationUs;
    item.frame = std::move(frame);

    std::unique_lock lock(m);
    for (;;) {
        if (abort_.load()) return;
        if (serial != serial_) {
            // An exact seek going on from this one takes the frame over.
            if (serial != continuedFrom_) return;
            serial = item.serial = serial_;
        }
        if (HeadingForTargetLocked(serial)) {
            // On the way to an exact seek's target: the frame on show there
            // is the one whose span holds it. Keep the latest before it in
            // case the stream ends first.
            if (item.ptsUs + item.durationUs <= seekTargetUs_) {
                v.candidate = std::move(item);
                return;
            }
            v.passedTarget = true;
            v.candidate = FrameItem{};
        }
        if (frames_.size() < kFrameQueue) break;
        changed_.wait(lock);
    }
    v.firstQueued = true;
    frames_.push_back(std::move(item));
    changed_.notify_all();
}

void Session::VideoDecodeThread() {
    VideoState& v = *video_;
    AVCodecContext* decoder = v.decoder.get();
    int decoderSerial = -1;
    for (;;) {
        PacketItem item;
        std::int64_t target = 0;
        bool heading = false;
        bool carried = false;  // the serial goes on from the decoder's without a flush
        {
            std::unique_lock lock(m);
            changed_.wait(lock, [&] { return abort_.load() || !videoPackets_.empty(); });
            if (abort_.load()) return;
            item = std::move(videoPackets_.front());
            videoPackets_.pop_front();
            queuedBytes_ -= item.packet ? item.packet->size : 0;
            changed_.notify_all();
            if (item.serial != serial_) continue;
            target = seekTargetUs_;
            carried = item.serial != decoderSerial && decoderSerial >= 0 && decoderSerial == continuedFrom_;
            if (item.serial != decoderSerial && !carried) {
                v.passedTarget = false;
                v.candidate = FrameItem{};
                v.firstQueued = false;
            }
            heading = HeadingForTargetLocked(item.serial);
        }
        if (item.serial != decoderSerial) {
            if (!carried) {
                avcodec_flush_buffers(decoder);
                v.nextPtsUs = 0;
            }
            decoderSerial = item.serial;
        }
        if (item.packet) {
            // Frames that nothing refers to and that show well before the
            // target being headed for need not be decoded at all.
            AVDiscard skip = AVDISCARD_DEFAULT;
            if (heading && item.packet->pts != AV_NOPTS_VALUE &&
                av_rescale_q(item.packet->pts, v.timeBase, AV_TIME_BASE_Q) - originUs_ + 4 * v.frameIntervalUs < target)
                skip = AVDISCARD_NONREF;
            decoder->skip_frame = skip;
            // A damaged packet is skipped as players skip it.
            avcodec_send_packet(decoder, item.packet.get());
        } else {
            decoder->skip_frame = AVDISCARD_DEFAULT;
            avcodec_send_packet(decoder, nullptr);
        }
        for (;;) {
            av::FramePtr frame(av_frame_alloc());
            if (!frame || avcodec_receive_frame(decoder, frame.get()) < 0) break;
            DeliverVideoFrame(std::move(frame), item.serial);
            if (abort_.load()) return;
        }
        if (!item.packet) {
            // The end: an exact seek past the last frame's start still shows
            // the last frame; then the queue learns that no more come.
            avcodec_flush_buffers(decoder);
            decoderSerial = -1;
            std::unique_lock lock(m);
            if (item.serial != serial_) continue;
            if (v.candidate.frame) {
                changed_.wait(lock, [&] { return abort_.load() || item.serial != serial_ || frames_.size() < kFrameQueue; });
                if (abort_.load()) return;
                if (item.serial != serial_) continue;
                frames_.push_back(std::move(v.candidate));
                v.candidate = FrameItem{};
            }
            changed_.wait(lock, [&] { return abort_.load() || item.serial != serial_ || frames_.size() < kFrameQueue + 1; });
            if (abort_.load()) return;
            if (item.serial == serial_) frames_.push_back(FrameItem{nullptr, item.serial, 0, 0});
            changed_.notify_all();
        }
    }
}

void Session::PrepareThread() {
    std::unique_lock lock(m);
    for (;;) {
        if (abort_.load()) return;
        bool stale = false;
        while (!frames_.empty() && frames_.front().serial != serial_) {
            frames_.pop_front();
            stale = true;
        }
        if (stale) changed_.notify_all();
        // While paused only the first frame after an open or a seek is made.
        const bool first = firstTakenSerial_ != serial_;
        if (frames_.empty() || prepared_.size() >= kPreparedQueue || (paused_ && !first)) {
            changed_.wait_for(lock, std::chrono::microseconds(kMaxSleepUs * 5));
            continue;
        }
        FrameItem& front = frames_.front();
        if (!front.frame) {
            PreparedItem end;
            end.serial = front.serial;
            end.end = true;
            prepared_.push_back(std::move(end));
            frames_.pop_front();
            changed_.notify_all();
            continue;
        }
        if (front.serial == serial_) takenEndUs_ = std::max(takenEndUs_, front.ptsUs + front.durationUs);
        if (!first) {
            const std::int64_t now = NowUs();
            const std::int64_t late = MasterClockLocked(now) - front.ptsUs;
            if (late > video_->frameIntervalUs && now - lastShownWallUs_ < kShowAtLeastEveryUs) {
                ++stats_.FramesDropped;
                frames_.pop_front();
                changed_.notify_all();
                continue;
            }
        }
        FrameItem item = std::move(front);
        frames_.pop_front();
        const int serial = serial_;
        if (first) firstTakenSerial_ = serial;
        changed_.notify_all();
        lock.unlock();
        PreparedItem prepared = PrepareFrame(item);
        prepared.first = first;
        lock.lock();
        if (serial != serial_) continue;
        if (prepared.full.isNull()) {
            if (first) firstTakenSerial_ = -1;  // the next frame that converts is the first
            continue;
        }
        prepared_.push_back(std::move(prepared));
        changed_.notify_all();
    }
}

void Session::ShowThread() {
    std::unique_lock lock(m);
    for (;;) {
        if (abort_.load()) return;
        bool stale = false;
        while (!prepared_.empty() && prepared_.front().serial != serial_) {
            prepared_.pop_front();
            stale = true;
        }
        if (stale) changed_.notify_all();
        if (prepared_.empty()) {
            changed_.wait_for(lock, std::chrono::microseconds(kMaxSleepUs * 5));
            continue;
        }
        PreparedItem& front = prepared_.front();
        if (front.end) {
            videoEnded_ = true;
            prepared_.pop_front();
            changed_.notify_all();
            continue;
        }
        if (!front.first) {
            if (paused_) {
                changed_.wait_for(lock, std::chrono::microseconds(kMaxSleepUs * 5));
                continue;
            }
            const std::int64_t early = front.ptsUs - MasterClockLocked(NowUs());
            if (early > 0) {
                changed_.wait_for(lock, std::chrono::microseconds(std::min(early, kMaxSleepUs)));
                continue;
            }
        }
        PreparedItem item = std::move(front);
        prepared_.pop_front();
        CommitFrame(item);
        lock.unlock();
        changed_.notify_all();
        {
            const std::lock_guard presentLock(presentMutex_);
            if (!presentClosed_ && sink_ && !item.picture.isNull()) sink_->Present(item.picture);
        }
        lock.lock();
        lastShownWallUs_ = NowUs();
    }
}

PreparedItem Session::PrepareFrame(const FrameItem& item) {
    VideoState& v = *video_;
    PreparedItem prepared;
    prepared.serial = item.serial;
    prepared.ptsUs = item.ptsUs;
    try {
        v.upright.Apply(item.frame.get());
    } catch (const MediaError&) {
        return {};  // a picture that cannot be turned is not shown
    }
    prepared.full = v.converter.ToRgb32(*item.frame);
    if (prepared.full.isNull()) return {};
    const std::int64_t hookStart = NowUs();
    {
        // One hook call at a time across the player's playbacks; a stopped
        // playback calls it no more.
        const std::lock_guard hookLock(*hooks_.hookCallMutex);
        if (abort_.load()) return {};
        if (const PlayerHookFunction hook = hooks_.currentHook ? hooks_.currentHook() : PlayerHookFunction{}) {
            hook(prepared.full, item.ptsUs);
            if (prepared.full.format() != QImage::Format_RGB32)
                prepared.full = prepared.full.convertToFormat(QImage::Format_RGB32);
        }
    }
    if (prepared.full.isNull()) return {};
    double aspect = hooks_.aspectRatio ? hooks_.aspectRatio() : 0.0;
    if (!(aspect > 0)) aspect = FrameAspect(*item.frame);
    QSize screen;
    {
        const std::lock_guard lock(m);
        screen = screen_;
    }
    prepared.aspect = aspect;
    prepared.picture = v.converter.FitToScreen(prepared.full, aspect, screen);
    prepared.hookAndScaleUs = NowUs() - hookStart;
    return prepared;
}

void Session::CommitFrame(PreparedItem& item) {
    const std::int64_t now = NowUs();
    if (item.first) {
        showPending_ = false;
        // Without sound the wall clock runs from this picture on.
        if (!(audioIndex_ >= 0 && audioClock_.valid && audioClock_.serial == serial_)) {
            const bool wasPaused = systemClock_.paused;
            systemClock_.Set(item.ptsUs, now, serial_);
            systemClock_.paused = wasPaused;
        }
    } else {
        stats_.LastAvOffsetUs = item.ptsUs - MasterClockLocked(now);
    }
    ++stats_.FramesShown;
    stats_.LastHookAndScaleUs = item.hookAndScaleUs;
    if (stats_.FirstFrameDelayUs < 0) stats_.FirstFrameDelayUs = now - openedAtUs_;
    lastShownPtsUs_ = item.ptsUs;
    currentFrame_ = std::move(item.full);
    currentAspect_ = item.aspect;
}

}  // namespace corvane::player
