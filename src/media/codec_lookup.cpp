/*
 * Answers questions about containers and encoders from FFmpeg's registered tables alone. The file
 * name picks a muxer, that muxer's default codec id for the asked type picks an encoder, and names
 * are looked up directly. Any step that finds nothing gives an empty text or false.
 */
#include "media/codec_lookup.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QFile>

namespace corvane {

QString GuessEncoderName(const QString& fileName, EncoderKind kind) {
    const QByteArray file = QFile::encodeName(fileName);
    const AVOutputFormat* format = av_guess_format(nullptr, file.constData(), nullptr);
    if (!format) return {};
    if (kind == EncoderKind::Container) return QString::fromUtf8(format->name);
    const AVMediaType type = kind == EncoderKind::Video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    // A muxer with no default codec of this type gives AV_CODEC_ID_NONE here.
    const AVCodecID id = av_guess_codec(format, nullptr, file.constData(), nullptr, type);
    if (id == AV_CODEC_ID_NONE) return {};
    const AVCodec* encoder = avcodec_find_encoder(id);
    return encoder ? QString::fromUtf8(encoder->name) : QString();
}

bool EncoderExists(const QString& name) {
    if (name.isEmpty()) return false;
    return avcodec_find_encoder_by_name(name.toUtf8().constData()) != nullptr;
}

bool EncoderRunsOwnThreads(const QString& name) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name.toUtf8().constData());
    // Only frame threads and library-managed threads count, so an encoder that has slice threads
    // alone gives false.
    return codec && (codec->capabilities & (AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_OTHER_THREADS)) != 0;
}

}  // namespace corvane
