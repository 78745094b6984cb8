// RealMedia output from large, busy pictures: the sizes RealVideo is given
// and whole conversions that must decode without a single error.
#include "fixtures/media_fixtures.h"
#include "media/real_video_limits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace corvane {
namespace {

TEST(RealVideoSize, MultiplesOf16UnderTheMacroblockLimit) {
    const struct {
        QSize in, out;
    } cases[] = {
        {{320, 240}, {320, 240}},     // fits as it is
        {{1280, 720}, {1280, 720}},   // 3600 blocks
        {{176, 97}, {176, 96}},       // nearest step
        {{8, 8}, {16, 16}},           // never below one block
        {{1920, 1080}, {1360, 768}},  // 8160 blocks: shrunk, shape kept
        {{1080, 1920}, {768, 1360}},  // portrait the same
        {{3840, 2160}, {1360, 768}},
        {{4096, 64}, {4096, 64}},     // 1024 blocks, however wide
    };
    for (const auto& c : cases) {
        const QSize got = FitRealVideoSize(c.in);
        EXPECT_EQ(got, c.out) << c.in.width() << "x" << c.in.height();
        EXPECT_EQ(got.width() % 16, 0);
        EXPECT_EQ(got.height() % 16, 0);
        EXPECT_LT((got.width() / 16) * (got.height() / 16), 4096);
    }
}

TEST(RealVideoRateControl, EveryFrameFitsTheMuxersPacket) {
    const struct {
        std::int64_t requested;
        double fps;
        std::int64_t bitRate;
    } cases[] = {
        {1000000, 25, 1000000},   // an ordinary rate stays
        {50000000, 25, 6000000},  // 50 Mb/s cannot fit 60 kB frames
        {0, 25, 200000},          // unset: the codec's usual default
        {8000000, 10, 2400000},   // fewer frames, smaller ceiling
    };
    for (const auto& c : cases) {
        const RealVideoRateControl rc = RealMediaRateControl(c.requested, c.fps);
        EXPECT_EQ(rc.BitRate, c.bitRate) << c.requested;
        EXPECT_LE(rc.BufferBits / 8, kRealMediaMaxVideoPacket);
        EXPECT_GE(rc.MaxRate, rc.BitRate);
    }
}

// A 1080p source under a design that touches every pixel (noise) and a
// large text: each RealMedia profile converts, and the file decodes without
// one error.
TEST(RealMediaConversion, BusyFullHdConvertsAndDecodesCleanly) {
    const QString dir = test::EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/real_media/");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("out")));
    QFile design(dir + QStringLiteral("design.json"));
    ASSERT_TRUE(design.open(QIODevice::WriteOnly));
    design.write(R"({"version": 1, "layers": [{"kind": "text", "Lines": ["BUSY"],
        "State": {"PosX": 5, "PosY": 30, "FontSize": 200, "Color": "#FFFFFF"}}], "effects": {"Noise": 90}})");
    design.close();
    const QString source = test::Fixture(QStringLiteral("h264_1080p.mp4"));
    const char* profiles[] = {
        R"({"format": "RM"})",
        R"({"format": "RM", "vbr": true})",
        R"({"format": "RM", "videoBitrate": "50000"})",
        R"({"format": "RM", "videoEncoder": "RV20"})",
    };
    for (const char* json : profiles) {
        SCOPED_TRACE(json);
        const QString out = dir + QStringLiteral("out/");
        for (const QString& old : QDir(out).entryList(QDir::Files)) QFile::remove(out + old);
        QFile profile(dir + QStringLiteral("profile.json"));
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        profile.write(QByteArray(json).chopped(1) + R"(, "folder": ")" + out.toUtf8() + R"("})");
        profile.close();
        const test::ToolRun run = test::RunCli(
            QStringLiteral("convert"),
            {QStringLiteral("--profile"), profile.fileName(), QStringLiteral("--design"), design.fileName(), source},
            300000);
        ASSERT_TRUE(run.Succeeded()) << run.out.toStdString() << run.err.toStdString();
        const QString result = out + QStringLiteral("h264_1080p_(new).rm");
        const QJsonObject video = test::FFprobeStream(test::FFprobe(result), QStringLiteral("video"));
        EXPECT_EQ(test::ProbeInt(video, "width"), 1360);
        EXPECT_EQ(test::ProbeInt(video, "height"), 768);
        const test::ToolRun decode = test::RunTool(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), result, QStringLiteral("-f"),
             QStringLiteral("null"), QStringLiteral("-")},
            120000);
        EXPECT_TRUE(decode.Succeeded());
        EXPECT_TRUE(decode.err.isEmpty()) << decode.err.toStdString();
    }
}

}  // namespace
}  // namespace corvane
