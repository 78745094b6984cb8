#include "media/ff_decoder.h"

#include "media/av_ptr.h"
#include "media/frame_convert.h"
#include "media/frame_rotation.h"
#include "media/input_open.h"
#include "media/recent_frames.h"
#include "media/stream_summary.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>

namespace corvane {

namespace {

using Clock = std::chrono::steady_clock;

// From this many frames between the key frame and an exact seek's target,
// decoding several frames at once pays for the frames it holds back.
constexpr std::int64_t kLongStretchFrames = 12;

QString Utf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

std::int64_t ToMicroseconds(std::int64_t ts, AVRational base) { return av_rescale_q(ts, base, AV_TIME_BASE_Q); }

}  // namespace

struct FFDecoder::State {
    std::chrono::milliseconds timeLimit = kDefaultTimeLimit;
    bool preferFrameThreads = false;
    Clock::time_point deadline{};

    QString path;
    av::InputPtr input;
    av::CodecContextPtr video;    // null when there is no video or no decoder
    int videoProblem = 0;         // why video is null
    av::PacketPtr packet;
    av::FramePtr frame;           // the decoded picture while position >= 0
    av::FramePtr incoming;        // the frame just out of the decoder
    av::FramePtr pending;         // decoded after a seek's frame, handed out next
    FrameConverter converter{SWS_BILINEAR};
    detail::UprightFrames upright;  // turns each picture handed out

    QString summary;
    ContainerInfo container;
    VideoStreamInfo videoInfo;
    AudioStreamInfo audioInfo;

    AVRational videoTimeBase{1, AV_TIME_BASE};
    std::int64_t origin = 0;          // container start, subtracted from every time
    std::int64_t nominalDuration = 40000;  // one frame at the stream's rate
    std::int64_t position = -1;
    std::int64_t lastTime = -1;       // time of the last frame out of the decoder
    std::int64_t seekTarget = -1;     // a seek looks for the frame on show at this time
    std::int64_t seekPoint = 0;       // where the demuxer was last sent
    bool awaitingKey = false;         // frames before the first key frame after a seek are broken
    bool keyFrameSeek = false;        // the seek wants the key frame, not the frame on show
    bool haveCandidate = false;       // frame holds the latest frame at or before seekTarget
    std::int64_t candidateTime = -1;
    bool havePending = false;
    std::int64_t pendingTime = -1;
    bool inputDrained = false;        // the demuxer is done; the decoder was told
    bool frameThreads = false;        // the decoder was (or cannot be) moved to frame threads
    bool endOfStream = false;

    void StartClock() { deadline = Clock::now() + timeLimit; }
    bool TimeIsUp() const { return Clock::now() >= deadline; }

    [[noreturn]] void Fail(int code, const QString& doing) const { throw MediaError(code, doing + QLatin1Char(' ') + path); }
    [[noreturn]] void TimedOut(const QString& doing) const {
        throw MediaError(AVERROR_EXIT, doing + QLatin1Char(' ') + path + QStringLiteral(" took too long"));
    }

    static int Interrupt(void* opaque) { return static_cast<const State*>(opaque)->TimeIsUp() ? 1 : 0; }

