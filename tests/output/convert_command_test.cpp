// corvane-cli convert end to end on generated media.
#include "fixtures/media_fixtures.h"
#include "output/run_progress.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane {
namespace {

using test::Fixture;

struct CliRun {
    int exitCode = -1;
    QString out;
    QString errors;
};

CliRun RunConvert(const QStringList& args) {
    const test::ToolRun run = test::RunCli(QStringLiteral("convert"), args, 180000);
    EXPECT_TRUE(run.finished) << run.err.toStdString();
    return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

class ConvertCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/convert_command/") +
               QLatin1String(::testing::UnitTest::GetInstance()->current_test_info()->name()) + QLatin1Char('/');
        QDir(dir_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir_ + QStringLiteral("out")));
    }
    QString Profile(const QByteArray& json) {
        const QString path = dir_ + QStringLiteral("profile.json");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        return path;
    }
    QString dir_;
};

TEST_F(ConvertCommand, GoodFilesConvertAndAnUnreadableOneIsSkipped) {
    const QString profile = Profile(R"({"format": "MP4", "folder": "out"})");
    const QString silent = Fixture(QStringLiteral("mpeg4_silent.mov"));
    const QString bad = Fixture(QStringLiteral("random_bytes.avi"));
    const QString good = Fixture(QStringLiteral("h264_aac.mp4"));
    const CliRun run = RunConvert({QStringLiteral("--profile"), profile, silent, bad, good});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(bad + QStringLiteral(": unrecognised, skipped"))) << run.errors.toStdString();

    const QString silentOut = dir_ + QStringLiteral("out/mpeg4_silent_(new).mp4");
    const QString goodOut = dir_ + QStringLiteral("out/h264_aac_(new).mp4");
    // Not a terminal: plain lines, no cursor movements.
    EXPECT_FALSE(run.out.contains(QLatin1Char('\033')));
    EXPECT_FALSE(run.out.contains(QLatin1Char('\r')));
    EXPECT_TRUE(run.out.contains(ClipLine(0, 2, silentOut) + QLatin1Char('\n'))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(ClipLine(1, 2, goodOut) + QLatin1Char('\n'))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Total 100 %"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("2 of 3 files converted."))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("  skipped    ") + bad)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("  converted  ") + good + QStringLiteral(" -> ") + goodOut));

    // The file without sound got the silent track, two seconds longer than
    // its picture, so the sound lasts as long as the video.
    const QJsonObject withTrack = test::FFprobe(silentOut);
    const QJsonObject audio = test::FFprobeStream(withTrack, QStringLiteral("audio"));
    EXPECT_EQ(audio.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_EQ(test::ProbeInt(audio, "channels"), 2);
    EXPECT_FALSE(test::FFprobeStream(withTrack, QStringLiteral("video")).isEmpty());
    const QJsonObject converted = test::FFprobe(goodOut);
    EXPECT_FALSE(test::FFprobeStream(converted, QStringLiteral("video")).isEmpty());
    EXPECT_FALSE(test::FFprobeStream(converted, QStringLiteral("audio")).isEmpty());
}

// A signalstats average (SATAVG, YAVG...) of the frame at 1 s, after the
// filters in `before` (a crop, say); -1 when it cannot be measured.
double FrameStat(const QString& video, const QString& key, const QString& before = {}) {
    const test::ToolRun run =
        test::RunTool(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-hide_banner"), QStringLiteral("-ss"), QStringLiteral("1"), QStringLiteral("-i"),
                       video, QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
                       before + QStringLiteral("signalstats,metadata=print"), QStringLiteral("-f"),
                       QStringLiteral("null"), QStringLiteral("-")},
                      60000);
    if (!run.finished) return -1;
    const QString log = QString::fromUtf8(run.err);
    const QString tag = QStringLiteral("lavfi.signalstats.") + key + QLatin1Char('=');
    const qsizetype at = log.indexOf(tag);
    if (at < 0) return -1;
    return log.mid(at + tag.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toDouble();
}

double Saturation(const QString& video) { return FrameStat(video, QStringLiteral("SATAVG")); }

TEST_F(ConvertCommand, TheDesignsEffectsAreApplied) {
    const QString profile = Profile(R"({"format": "MP4", "folder": "out"})");
    const QString design = dir_ + QStringLiteral("grey.json");
    QFile file(design);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"version": 1, "layers": [], "effects": {"Saturation": -255}})");
    file.close();
    const QString source = Fixture(QStringLiteral("h264_aac.mp4"));
    const CliRun run = RunConvert({QStringLiteral("--profile"), profile, QStringLiteral("--design"), design, source});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.errors.toStdString();
    EXPECT_GT(Saturation(source), 20);
    EXPECT_LT(Saturation(dir_ + QStringLiteral("out/h264_aac_(new).mp4")), 2);
}

