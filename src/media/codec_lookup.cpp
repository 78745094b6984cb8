#include "media/codec_lookup.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/hwcontext.h>
}

#include <QDir>
#include <QFile>

namespace corvane {

namespace {

// SVT-AV1 prints its configuration to standard error, past FFmpeg's log and
// into the command-line tool's progress; only its errors are worth showing.
// It reads this once, when it first logs; set before any thread starts.
[[maybe_unused]] const bool kQuietSvtAv1 = [] {
    if (!qEnvironmentVariableIsSet("SVT_LOG")) qputenv("SVT_LOG", "1");
    return true;
}();

const char* const kHardwareEncoders[][2] = {{"h264_vaapi", "libx264"}, {"hevc_vaapi", "libx265"}};

// Whether the encoder opens on the device for a 64x64 picture.
bool OpensOn(const AVCodec* codec, AVBufferRef* device) {
    AVBufferRef* frames = av_hwframe_ctx_alloc(device);
    if (!frames) return false;
    auto* fc = reinterpret_cast<AVHWFramesContext*>(frames->data);
    fc->format = AV_PIX_FMT_VAAPI;
    fc->sw_format = AV_PIX_FMT_NV12;
    fc->width = 64;
    fc->height = 64;
    fc->initial_pool_size = 4;
    bool opened = false;
    if (av_hwframe_ctx_init(frames) >= 0) {
        AVCodecContext* c = avcodec_alloc_context3(codec);
        if (c) {
            c->width = 64;
            c->height = 64;
            c->time_base = AVRational{1, 25};
            c->pix_fmt = AV_PIX_FMT_VAAPI;
            c->hw_frames_ctx = av_buffer_ref(frames);
            opened = c->hw_frames_ctx && avcodec_open2(c, codec, nullptr) >= 0;
            avcodec_free_context(&c);
        }
    }
    av_buffer_unref(&frames);
    return opened;
}

}  // namespace

QStringList HardwareEncoders(const QString& devFolder) {
    QStringList found;
    const QStringList nodes = QDir(devFolder).entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files, QDir::Name);
    for (const QString& node : nodes) {
        const QByteArray path = QFile::encodeName(devFolder + QLatin1Char('/') + node);
        AVBufferRef* device = nullptr;
        if (av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, path.constData(), nullptr, 0) < 0) continue;
        for (const auto& pair : kHardwareEncoders) {
            const AVCodec* codec = avcodec_find_encoder_by_name(pair[0]);
            const QString name = QLatin1String(pair[0]);
            if (codec && !found.contains(name) && OpensOn(codec, device)) found << name;
        }
        av_buffer_unref(&device);
    }
    return found;
}

const QStringList& MachineHardwareEncoders() {
    static const QStringList encoders = HardwareEncoders();
    return encoders;
}

QString SoftwareEncoderFor(const QString& hardwareEncoder) {
    for (const auto& pair : kHardwareEncoders)
        if (hardwareEncoder == QLatin1String(pair[0])) return QLatin1String(pair[1]);
    return {};
}

QString GuessEncoderName(const QString& fileName, EncoderKind kind) {
    const QByteArray file = QFile::encodeName(fileName);
    const AVOutputFormat* format = av_guess_format(nullptr, file.constData(), nullptr);
    if (!format) return {};
    if (kind == EncoderKind::Container) return QString::fromUtf8(format->name);
    const AVMediaType type = kind == EncoderKind::Video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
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
    return codec && (codec->capabilities & (AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_OTHER_THREADS)) != 0;
}

bool NeedsEvenSize(const QString& encoderName) {
    static const char* const kNames[] = {"libx264", "libx264rgb", "libx265", "libsvtav1", "wmv1", "wmv2",
                                         "h264_vaapi", "hevc_vaapi"};
    for (const char* name : kNames)
        if (encoderName == QLatin1String(name)) return true;
    return false;
}

}  // namespace corvane
