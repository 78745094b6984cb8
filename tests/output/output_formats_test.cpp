// Profiles converted end to end by corvane-cli convert, checked with
// ffprobe and a full decode by the ffmpeg tool: sizes the encoder needs
// even, an explicit audio bit rate, and the newer formats.
#include "fixtures/media_fixtures.h"
#include "media/encoder_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace corvane {
namespace {

using test::Fixture;

class OutputFormats : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::FreshTestFolder("output_formats");
        ASSERT_TRUE(QDir().mkpath(dir_ + QStringLiteral("out")));
    }

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_ + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // Converts source with the profile (and a white box as the design);
    // the output's path, empty when the run failed.
    QString Convert(const QByteArray& profile, const QString& source, bool design = false) {
        QStringList args{QStringLiteral("--profile"), Write(QStringLiteral("profile.json"), profile)};
        if (design) {
            args << QStringLiteral("--design")
                 << Write(QStringLiteral("box.json"),
                          R"({"version": 1, "layers": [{"kind": "shape", "ShapeKind": 2, "State": {"Points":
                              [[40, 40], [120, 100]], "Color": "#FFFFFF", "FillColor": "#FFFFFF", "Filled": true}}]})");
        }
        args << source;
        const test::ToolRun run = test::RunCli(QStringLiteral("convert"), args, 240000);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const QStringList made = QDir(dir_ + QStringLiteral("out")).entryList(QDir::Files);
        if (run.exitCode != 0 || made.size() != 1) return {};
        return dir_ + QStringLiteral("out/") + made.constFirst();
    }

    QString dir_;
};

// A profile of the format at its defaults and fastest speed, into out/.
QByteArray FastestProfile(const char* format) {
    return QStringLiteral(R"({"format": "%1", "speed": "Fastest", "folder": "out"})").arg(QLatin1String(format)).toUtf8();
}

// The mean brightness (0..255) of a region of the frame at 0.5 s.
int MeanLuma(const QString& video, const QString& crop) {
    const test::ToolRun run = test::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"), QStringLiteral("0.5"), QStringLiteral("-i"),
         video, QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
         QStringLiteral("crop=%1,scale=1:1:flags=area,format=gray").arg(crop), QStringLiteral("-f"),
         QStringLiteral("rawvideo"), QStringLiteral("-")},
        60000);
    return run.Succeeded() && run.out.size() == 1 ? static_cast<unsigned char>(run.out[0]) : -1;
}

// H.264 and the other encoders that take only even sides get the picture
// scaled by one pixel; VP9 and ProRes keep it.
TEST_F(OutputFormats, OddSizedSourcesConvert) {
    const struct {
        const char* format;
        const char* video;
        int width, height;
    } cases[] = {
        {"MP4", "h264", 640, 360},
        {"MKV", "h264", 640, 360},
        {"MOV", "h264", 640, 360},
        {"MP4 HEVC", "hevc", 640, 360},
        {"MKV AV1", "av1", 640, 360},
        {"WebM", "vp9", 641, 361},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        SetUp();
        // The design makes every format encode (MP4 would copy this MP4's video).
        const QString out = Convert(FastestProfile(c.format), Fixture(QStringLiteral("odd_641x361.mp4")), true);
        ASSERT_FALSE(out.isEmpty());
        const QJsonObject video = test::FFprobeStream(test::FFprobe(out), QStringLiteral("video"));
        EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QLatin1String(c.video));
        EXPECT_EQ(test::ProbeInt(video, "width"), c.width);
        EXPECT_EQ(test::ProbeInt(video, "height"), c.height);
        EXPECT_EQ(test::DecodeErrors(out), QString());
    }
}

// The source reports its sound's rate as a fraction (96.14 kb/s): an
// explicit choice is still written, and the encoder keeps to it.
TEST_F(OutputFormats, AnExplicitAudioBitRateIsHonouredForAFractionalSource) {
    const struct {
        const char* bitrate;
        double kbps;
    } cases[] = {{"128", 128}, {"192", 192}, {"64", 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitrate);
        SetUp();
        const QByteArray profile =
            QStringLiteral(R"({"format": "MP4", "audioBitrate": "%1", "folder": "out"})").arg(QLatin1String(c.bitrate)).toUtf8();
        const QString out = Convert(profile, Fixture(QStringLiteral("odd_641x361.mp4")));
        ASSERT_FALSE(out.isEmpty());
        const QJsonObject audio = test::FFprobeStream(test::FFprobe(out), QStringLiteral("audio"));
        EXPECT_NEAR(test::ProbeNumber(audio, "bit_rate") / 1000.0, c.kbps, c.kbps * 0.1);
    }
}