// Without effects only the part of each frame the layers cover is redrawn:
// the white rectangle shows in full and the rest of the picture is the
// source's.
TEST_F(ConvertCommand, TheDesignsLayersAreDrawnAndTheRestIsKept) {
    const QString profile = Profile(R"({"format": "MP4", "folder": "out"})");
    const QString design = dir_ + QStringLiteral("box.json");
    QFile file(design);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"version": 1, "layers": [{"kind": "shape", "ShapeKind": 2,
        "State": {"Points": [[40, 40], [120, 100]], "Color": "#FFFFFF", "FillColor": "#FFFFFF", "Filled": true}}]})");
    file.close();
    const QString source = Fixture(QStringLiteral("h264_aac.mp4"));
    const CliRun run = RunConvert({QStringLiteral("--profile"), profile, QStringLiteral("--design"), design, source});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.errors.toStdString();
    const QString output = dir_ + QStringLiteral("out/h264_aac_(new).mp4");
    const QString inside = QStringLiteral("crop=64:44:48:48,");
    EXPECT_GT(FrameStat(output, QStringLiteral("YAVG"), inside), 225);
    EXPECT_LT(FrameStat(source, QStringLiteral("YAVG"), inside), 200);
    const QString below = QStringLiteral("crop=iw:ih-120:0:120,");
    EXPECT_NEAR(FrameStat(output, QStringLiteral("YAVG"), below), FrameStat(source, QStringLiteral("YAVG"), below), 3);
}

TEST_F(ConvertCommand, ExitStatus) {
    struct Case {
        const char* what;
        QByteArray profile;
        QStringList files;
        int exitCode;
        QString says;  // on standard output or error
    };
    const Case cases[] = {
        {"every file converts", R"({"format": "AVI", "folder": "out"})", {Fixture(QStringLiteral("h264_aac.mp4"))}, 0,
         QStringLiteral("1 of 1 file converted.")},
        {"nothing readable", R"({"format": "AVI", "folder": "out"})", {Fixture(QStringLiteral("empty.mp4"))}, 1,
         QStringLiteral("no file to convert")},
        {"no output folder", R"({"format": "AVI", "folder": "missing"})", {Fixture(QStringLiteral("h264_aac.mp4"))}, 1,
         QStringLiteral("Can not find the output folder, please reselect an output folder.")},
        {"an output the encoder refuses", R"({"format": "WMV", "videoEncoder": "WMV3", "folder": "out"})",
         {Fixture(QStringLiteral("h264_aac.mp4"))}, 1, QStringLiteral("wmv3")},
        {"no profile", {}, {Fixture(QStringLiteral("h264_aac.mp4"))}, 2, QStringLiteral("--profile is required")},
    };
    for (const Case& c : cases) {
        QStringList args;
        if (!c.profile.isEmpty()) args << QStringLiteral("--profile") << Profile(c.profile);
        const CliRun run = RunConvert(args + c.files);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.out.toStdString() << run.errors.toStdString();
        EXPECT_TRUE((run.out + run.errors).contains(c.says, Qt::CaseInsensitive))
            << c.what << "\n" << run.out.toStdString() << run.errors.toStdString();
    }
}

}  // namespace
}  // namespace corvane
