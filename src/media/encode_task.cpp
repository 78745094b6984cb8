#include "media/encode_task.h"

#include "media/codec_lookup.h"
#include "media/media_error.h"
#include "platform/thread_priority.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <QFile>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace corvane::encode {

namespace {

// Enough to keep a frame-threaded decoder fed; compressed pictures of a
// high-rate source can be large.
constexpr std::size_t kVideoPacketQueue = 16;
constexpr std::size_t kAudioPacketQueue = 256;
constexpr std::size_t kSubtitlePacketQueue = 64;
// Decoded pictures are large (3 MB at 1080p): a few are enough to keep the
// stages busy when they run at similar speeds, and every one held costs the
// whole picture. Small pictures queue up to kFrameQueue; large ones as many
// as fit in kFrameQueueBytes, at least two, so that one stage can hand over
// while the next still works.
constexpr std::size_t kFrameQueue = 4;
constexpr std::size_t kFrameQueueBytes = 6 * 1024 * 1024;
// Behind an encoder that is far slower than decoding and drawing, one
// picture waiting is all it ever needs.
constexpr std::size_t kLeanFrameQueue = 1;
constexpr std::size_t kMuxQueue = 512;
// Packets held back until every stream's encoder has started.
constexpr std::size_t kMaxPendingPackets = 4096;

std::size_t FrameQueueDepth(const AVCodecParameters& params) {
    const int bytes = av_image_get_buffer_size(static_cast<AVPixelFormat>(params.format), params.width, params.height, 1);
    if (bytes <= 0) return kFrameQueue;
    return std::clamp<std::size_t>(kFrameQueueBytes / static_cast<std::size_t>(bytes), 2, kFrameQueue);
}

int InterruptRequested(void* opaque) {
    const auto* abort = static_cast<const std::atomic<bool>*>(opaque);
    return abort->load() ? 1 : 0;
}

// Keeps a copied stream's codec tag unless the container would read it as
// another codec.
std::uint32_t CopiedTag(const AVOutputFormat* format, const AVCodecParameters* params) {
    if (!format->codec_tag) return params->codec_tag;
    if (av_codec_get_id(format->codec_tag, params->codec_tag) == params->codec_id) return params->codec_tag;
    unsigned int tag = 0;
    if (!av_codec_get_tag2(format->codec_tag, params->codec_id, &tag)) return params->codec_tag;
    return 0;
}

// The length of an input's video on the output's clock (which starts at
// the input's start): the stream's own end when stated, else the
// container's length; -1 without video or length.
std::int64_t VideoLengthUs(const InputFile& input) {
    for (const InputStream& s : input.Streams()) {
        if (s.params->codec_type != AVMEDIA_TYPE_VIDEO || s.attachedPicture) continue;
        if (s.endUs > input.StartUs()) return s.endUs - input.StartUs();
        return input.DurationUs();
    }
    return -1;
}

}  // namespace

TaskRun::TaskRun(TaskSpec spec, TaskHooks hooks, PauseGate& gate, int priority, TaskProgress& progress,
                 LogFunction log)
    : spec_(std::move(spec)),
      hooks_(std::move(hooks)),
      control_(gate),
      priority_(priority),
      progress_(progress),
      log_(std::move(log)) {}

