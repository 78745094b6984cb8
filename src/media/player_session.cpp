#include "media/player_session.h"

#include "media/input_open.h"
#include "media/media_error.h"

#include <algorithm>

namespace corvane::player {

namespace {

// How much the reading thread keeps ahead of the decoders.
constexpr std::int64_t kMaxQueuedBytes = 16 * 1024 * 1024;
constexpr std::size_t kEnoughVideoPackets = 40;
constexpr std::size_t kEnoughAudioPackets = 60;
// How long the sound waits at most for the first picture after an open or a
// seek (a video stream that decodes nothing must not silence the file).
constexpr std::int64_t kAudioHoldUs = 1'000'000;
// How long opening a file may take before it counts as unplayable.
constexpr std::int64_t kOpenTimeLimitUs = 10'000'000;

}  // namespace

Session::Session(SessionHooks hooks, PlayerFrameSink* sink, QSize screen)
    : hooks_(std::move(hooks)), sink_(sink), screen_(screen) {}

Session::~Session() {
    Stop(true);
    CloseAudioOutput();
    ReleaseAll();
}

// The demuxer's interrupt callback: a stop, or an open that takes too long.
static int InterruptSession(void* opaque) {
    const auto* flags = static_cast<const std::pair<std::atomic<bool>*, std::atomic<std::int64_t>*>*>(opaque);
    if (flags->first->load()) return 1;
    const std::int64_t deadline = flags->second->load();
    return deadline != 0 && NowUs() > deadline ? 1 : 0;
}

void Session::Open(const QString& fileName) {
    openDeadlineUs_.store(NowUs() + kOpenTimeLimitUs);
    interruptFlags_ = {&abort_, &openDeadlineUs_};
    fileName_ = fileName;
    input_ = detail::OpenInputFile(fileName, AVIOInterruptCB{&InterruptSession, &interruptFlags_}, nullptr);
    AVFormatContext& in = *input_;
    originUs_ = in.start_time == AV_NOPTS_VALUE ? 0 : in.start_time;
    durationUs_ = in.duration == AV_NOPTS_VALUE || in.duration < 0 ? -1 : in.duration;

    const detail::ChosenStreams chosen = detail::ChooseStreams(in);
    if (chosen.video >= 0) {
        const AVStream& st = *in.streams[chosen.video];
        // Frame threads: an exact seek decodes the whole way from its key
        // frame (up to ten seconds of video on a long-GOP file) and playback
        // keeps up on a busy machine; a key-frame seek (a knob drag step)
        // waits for one more frame per extra thread, at most three.
        if (av::CodecContextPtr decoder = detail::OpenStreamDecoder(st, detail::DecoderThreads::Frames)) {
            video_ = std::make_unique<VideoState>();
            video_->decoder = std::move(decoder);
            video_->timeBase = st.time_base;
            video_->upright = detail::UprightFrames(detail::DisplayRotation(st));
            AVRational rate = st.r_frame_rate;
            if (rate.num <= 0 || rate.den <= 0) rate = st.avg_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                video_->frameIntervalUs = std::max<std::int64_t>(av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q), 1);
            videoIndex_ = chosen.video;
        }
    }
    if (chosen.audio >= 0) {
        const AVStream& st = *in.streams[chosen.audio];
        if (av::CodecContextPtr decoder = detail::OpenStreamDecoder(st, detail::DecoderThreads::Slices)) {
            audio_ = std::make_unique<AudioState>();
            audio_->decoder = std::move(decoder);
            audio_->timeBase = st.time_base;
            audioIndex_ = chosen.audio;
        }
    }
    if (videoIndex_ < 0 && audioIndex_ < 0)
        throw MediaError(chosen.video < 0 && chosen.audio < 0 ? AVERROR_STREAM_NOT_FOUND : AVERROR_DECODER_NOT_FOUND,
                         QStringLiteral("playing ") + fileName);
    for (unsigned i = 0; i < in.nb_streams; ++i) {
        const int index = static_cast<int>(i);
        if (index != videoIndex_ && index != audioIndex_) in.streams[i]->discard = AVDISCARD_ALL;
    }
    if (audio_) OpenAudioOutput();
    openDeadlineUs_.store(0);
}

void Session::Start() {
    {
        const std::lock_guard lock(m);
        systemClock_.Set(0, NowUs(), serial_);
        audioHoldUntilUs_ = NowUs() + kAudioHoldUs;
    }
    runThread_ = std::thread(&Session::RunThread, this);
}

