// Every output format of the output window converts: a 2-s 320x240 25-fps
// H.264/AAC source with the option strings the program writes for it, each
// output checked with ffprobe and decoded in full by the ffmpeg tool.
#include "encoder_test_util.h"
#include "media/ff_encoder.h"
#include "media/log_sink.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace corvane {
namespace {

using test::EncoderFixture;
using test::FFprobe;
using test::ProbeNumber;
using test::ProbeRate;
using test::FFprobeStream;

struct FormatCase {
    const char* name;
    const char* file;       // output file name
    const char* options;    // as the program writes them
    const char* container;  // part of ffprobe's format_name
    const char* video;      // ffprobe's codec names
    const char* audio;
    int width, height;
    double fps;
    int sampleRate, channels;
    const char* logged;  // part of a log line, or ""
    const char* tag = "";  // ffprobe's codec_tag_string of the video, or ""
    bool hook = true;      // a copied video takes no hook
};

// Where the packets of a stream type ("v", "a") begin and end, in seconds,
// and how long its last packet lasts (an encoder pads to whole frames).
struct Span {
    double start = -1;
    double end = 0;
    double frame = 0;
};

Span StreamSpan(const QString& path, const char* type) {
    const test::ToolRun run = test::RunTool(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QString::fromLatin1(type),
         QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time,duration_time"), QStringLiteral("-of"),
         QStringLiteral("csv=p=0"), path},
        60000);
    Span span;
    for (const QByteArray& line : run.out.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(',');
        if (parts.size() < 2) continue;
        const double pts = parts[0].toDouble();
        if (span.start < 0 || pts < span.start) span.start = pts;
        span.end = std::max(span.end, pts + parts[1].toDouble());
        span.frame = parts[1].toDouble();
    }
    return span;
}

class EncoderFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EncoderFormats, ConvertAndDecodeCleanly) {
    const FormatCase& c = GetParam();
    const QString out = test::ScratchDir(QString::fromUtf8(c.name)) + QLatin1Char('/') + QString::fromUtf8(c.file);
    FFEncoder encoder;
    LogSink log;
    QStringList lines;
    QObject::connect(&log, &LogSink::lineLogged, [&](const QString& line) { lines << line; });
    encoder.SetLogSink(&log);
    // A small white mark, as a watermark would be.
    encoder.SetVideoInputHook([](QImage& frame, std::int64_t) {
        QPainter(&frame).fillRect(QRect(8, 8, 32, 16), Qt::white);
    });
    QString setupError;
    const test::RunEvents events = test::RunTasks(
        encoder, {{EncoderFixture(QStringLiteral("av.mp4")), {}, out, QString::fromUtf8(c.options), c.hook, {}}},
        &setupError);
    ASSERT_EQ(setupError, QString());
    ASSERT_TRUE(events.ended);
    ASSERT_EQ(events.terminations.size(), 2u);
    EXPECT_TRUE(events.terminations[0].Finished) << events.terminations[0].Message.toStdString();
    EXPECT_FALSE(events.terminations[0].Error);
    EXPECT_EQ(events.terminations[1].TaskIndex, -1);