TaskRun::~TaskRun() {
    Stop();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

void TaskRun::Stop() { control_.Stop(); }

void TaskRun::Spawn(const char* name, std::function<void()> body) {
    threads_.emplace_back([this, name, body = std::move(body)] {
        pthread_setname_np(pthread_self(), name);
        // Threads that codecs start from here inherit this nice value.
        SetCurrentThreadPriority(priority_);
        try {
            body();
        } catch (const MediaError& e) {
            control_.Fail(e.message());
        } catch (const std::exception& e) {
            control_.Fail(QString::fromUtf8(e.what()));
        }
    });
}

TaskOutcome TaskRun::Run() {
    try {
        Setup();
    } catch (const MediaError& e) {
        control_.Fail(e.message());
    }
    if (!control_.Aborted()) {
        Spawn("cv-mux", [this] { Mux(); });
        for (auto& job : jobs_) {
            Job* j = job.get();
            switch (j->planned.type) {
                case AVMEDIA_TYPE_VIDEO:
                    if (j->planned.copy) break;
                    Spawn("cv-vdecode", [this, j] { DecodeVideo(*j); });
                    if (j->hooked) Spawn("cv-vhook", [this, j] { HookVideo(*j); });
                    Spawn("cv-vencode", [this, j] { EncodeVideo(*j); });
                    break;
                case AVMEDIA_TYPE_AUDIO:
                    if (!j->planned.copy) Spawn("cv-audio", [this, j] { ConvertAudio(*j); });
                    break;
                default:
                    Spawn("cv-subtitle", [this, j] { ConvertSubtitles(*j); });
                    break;
            }
        }
        for (int i = 0; i < static_cast<int>(inputs_.size()); ++i) {
            bool routed = false;
            for (const auto& routes : routes_[i]) routed = routed || !routes.empty();
            if (routed) Spawn("cv-read", [this, i] { Demux(i); });
        }
    }
    for (std::thread& t : threads_) t.join();
    threads_.clear();

    TaskOutcome outcome;
    const QString error = control_.Error();
    if (!error.isEmpty()) {
        outcome.error = true;
        outcome.message = error;
    } else if (control_.Stopped()) {
        outcome.stopped = true;
    } else {
        outcome.finished = true;
        QStringList remarks;
        for (const QString& w : control_.Warnings()) remarks << w;
        outcome.message = remarks.join(QLatin1Char('\n'));
    }
    if (outcome.finished) {
        outcome.endedEarlyUs = endedEarlyUs_.load();
        outcome.expectedUs = expectedUs_.load();
    }
    if (!outcome.finished && io_) {
        output_.reset();
        io_->Close();
        struct stat st {};
        const QByteArray name = QFile::encodeName(spec_.outputFile);
        // A failed file cannot be played: remove it and say so. A stopped
        // one stays for the user to look at, unless nothing was written.
        // Devices and pipes are never removed.
        // A file made at that name after ours was deleted is not ours.
        const bool empty = ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
        if (io_->IsRegularFile() && io_->IsNamedBy(spec_.outputFile) && (outcome.error || empty) &&
            ::unlink(name.constData()) == 0 && outcome.error && !empty)
            outcome.message += QStringLiteral("; the incomplete output '%1' was removed").arg(spec_.outputFile);
    }
    return outcome;
}

void TaskRun::Setup() {
    std::vector<std::vector<StreamFacts>> facts;
    for (const TaskSpec::Input& in : spec_.inputs) {
        inputs_.push_back(OpenInput(in.fileName, in.settings, &control_.AbortFlag()));
        facts.push_back(FactsOf(*inputs_.back()));
        if (control_.Aborted()) return;
    }
    const QString error = PlanOutput(spec_.outputFile, spec_.output, facts, &plan_);
    if (!error.isEmpty()) {
        control_.Fail(error);
        return;
    }
    for (const QString& note : plan_.notes) log_(note);

    if (spec_.endWithVideo) {
        const std::int64_t videoUs = VideoLengthUs(*inputs_.front());
        if (videoUs > 0 && (!spec_.output.durationUs || videoUs < *spec_.output.durationUs))
            spec_.output.durationUs = videoUs;
    }
    std::int64_t duration = inputs_.front()->DurationUs();
    if (spec_.output.durationUs && (duration < 0 || *spec_.output.durationUs < duration))
        duration = *spec_.output.durationUs;
    progress_.durationUs.store(duration);
    progress_.positionUs.store(0);

    OpenOutput();
    routes_.resize(inputs_.size());
    for (std::size_t i = 0; i < inputs_.size(); ++i) routes_[i].resize(inputs_[i]->Streams().size());
    for (int i = 0; i < static_cast<int>(plan_.streams.size()); ++i) AddJob(i, plan_.streams[i]);

    int producers = 0;
    for (const auto& job : jobs_) producers += job->planned.copy ? 0 : 1;
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        bool copies = false;
        for (const auto& routes : routes_[i])
            for (const Route* r : routes) copies = copies || r->copy;
        producers += copies ? 1 : 0;
    }
    mux_ = std::make_unique<MuxQueue>(kMuxQueue, producers);
    control_.Register(mux_.get());
}

