// Questions to FFmpeg about encoders: which need even picture sides, which
// hardware encoders open here, and what stands in for one that does not.
#include "encoder_test_util.h"
#include "media/codec_lookup.h"
#include "media/ff_encoder.h"
#include "media/log_sink.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane {
namespace {

TEST(CodecLookup, EncodersThatNeedEvenSides) {
    // Checked against the encoders themselves with 161x121 yuv420p pictures.
    for (const char* name : {"libx264", "libx265", "libsvtav1", "wmv2", "h264_vaapi"})
        EXPECT_TRUE(NeedsEvenSize(QLatin1String(name))) << name;
    for (const char* name : {"mpeg4", "libvpx-vp9", "prores_ks", "mpeg1video", "flv", ""})
        EXPECT_FALSE(NeedsEvenSize(QLatin1String(name))) << name;
}

TEST(CodecLookup, SoftwareStandIns) {
    EXPECT_EQ(SoftwareEncoderFor(QStringLiteral("h264_vaapi")), QStringLiteral("libx264"));
    EXPECT_EQ(SoftwareEncoderFor(QStringLiteral("hevc_vaapi")), QStringLiteral("libx265"));
    EXPECT_EQ(SoftwareEncoderFor(QStringLiteral("libx264")), QString());
    EXPECT_EQ(SoftwareEncoderFor(QStringLiteral("vp9_vaapi")), QString());
}

// Without a render node, or with one that is no VAAPI device, nothing is
// found (and nothing hangs or crashes).
TEST(CodecLookup, NoHardwareEncoderWithoutADevice) {
    const QString root = test::EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/codec_lookup/");
    QDir(root).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("empty")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("fake")));
    QFile fake(root + QStringLiteral("fake/renderD128"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a device");
    fake.close();
    for (const char* folder : {"empty", "fake", "missing"})
        EXPECT_EQ(HardwareEncoders(root + QLatin1String(folder)), QStringList()) << folder;
    if (QFileInfo::exists(QStringLiteral("/dev/dri"))) GTEST_SKIP() << "this machine has /dev/dri";
    EXPECT_EQ(MachineHardwareEncoders(), QStringList());
}

// A hardware encoder named in the options but not opening here: the
// software encoder does the work, and the log says so.
TEST(CodecLookup, HardwareEncoderFallsBackToSoftware) {
    if (!MachineHardwareEncoders().isEmpty()) GTEST_SKIP() << "this machine encodes with VAAPI";
    const struct {
        const char* options;
        const char* codec;
        const char* note;
    } cases[] = {
        {" -b:v 400k -c:v h264_vaapi", "h264", "h264_vaapi does not open on this machine; using libx264 instead"},
        {" -b:v 400k -c:v hevc_vaapi -tag:v hvc1 -preset ultrafast", "hevc",
         "hevc_vaapi does not open on this machine; using libx265 instead"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const QString out = test::ScratchDir(QStringLiteral("vaapi_fallback")) + QStringLiteral("/a.mp4");
        FFEncoder encoder;
        LogSink log;
        QStringList lines;
        QObject::connect(&log, &LogSink::lineLogged, [&](const QString& line) { lines << line; });
        encoder.SetLogSink(&log);
        QString setupError;
        const test::RunEvents events = test::RunTasks(
            encoder, {{test::EncoderFixture(QStringLiteral("av.mp4")), {}, out, QString::fromLatin1(c.options), false, {}}},
            &setupError);
        ASSERT_EQ(setupError, QString());
        ASSERT_TRUE(events.ended);
        ASSERT_FALSE(events.terminations.empty());
        EXPECT_TRUE(events.terminations[0].Finished) << events.terminations[0].Message.toStdString();
        const QJsonObject video = test::FFprobeStream(test::FFprobe(out), QStringLiteral("video"));
        EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QLatin1String(c.codec));
        QCoreApplication::processEvents();
        EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QLatin1String(c.note))) << lines.join('\n').toStdString();
    }
}

}  // namespace
}  // namespace corvane
