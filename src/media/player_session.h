#pragma once
// One playback of the preview player: the opened file, its decoders, the
// queues between the player's threads and the clocks. Internal to
// src/media; FFPlayer makes one per Open and lets it go at Stop.
//
// Threads of a session:
//   run      demultiplexes, acts on seeks, notices the end; it starts the
//            others and, when the session is stopped, ends and joins them
//            and releases everything (so a stop without waiting is a
//            stop whose clean-up runs here);
//   vdecode  decodes video packets into a short queue of frames;
//   prepare  drops frames already late, converts the others, calls the
//            hook and scales them for the display, a frame or two ahead;
//   show     waits for each picture's time and hands it to the sink;
//   adecode  decodes and resamples the sound into a queue of samples;
//   sound    SDL's audio thread pulling samples through the callback (or
//            our own pacing thread when no audio device opens).
// Everything below marked "under m" is read and written with `m` held;
// nobody calls into FFmpeg, the hook or the sink with `m` held.

#include "media/av_ptr.h"
#include "media/ff_player.h"
#include "media/frame_rotation.h"
#include "media/player_picture.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace corvane::player {

using SteadyClock = std::chrono::steady_clock;

inline std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch()).count();
}

// A media time that runs with the wall clock from the moment it was set,
// unless it is stopped.
struct Clock {
    std::int64_t ptsUs = 0;
    std::int64_t setAtUs = 0;
    bool paused = false;
    bool valid = false;
    int serial = -1;

    std::int64_t Get(std::int64_t nowUs) const { return paused ? ptsUs : ptsUs + (nowUs - setAtUs); }
    void Set(std::int64_t pts, std::int64_t nowUs, int s) {
        ptsUs = pts;
        setAtUs = nowUs;
        serial = s;
        valid = true;
    }
    void Pause(std::int64_t nowUs) {
        if (paused) return;
        ptsUs = Get(nowUs);
        paused = true;
    }
    void Resume(std::int64_t nowUs) {
        if (!paused) return;
        setAtUs = nowUs;
        paused = false;
    }
};

// A packet read from the file, or the end of the stream (null packet). The
// serial says which seek it belongs to: after each seek the serial grows and
// older items are dropped wherever they are met.
struct PacketItem {
    av::PacketPtr packet;
    int serial = 0;
};

struct FrameItem {
    av::FramePtr frame;  // null: the end of the stream
    int serial = 0;
    std::int64_t ptsUs = 0;
    std::int64_t durationUs = 0;
};

// A frame made into pictures (full size after the hook, and for the
// display), waiting for its time; or the end of the stream.
struct PreparedItem {
    int serial = 0;
    std::int64_t ptsUs = 0;
    bool first = false;  // the first after an open or a seek: shown at once
    bool end = false;
    QImage full;
    QImage picture;
    double aspect = 0;  // the display aspect the picture was fitted with
    std::int64_t hookAndScaleUs = 0;
};

struct SampleChunk {
    std::vector<std::uint8_t> bytes;
    std::size_t used = 0;  // bytes already handed to the device
    int serial = 0;
    std::int64_t ptsUs = 0;  // time of bytes[0]
};

// Cuts the samples before `us` off the chunk (and those already handed to
// the device); false when nothing is left of it. `frameBytes`: one sample
// of every channel.
bool CutSamplesBefore(SampleChunk& chunk, std::int64_t us, int rate, int frameBytes);

struct SeekRequest {
    std::int64_t us = 0;
    FFPlayer::SeekMode mode = FFPlayer::SeekMode::Exact;
};