    void OpenInput(const QString& file);
    void ReadFacts();
    void OpenVideoDecoder();
    void UseFrameThreadsFor(const AVPacket& key);
    void FeedOnePacket();
    void DemuxSeek(std::int64_t point);
    void BackOff();
    void Show(av::FramePtr& from, std::int64_t time);
    bool TakeIncoming();
    bool TakeCandidateAtEnd();
    std::int64_t FrameTime(const AVFrame& f) const;
    std::int64_t FrameDuration(const AVFrame& f) const;
};

void FFDecoder::State::OpenInput(const QString& file) {
    path = file;
    input = detail::OpenInputFile(file, AVIOInterruptCB{&State::Interrupt, this}, &container.fileSize);
}

void FFDecoder::State::ReadFacts() {
    const AVFormatContext& in = *input;
    container.formatName = Utf8(in.iformat->name);
    container.formatLongName = Utf8(in.iformat->long_name);
    container.durationUs = in.duration == AV_NOPTS_VALUE ? -1 : in.duration;
    container.startKnown = in.start_time != AV_NOPTS_VALUE;
    container.startUs = container.startKnown ? in.start_time : -1;
    container.bitRate = in.bit_rate;
    origin = container.startKnown ? in.start_time : 0;

    // A cover picture inside an audio file is no video to watermark.
    const detail::ChosenStreams chosen = detail::ChooseStreams(*input);
    const int v = chosen.video;
    if (v >= 0) {
        const AVStream& st = *in.streams[v];
        const AVCodecParameters& par = *st.codecpar;
        videoInfo.streamIndex = v;
        videoInfo.codecName = Utf8(avcodec_get_name(par.codec_id));
        // Sizes as shown: a picture filmed sideways is handed out upright.
        const int rotation = detail::DisplayRotation(st);
        upright = detail::UprightFrames(rotation);
        const bool swapped = detail::SwapsSides(rotation);
        videoInfo.width = swapped ? par.height : par.width;
        videoInfo.height = swapped ? par.width : par.height;
        videoInfo.bitRate = par.bit_rate;
        AVRational rate = st.r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) rate = st.avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) rate = AVRational{0, 1};
        videoInfo.frameRateNum = rate.num;
        videoInfo.frameRateDen = rate.den;
        if (rate.num > 0) nominalDuration = av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q);
        AVRational sar = st.sample_aspect_ratio.num != 0 ? st.sample_aspect_ratio : par.sample_aspect_ratio;
        if (sar.num == 0 || sar.den == 0) sar = AVRational{0, 1};
        if (swapped && sar.num > 0) sar = AVRational{sar.den, sar.num};
        videoInfo.sampleAspectNum = sar.num;
        videoInfo.sampleAspectDen = sar.den;
        videoInfo.pixelFormat = Utf8(av_get_pix_fmt_name(static_cast<AVPixelFormat>(par.format)));
        videoTimeBase = st.time_base;
    }
    const int a = chosen.audio;
    if (a >= 0) {
        const AVCodecParameters& par = *in.streams[a]->codecpar;
        audioInfo.streamIndex = a;
        audioInfo.codecName = Utf8(avcodec_get_name(par.codec_id));
        audioInfo.channels = par.ch_layout.nb_channels;
        audioInfo.sampleRate = par.sample_rate;
        audioInfo.bitRate = par.bit_rate;
    }
    // Only the video stream is ever decoded: let the demuxer drop the rest.
    for (unsigned i = 0; i < in.nb_streams; ++i)
        if (static_cast<int>(i) != v) in.streams[i]->discard = AVDISCARD_ALL;
}

void FFDecoder::State::OpenVideoDecoder() {
    if (videoInfo.streamIndex < 0) {
        videoProblem = AVERROR_STREAM_NOT_FOUND;
        return;
    }
    // Slice threads first: frame threads would hold back frames before
    // handing out the first, which a probe or a short seek pays for
    // frames nobody looks at.
    int problem = 0;
    frameThreads = preferFrameThreads;
    video = detail::OpenStreamDecoder(*input->streams[videoInfo.streamIndex],
                                      preferFrameThreads ? detail::DecoderThreads::Frames : detail::DecoderThreads::Slices,
                                      &problem);
    if (!video) {
        if (problem == AVERROR(ENOMEM)) Fail(problem, QStringLiteral("preparing the video decoder of"));
        videoProblem = problem;
    }
}

// An exact seek that must decode a long stretch from its key frame goes
// through frame threads, and the decoder keeps them from then on (for the
// next seeks and for playing on). Called with the key frame's packet in
// hand, before it is sent: the old decoder holds nothing that the target
// needs.
void FFDecoder::State::UseFrameThreadsFor(const AVPacket& key) {
    if (frameThreads || seekTarget < 0 || keyFrameSeek || !(key.flags & AV_PKT_FLAG_KEY) || key.pts == AV_NOPTS_VALUE)
        return;
    if (ToMicroseconds(key.pts, videoTimeBase) - origin + kLongStretchFrames * nominalDuration >= seekTarget) return;
    frameThreads = true;
    if (detail::FrameThreadCount() < 2) return;
    if (av::CodecContextPtr threaded = detail::OpenStreamDecoder(*input->streams[videoInfo.streamIndex],
                                                                 detail::DecoderThreads::Frames))
        video = std::move(threaded);
}

void FFDecoder::State::FeedOnePacket() {
    const int ret = av_read_frame(input.get(), packet.get());
    if (ret == AVERROR(EAGAIN)) return;
    if (ret < 0) {
        if (ret == AVERROR_EXIT && TimeIsUp()) TimedOut(QStringLiteral("decoding"));
        if (ret == AVERROR(ENOMEM)) Fail(ret, QStringLiteral("reading"));
        // The end of the file, or a read error: as a player does, treat it as
        // the end of the stream and let the decoder give out what it holds.
        avcodec_send_packet(video.get(), nullptr);
        inputDrained = true;
        return;
    }
    if (packet->stream_index == videoInfo.streamIndex) {
        UseFrameThreadsFor(*packet);
        // On the way to a seek target, frames that nothing refers to and that
        // show well before the target need not be decoded at all.
        AVDiscard skip = AVDISCARD_DEFAULT;
        if (seekTarget >= 0 && !keyFrameSeek && packet->pts != AV_NOPTS_VALUE &&
            ToMicroseconds(packet->pts, videoTimeBase) - origin + 4 * nominalDuration < seekTarget)
            skip = AVDISCARD_NONREF;
        video->skip_frame = skip;
        // The decoder was drained before, so it takes the packet; a damaged
        // packet is skipped.
        const int sent = avcodec_send_packet(video.get(), packet.get());
        if (sent == AVERROR(ENOMEM)) {
            av_packet_unref(packet.get());
            Fail(sent, QStringLiteral("decoding"));
        }
    }
    av_packet_unref(packet.get());
}

