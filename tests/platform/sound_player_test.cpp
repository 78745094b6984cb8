// The completion sound: the generated chime, and playing wave files through
// SDL2 (on its dummy output, so that the tests need no sound card).
#include "platform/folders.h"
#include "platform/sound_player.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cmath>

namespace corvane {
namespace {

// The build folder comes from the environment; when CORVANE_BIN_DIR is unset this returns an empty
// string, which is handed to DefaultSoundFile as it is.
QString BinDir() { return qEnvironmentVariable("CORVANE_BIN_DIR"); }

class SoundPlayerTest : public ::testing::Test {
protected:
    // Runs once before any test in the suite, so every SoundPlayer made later sees the variable. A
    // driver that the environment already names is kept, so a run can still pick real output.
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    }
};

TEST_F(SoundPlayerTest, TheChimeIsAShortMonoWaveWithSound) {
    QFile file(DefaultSoundFile(BinDir()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray data = file.readAll();
    // 44 bytes is a RIFF/WAVE header with one fmt chunk followed directly by the data chunk. The
    // fixed offsets below read the header fields at exactly those positions.
    ASSERT_GT(data.size(), 44);
    EXPECT_EQ(data.left(4), QByteArray("RIFF"));
    EXPECT_EQ(data.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(qFromLittleEndian<quint16>(data.constData() + 20), 1);      // PCM
    EXPECT_EQ(qFromLittleEndian<quint16>(data.constData() + 22), 1);      // mono
    EXPECT_EQ(qFromLittleEndian<quint32>(data.constData() + 24), 44100u);
    EXPECT_EQ(qFromLittleEndian<quint16>(data.constData() + 34), 16);
    // Offset 40 is the data chunk's size. It must equal everything after the header, so no further
    // chunk may follow the samples.
    const quint32 bytes = qFromLittleEndian<quint32>(data.constData() + 40);
    ASSERT_EQ(static_cast<qsizetype>(bytes), data.size() - 44);
    // Two bytes per 16-bit mono sample at 44100 samples a second: for example, 88200 bytes gives
    // 1.0 second.
    const double seconds = bytes / 2.0 / 44100.0;
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 3.0);
    // Audible but not clipped, and silent at its end.
    int peak = 0;
    // Steps through every 16-bit sample from the end of the header; the i + 1 bound skips an odd
    // last byte.
    for (qsizetype i = 44; i + 1 < data.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(qFromLittleEndian<qint16>(data.constData() + i))));
    EXPECT_GT(peak, 8000);
    // Reaching 32767 would mean samples pinned at the top of the range. A sample of -32768 gives
    // 32768 here and fails as well.
    EXPECT_LT(peak, 32767);
    EXPECT_EQ(qFromLittleEndian<qint16>(data.constData() + data.size() - 2), 0);
}

TEST_F(SoundPlayerTest, PlaysAWaveAndRefusesWhatIsNone) {
    // The trailing slash lets file names be appended directly to the scratch folder.
    const QString scratch = qEnvironmentVariable("CORVANE_TEST_TMP") + QStringLiteral("/sound_player/");
    QDir().mkpath(scratch);
    QFile junk(scratch + QStringLiteral("notes.wav"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no wave file");
    junk.close();
    const struct {
        const char* what;
        QString path;
        bool plays;
    } cases[] = {
        {"the chime", DefaultSoundFile(BinDir()), true},
        {"a missing file", scratch + QStringLiteral("gone.wav"), false},
        {"not a wave", junk.fileName(), false},
    };
    // One player serves the cases in order, so the missing-file case runs straight after the chime
    // and checks that a failed Play leaves Playing false.
    SoundPlayer player;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(player.Play(c.path), c.plays);
        EXPECT_EQ(player.Playing(), c.plays);
        // An empty LastError goes with success, and every refusal must leave a reason.
        EXPECT_EQ(player.LastError().isEmpty(), c.plays);
    }
    // A new sound replaces one still playing; Stop cuts it short.
    ASSERT_TRUE(player.Play(DefaultSoundFile(BinDir())));
    // A second Play while the first sound is still going must succeed as well.
    ASSERT_TRUE(player.Play(DefaultSoundFile(BinDir())));
    player.Stop();
    EXPECT_FALSE(player.Playing());
}

}  // namespace
}  // namespace corvane