void Session::Stop(bool wait) {
    {
        const std::lock_guard lock(presentMutex_);
        presentClosed_ = true;
    }
    {
        const std::lock_guard lock(m);
        abort_.store(true);
    }
    changed_.notify_all();
    PauseAudioOutput(true);
    if (wait) Join();
}

void Session::Join() {
    if (runThread_.joinable()) runThread_.join();
}

void Session::Pause() {
    {
        const std::lock_guard lock(m);
        if (paused_) return;
        paused_ = true;
        const std::int64_t now = NowUs();
        systemClock_.Pause(now);
        audioClock_.Pause(now);
    }
    changed_.notify_all();
    PauseAudioOutput(true);
}

bool Session::Resume() {
    {
        const std::lock_guard lock(m);
        if (!paused_) return false;
        if (atEnd_) seekRequest_ = SeekRequest{0, FFPlayer::SeekMode::Exact};
        paused_ = false;
        const std::int64_t now = NowUs();
        systemClock_.Resume(now);
        audioClock_.Resume(now);
    }
    changed_.notify_all();
    PauseAudioOutput(false);
    return true;
}

bool Session::Paused() const {
    const std::lock_guard lock(m);
    return paused_;
}

bool Session::AtEnd() const {
    const std::lock_guard lock(m);
    return atEnd_;
}

void Session::Seek(SeekRequest request) {
    {
        const std::lock_guard lock(m);
        seekRequest_ = request;
    }
    changed_.notify_all();
}

void Session::SetScreenSize(QSize size) {
    // Held throughout, so that a newer picture the show thread is about to
    // present comes after this one, never before it.
    const std::lock_guard presentLock(presentMutex_);
    QImage full;
    double aspect = 0;
    {
        const std::lock_guard lock(m);
        if (screen_ == size) return;
        screen_ = size;
        // Playing, the next picture comes at the new size anyway; paused,
        // the picture on show is fitted again, or it would keep the old
        // size until the next seek. Not while a seek's picture is on its way.
        const bool seekPictureComing =
            showPending_ || std::any_of(prepared_.begin(), prepared_.end(),
                                        [this](const PreparedItem& p) { return p.first && p.serial == serial_; });
        if (!paused_ || seekPictureComing || currentFrame_.isNull()) return;
        full = currentFrame_;
        aspect = currentAspect_;
    }
    if (presentClosed_ || !sink_) return;
    PictureConverter converter;  // the prepare thread's own is not to be shared
    const QImage picture = converter.FitToScreen(full, aspect, size);
    if (!picture.isNull()) sink_->Present(picture);
}

std::int64_t Session::PositionUs() const {
    const std::lock_guard lock(m);
    if (videoIndex_ >= 0) return std::max<std::int64_t>(lastShownPtsUs_, 0);
    std::int64_t position = std::max<std::int64_t>(MasterClockLocked(NowUs()), 0);
    if (durationUs_ > 0) position = std::min(position, durationUs_);
    return position;
}

QImage Session::CurrentFrame() const {
    const std::lock_guard lock(m);
    return currentFrame_;
}

PlayerStatistics Session::Statistics() const {
    const std::lock_guard lock(m);
    return stats_;
}

std::int64_t Session::MasterClockLocked(std::int64_t nowUs) const {
    if (audioIndex_ >= 0 && audioClock_.valid && audioClock_.serial == serial_) return audioClock_.Get(nowUs);
    return systemClock_.Get(nowUs);
}

bool Session::QueuesFull() const {
    if (queuedBytes_ > kMaxQueuedBytes) return true;
    const bool videoEnough = videoIndex_ < 0 || videoPackets_.size() >= kEnoughVideoPackets;
    const bool audioEnough = audioIndex_ < 0 || audioPackets_.size() >= kEnoughAudioPackets;
    return videoEnough && audioEnough;
}

void Session::RunThread() {
    std::thread videoDecode;
    std::thread prepare;
    std::thread show;
    std::thread audioDecode;
    if (video_) {
        videoDecode = std::thread(&Session::VideoDecodeThread, this);
        prepare = std::thread(&Session::PrepareThread, this);
        show = std::thread(&Session::ShowThread, this);
    }
    if (audio_) {
        audioDecode = std::thread(&Session::AudioDecodeThread, this);
        StartAudioOutput();
    }

    std::unique_lock lock(m);
    while (!abort_.load()) {
        if (seekRequest_) {
            const SeekRequest request = *seekRequest_;
            seekRequest_.reset();
            lock.unlock();
            PerformSeek(request);
            lock.lock();
            continue;
        }
        if (!readEnded_ && !QueuesFull()) {
            lock.unlock();
            ReadOnePacket();
            lock.lock();
            continue;
        }
        CheckEnd(lock);
        if (abort_.load()) break;
        // Woken by a seek, by room in the queues or by a stream's end; the
        // timeout only bounds how late the end of the sound is noticed.
        changed_.wait_for(lock, std::chrono::milliseconds(20), [this] {
            return abort_.load() || seekRequest_.has_value() || (!readEnded_ && !QueuesFull());
        });
    }
    lock.unlock();
    changed_.notify_all();

    CloseAudioOutput();
    if (videoDecode.joinable()) videoDecode.join();
    if (prepare.joinable()) prepare.join();
    if (show.joinable()) show.join();
    if (audioDecode.joinable()) audioDecode.join();
    ReleaseAll();
    finished_.store(true);
}