void TaskRun::OpenOutput() {
    AVFormatContext* raw = nullptr;
    const QByteArray file = QFile::encodeName(spec_.outputFile);
    int ret = avformat_alloc_output_context2(&raw, plan_.format, nullptr, file.constData());
    if (ret < 0) throw MediaError(ret, QStringLiteral("Preparing the output '%1'").arg(spec_.outputFile));
    output_.reset(raw);
    raw->interrupt_callback.callback = &InterruptRequested;
    raw->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&control_.AbortFlag());
    if (spec_.output.packetSize) raw->packet_size = static_cast<unsigned>(*spec_.output.packetSize);
    if (!(raw->oformat->flags & AVFMT_NOFILE)) {
        io_ = std::make_unique<OutputFileIo>(spec_.outputFile);
        raw->pb = io_->Context();
        raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
}

void TaskRun::AddJob(int outIndex, const PlannedStream& planned) {
    auto job = std::make_unique<Job>();
    job->outIndex = outIndex;
    job->planned = planned;
    job->input = inputs_[planned.input].get();
    job->in = &job->input->Streams()[planned.stream];
    job->out = avformat_new_stream(output_.get(), nullptr);
    if (!job->out) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Adding an output stream"));

    auto route = std::make_unique<Route>();
    route->job = job.get();
    route->copy = planned.copy;
    if (planned.copy) {
        const int ret = avcodec_parameters_copy(job->out->codecpar, job->in->params);
        if (ret < 0) throw MediaError(ret, QStringLiteral("Copying stream parameters"));
        job->out->codecpar->codec_tag = CopiedTag(output_->oformat, job->in->params);
        job->out->time_base = job->in->timeBase;
        if (planned.type == AVMEDIA_TYPE_VIDEO) {
            // Copied pictures stay as stored: the output must say how to
            // show them, as the source did.
            if (job->in->rotation != 0) {
                auto* matrix = reinterpret_cast<std::int32_t*>(
                    av_stream_new_side_data(job->out, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
                if (!matrix) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Copying the display matrix"));
                av_display_rotation_set(matrix, job->in->rotation);  // a clockwise turn
            }
            job->out->avg_frame_rate = job->in->frameRate;
            job->out->sample_aspect_ratio = job->in->params->sample_aspect_ratio;
            if (spec_.output.aspect && job->in->params->width > 0) {
                const AVRational sar = av_mul_q(AVRational{spec_.output.aspect->num, spec_.output.aspect->den},
                                                AVRational{job->in->params->height, job->in->params->width});
                job->out->sample_aspect_ratio = sar;
                job->out->codecpar->sample_aspect_ratio = sar;
            }
        }
    } else {
        const std::size_t capacity = planned.type == AVMEDIA_TYPE_VIDEO   ? kVideoPacketQueue
                                     : planned.type == AVMEDIA_TYPE_AUDIO ? kAudioPacketQueue
                                                                          : kSubtitlePacketQueue;
        job->packets = std::make_unique<PacketQueue>(capacity);
        control_.Register(job->packets.get());
        if (planned.type == AVMEDIA_TYPE_VIDEO) {
            job->lean = EncoderFillsMachine(planned);
            const std::size_t frames = job->lean ? kLeanFrameQueue : FrameQueueDepth(*job->in->params);
            const bool hooked = spec_.videoHook && hooks_.hook;
            // Drawing a watermark takes far less than decoding a picture: the
            // hook keeps up with one picture waiting, and the pictures it
            // holds back for the encoder are the ones that smooth the pace.
            job->decoded = std::make_unique<FrameQueue>(hooked ? kLeanFrameQueue : frames);
            control_.Register(job->decoded.get());
            if (hooked) {
                job->hooked = std::make_unique<FrameQueue>(frames);
                control_.Register(job->hooked.get());
            }
        }
    }
    routes_[planned.input][planned.stream].push_back(route.get());
    routeStore_.push_back(std::move(route));
    jobs_.push_back(std::move(job));
}

bool TaskRun::EncoderFillsMachine(const PlannedStream& planned) const {
    const AVCodec* encoder = planned.encoder;
    if (planned.copy || !encoder || !EncoderRunsOwnThreads(QString::fromUtf8(encoder->name))) return false;
    const int cores = spec_.cores > 0 ? spec_.cores : av_cpu_count();
    // Without -threads (or with 0) such an encoder starts a thread per core
    // of the machine by itself, as ProRes, HEVC, VP9 and AV1 are written.
    const int given = spec_.output.threads.value_or(0) > 0 ? *spec_.output.threads : av_cpu_count();
    return given >= cores;
}

void TaskRun::Demux(int inputIndex) {
    InputFile& input = *inputs_[inputIndex];
    auto& routes = routes_[inputIndex];
    int active = 0;
    bool copies = false;
    for (const auto& list : routes)
        for (const Route* r : list) {
            ++active;
            copies = copies || r->copy;
        }
    const std::int64_t limitUs = spec_.output.durationUs.value_or(-1);
    av::PacketPtr packet(av_packet_alloc());
    if (!packet) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating a packet"));
    // The furthest time any packet of the file reached, to tell a file that
    // was cut from one that ended where it said.
    std::int64_t reachedUs = -1;
    bool readToEnd = false;

    while (active > 0 && control_.Pass()) {
        const int ret = input.Read(packet.get());
        if (ret == AVERROR_EOF) {
            readToEnd = true;
            break;
        }
        if (ret < 0) {
            if (control_.Aborted()) return;
            // As the tool does: what was read so far is converted.
            const QString text = QStringLiteral("Reading '%1' stopped early: %2; the output holds what was read before")
                                     .arg(input.Name(), MediaErrorText(ret));
            control_.Warn(text);
            log_(text);
            readToEnd = true;
            break;
        }
        if (packet->stream_index < 0 || packet->stream_index >= static_cast<int>(routes.size())) {
            av_packet_unref(packet.get());
            continue;
        }
        const InputStream& stream = input.Streams()[packet->stream_index];
        const std::int64_t offset = av_rescale_q(input.StartUs(), AV_TIME_BASE_Q, stream.timeBase);
        if (packet->pts != AV_NOPTS_VALUE) packet->pts -= offset;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts -= offset;
        if (!stream.attachedPicture) {
            const std::int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (ts != AV_NOPTS_VALUE)
                reachedUs = std::max(reachedUs, av_rescale_q(ts + std::max<std::int64_t>(packet->duration, 0),
                                                             stream.timeBase, AV_TIME_BASE_Q));
        }
        if (routes[packet->stream_index].empty()) {
            av_packet_unref(packet.get());
            continue;
        }

        for (Route* route : routes[packet->stream_index]) {
            if (route->done) continue;
            av::PacketPtr copy(av_packet_clone(packet.get()));
            if (!copy) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Copying a packet"));
            if (route->copy) {
                const std::int64_t ts = copy->pts != AV_NOPTS_VALUE ? copy->pts : copy->dts;
                if (limitUs >= 0 && ts != AV_NOPTS_VALUE &&
                    av_rescale_q(ts, stream.timeBase, AV_TIME_BASE_Q) >= limitUs) {
                    route->done = true;
                    --active;
                    continue;
                }
                if (route->job->planned.type == AVMEDIA_TYPE_VIDEO && !route->sawKey) {
                    if (!(copy->flags & AV_PKT_FLAG_KEY)) continue;
                    route->sawKey = true;
                }
                MuxItem item;
                item.stream = route->job->outIndex;
                item.packet = std::move(copy);
                item.timeBase = stream.timeBase;
                if (!mux_->Push(std::move(item))) return;
            } else if (!route->job->packets->Push(std::move(copy))) {
                route->done = true;
                --active;
            }
        }
        av_packet_unref(packet.get());
    }
    if (readToEnd && inputIndex == 0) NoteEarlyEnd(input, reachedUs);
    for (const auto& list : routes)
        for (Route* r : list)
            if (!r->copy) r->job->packets->Finish();
    if (copies) mux_->Finish();
}

void TaskRun::NoteEarlyEnd(const InputFile& input, std::int64_t reachedUs) {
    if (!input.DurationStated()) return;
    std::int64_t expected = input.DurationUs();
    if (spec_.output.durationUs && *spec_.output.durationUs < expected) expected = *spec_.output.durationUs;
    // Streams of a whole file end within a frame or an audio packet of its
    // stated length; a cut file falls short by far more.
    const std::int64_t slack = std::max<std::int64_t>(500000, expected / 50);
    if (reachedUs < 0) reachedUs = 0;
    if (expected - reachedUs <= slack) return;
    endedEarlyUs_.store(reachedUs);
    expectedUs_.store(expected);
}

void TaskRun::Mux() {
    AVFormatContext* oc = output_.get();
    const int count = static_cast<int>(oc->nb_streams);
    std::vector<bool> ready(count, false);
    for (const auto& job : jobs_) ready[job->outIndex] = job->planned.copy;
    std::vector<std::int64_t> lastDts(count, AV_NOPTS_VALUE);
    std::vector<std::int64_t> written(count, 0);
    bool videoEncoded = false;
    for (const auto& job : jobs_)
        if (!job->planned.copy && oc->streams[job->outIndex]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            videoEncoded = true;
    std::vector<MuxItem> pending;
    bool header = false;
    const bool nonStrict = (oc->oformat->flags & AVFMT_TS_NONSTRICT) != 0;

    auto write = [&](MuxItem& item) {
        AVStream* st = oc->streams[item.stream];
        AVPacket* pkt = item.packet.get();
        av_packet_rescale_ts(pkt, item.timeBase, st->time_base);
        pkt->stream_index = item.stream;
        std::int64_t& last = lastDts[item.stream];
        if (pkt->dts != AV_NOPTS_VALUE && last != AV_NOPTS_VALUE) {
            // Timestamps that go back would make the muxer refuse the packet.
            const std::int64_t least = last + (nonStrict ? 0 : 1);
            if (pkt->dts < least) {
                if (pkt->pts != AV_NOPTS_VALUE && pkt->pts < least) pkt->pts = least;
                pkt->dts = least;
            }
        }
        if (pkt->dts != AV_NOPTS_VALUE) {
            last = pkt->dts;
            // With encoded video the video encoder's input marks the
            // progress (see Encode); written packets would let the audio,
            // which nothing slows down, run far ahead of the pictures.
            const std::int64_t us = av_rescale_q(pkt->dts, st->time_base, AV_TIME_BASE_Q);
            if (!videoEncoded && us > progress_.positionUs.load()) progress_.positionUs.store(us);
        }
        ++written[item.stream];
        const int ret = av_interleaved_write_frame(oc, pkt);
        if (ret < 0) throw MediaError(ret, QStringLiteral("Writing '%1'").arg(spec_.outputFile));
    };

    MuxItem item;
    while (mux_->Pop(item)) {
        if (!control_.Pass()) return;
        if (item.ready) {
            ready[item.stream] = true;
        } else if (header) {
            write(item);
        } else {
            pending.push_back(std::move(item));
            if (pending.size() > kMaxPendingPackets)
                throw MediaError(AVERROR(ENOMEM),
                                 QStringLiteral("Too many packets waiting for the start of '%1'").arg(spec_.outputFile));
        }
        if (!header && std::all_of(ready.begin(), ready.end(), [](bool b) { return b; })) {
            av::Dictionary options;
            if (spec_.output.muxRate) options.Set("muxrate", QByteArray::number(*spec_.output.muxRate).constData());
            if (spec_.output.preloadUs) options.Set("preload", QByteArray::number(*spec_.output.preloadUs).constData());
            const int ret = avformat_write_header(oc, options.Address());
            // When the file itself refused the bytes the parameters were
            // fine: say only what the system said.
            if (ret < 0 && oc->pb && oc->pb->error < 0)
                throw MediaError(oc->pb->error, QStringLiteral("Could not write the header of '%1'").arg(spec_.outputFile));
            if (ret < 0)
                throw MediaError(ret, QStringLiteral("Could not write the header of '%1' (incorrect codec parameters?)")
                                          .arg(spec_.outputFile));
            header = true;
            for (MuxItem& p : pending) write(p);
            pending.clear();
        }
    }
    if (control_.Aborted()) return;
    if (!header) {
        for (int i = 0; i < count; ++i)
            if (!ready[i])
                throw MediaError(AVERROR_INVALIDDATA,
                                 QStringLiteral("Output stream #0:%1 of '%2' received no data").arg(i).arg(spec_.outputFile));
    }
    int ret = av_write_trailer(oc);
    if (ret < 0) throw MediaError(ret, QStringLiteral("Finishing '%1'").arg(spec_.outputFile));
    if (io_) {
        ret = io_->Close();
        if (io_->Deleted())
            throw MediaError(ret, QStringLiteral("The output '%1' was deleted while it was being written")
                                      .arg(spec_.outputFile));
        if (ret < 0) throw MediaError(ret, QStringLiteral("Writing '%1'").arg(spec_.outputFile));
    }
    for (const auto& job : jobs_)
        if (job->planned.type != AVMEDIA_TYPE_SUBTITLE && written[job->outIndex] == 0)
            control_.Warn(QStringLiteral("Output stream #0:%1 of '%2' is empty").arg(job->outIndex).arg(spec_.outputFile));
}

}  // namespace corvane::encode
