// File names holding control characters, through the text output of the
// tool's commands: an escape sequence in a name is shown, never obeyed.
#include "fixtures/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace corvane {
namespace {

TEST(TerminalNames, ControlCharactersInNamesReachTheOutputEscaped) {
    const QString dir = test::EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/terminal_names/");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("out")));
    // A sequence that would retitle the terminal, and a carriage return
    // that would let the rest of the line overwrite its start.
    const QString source = dir + QStringLiteral("clip\u001b]0;owned\u0007\r.mp4");
    const QString shown = dir + QStringLiteral("clip\\x1b]0;owned\\x07\\x0d.mp4");
    ASSERT_TRUE(QFile::copy(test::Fixture(QStringLiteral("h264_aac.mp4")), source));
    const QString junk = dir + QStringLiteral("notes\u001b[2J.txt");
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a video");
    }
    const QString profile = dir + QStringLiteral("profile.json");
    {
        QFile file(profile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"format": "AVI", "folder": "out"})");
    }
    const struct {
        const char* command;
        QStringList args;
        QStringList says;  // on standard output and error together
    } cases[] = {
        {"probe", {source, junk}, {shown + QStringLiteral(": h264 320x240"), dir + QStringLiteral("notes\\x1b[2J.txt: unrecognised")}},
        {"convert",
         {QStringLiteral("--profile"), profile, source, junk},
         {QStringLiteral("  converted  ") + shown + QStringLiteral(" -> ") + dir +
              QStringLiteral("out/clip\\x1b]0;owned\\x07\\x0d_(new).avi"),
          dir + QStringLiteral("notes\\x1b[2J.txt: unrecognised, skipped")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const test::ToolRun run = test::RunCli(QLatin1String(c.command), c.args, 120000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);  // the junk file
        const QString text = QString::fromUtf8(run.out + run.err);
        for (const QString& line : c.says) EXPECT_TRUE(text.contains(line)) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('\033'))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('\a')));
        EXPECT_FALSE(text.contains(QLatin1Char('\r')));
    }
    // The JSON output was right already and stays as it was: the name
    // comes back whole.
    const test::ToolRun json = test::RunCli(QStringLiteral("probe"), {QStringLiteral("--json"), source}, 120000);
    EXPECT_TRUE(QString::fromUtf8(json.out).contains(QStringLiteral("clip\\u001b]0;owned\\u0007\\r.mp4"))) << json.out.toStdString();
}

}  // namespace
}  // namespace corvane
