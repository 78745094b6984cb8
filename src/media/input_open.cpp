/*
 * Opens a local media file for demuxing and prepares its reading: OpenInputFile checks the path
 * with stat, opens it with only the file protocol allowed and the caller's interrupt callback
 * installed beforehand, then reads stream info; ChooseStreams picks streams; the seek helpers
 * convert microseconds into a stream's time base rounding down; OpenStreamDecoder opens a decoder
 * per stream.
 */
#include "media/input_open.h"

#include "media/media_error.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace corvane::detail {

namespace {

// Asks the callback itself, so a failure code can be told apart from a requested stop; without a
// callback nothing counts as interrupted.
bool Interrupted(const AVIOInterruptCB& cb) { return cb.callback && cb.callback(cb.opaque) != 0; }

[[noreturn]] void Fail(int code, const QString& doing, const QString& path) {
    throw MediaError(code, doing + QLatin1Char(' ') + path);
}

[[noreturn]] void TimedOut(const QString& doing, const QString& path) {
    throw MediaError(AVERROR_EXIT, doing + QLatin1Char(' ') + path + QStringLiteral(" took too long"));
}

}  // namespace

av::InputPtr OpenInputFile(const QString& path, AVIOInterruptCB interrupt, std::int64_t* fileSize) {
    const QByteArray local = QFile::encodeName(path);
    // Only regular files: a pipe or a device could block the open itself,
    // where no interrupt callback reaches.
    struct stat info {};
    if (::stat(local.constData(), &info) != 0) Fail(AVERROR(errno), QStringLiteral("opening"), path);
    if (S_ISDIR(info.st_mode)) Fail(AVERROR(EISDIR), QStringLiteral("opening"), path);
    if (!S_ISREG(info.st_mode)) Fail(AVERROR(EINVAL), QStringLiteral("opening a file that is not a regular file:"), path);
    if (fileSize) *fileSize = info.st_size;

    // Allocated before opening so the interrupt callback is already in place while
    // avformat_open_input reads the file.
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) Fail(AVERROR(ENOMEM), QStringLiteral("opening"), path);
    raw->interrupt_callback = interrupt;
    // The path is a file, never a URL, and a file may not lead the demuxer
    // to anything but local files.
    av::Dictionary options;
    options.Set("protocol_whitelist", "file");
    // The file: prefix keeps a path containing a colon from being read as another protocol's URL.
    const QByteArray url = QByteArrayLiteral("file:") + local;
    const int ret = avformat_open_input(&raw, url.constData(), nullptr, options.Address());  // frees raw on failure
    if (ret < 0) {
        // AVERROR_EXIT counts as too slow only when the callback also answers stop.
        if (ret == AVERROR_EXIT && Interrupted(interrupt)) TimedOut(QStringLiteral("opening"), path);
        Fail(ret, QStringLiteral("opening"), path);
    }
    av::InputPtr input(raw);
    const int infoRet = avformat_find_stream_info(input.get(), nullptr);
    if (infoRet < 0) {
        if (Interrupted(interrupt)) TimedOut(QStringLiteral("reading the streams of"), path);
        Fail(infoRet, QStringLiteral("reading the streams of"), path);
    }
    // A successful stream-info read still counts as too slow when the callback now answers stop.
    if (Interrupted(interrupt)) TimedOut(QStringLiteral("reading the streams of"), path);
    return input;
}

ChosenStreams ChooseStreams(AVFormatContext& input) {
    ChosenStreams chosen;
    int v = av_find_best_stream(&input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // av_find_best_stream may pick a cover picture; then the first video stream that is not one is
    // taken, or none.
    if (v >= 0 && (input.streams[v]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        v = -1;
        for (unsigned i = 0; i < input.nb_streams; ++i) {
            const AVStream& st = *input.streams[i];
            if (st.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st.disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                v = static_cast<int>(i);
                break;
            }
        }
    }
    chosen.video = v < 0 ? -1 : v;
    // Passing v relates the audio to the chosen video; v is -1 when there is none.
    const int a = av_find_best_stream(&input, AVMEDIA_TYPE_AUDIO, -1, v, nullptr, 0);
    chosen.audio = a < 0 ? -1 : a;
    return chosen;
}

namespace {

std::int64_t InStreamTimeBase(const AVStream& stream, std::int64_t us) {
    // Rounding down: 333333 us in a 1/3 time base is 0.999999 ticks, giving 0 rather than 1.
    // PASS_MINMAX leaves INT64_MIN and INT64_MAX unchanged so they stay sentinels.
    const auto rounding = static_cast<AVRounding>(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX);
    return av_rescale_q_rnd(us, AV_TIME_BASE_Q, stream.time_base, rounding);
}

}  // namespace

int SeekKeyFrameBefore(AVFormatContext& input, int stream, std::int64_t us) {
    if (stream < 0 || stream >= static_cast<int>(input.nb_streams))
        return av_seek_frame(&input, -1, us, AVSEEK_FLAG_BACKWARD);
    return av_seek_frame(&input, stream, InStreamTimeBase(*input.streams[stream], us), AVSEEK_FLAG_BACKWARD);
}

std::int64_t IndexedKeyFrameBefore(AVFormatContext& input, int stream, std::int64_t us) {
    if (stream < 0 || stream >= static_cast<int>(input.nb_streams)) return AV_NOPTS_VALUE;
    AVStream* st = input.streams[stream];
    const AVIndexEntry* entry =
        avformat_index_get_entry_from_timestamp(st, InStreamTimeBase(*st, us), AVSEEK_FLAG_BACKWARD);
    return entry ? entry->timestamp : AV_NOPTS_VALUE;
}

int FrameThreadCount() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may report 0 when unknown; the clamp makes that 1.
    return std::clamp(cores, 1, 4);
}

av::CodecContextPtr OpenStreamDecoder(const AVStream& stream, DecoderThreads threads, int* error) {
    auto failed = [error](int code) {
        if (error) *error = code;
        return av::CodecContextPtr();
    };
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) return failed(AVERROR_DECODER_NOT_FOUND);
    av::CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) return failed(AVERROR(ENOMEM));
    int ret = avcodec_parameters_to_context(ctx.get(), stream.codecpar);
    if (ret < 0) return failed(ret);
    ctx->pkt_timebase = stream.time_base;
    const int frameThreads = FrameThreadCount();
    if (threads == DecoderThreads::Frames && frameThreads > 1) {
        // A codec without frame threads falls back to slices by itself.
        ctx->thread_count = frameThreads;
        ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    } else {
        // Zero lets libav pick the thread count; this branch also covers Frames on a single core.
        ctx->thread_count = 0;
        ctx->thread_type = FF_THREAD_SLICE;
    }
    ret = avcodec_open2(ctx.get(), codec, nullptr);
    if (ret < 0) return failed(ret);
    return ctx;
}

}  // namespace corvane::detail