std::int64_t FFDecoder::State::FrameTime(const AVFrame& f) const {
    if (f.best_effort_timestamp == AV_NOPTS_VALUE) return lastTime < 0 ? 0 : lastTime + nominalDuration;
    return ToMicroseconds(f.best_effort_timestamp, videoTimeBase) - origin;
}

std::int64_t FFDecoder::State::FrameDuration(const AVFrame& f) const {
    if (f.pkt_duration > 0) return ToMicroseconds(f.pkt_duration, videoTimeBase);
    return nominalDuration > 0 ? nominalDuration : 1;
}

FFDecoder::FFDecoder() : state_(std::make_unique<State>()) {}

FFDecoder::~FFDecoder() = default;

void FFDecoder::SetTimeLimit(std::chrono::milliseconds limit) noexcept { state_->timeLimit = limit; }

void FFDecoder::PreferFrameThreads(bool prefer) noexcept { state_->preferFrameThreads = prefer; }

void FFDecoder::Open(const QString& path) {
    Close();
    State& s = *state_;
    s.StartClock();
    try {
        s.packet.reset(av_packet_alloc());
        s.frame.reset(av_frame_alloc());
        s.incoming.reset(av_frame_alloc());
        s.pending.reset(av_frame_alloc());
        if (!s.packet || !s.frame || !s.incoming || !s.pending) s.Fail(AVERROR(ENOMEM), QStringLiteral("opening"));
        s.OpenInput(path);
        s.ReadFacts();
        s.OpenVideoDecoder();
        s.summary = detail::BuildSummary(*s.input, path, s.container.fileSize);
    } catch (...) {
        Close();
        throw;
    }
}

void FFDecoder::Close() noexcept {
    State& s = *state_;
    // The decoder and scaler go before the demuxer they were fed from.
    s.video.reset();
    s.input.reset();
    State fresh;
    fresh.timeLimit = s.timeLimit;
    fresh.preferFrameThreads = s.preferFrameThreads;
    s = std::move(fresh);
}

bool FFDecoder::IsOpen() const noexcept { return state_->input != nullptr; }

const QString& FFDecoder::SummaryText() const noexcept { return state_->summary; }
const ContainerInfo& FFDecoder::Container() const noexcept { return state_->container; }
const VideoStreamInfo& FFDecoder::Video() const noexcept { return state_->videoInfo; }
const AudioStreamInfo& FFDecoder::Audio() const noexcept { return state_->audioInfo; }

// Sends the demuxer to the key frame at or before point (a time from the
// start). Demuxers without an index may land after it; BackOff corrects that.
void FFDecoder::State::DemuxSeek(std::int64_t point) {
    const std::int64_t ts = std::max<std::int64_t>(point, 0) + origin;
    int ret = detail::SeekKeyFrameBefore(*input, videoInfo.streamIndex, ts);
    if (ret < 0 && !(ret == AVERROR_EXIT && TimeIsUp())) ret = avformat_seek_file(input.get(), -1, INT64_MIN, ts, INT64_MAX, 0);
    if (ret < 0) {
        if (ret == AVERROR_EXIT && TimeIsUp()) TimedOut(QStringLiteral("seeking in"));
        Fail(ret, QStringLiteral("seeking in"));
    }
    if (video) avcodec_flush_buffers(video.get());
    av_frame_unref(frame.get());
    av_frame_unref(pending.get());
    seekPoint = point;
    // From the very start every frame counts, as when decoding from Open.
    awaitingKey = point > 0;
    haveCandidate = false;
    havePending = false;
    lastTime = -1;
    inputDrained = false;
    endOfStream = false;
}

// The demuxer landed after the wanted frame (or on no key frame at all):
// start again further back, twice as far each time, at last from the start.
void FFDecoder::State::BackOff() {
    const std::int64_t distance = seekTarget - seekPoint;
    const std::int64_t next = distance < 1000000 ? 1000000 : distance * 2;
    DemuxSeek(seekTarget - next > 0 ? seekTarget - next : 0);
}

// Makes the frame in from the decoded picture.
void FFDecoder::State::Show(av::FramePtr& from, std::int64_t time) {
    if (from.get() != frame.get()) {
        av_frame_unref(frame.get());
        av_frame_move_ref(frame.get(), from.get());
    }
    upright.Apply(frame.get());
    position = std::max<std::int64_t>(time, 0);
    if (videoInfo.width <= 0 || videoInfo.height <= 0) {
        videoInfo.width = frame->width;
        videoInfo.height = frame->height;
    }
}

