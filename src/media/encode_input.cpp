/*
 * Opens the two kinds of encoder input. A file goes through libavformat: its demuxer is opened
 * with an interrupt callback tied to the abort flag and probed for stream information. Its streams
 * and timing are then copied into InputStream records, whose codec parameters stay owned by the
 * context. A wave input builds one PCM stream from the settings and, on each Read, asks its
 * adapter for a block of sample frames, stamping packets with a running sample count. OpenInput
 * picks between the two by the format setting.
 */
#include "media/encode_input.h"

#include "media/frame_rotation.h"
#include "media/media_error.h"

#include <QFile>

namespace corvane::encode {

namespace {

// libavformat polls this during blocking I/O, and a nonzero result makes the pending call fail, so
// setting the flag ends a stuck open or read. A null flag never interrupts.
int InterruptRequested(void* opaque) {
    const auto* abort = static_cast<const std::atomic<bool>*>(opaque);
    return abort && abort->load() ? 1 : 0;
}

class FileInput : public InputFile {
public:
    FileInput(const QString& path, const InputSettings& settings, const std::atomic<bool>* abort) {
        name_ = path;
        const AVInputFormat* format = nullptr;
        // An empty format lets avformat_open_input probe the content.
        if (!settings.format.isEmpty()) {
            format = av_find_input_format(settings.format.toUtf8().constData());
            if (!format)
                throw MediaError(AVERROR_DEMUXER_NOT_FOUND,
                                 QStringLiteral("Unknown input format '%1' for '%2'").arg(settings.format, path));
        }
        // The context is allocated before the open so that the interrupt callback is already in
        // place while the file is opened.
        AVFormatContext* raw = avformat_alloc_context();
        if (!raw) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Opening '%1'").arg(path));
        raw->interrupt_callback.callback = &InterruptRequested;
        raw->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(abort);
        // "file:" keeps a name with a colon from being taken for a protocol.
        const QByteArray url = "file:" + QFile::encodeName(path);
        // avformat_open_input frees the context when it fails, so context_ takes ownership only
        // after success.
        int ret = avformat_open_input(&raw, url.constData(), format, nullptr);
        if (ret < 0) throw MediaError(ret, QStringLiteral("Opening '%1'").arg(path));
        context_.reset(raw);
        ret = avformat_find_stream_info(raw, nullptr);
        if (ret < 0) throw MediaError(ret, QStringLiteral("Reading the streams of '%1'").arg(path));

        durationUs_ = raw->duration != AV_NOPTS_VALUE ? raw->duration : -1;
        // A duration estimated from the bit rate is a guess from the file size, so it does not
        // count as stated.
        durationStated_ = durationUs_ > 0 && raw->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
        startUs_ = raw->start_time != AV_NOPTS_VALUE ? raw->start_time : 0;
        for (unsigned i = 0; i < raw->nb_streams; ++i) {
            AVStream* st = raw->streams[i];
            InputStream s;
            s.params = st->codecpar;
            s.timeBase = st->time_base;
            if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                s.frameRate = av_guess_frame_rate(raw, st, nullptr);
                s.rotation = detail::DisplayRotation(*st);
            }
            s.defaultDisposition = (st->disposition & AV_DISPOSITION_DEFAULT) != 0;
            s.attachedPicture = (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
            s.hasPackets = (st->event_flags & AVSTREAM_EVENT_FLAG_NEW_PACKETS) != 0;
            // For example, start_time 0 and duration 900 in a 1/90000 time base give endUs =
            // 10000.
            if (st->duration != AV_NOPTS_VALUE && st->duration > 0 && st->start_time != AV_NOPTS_VALUE)
                s.endUs = av_rescale_q(st->start_time + st->duration, st->time_base, AV_TIME_BASE_Q);
            streams_.push_back(s);
        }
    }

    int Read(AVPacket* packet) override { return av_read_frame(context_.get(), packet); }

private:
    av::InputPtr context_;
};

// Maps a packed sample format to the little-endian PCM codec that carries it unchanged. Planar and
// all other formats give AV_CODEC_ID_NONE and are refused.
AVCodecID PcmCodecFor(AVSampleFormat format) {
    switch (format) {
        case AV_SAMPLE_FMT_U8: return AV_CODEC_ID_PCM_U8;
        case AV_SAMPLE_FMT_S16: return AV_CODEC_ID_PCM_S16LE;
        case AV_SAMPLE_FMT_S32: return AV_CODEC_ID_PCM_S32LE;
        case AV_SAMPLE_FMT_S64: return AV_CODEC_ID_PCM_S64LE;
        case AV_SAMPLE_FMT_FLT: return AV_CODEC_ID_PCM_F32LE;
        case AV_SAMPLE_FMT_DBL: return AV_CODEC_ID_PCM_F64LE;
        default: return AV_CODEC_ID_NONE;
    }
}

// Raw interleaved PCM from an adapter, in requests of 1024 sample frames.
class WaveInput : public InputFile {
public:
    static constexpr int kFramesPerRequest = 1024;

