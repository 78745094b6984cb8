/*
 * Builds a multi-line text of an opened input in the manner of FFmpeg's dump: file size, format,
 * duration with start and bit rate, one line per stream and the file name, each ended by CRLF.
 * StreamLine chooses the video or audio details by codec type and falls back to the codec name for
 * other types. Numbers that do not depend on libav are formatted by the summary_text functions.
 */
#include "media/stream_summary.h"

#include "media/frame_rotation.h"
#include "media/summary_text.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

#include <QStringList>

namespace corvane::detail {

namespace {

// Null C strings from libav become an empty QString.
QString Utf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// The codec's short name, with its profile in parentheses when known: the
// name is always followed by a blank or a comma, soon after "Video: ".
QString CodecWithProfile(const AVCodecParameters& par) {
    QString text = Utf8(avcodec_get_name(par.codec_id));
    if (par.profile != FF_PROFILE_UNKNOWN) {
        // A profile the codec has no name for gives null, and the parentheses are left out.
        if (const char* profile = avcodec_profile_name(par.codec_id, par.profile))
            text += QStringLiteral(" (") + Utf8(profile) + QLatin1Char(')');
    }
    return text;
}

// Frame rates as FFmpeg's dump shows them: "25", "29.97", "23.98".
QString Rate(AVRational r) {
    // Examples: 30000/1001 is 29.97002 and gives "29.97"; 25/1 gives "25.00", then "25." and "25";
    // 24000/1001 gives "23.98".
    const double value = av_q2d(r);
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

QString VideoDetails(const AVStream& st) {
    const AVCodecParameters& par = *st.codecpar;
    QStringList parts{CodecWithProfile(par)};
    // An unknown pixel format gives null and is shown as "none".
    const char* pixel = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par.format));
    parts << (pixel ? Utf8(pixel) : QStringLiteral("none"));
    // The size as shown: a picture filmed sideways is decoded upright.
    const int rotation = DisplayRotation(st);
    const bool swapped = SwapsSides(rotation);
    // Example: a 1920x1080 stream turned 90 degrees is shown as 1080x1920.
    const int width = swapped ? par.height : par.width;
    const int height = swapped ? par.width : par.height;
    QString size = QStringLiteral("%1x%2").arg(width).arg(height);
    // The stream's aspect wins when its numerator is set; otherwise the codec parameters' is used.
    AVRational sar = st.sample_aspect_ratio.num ? st.sample_aspect_ratio : par.sample_aspect_ratio;
    // Turning the picture turns its pixels too: a 4:3 SAR becomes 3:4.
    if (swapped && sar.num > 0 && sar.den > 0) sar = AVRational{sar.den, sar.num};
    if (sar.num > 0 && sar.den > 0 && width > 0 && height > 0) {
        AVRational dar{};
        // DAR is width*sarNum : height*sarDen reduced, with terms capped at 1024*1024; 1920x1080
        // with SAR 1:1 gives 16:9.
        av_reduce(&dar.num, &dar.den, static_cast<std::int64_t>(width) * sar.num,
                  static_cast<std::int64_t>(height) * sar.den, 1024 * 1024);
        size += QStringLiteral(" [SAR %1:%2 DAR %3:%4]").arg(sar.num).arg(sar.den).arg(dar.num).arg(dar.den);
    }
    parts << size;
    // Whole kb/s, truncated: 1499999 bits/s gives "1499 kb/s".
    if (par.bit_rate > 0) parts << QStringLiteral("%1 kb/s").arg(par.bit_rate / 1000);
    // Each rate is shown only when both its terms are positive, so unset rates are skipped.
    if (st.avg_frame_rate.num > 0 && st.avg_frame_rate.den > 0) parts << Rate(st.avg_frame_rate) + QStringLiteral(" fps");
    if (st.r_frame_rate.num > 0 && st.r_frame_rate.den > 0) parts << Rate(st.r_frame_rate) + QStringLiteral(" tbr");
    if (rotation != 0) parts << QStringLiteral("shown turned %1 degrees").arg(rotation);
    QString text = parts.join(QStringLiteral(", "));
    // The attached-picture note follows the joined list, not as a comma-separated part.
    if (st.disposition & AV_DISPOSITION_ATTACHED_PIC) text += QStringLiteral(" (attached pic)");
    return text;
}

QString AudioDetails(const AVStream& st) {
    const AVCodecParameters& par = *st.codecpar;
    QStringList parts{CodecWithProfile(par)};
    // The sample rate is always listed, even when it is 0.
    parts << QStringLiteral("%1 Hz").arg(par.sample_rate);
    if (par.ch_layout.nb_channels > 0) {
        char layout[128] = {};
        // Only a positive length from av_channel_layout_describe adds the layout; longer
        // descriptions are cut to the 128-byte buffer.
        if (av_channel_layout_describe(&par.ch_layout, layout, sizeof layout) > 0) parts << Utf8(layout);
    }
    if (const char* format = av_get_sample_fmt_name(static_cast<AVSampleFormat>(par.format))) parts << Utf8(format);
    if (par.bit_rate > 0) parts << QStringLiteral("%1 kb/s").arg(par.bit_rate / 1000);
    return parts.join(QStringLiteral(", "));
}

QString StreamLine(const AVStream& st) {
    QString kind;
    QString details;
    // Subtitle, attachment and data streams get no details here; the codec name is filled in
    // below.
    switch (st.codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        kind = QStringLiteral("Video");
        details = VideoDetails(st);
        break;
    case AVMEDIA_TYPE_AUDIO:
        kind = QStringLiteral("Audio");
        details = AudioDetails(st);
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        kind = QStringLiteral("Subtitle");
        break;
    case AVMEDIA_TYPE_ATTACHMENT:
        kind = QStringLiteral("Attachment");
        break;
    default:
        kind = QStringLiteral("Data");
        break;
    }
    if (details.isEmpty()) details = Utf8(avcodec_get_name(st.codecpar->codec_id));
    // The input number is always 0, e.g. "Stream #0:1: Audio: aac (LC), 48000 Hz, ...".
    return QStringLiteral("Stream #0:%1: %2: %3").arg(st.index).arg(kind, details);
}

}  // namespace

QString BuildSummary(const AVFormatContext& input, const QString& path, std::int64_t fileSize) {
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    text += QStringLiteral("File Size: ") + SummaryFileSize(fileSize) + crlf;
    text += QStringLiteral("Format: ") + Utf8(input.iformat->name);
    if (input.iformat->long_name) text += QStringLiteral(" (") + Utf8(input.iformat->long_name) + QLatin1Char(')');
    text += crlf;
    // An unknown duration becomes -1, which SummaryDuration shows as "N/A".
    const std::int64_t duration = input.duration == AV_NOPTS_VALUE ? -1 : input.duration;
    text += QStringLiteral("Duration: ") + SummaryDuration(duration);
    // The start is shown only when the container knows it.
    if (input.start_time != AV_NOPTS_VALUE) text += QStringLiteral(", start: ") + SummaryStart(input.start_time);
    text += QStringLiteral(", bitrate: ") + SummaryBitrate(input.bit_rate) + crlf;
    // Streams are listed in the container's order.
    for (unsigned i = 0; i < input.nb_streams; ++i) text += StreamLine(*input.streams[i]) + crlf;
    text += QStringLiteral("File Name: ") + path + crlf;
    return text;
}

}  // namespace corvane::detail