// Decides about the frame in incoming: true when a picture is to be handed
// out now, false to go on decoding. After a seek the frame on show at the
// target is the last one that starts at or before it, known only when the
// next one arrives; that next one is kept for the following call.
bool FFDecoder::State::TakeIncoming() {
    const std::int64_t time = FrameTime(*incoming);
    lastTime = time;
    if (seekTarget < 0) {
        Show(incoming, time);
        return true;
    }
    if (awaitingKey) {
        if (!incoming->key_frame) {
            av_frame_unref(incoming.get());
            return false;
        }
        awaitingKey = false;
        if (time > seekTarget && seekPoint > 0) {
            av_frame_unref(incoming.get());
            BackOff();
            return false;
        }
    }
    if (keyFrameSeek) {
        seekTarget = -1;
        Show(incoming, time);
        return true;
    }
    if (time <= seekTarget) {
        av_frame_unref(frame.get());
        av_frame_move_ref(frame.get(), incoming.get());
        haveCandidate = true;
        candidateTime = time;
        return false;
    }
    seekTarget = -1;
    if (!haveCandidate) {  // the target lies before the first frame
        Show(incoming, time);
        return true;
    }
    haveCandidate = false;
    av_frame_move_ref(pending.get(), incoming.get());
    havePending = true;
    pendingTime = time;
    Show(frame, candidateTime);
    return true;
}

// At the end of the stream during a seek: the last frame counts while the
// target lies within its duration; past it there is no frame to show.
bool FFDecoder::State::TakeCandidateAtEnd() {
    if (seekTarget < 0 || !haveCandidate) return false;
    const bool covers = candidateTime + FrameDuration(*frame) > seekTarget;
    seekTarget = -1;
    haveCandidate = false;
    if (!covers) return false;
    Show(frame, candidateTime);
    return true;
}

void FFDecoder::Seek(std::int64_t microseconds, SeekMode mode) {
    State& s = *state_;
    if (!s.input) throw MediaError(AVERROR(EINVAL), QStringLiteral("seeking with no file open"));
    s.StartClock();
    s.position = -1;
    s.seekTarget = microseconds;
    s.keyFrameSeek = mode == SeekMode::KeyFrame;
    s.DemuxSeek(microseconds);
}

bool FFDecoder::DecodeNextVideoFrame() {
    State& s = *state_;
    if (!s.input) throw MediaError(AVERROR(EINVAL), QStringLiteral("decoding with no file open"));
    if (!s.video) s.Fail(s.videoProblem, QStringLiteral("decoding the video of"));
    s.StartClock();
    s.position = -1;
    if (s.havePending) {
        s.havePending = false;
        s.Show(s.pending, s.pendingTime);
        return true;
    }
    av_frame_unref(s.frame.get());
    if (s.endOfStream) return false;
    for (;;) {
        if (s.TimeIsUp()) s.TimedOut(QStringLiteral("decoding"));
        int ret = avcodec_receive_frame(s.video.get(), s.incoming.get());
        if (ret == 0) {
            if (s.TakeIncoming()) return true;
            continue;
        }
        if (ret == AVERROR(ENOMEM)) s.Fail(ret, QStringLiteral("decoding"));
        // After the last packet the decoder has nothing more to give.
        if (s.inputDrained && ret == AVERROR(EAGAIN)) ret = AVERROR_EOF;
        if (ret == AVERROR_EOF) {
            if (s.seekTarget >= 0 && s.awaitingKey && s.seekPoint > 0) {
                s.BackOff();
                continue;
            }
            if (s.TakeCandidateAtEnd()) return true;
            av_frame_unref(s.frame.get());
            s.endOfStream = true;
            return false;
        }
        // EAGAIN: the decoder wants more input. A damaged frame is skipped
        // the same way.
        if (!s.inputDrained) s.FeedOnePacket();
    }
}

std::int64_t FFDecoder::FramePosition() const noexcept { return state_->position; }

bool FFDecoder::EndOfStream() const noexcept { return state_->endOfStream; }

QImage FFDecoder::CopyFrameImage() {
    State& s = *state_;
    if (s.position < 0 || !s.frame || !s.frame->data[0]) return {};
    return s.converter.ToImage(*s.frame);
}

void FFDecoder::KeepFrameIn(RecentFrames& frames) const {
    const State& s = *state_;
    if (s.position < 0 || !s.frame || !s.frame->data[0]) return;
    frames.Keep(*s.frame, s.position, s.position + s.FrameDuration(*s.frame));
}

}  // namespace corvane
