// The silent track: a WAV of 16-bit stereo samples at 44100 Hz, every sample
// 1, exactly as long as asked, and its use as the sound of a silent video.
#include "output/silent_wave.h"

#include "../media/encoder_test_util.h"

#include <QFile>
#include <gtest/gtest.h>

namespace corvane {
namespace {

struct WaveFile {
    int format = 0, channels = 0, rate = 0, bits = 0;
    QByteArray data;
};

// Little-endian numbers read byte by byte from inside `b`.
quint32 Le(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uchar>(b.at(at + i));
    return v;
}

// Reads the fmt and data chunks of a RIFF WAVE file.
WaveFile ReadWave(const QString& path) {
    QFile f(path);
    WaveFile w;
    if (!f.open(QIODevice::ReadOnly)) return w;
    const QByteArray all = f.readAll();
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE") return w;
    qsizetype pos = 12;
    while (pos + 8 <= all.size()) {
        const QByteArray id = all.mid(pos, 4);
        const quint32 size = Le(all, pos + 4, 4);
        // A chunk that claims more than the file holds ends the reading
        // rather than reading past the end.
        if (static_cast<qsizetype>(size) > all.size() - pos - 8) break;
        const qsizetype body = pos + 8;
        if (id == "fmt " && size >= 16) {
            w.format = static_cast<int>(Le(all, body, 2));
            w.channels = static_cast<int>(Le(all, body + 2, 2));
            w.rate = static_cast<int>(Le(all, body + 4, 4));
            w.bits = static_cast<int>(Le(all, body + 14, 2));
        } else if (id == "data") {
            w.data = all.mid(pos + 8, static_cast<qsizetype>(size));
        }
        pos += 8 + static_cast<qsizetype>(size) + (size & 1);
    }
    return w;
}

// Waits as the output window does: processing events while busy.
bool WaitWhileBusy(const SilentWaveGenerator& g) {
    QElapsedTimer t;
    t.start();
    while (g.Busy() && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !g.Busy();
}

TEST(SilentWave, FileIsStereo44100Of16BitOnesOfTheAskedLength) {
    const struct {
        const char* seconds;
        qint64 frames;
    } cases[] = {{"12", 12 * 44100}, {"2.5", 110250}, {"0.04", 1764}, {"7.0400000000000", 310464}};
    const QString dir = test::ScratchDir(QStringLiteral("silent-wave"));
    SilentWaveGenerator generator;
    int n = 0;
    for (const auto& c : cases) {
        const QString path = dir + QStringLiteral("/temp%1.wav").arg(n++);
        ASSERT_TRUE(generator.MakeSilentWave(path, QString::fromUtf8(c.seconds))) << generator.LastErrorMessage().toStdString();
        EXPECT_TRUE(generator.Busy());
        ASSERT_TRUE(WaitWhileBusy(generator));
        const WaveFile w = ReadWave(path);
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 2);
        EXPECT_EQ(w.rate, 44100);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.data.size(), c.frames * 4) << c.seconds;
        int notOne = 0;
        for (int i = 0; i + 1 < w.data.size(); i += 2)
            if (Le(w.data, i, 2) != 1) ++notOne;
        EXPECT_EQ(notOne, 0) << c.seconds;
    }
}

TEST(SilentWave, TracksThatCannotBeMadeReportFalseAndStayIdle) {
    const QString dir = test::ScratchDir(QStringLiteral("silent-wave-bad"));
    const struct {
        QString path;
        const char* seconds;
        const char* reason;
    } cases[] = {
        {dir + QStringLiteral("/missing/temp0.wav"), "4", "does not exist"},
        {dir + QStringLiteral("/temp0.wav"), "abc", "Invalid value 'abc' for option '-t'"},
        {dir + QStringLiteral("/temp0.wav"), "", "Missing argument for option '-t'"},
    };
    SilentWaveGenerator generator;
    for (const auto& c : cases) {
        EXPECT_FALSE(generator.MakeSilentWave(c.path, QString::fromUtf8(c.seconds)));
        EXPECT_FALSE(generator.Busy());
        EXPECT_TRUE(generator.LastErrorMessage().contains(QString::fromUtf8(c.reason)))
            << generator.LastErrorMessage().toStdString();
    }
}

// The data request never ends the track by itself: a video longer than
// three and a half hours gets a full-length track (the output's length
// ends it).
TEST(SilentWave, DataRequestHasNoCountLimit) {
    for (const std::int64_t counter : {1LL, 550000LL, 550001LL, 10000000LL}) {
        std::vector<std::uint8_t> buffer(4096, 0xee);
        EXPECT_EQ(SilentWaveGenerator::WIAReadWaveData(counter, buffer.data(), 4096, 2), 4096) << counter;
        for (std::size_t i = 0; i < buffer.size(); i += 2) {
            EXPECT_EQ(buffer[i], 1);
            EXPECT_EQ(buffer[i + 1], 0);
        }
    }
}

// A video without sound takes the track as its second input, mapped as the
// output's audio (-map 0:0 -map 1:0).
TEST(SilentWave, SilentVideoGetsTheTrackThroughASecondInput) {
    const QString dir = test::ScratchDir(QStringLiteral("silent-wave-map"));
    const QString wave = dir + QStringLiteral("/temp0.wav");
    SilentWaveGenerator generator;
    // The source lasts 2 s; the track is two seconds longer.
    ASSERT_TRUE(generator.MakeSilentWave(wave, QStringLiteral("4")));
    ASSERT_TRUE(WaitWhileBusy(generator));

    const QString out = dir + QStringLiteral("/silent_(new).mp4");
    FFEncoder encoder;
    const auto events = test::RunTasks(encoder, {{test::EncoderFixture(QStringLiteral("silent.mp4")), {}, out,
                                                  QStringLiteral(" -b:v 400k -r 25 -map 0:0 -map 1:0"), false, wave}});
    ASSERT_TRUE(events.ended);
    ASSERT_TRUE(events.terminations[0].Finished) << events.terminations[0].Message.toStdString();
    const QJsonObject probe = test::FFprobe(out, {QStringLiteral("-count_frames")});
    const QJsonObject v = test::FFprobeStream(probe, QStringLiteral("video"));
    const QJsonObject a = test::FFprobeStream(probe, QStringLiteral("audio"));
    EXPECT_EQ(test::ProbeNumber(v, "nb_read_frames"), 50);
    EXPECT_EQ(a.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_EQ(test::ProbeNumber(a, "channels"), 2);
    EXPECT_NEAR(test::ProbeNumber(a, "duration"), 4.0, 0.05);
    EXPECT_EQ(test::DecodeErrors(out), QString());
}

}  // namespace
}  // namespace corvane
