// ReadRunSettings: the stored priority, finish sound and files at once, with
// defaults.
#include "app/run_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace corvane {
namespace {

// RunCase pairs one stored Setup section with the values ReadRunSettings must return for it.
// Simultaneous defaults to 1, so only the files-at-once cases spell it out.
struct RunCase {
    const char* name;
    // Each pair is written as a key=value line under [Setup] in Setup.ini, in this order.
    std::vector<std::pair<const char*, const char*>> stored;  // Setup section
    int threadMode;
    bool sound;
    QString soundFile;  // empty: the default beside the program
    int simultaneous = 1;
};

// In these cases ThreadMode is kept from 0 to 5, and 9, -1 or text read as 3. Simultaneous is kept
// at 0 and 6, while 5, 64 and -2 read as 1.
TEST(RunSettings, StoredValuesWithDefaultsAndUnusablePrioritiesAsNormal) {
    const RunCase cases[] = {
        {"nothing stored", {}, 3, true, {}},
        {"all stored", {{"ThreadMode", "0"}, {"Sound", "0"}, {"SoundFile", "/tmp/ding.wav"}}, 0, false,
         QStringLiteral("/tmp/ding.wav")},
        {"highest priority", {{"ThreadMode", "5"}}, 5, true, {}},
        {"above the highest", {{"ThreadMode", "9"}}, 3, true, {}},
        {"below the lowest", {{"ThreadMode", "-1"}}, 3, true, {}},
        {"letters", {{"ThreadMode", "high"}}, 3, true, {}},
        {"files at once: Auto", {{"Simultaneous", "0"}}, 3, true, {}, 0},
        {"files at once: a choice", {{"Simultaneous", "6"}}, 3, true, {}, 6},
        {"files at once: not a choice", {{"Simultaneous", "5"}}, 3, true, {}, 1},
        {"files at once: too many", {{"Simultaneous", "64"}}, 3, true, {}, 1},
        {"files at once: negative", {{"Simultaneous", "-2"}}, 3, true, {}, 1},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh temporary data folder, so no Setup.ini written for one case is
        // seen by the next.
        QTemporaryDir home;
        ShellState shell;
        shell.DataFolder = home.path() + QLatin1Char('/');
        // This folder need not exist. The default sound path is expected to be derived from it as
        // text: "/opt/corvane/bin/" gives "/opt/corvane/share/corvane/Complete.wav".
        shell.ProgramFolder = QStringLiteral("/opt/corvane/bin/");
        QFile ini(shell.DataFolder + QStringLiteral("Setup.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Setup]\n");
        for (const auto& [key, value] : c.stored) ini.write(QByteArray(key) + '=' + value + '\n');
        ini.close();

        const RunSettings s = ReadRunSettings(shell);
        EXPECT_EQ(s.ThreadMode, c.threadMode);
        EXPECT_EQ(s.Sound, c.sound);
        EXPECT_EQ(s.Simultaneous, c.simultaneous);
        EXPECT_EQ(s.SoundFile, c.soundFile.isEmpty() ? QStringLiteral("/opt/corvane/share/corvane/Complete.wav") : c.soundFile);
    }
}

}  // namespace
}  // namespace corvane