    WaveInput(const QString& identifier, const InputSettings& settings) {
        name_ = QStringLiteral("waveinput:") + identifier;
        source_ = WaveInputAdapter::Find(identifier);
        if (!source_) throw MediaError(AVERROR(EINVAL), QStringLiteral("Invalid WaveInputAdapter"));
        const int rate = settings.sampleRate > 0 ? settings.sampleRate : 44100;
        const int channels = settings.channels > 0 ? settings.channels : 2;
        // An unknown name gives AV_SAMPLE_FMT_NONE, which PcmCodecFor turns into AV_CODEC_ID_NONE,
        // so it is refused below.
        const AVSampleFormat format = settings.sampleFormat.isEmpty()
                                          ? AV_SAMPLE_FMT_S16
                                          : av_get_sample_fmt(settings.sampleFormat.toUtf8().constData());
        const AVCodecID codec = PcmCodecFor(format);
        if (codec == AV_CODEC_ID_NONE)
            throw MediaError(AVERROR(EINVAL),
                             QStringLiteral("Sample format '%1' is not supported by waveinput").arg(settings.sampleFormat));
        params_.reset(avcodec_parameters_alloc());
        if (!params_) throw MediaError(AVERROR(ENOMEM), name_);
        params_->codec_type = AVMEDIA_TYPE_AUDIO;
        params_->codec_id = codec;
        params_->format = format;
        params_->sample_rate = rate;
        av_channel_layout_default(&params_->ch_layout, channels);
        // One sample frame spans all channels. S16 stereo is 2*2 = 4 bytes, so a request asks for
        // 4096 bytes, and at 44100 Hz the bit rate is 44100*4*8 = 1411200.
        frameBytes_ = av_get_bytes_per_sample(format) * channels;
        params_->bits_per_coded_sample = av_get_bytes_per_sample(format) * 8;
        params_->block_align = frameBytes_;
        params_->bit_rate = static_cast<std::int64_t>(rate) * frameBytes_ * 8;
        channels_ = channels;

        InputStream s;
        s.params = params_.get();
        // With a time base of 1/rate, timestamps count samples.
        s.timeBase = AVRational{1, rate};
        s.defaultDisposition = true;
        streams_.push_back(s);
    }

    int Read(AVPacket* packet) override {
        const int size = kFramesPerRequest * frameBytes_;
        int ret = av_new_packet(packet, size);
        if (ret < 0) return ret;
        // Each request passes a counter rising from 1, the buffer with its size in bytes, and the
        // channel count. The adapter returns the number of bytes it wrote.
        const int got = source_->Read(++counter_, packet->data, size, channels_);
        if (got <= 0) {
            av_packet_unref(packet);
            return AVERROR_EOF;
        }
        // Bytes beyond the request are ignored and a trailing partial sample frame is dropped.
        // With S16 stereo, 4095 bytes give 1023 frames, and 1 to 3 bytes give none, which ends the
        // input.
        const int frames = std::min(got, size) / frameBytes_;
        if (frames <= 0) {
            av_packet_unref(packet);
            return AVERROR_EOF;
        }
        av_shrink_packet(packet, frames * frameBytes_);
        packet->stream_index = 0;
        // pts is the number of samples delivered before this packet.
        packet->pts = packet->dts = samples_;
        packet->duration = frames;
        packet->flags |= AV_PKT_FLAG_KEY;
        samples_ += frames;
        return 0;
    }

private:
    std::shared_ptr<WaveInputAdapter::Source> source_;
    av::CodecParametersPtr params_;
    int frameBytes_ = 4;
    int channels_ = 2;
    std::int64_t counter_ = 0;
    std::int64_t samples_ = 0;
};

}  // namespace

std::unique_ptr<InputFile> OpenInput(const QString& name, const InputSettings& settings,
                                     const std::atomic<bool>* abort) {
    // Only the exact format name "waveinput" selects an adapter; any other format, including an
    // empty one, opens a file.
    if (settings.format == QLatin1String("waveinput")) return std::make_unique<WaveInput>(name, settings);
    return std::make_unique<FileInput>(name, settings, abort);
}

}  // namespace corvane::encode