// The video side: the decoder (vdecode thread) and the picture work
// (present thread).
struct VideoState {
    av::CodecContextPtr decoder;
    AVRational timeBase{1, AV_TIME_BASE};
    std::int64_t frameIntervalUs = 40000;  // one frame at the stream's rate
    PictureConverter converter;  // prepare thread
    detail::UprightFrames upright;  // prepare thread: pictures filmed sideways are shown upright
    std::int64_t nextPtsUs = 0;  // vdecode thread: time of frames without their own
    // Under m: an exact seek's progress towards its target, and the latest
    // frame before it (shown should the stream end first); whether the
    // seek's first frame is queued (after which a key-frame seek made while
    // paused goes on towards its target as an exact seek would).
    bool passedTarget = false;
    FrameItem candidate;
    bool firstQueued = false;
};

// The sound side: the decoder and resampler (adecode thread) and the output.
struct AudioState {
    av::CodecContextPtr decoder;
    AVRational timeBase{1, AV_TIME_BASE};
    av::ResamplerPtr resampler;
    AVChannelLayout resamplerIn{};
    int resamplerInRate = 0;
    int resamplerInFormat = -1;
    std::uint32_t device = 0;  // SDL device id; 0: our pacing thread plays instead
    bool sdlStarted = false;
    int rate = 44100;
    int channels = 2;
    int bytesPerSecond = 44100 * 4;
    int bufferBytes = 4096;  // what one callback asks for
    std::int64_t latencyBytes = 0;  // held by the device before new samples are heard
    std::int64_t nextPtsUs = 0;  // adecode thread: time of samples without their own
    std::vector<std::uint8_t> scratch;
    std::thread pacing;
};

// What the session needs of its owner, all callable on any thread.
struct SessionHooks {
    // Posts a state event to the main thread (dropped when the session is
    // no longer the player's current one).
    std::function<void(PlayState)> postState;
    // Serialises hook calls across sessions and gives the current hook.
    std::shared_ptr<std::mutex> hookCallMutex;
    std::function<PlayerHookFunction()> currentHook;
    std::function<int()> volume;  // 0..128 after mute
    std::function<float()> aspectRatio;
};

class Session {
public:
    Session(SessionHooks hooks, PlayerFrameSink* sink, QSize screen);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens the file, its decoders and the sound output. Throws MediaError.
    void Open(const QString& fileName);
    // Starts the threads; playback begins at once.
    void Start();
    // Asks every thread to end and, with wait, waits for them. After it
    // returns the sink is not called any more.
    void Stop(bool wait);
    // True once the run thread has released everything.
    bool Finished() const { return finished_.load(); }
    void Join();

    void Pause();
    // Resumes; at the end of the file starts again from the beginning.
    // False when it was not paused.
    bool Resume();
    bool Paused() const;
    // At the end of the file (until a seek or a resume).
    bool AtEnd() const;
    void Seek(SeekRequest request);
    // The display's new size; a paused picture on show is fitted to it
    // and presented again at once (main thread).
    void SetScreenSize(QSize size);

    std::int64_t DurationUs() const { return durationUs_; }
    int VideoStream() const { return videoIndex_; }
    int AudioStream() const { return audioIndex_; }
    std::int64_t PositionUs() const;
    QImage CurrentFrame() const;
    PlayerStatistics Statistics() const;
    void MarkOpened(std::int64_t atUs) { openedAtUs_ = atUs; }

    // The sound device's callback (and the pacing thread's).
    void FillAudio(std::uint8_t* out, int len);

private:
    void RunThread();
    void VideoDecodeThread();
    void PrepareThread();
    void ShowThread();
    void AudioDecodeThread();
    void PacingThread();

