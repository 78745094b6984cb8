/*
 * Plans one output file: which muxer, which input streams it gets, in which order, and for each
 * whether it is copied or encoded and by which encoder. PlanOutput resets the plan and finds the
 * muxer from the -f name or from the file name. It then picks streams from the -map entries, or by
 * itself with BestStream and the first subtitle stream that fits. Each pick goes through
 * ChooseCodec, which may add log notes. The first problem ends planning with its reason, and
 * plan->streams is only filled once every stream has passed.
 */
#include "media/encode_plan.h"

#include "media/codec_lookup.h"

#include <QFile>

#include <cstring>

namespace corvane::encode {

namespace {

// Returns the word used in messages; every type other than video, audio and subtitle reads as
// "data".
const char* TypeName(AVMediaType type) {
    switch (type) {
        case AVMEDIA_TYPE_VIDEO: return "video";
        case AVMEDIA_TYPE_AUDIO: return "audio";
        case AVMEDIA_TYPE_SUBTITLE: return "subtitle";
        default: return "data";
    }
}

QString CodecName(AVCodecID id) { return QString::fromUtf8(avcodec_get_name(id)); }

// 1: the muxer takes the codec; 0: it does not; negative: it cannot tell.
int MuxerTakes(const AVOutputFormat* format, AVCodecID id) {
    // avformat_query_codec at normal compliance; callers reject a codec only on a definite 0, so a
    // muxer that cannot tell still gets the codec.
    return avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL);
}

int SubtitleProps(AVCodecID id) {
    // Only the text and bitmap bits are kept, so two codecs fit when the AND of their results is
    // non-zero. A codec with no descriptor gives 0 and so never fits.
    const AVCodecDescriptor* d = avcodec_descriptor_get(id);
    return d ? d->props & (AV_CODEC_PROP_TEXT_SUB | AV_CODEC_PROP_BITMAP_SUB) : 0;
}

// The stream of `type` with the largest picture (video) or the most
// channels (audio), favouring streams with packets and the default
// disposition; ties go to the earlier stream.
bool BestStream(const std::vector<std::vector<StreamFacts>>& inputs, AVMediaType type, int* input, int* stream) {
    long long best = -1;
    for (int i = 0; i < static_cast<int>(inputs.size()); ++i) {
        for (int s = 0; s < static_cast<int>(inputs[i].size()); ++s) {
            const StreamFacts& f = inputs[i][s];
            if (f.type != type) continue;
            // Example: a 1920x1080 video stream with packets and the default disposition scores
            // 2073600 + 100000000 + 5000000 = 107073600. The packet bonus outweighs any plausible
            // picture size or channel count.
            long long score = type == AVMEDIA_TYPE_VIDEO ? static_cast<long long>(f.width) * f.height : f.channels;
            score += 100000000LL * (f.hasPackets ? 1 : 0) + 5000000LL * (f.defaultDisposition ? 1 : 0);
            // An attached picture (cover art) drops to 1, so any ordinary stream of the type that
            // scores above 1 beats it.
            if (f.attachedPicture) score = 1;
            // Strictly greater, so on a tie the stream met first (lower input, then lower stream
            // index) stays chosen.
            if (score > best) {
                best = score;
                *input = i;
                *stream = s;
            }
        }
    }
    // *input and *stream are written only when a stream of the type exists; otherwise they keep
    // what the caller passed in.
    return best >= 0;
}

// An encoder that the muxer takes, for a muxer whose default codec has no
// encoder in this FFmpeg build (3GP's AMR-NB).
const AVCodec* FallbackEncoder(const AVOutputFormat* format, AVMediaType type) {
    // Tried in order; the first one that both has an encoder in this build and is accepted by the
    // muxer wins.
    static const AVCodecID kVideo[] = {AV_CODEC_ID_MPEG4, AV_CODEC_ID_H264, AV_CODEC_ID_MPEG2VIDEO};
    static const AVCodecID kAudio[] = {AV_CODEC_ID_AAC, AV_CODEC_ID_MP3, AV_CODEC_ID_MP2, AV_CODEC_ID_AC3,
                                       AV_CODEC_ID_PCM_S16LE};
    // Any type other than video gets the audio list, so callers pass only video or audio.
    const AVCodecID* ids = type == AVMEDIA_TYPE_VIDEO ? kVideo : kAudio;
    const std::size_t count = type == AVMEDIA_TYPE_VIDEO ? std::size(kVideo) : std::size(kAudio);
    for (std::size_t i = 0; i < count; ++i) {
        const AVCodec* encoder = avcodec_find_encoder(ids[i]);
        if (encoder && MuxerTakes(format, ids[i]) == 1) return encoder;
    }
    return nullptr;
}

// -c:v / -c:a: an encoder name, else a codec name and its default encoder.
const AVCodec* EncoderByName(const QString& name) {
    const QByteArray n = name.toUtf8();
    // An encoder name such as "libx264" is tried first. Then a codec name such as "h264", which
    // resolves to whichever encoder libavcodec registers as that codec's default.
    if (const AVCodec* encoder = avcodec_find_encoder_by_name(n.constData())) return encoder;
    if (const AVCodecDescriptor* d = avcodec_descriptor_get_by_name(n.constData())) return avcodec_find_encoder(d->id);
    return nullptr;
}

QString ChooseCodec(const QString& fileName, const OutputSettings& settings, const StreamFacts& facts,
                    int outIndex, PlannedStream* out, OutputPlan* plan) {
    const AVOutputFormat* format = plan->format;
    QString name;
    // Subtitles never take a name here, so they always go down the default path below.
    if (facts.type == AVMEDIA_TYPE_VIDEO) name = settings.videoCodec;
    if (facts.type == AVMEDIA_TYPE_AUDIO) name = settings.audioCodec;

    if (name == QLatin1String("copy")) {
        // Copy skips every encoder check, and only a definite refusal by the muxer stops it.
        if (MuxerTakes(format, facts.codec) == 0)
            return QStringLiteral("The %1 container cannot hold %2 %3 copied from the source")
                .arg(QString::fromUtf8(format->name), CodecName(facts.codec), QString::fromUtf8(TypeName(facts.type)));
        out->copy = true;
        return {};
    }

    const AVCodec* encoder = nullptr;
    if (!name.isEmpty()) {
        encoder = EncoderByName(name);
        if (!encoder) return QStringLiteral("Unknown encoder '%1'").arg(name);
        // A non-empty software name marks the chosen encoder as a hardware one; it is swapped for
        // that software encoder when the machine's list of working hardware encoders lacks it.
        const QString software = SoftwareEncoderFor(QString::fromUtf8(encoder->name));
        if (!software.isEmpty() && !MachineHardwareEncoders().contains(QString::fromUtf8(encoder->name))) {
            plan->notes << QStringLiteral("The hardware encoder %1 does not open on this machine; using %2 instead")
                               .arg(QString::fromUtf8(encoder->name), software);
            encoder = EncoderByName(software);
            if (!encoder) return QStringLiteral("Unknown encoder '%1'").arg(software);
        }
        // The check runs after the swap, so it applies to the encoder that is finally used; the
        // message still quotes the name as the user gave it.
        if (encoder->type != facts.type)
            return QStringLiteral("Encoder '%1' is no %2 encoder").arg(name, QString::fromUtf8(TypeName(facts.type)));
    } else {
        const QByteArray file = QFile::encodeName(fileName);
        // Subtitles take the muxer's declared subtitle codec; video and audio let av_guess_codec
        // decide from the muxer and the file name.
        const AVCodecID id = facts.type == AVMEDIA_TYPE_SUBTITLE
                                 ? format->subtitle_codec
                                 : av_guess_codec(format, nullptr, file.constData(), nullptr, facts.type);
        encoder = id != AV_CODEC_ID_NONE ? avcodec_find_encoder(id) : nullptr;
        // No fallback for subtitles: a muxer without a subtitle encoder ends with the error below.
        if (!encoder && facts.type != AVMEDIA_TYPE_SUBTITLE) {
            encoder = FallbackEncoder(format, facts.type);
            if (encoder)
                plan->notes << QStringLiteral("The %1 container's default %2 codec %3 has no encoder in this FFmpeg; "
                                              "using %4 instead")
                                   .arg(QString::fromUtf8(format->name), QString::fromUtf8(TypeName(facts.type)),
                                        CodecName(id), QString::fromUtf8(encoder->name));
        }
        if (!encoder)
            return QStringLiteral("No %1 encoder for output stream #0:%2 in the %3 container")
                .arg(QString::fromUtf8(TypeName(facts.type)))
                .arg(outIndex)
                .arg(QString::fromUtf8(format->name));
    }
    // Converting a bitmap subtitle to a text one (or the reverse) is refused, because their
    // text/bitmap props do not overlap.
    if (facts.type == AVMEDIA_TYPE_SUBTITLE && !(SubtitleProps(facts.codec) & SubtitleProps(encoder->id)))
        return QStringLiteral("Subtitles can only be converted from text to text or from bitmap to bitmap (%1 to %2)")
            .arg(CodecName(facts.codec), QString::fromUtf8(encoder->name));
    // Checked for the chosen or guessed encoder too, since a -c name or a fallback may not be one
    // the muxer holds.
    if (MuxerTakes(format, encoder->id) == 0)
        return QStringLiteral("The %1 container cannot hold %2")
            .arg(QString::fromUtf8(format->name), QString::fromUtf8(encoder->name));
    out->encoder = encoder;
    return {};
}

QString MapText(const StreamMapping& m) {
    QString text = QString::number(m.input);
    // m.type of 0 means the map gave no type letter. Example: input 0, type 'a', index 1 gives
    // "0:a:1"; input 2 with neither gives "2".
    if (m.type) text += QStringLiteral(":") + QLatin1Char(m.type);
    if (m.index >= 0) text += QLatin1Char(':') + QString::number(m.index);
    return text;
}

// Any other letter maps to AVMEDIA_TYPE_UNKNOWN, so such a map matches only streams of unknown
// type.
AVMediaType TypeOfLetter(char letter) {
    switch (letter) {
        case 'v': return AVMEDIA_TYPE_VIDEO;
        case 'a': return AVMEDIA_TYPE_AUDIO;
        case 's': return AVMEDIA_TYPE_SUBTITLE;
        default: return AVMEDIA_TYPE_UNKNOWN;
    }
}

}  // namespace