    const QJsonObject probe = FFprobe(out, {QStringLiteral("-count_frames")});
    const QJsonObject format = probe.value(QStringLiteral("format")).toObject();
    EXPECT_TRUE(format.value(QStringLiteral("format_name")).toString().contains(QString::fromUtf8(c.container)))
        << format.value(QStringLiteral("format_name")).toString().toStdString();
    const QJsonObject v = FFprobeStream(probe, QStringLiteral("video"));
    const QJsonObject a = FFprobeStream(probe, QStringLiteral("audio"));
    EXPECT_EQ(v.value(QStringLiteral("codec_name")).toString(), QString::fromUtf8(c.video));
    EXPECT_EQ(a.value(QStringLiteral("codec_name")).toString(), QString::fromUtf8(c.audio));
    EXPECT_EQ(ProbeNumber(v, "width"), c.width);
    EXPECT_EQ(ProbeNumber(v, "height"), c.height);
    EXPECT_NEAR(ProbeRate(v, "r_frame_rate"), c.fps, 0.01);
    if (*c.tag) {
        EXPECT_EQ(v.value(QStringLiteral("codec_tag_string")).toString(), QString::fromUtf8(c.tag));
    }
    EXPECT_EQ(ProbeNumber(a, "sample_rate"), c.sampleRate);
    EXPECT_EQ(ProbeNumber(a, "channels"), c.channels);
    // Length: the source's 2 s within one frame; the sound within 50 ms,
    // beyond the padding of its encoder's last frame.
    EXPECT_NEAR(ProbeNumber(v, "nb_read_frames"), std::round(2.0 * c.fps), 1.0);
    const Span sound = StreamSpan(out, "a");
    EXPECT_NEAR(sound.end - sound.start, 2.0, 0.05 + sound.frame);
    EXPECT_EQ(test::DecodeErrors(out), QString());
    if (*c.logged) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.logged))) << lines.join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncoderFormats,
    ::testing::Values(
        FormatCase{"avi", "a_(new).avi", " -b:v 800k -b:a 128k -ac 2 -r 25", "avi", "mpeg4", "mp3", 320, 240, 25, 44100, 2, ""},
        // The "DivX" choice, and VBR.
        FormatCase{"avi_divx", "a_(new).avi", " -b:v 800k -b:a 128k -ac 2 -r 25 -c:v mpeg4 -tag:v DIVX -vstrict unofficial",
                   "avi", "mpeg4", "mp3", 320, 240, 25, 44100, 2, "", "DIVX"},
        FormatCase{"mpg_vbr", "a_(new).mpg", " -qscale 6  -b:a 128k -ac 2 -r 25", "mpeg", "mpeg1video", "mp2", 320, 240,
                   25, 44100, 2, ""},
        // Copied streams (no layer, no change of size or rate).
        FormatCase{"mkv_copy", "a_(new).mkv", " -c:v copy -c:a copy", "matroska", "h264", "aac", 320, 240, 25, 44100, 2,
                   "", "", false},
        FormatCase{"mpg", "a_(new).mpg", " -b:v 800k -b:a 128k -ac 2 -r 25", "mpeg", "mpeg1video", "mp2", 320, 240, 25,
                   44100, 2, ""},
        FormatCase{"mp4", "a_(new).mp4", " -b:v 400k -b:a 128k -ac 2 -r 25 -c:a copy", "mp4", "h264", "aac", 320, 240, 25,
                   44100, 2, ""},
        FormatCase{"wmv", "a_(new).wmv", " -b:v 800k -b:a 128k -ac 2 -r 25 -c:a wmav2 -c:v wmv2", "asf", "wmv2", "wmav2",
                   320, 240, 25, 44100, 2, ""},
        FormatCase{"mkv", "a_(new).mkv", " -b:v 400k -b:a 256k -ac 2 -r 25 -c:a ac3 -c:v libx264 -threads 2", "matroska",
                   "h264", "ac3", 320, 240, 25, 44100, 2, ""},
        FormatCase{"mov", "a_(new).mov", " -b:v 400k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental", "mov", "h264",
                   "aac", 320, 240, 25, 44100, 2, ""},
        FormatCase{"rm", "a_(new).rm", " -b:v 400k -b:a 128k -ac 2 -r 25", "rm", "rv10", "ac3", 320, 240, 25, 44100, 2, ""},
        FormatCase{"3gp", "a_(new).3gp",
                   " -b:v 400k -b:a 12.2k -ac 1 -ar 8000 -r 25 -aspect 1.22222222222222 -vf "
                   "\"pad=320:260:0:10:black,scale=176:144\"",
                   "3gp", "h263", "aac", 176, 144, 25, 8000, 1, "amr_nb"},
        FormatCase{"flv", "a_(new).flv", " -b:v 400k -b:a 128k -ac 2 -ar 44100 -r 25", "flv", "flv1", "mp3", 320, 240, 25,
                   44100, 2, ""},
        FormatCase{"swf", "a_(new).swf", " -b:v 400k -b:a 128k -ac 2 -ar 44100 -r 25", "swf", "flv1", "mp3", 320, 240, 25,
                   44100, 2, ""},
        FormatCase{"vcd", "a_(new)_ntsc_vcd.mpg", " -b:v 400k -target ntsc-vcd -aspect 1.33333333333333 -ac 2", "mpeg",
                   "mpeg1video", "mp2", 352, 240, 30000.0 / 1001, 44100, 2, ""},
        FormatCase{"dvd", "a_(new)_ntsc_dvd.mpg", " -b:v 400k -target ntsc-dvd -aspect 1.33333333333333 -ac 2", "mpeg",
                   "mpeg2video", "ac3", 720, 480, 30000.0 / 1001, 48000, 2, ""}),
    [](const ::testing::TestParamInfo<FormatCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace corvane