void Session::ReadOnePacket() {
    av::PacketPtr packet(av_packet_alloc());
    const int ret = packet ? av_read_frame(input_.get(), packet.get()) : AVERROR(ENOMEM);
    if (ret == AVERROR(EAGAIN)) return;
    const std::lock_guard lock(m);
    if (ret < 0) {
        // The end of the file, or a read error that ends playback as the
        // end would: the decoders give out what they hold.
        if (videoIndex_ >= 0) videoPackets_.push_back(PacketItem{nullptr, serial_});
        if (audioIndex_ >= 0) audioPackets_.push_back(PacketItem{nullptr, serial_});
        readEnded_ = true;
    } else if (packet->stream_index == videoIndex_) {
        queuedBytes_ += packet->size;
        videoPackets_.push_back(PacketItem{std::move(packet), serial_});
    } else if (packet->stream_index == audioIndex_) {
        queuedBytes_ += packet->size;
        audioPackets_.push_back(PacketItem{std::move(packet), serial_});
    }
    changed_.notify_all();
}

bool Session::PerformSeek(const SeekRequest& request) {
    std::int64_t target = std::max<std::int64_t>(request.us, 0);
    if (durationUs_ > 0) target = std::min(target, durationUs_);
    if (request.mode == FFPlayer::SeekMode::Exact && ContinueIntoExactSeek(target)) return true;
    const std::int64_t ts = target + originUs_;
    int ret = detail::SeekKeyFrameBefore(*input_, videoIndex_, ts);
    seekKeyTs_ = ret >= 0 ? detail::IndexedKeyFrameBefore(*input_, videoIndex_, ts) : AV_NOPTS_VALUE;
    if (ret < 0 && !abort_.load()) ret = avformat_seek_file(input_.get(), -1, INT64_MIN, ts, INT64_MAX, 0);
    // A stream that cannot seek (a bare elementary stream) is read again
    // from its start, and decoded up to the target.
    const bool reopened = ret < 0 && !abort_.load() && Reopen();
    if (ret < 0 && !reopened) {
        // It goes on from where it is; a restart from the end stays at the end.
        std::unique_lock lock(m);
        if (atEnd_ && !paused_) {
            atEnd_ = false;
            CheckEnd(lock);
        }
        return false;
    }
    {
        const std::lock_guard lock(m);
        ++serial_;
        continuedFrom_ = -1;
        takenEndUs_ = INT64_MIN;
        seekTargetUs_ = target;
        seekExact_ = reopened || request.mode == FFPlayer::SeekMode::Exact;
        seekTargetSerial_ = serial_;
        videoPackets_.clear();
        audioPackets_.clear();
        queuedBytes_ = 0;
        prepared_.clear();
        samples_.clear();
        sampleBytes_ = 0;
        readEnded_ = videoEnded_ = audioDecodeEnded_ = audioEnded_ = false;
        atEnd_ = false;
        AwaitSeekPictureLocked(target);
    }
    changed_.notify_all();
    return true;
}

void Session::AwaitSeekPictureLocked(std::int64_t targetUs) {
    showPending_ = true;
    audioHoldUntilUs_ = NowUs() + kAudioHoldUs;
    const bool wasPaused = systemClock_.paused;
    systemClock_.Set(targetUs, NowUs(), serial_);
    systemClock_.paused = wasPaused;
    audioClock_.valid = false;
}

