// ReadRunSettings: the stored priority and finish sound, with defaults.
#include "app/run_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace corvane {
namespace {

struct RunCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> stored;  // Setup section
    int threadMode;
    bool sound;
    QString soundFile;  // empty: the default beside the program
};

TEST(RunSettings, StoredValuesWithDefaultsAndUnusablePrioritiesAsNormal) {
    const RunCase cases[] = {
        {"nothing stored", {}, 3, true, {}},
        {"all stored", {{"ThreadMode", "0"}, {"Sound", "0"}, {"SoundFile", "/tmp/ding.wav"}}, 0, false,
         QStringLiteral("/tmp/ding.wav")},
        {"highest priority", {{"ThreadMode", "5"}}, 5, true, {}},
        {"above the highest", {{"ThreadMode", "9"}}, 3, true, {}},
        {"below the lowest", {{"ThreadMode", "-1"}}, 3, true, {}},
        {"letters", {{"ThreadMode", "high"}}, 3, true, {}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ShellState shell;
        shell.DataFolder = home.path() + QLatin1Char('/');
        shell.ProgramFolder = QStringLiteral("/opt/corvane/bin/");
        QFile ini(shell.DataFolder + QStringLiteral("Setup.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Setup]\n");
        for (const auto& [key, value] : c.stored) ini.write(QByteArray(key) + '=' + value + '\n');
        ini.close();

        const RunSettings s = ReadRunSettings(shell);
        EXPECT_EQ(s.ThreadMode, c.threadMode);
        EXPECT_EQ(s.Sound, c.sound);
        EXPECT_EQ(s.SoundFile, c.soundFile.isEmpty() ? QStringLiteral("/opt/corvane/share/corvane/Complete.wav") : c.soundFile);
    }
}

}  // namespace
}  // namespace corvane