// Each newer format at its defaults (and one with the bit rate mode):
// the right container and codecs, a clean decode, the design drawn, and
// the source's length.
TEST_F(OutputFormats, TheNewerFormatsConvertWithADesign) {
    const struct {
        const char* profile;
        const char* container;  // part of ffprobe's format_name
        const char* video;
        const char* audio;
        const char* tag;  // the video's codec_tag_string, or ""
    } cases[] = {
        {R"("format": "MP4 HEVC", "speed": "Fastest")", "mp4", "hevc", "aac", "hvc1"},
        {R"("format": "WebM", "speed": "Fastest")", "webm", "vp9", "opus", ""},
        {R"("format": "MKV AV1", "speed": "Fastest")", "matroska", "av1", "opus", ""},
        {R"("format": "MOV ProRes")", "mov", "prores", "pcm_s16le", "apch"},
        {R"("format": "MP4 HEVC", "quality": "Bit rate", "videoBitrate": "Same as source", "speed": "Fastest")",
         "mp4", "hevc", "aac", "hvc1"},
        {R"("format": "MP4", "quality": "Small", "speed": "Fastest")", "mp4", "h264", "aac", ""},
    };
    const QString source = Fixture(QStringLiteral("small_160x120.mp4"));
    const double length = test::ProbeNumber(test::FFprobe(source).value(QStringLiteral("format")).toObject(), "duration");
    ASSERT_GT(length, 0.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        SetUp();
        const QByteArray profile = "{" + QByteArray(c.profile) + R"(, "folder": "out"})";
        const QString out = Convert(profile, source, true);
        ASSERT_FALSE(out.isEmpty());
        const QJsonObject probe = test::FFprobe(out);
        const QJsonObject format = probe.value(QStringLiteral("format")).toObject();
        EXPECT_TRUE(format.value(QStringLiteral("format_name")).toString().contains(QLatin1String(c.container)));
        const QJsonObject video = test::FFprobeStream(probe, QStringLiteral("video"));
        EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QLatin1String(c.video));
        EXPECT_EQ(test::FFprobeStream(probe, QStringLiteral("audio")).value(QStringLiteral("codec_name")).toString(),
                  QLatin1String(c.audio));
        if (*c.tag) {
            EXPECT_EQ(video.value(QStringLiteral("codec_tag_string")).toString(), QLatin1String(c.tag));
        }
        EXPECT_NEAR(test::ProbeNumber(format, "duration"), length, 0.1);
        EXPECT_EQ(test::DecodeErrors(out), QString());
        EXPECT_GT(MeanLuma(out, QStringLiteral("64:44:48:48")), 220);
        EXPECT_LT(MeanLuma(source, QStringLiteral("64:44:48:48")), 200);
    }
}

// A source without sound gets the silent track, in the format's own codec
// (not the container's default: Vorbis for MKV, AAC for MOV).
TEST_F(OutputFormats, TheNewerFormatsGiveASilentSourceTheirSound) {
    const struct {
        const char* format;
        const char* audio;
    } cases[] = {{"WebM", "opus"}, {"MKV AV1", "opus"}, {"MOV ProRes", "pcm_s16le"}, {"MP4 HEVC", "aac"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        SetUp();
        const QString out = Convert(FastestProfile(c.format), Fixture(QStringLiteral("mpeg4_silent.mov")));
        ASSERT_FALSE(out.isEmpty());
        const QJsonObject audio = test::FFprobeStream(test::FFprobe(out), QStringLiteral("audio"));
        EXPECT_EQ(audio.value(QStringLiteral("codec_name")).toString(), QLatin1String(c.audio));
        EXPECT_EQ(test::DecodeErrors(out), QString());
    }
}

}  // namespace
}  // namespace corvane