bool Session::ContinueIntoExactSeek(std::int64_t targetUs) {
    // The exact seek would go back to the very key frame the decoder started
    // from: after a knob drag step its decode is simply carried on to the
    // target, saving the seek, the flush and the frames decoded since.
    if (!video_ || seekKeyTs_ == AV_NOPTS_VALUE) return false;
    if (detail::IndexedKeyFrameBefore(*input_, videoIndex_, targetUs + originUs_) != seekKeyTs_) return false;
    {
        const std::lock_guard lock(m);
        // Only from a key-frame seek whose sound starts no later than the
        // target (it dropped what came before its own), whose frame at the
        // target has not gone on to the display (a release that resumes play
        // may come after the first frames played on), and whose decoders
        // have not met the end of the file yet (they flush there).
        if (seekExact_ || seekTargetSerial_ != serial_ || atEnd_) return false;
        if (targetUs < seekTargetUs_ || takenEndUs_ > targetUs) return false;
        auto endQueued = [this](const std::deque<PacketItem>& queue) {
            return std::any_of(queue.begin(), queue.end(),
                               [this](const PacketItem& item) { return !item.packet && item.serial == serial_; });
        };
        if (readEnded_ && !(endQueued(videoPackets_) && (audioIndex_ < 0 || endQueued(audioPackets_)))) return false;
        const int from = serial_;
        ++serial_;
        continuedFrom_ = from;
        seekTargetUs_ = targetUs;
        seekExact_ = true;
        seekTargetSerial_ = serial_;
        for (PacketItem& item : videoPackets_)
            if (item.serial == from) item.serial = serial_;
        for (PacketItem& item : audioPackets_)
            if (item.serial == from) item.serial = serial_;
        // Decoded frames before the target are dropped as the decoder would
        // drop them on the way; the latest stays the candidate (frames passed
        // over so far while heading for the drag step's time, all before
        // this target, went the same way).
        VideoState& v = *video_;
        v.passedTarget = false;
        for (auto it = frames_.begin(); it != frames_.end();) {
            if (it->serial != from) {
                ++it;
                continue;
            }
            it->serial = serial_;
            if (!v.passedTarget && it->frame && it->ptsUs + it->durationUs <= targetUs) {
                v.candidate = std::move(*it);
                it = frames_.erase(it);
                continue;
            }
            v.passedTarget = true;
            ++it;
        }
        prepared_.clear();
        if (audio_) {
            const int frameBytes = audio_->channels * 2;
            for (auto it = samples_.begin(); it != samples_.end();) {
                if (it->serial == from) {
                    it->serial = serial_;
                    if (!CutSamplesBefore(*it, targetUs, audio_->rate, frameBytes)) {
                        it = samples_.erase(it);
                        continue;
                    }
                }
                ++it;
            }
            sampleBytes_ = 0;
            for (const SampleChunk& chunk : samples_)
                sampleBytes_ += static_cast<std::int64_t>(chunk.bytes.size() - chunk.used);
        }
        takenEndUs_ = INT64_MIN;
        AwaitSeekPictureLocked(targetUs);
        ++stats_.ExactSeeksContinued;
    }
    changed_.notify_all();
    return true;
}

bool Session::Reopen() {
    openDeadlineUs_.store(NowUs() + kOpenTimeLimitUs);
    av::InputPtr fresh;
    try {
        fresh = detail::OpenInputFile(fileName_, AVIOInterruptCB{&InterruptSession, &interruptFlags_}, nullptr);
    } catch (const MediaError&) {
    }
    openDeadlineUs_.store(0);
    // The file must still be the one whose streams are being decoded.
    if (!fresh || fresh->nb_streams != input_->nb_streams) return false;
    for (unsigned i = 0; i < fresh->nb_streams; ++i) {
        if (fresh->streams[i]->codecpar->codec_id != input_->streams[i]->codecpar->codec_id) return false;
        fresh->streams[i]->discard = input_->streams[i]->discard;
    }
    input_ = std::move(fresh);
    return true;
}

void Session::CheckEnd(std::unique_lock<std::mutex>& lock) {
    if (!readEnded_ || atEnd_) return;
    if (videoIndex_ >= 0 && !videoEnded_) return;
    if (audioIndex_ >= 0 && !audioEnded_) return;
    // The last picture stays; the player rests paused at the end.
    atEnd_ = true;
    paused_ = true;
    const std::int64_t now = NowUs();
    systemClock_.Pause(now);
    audioClock_.Pause(now);
    lock.unlock();
    PauseAudioOutput(true);
    if (hooks_.postState) hooks_.postState(PlayState::psEnd);
    lock.lock();
}

void Session::ReleaseAll() {
    const std::lock_guard lock(m);
    videoPackets_.clear();
    audioPackets_.clear();
    frames_.clear();
    prepared_.clear();
    samples_.clear();
    queuedBytes_ = sampleBytes_ = 0;
    if (audio_) {
        audio_->resampler.reset();
        av_channel_layout_uninit(&audio_->resamplerIn);
        audio_->decoder.reset();
    }
    if (video_) video_->decoder.reset();
    input_.reset();
}

}  // namespace corvane::player