    bool PerformSeek(const SeekRequest& request);
    // Turns the key-frame seek in progress into an exact seek to `targetUs`
    // (the decoder and the packets read go on) where that lands on the same
    // frame as seeking again would; false when it cannot.
    bool ContinueIntoExactSeek(std::int64_t targetUs);
    // Under m, for a new serial: its first picture is shown even while
    // paused, the sound waits for it, the clocks start at the target.
    void AwaitSeekPictureLocked(std::int64_t targetUs);
    // Opens the file again at its start (for streams that cannot seek).
    bool Reopen();
    void ReadOnePacket();
    bool QueuesFull() const;
    void CheckEnd(std::unique_lock<std::mutex>& lock);
    std::int64_t MasterClockLocked(std::int64_t nowUs) const;
    void DeliverVideoFrame(av::FramePtr frame, int serial);
    // Under m: frames of `serial` before the seek's target are passed over,
    // as on the way to an exact seek's frame.
    bool HeadingForTargetLocked(int serial) const;
    // The frame converted, through the hook and fitted to the display.
    PreparedItem PrepareFrame(const FrameItem& item);
    // Under m: the prepared frame becomes the one shown.
    void CommitFrame(PreparedItem& item);
    void OpenAudioOutput();
    void StartAudioOutput();
    void PauseAudioOutput(bool pause);
    void CloseAudioOutput();
    bool PushSamples(const AVFrame& frame, int serial);
    void ReleaseAll();

    SessionHooks hooks_;
    PlayerFrameSink* sink_;

    // Set by Open, read-only afterwards (input_ is the run thread's, which
    // may open the file again).
    QString fileName_;
    av::InputPtr input_;
    std::int64_t originUs_ = 0;
    std::int64_t durationUs_ = -1;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    std::unique_ptr<VideoState> video_;
    std::unique_ptr<AudioState> audio_;
    std::int64_t openedAtUs_ = 0;
    // Run thread: the index time of the key frame the last seek went to, or
    // AV_NOPTS_VALUE when not known.
    std::int64_t seekKeyTs_ = AV_NOPTS_VALUE;

    std::atomic<bool> abort_{false};
    std::atomic<std::int64_t> openDeadlineUs_{0};
    std::pair<std::atomic<bool>*, std::atomic<std::int64_t>*> interruptFlags_{nullptr, nullptr};
    std::atomic<bool> finished_{false};
    std::thread runThread_;

    mutable std::mutex m;
    std::condition_variable changed_;  // notified on every change under m
    // under m:
    std::optional<SeekRequest> seekRequest_;
    int serial_ = 0;
    std::int64_t seekTargetUs_ = 0;
    int seekTargetSerial_ = -1;  // the serial the target belongs to
    bool seekExact_ = false;
    // The serial that serial_ goes on from without a flush (an exact seek
    // continuing a key-frame seek), or -1: its packets, frames and samples
    // still on their way are taken over instead of dropped.
    int continuedFrom_ = -1;
    // The end of the latest frame of serial_ the prepare thread took (or
    // dropped as late): a seek whose frame is before it cannot go on.
    std::int64_t takenEndUs_ = INT64_MIN;
    bool showPending_ = true;  // the first frame after open/seek is shown even when paused
    std::int64_t audioHoldUntilUs_ = 0;  // the sound waits for that frame until then at most
    bool paused_ = false;
    bool atEnd_ = false;
    bool readEnded_ = false;
    bool videoEnded_ = false;
    bool audioDecodeEnded_ = false;
    bool audioEnded_ = false;
    Clock systemClock_;
    Clock audioClock_;
    std::deque<PacketItem> videoPackets_;
    std::deque<PacketItem> audioPackets_;
    std::int64_t queuedBytes_ = 0;
    std::deque<FrameItem> frames_;
    std::deque<PreparedItem> prepared_;
    int firstTakenSerial_ = -1;  // the serial whose first frame is taken for showing
    std::int64_t lastShownWallUs_ = 0;
    std::deque<SampleChunk> samples_;
    std::int64_t sampleBytes_ = 0;
    QSize screen_;
    QImage currentFrame_;
    double currentAspect_ = 0;
    std::int64_t lastShownPtsUs_ = -1;
    PlayerStatistics stats_;

    // Held while the sink is called, so that Stop can promise that it is
    // not called any more once it returns.
    std::mutex presentMutex_;
    bool presentClosed_ = false;  // under presentMutex_
};

}  // namespace corvane::player