std::vector<StreamFacts> FactsOf(const InputFile& input) {
    std::vector<StreamFacts> facts;
    // One entry per input stream in the input's own order, so the indices in PlannedStream address
    // both this vector and the input's streams.
    for (const InputStream& s : input.Streams()) {
        StreamFacts f;
        f.type = s.params->codec_type;
        f.codec = s.params->codec_id;
        f.width = s.params->width;
        f.height = s.params->height;
        f.channels = s.params->ch_layout.nb_channels;
        f.defaultDisposition = s.defaultDisposition;
        f.attachedPicture = s.attachedPicture;
        f.hasPackets = s.hasPackets;
        facts.push_back(f);
    }
    return facts;
}

bool VariableFrameRateMuxer(const AVOutputFormat* format) {
    // avi counts as variable-rate whatever its flags say; every other muxer depends on
    // AVFMT_VARIABLE_FPS.
    return std::strcmp(format->name, "avi") == 0 || (format->flags & AVFMT_VARIABLE_FPS);
}

QString PlanOutput(const QString& fileName, const OutputSettings& settings,
                   const std::vector<std::vector<StreamFacts>>& inputs, OutputPlan* plan) {
    *plan = OutputPlan{};
    const QByteArray file = QFile::encodeName(fileName);
    // An explicit -f name takes precedence over guessing from the file's extension.
    plan->format = settings.muxer.isEmpty() ? av_guess_format(nullptr, file.constData(), nullptr)
                                            : av_guess_format(settings.muxer.toUtf8().constData(), nullptr, nullptr);
    if (!plan->format) return QStringLiteral("Unable to find a suitable output format for '%1'").arg(fileName);

    std::vector<PlannedStream> chosen;
    // Video is always wanted and any other type is never wanted. -an and -sn remove audio and
    // subtitles even when a map names them.
    auto wanted = [&](AVMediaType type) {
        if (type == AVMEDIA_TYPE_AUDIO) return !settings.noAudio;
        if (type == AVMEDIA_TYPE_SUBTITLE) return !settings.noSubtitles;
        return type == AVMEDIA_TYPE_VIDEO;
    };
    if (!settings.maps.empty()) {
        for (const StreamMapping& m : settings.maps) {
            // Only the upper bound is checked; the map parser is relied on for a non-negative
            // input index.
            if (m.input >= static_cast<int>(inputs.size()))
                return QStringLiteral("Invalid input file index %1 in -map %2").arg(m.input).arg(MapText(m));
            const AVMediaType type = TypeOfLetter(m.type);
            int typeIndex = 0;
            bool matched = false;
            for (int s = 0; s < static_cast<int>(inputs[m.input].size()); ++s) {
                const StreamFacts& f = inputs[m.input][s];
                if (m.type && f.type != type) continue;
                // With a type letter, the index counts only streams of that type; without one, it
                // is the stream's absolute index. Example: streams v, a, a and map 0:a:1 select s
                // = 2; map 0:1 selects s = 1.
                const int index = m.type ? typeIndex++ : s;
                if (m.index >= 0 && index != m.index) continue;
                // A stream counts as matched even when -an or -sn then leaves it out, so such a
                // map does not raise the "matches no streams" error.
                matched = true;
                if (wanted(f.type)) chosen.push_back(PlannedStream{m.input, s, f.type, false, nullptr});
            }
            if (!matched) return QStringLiteral("Stream map '%1' matches no streams").arg(MapText(m));
        }
    } else {
        int input = 0;
        int stream = 0;
        // Video is taken only when the muxer guesses a video codec for this file name, so an
        // audio-only container gets no video stream.
        if (av_guess_codec(plan->format, nullptr, file.constData(), nullptr, AVMEDIA_TYPE_VIDEO) != AV_CODEC_ID_NONE &&
            BestStream(inputs, AVMEDIA_TYPE_VIDEO, &input, &stream))
            chosen.push_back(PlannedStream{input, stream, AVMEDIA_TYPE_VIDEO, false, nullptr});
        if (!settings.noAudio &&
            av_guess_codec(plan->format, nullptr, file.constData(), nullptr, AVMEDIA_TYPE_AUDIO) != AV_CODEC_ID_NONE &&
            BestStream(inputs, AVMEDIA_TYPE_AUDIO, &input, &stream))
            chosen.push_back(PlannedStream{input, stream, AVMEDIA_TYPE_AUDIO, false, nullptr});
        // The automatic subtitle choice needs the muxer's default subtitle codec to have an
        // encoder.
        const AVCodec* subtitleEncoder = avcodec_find_encoder(plan->format->subtitle_codec);
        if (!settings.noSubtitles && subtitleEncoder) {
            const int outProps = SubtitleProps(subtitleEncoder->id);
            bool found = false;
            // The first subtitle stream, in input order, whose text/bitmap kind fits that encoder
            // is taken; the rest are skipped.
            for (int i = 0; i < static_cast<int>(inputs.size()) && !found; ++i)
                for (int s = 0; s < static_cast<int>(inputs[i].size()) && !found; ++s)
                    if (inputs[i][s].type == AVMEDIA_TYPE_SUBTITLE && (SubtitleProps(inputs[i][s].codec) & outProps)) {
                        chosen.push_back(PlannedStream{i, s, AVMEDIA_TYPE_SUBTITLE, false, nullptr});
                        found = true;
                    }
        }
    }
    if (chosen.empty()) return QStringLiteral("Output file '%1' would contain no stream").arg(fileName);

    for (int i = 0; i < static_cast<int>(chosen.size()); ++i) {
        PlannedStream& p = chosen[i];
        const StreamFacts& f = inputs[p.input][p.stream];
        // Only -map can reach here with a data or attachment stream; such a stream ends the plan.
        if (f.type != AVMEDIA_TYPE_VIDEO && f.type != AVMEDIA_TYPE_AUDIO && f.type != AVMEDIA_TYPE_SUBTITLE)
            return QStringLiteral("Stream #%1:%2 is neither video, audio nor subtitles").arg(p.input).arg(p.stream);
        // i is the output stream index, so encoders and error messages number streams in the
        // planned order.
        const QString error = ChooseCodec(fileName, settings, f, i, &p, plan);
        if (!error.isEmpty()) return error;
        // Copied video bypasses the filter graph, so a -vf cannot apply to it.
        if (p.copy && f.type == AVMEDIA_TYPE_VIDEO && !settings.videoFilters.isEmpty())
            return QStringLiteral("A video filter (-vf) cannot be used with '-c:v copy'");
    }
    // Reached only when every stream has a copy or encoder decision; on failure plan->streams
    // stays empty.
    plan->streams = std::move(chosen);
    return {};
}

}  // namespace corvane::encode
