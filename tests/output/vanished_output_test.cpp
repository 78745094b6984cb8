// An output deleted while corvane-cli convert writes it: the file (or its
// folder) is removed while the tool is held stopped with the output open,
// and the run must then report that file as failed, not converted.
#include "fixtures/media_fixtures.h"
#include "fixtures/run_tool.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace corvane {
namespace {

// True when process `pid` has `path` open (one of its descriptors leads to it).
bool HasOpen(pid_t pid, const QString& path) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == path) return true;
    return false;
}

struct Meddled {
    bool caught = false;  // the tool was stopped with the output open and written to
    int exitCode = -1;
    QString out;
};

// Runs `corvane-cli args`; once the tool holds `output` open and has
// written to it, stops the tool, calls `meddle`, and lets it go on to its end.
Meddled ConvertMeddling(const QStringList& args, const QString& output, const QString& logFile,
                        const std::function<void()>& meddle) {
    Meddled result;
    const pid_t pid = test::StartTool(qEnvironmentVariable("CORVANE_BIN_DIR") + QStringLiteral("/corvane-cli"), args, logFile);
    if (pid < 0) return result;

    int status = 0;
    bool ended = false;
    for (int i = 0; i < 60000 && !ended; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if (QFileInfo(output).size() > 0 && HasOpen(pid, output)) {
            kill(pid, SIGSTOP);
            // Stopped: the output must still be open, or it was finished
            // before it could be caught.
            result.caught = HasOpen(pid, output);
            if (result.caught) meddle();
            kill(pid, SIGCONT);
            break;
        }
        QThread::usleep(1000);
    }
    if (!ended) {
        // Bounded wait; a hung tool is killed and shows as exit -1.
        for (int i = 0; i < 180000 && waitpid(pid, &status, WNOHANG) != pid; ++i) QThread::usleep(1000);
        if (kill(pid, 0) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    QFile text(logFile);
    if (text.open(QIODevice::ReadOnly)) result.out = QString::fromUtf8(text.readAll());
    return result;
}

TEST(VanishedOutput, AnOutputDeletedWhileWrittenIsReportedAsFailed) {
    if (qEnvironmentVariableIsEmpty("CORVANE_BIN_DIR")) GTEST_SKIP() << "CORVANE_BIN_DIR is not set";
    const QString dir = test::EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/vanished_output/");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    // Long enough that the conversion is caught in the middle.
    const QString source = dir + QStringLiteral("long.avi");
    ASSERT_TRUE(test::RunTool(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("testsrc=size=320x240:rate=25:duration=20"), QStringLiteral("-c:v"),
                               QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("5"), source},
                              120000)
                    .Succeeded());
    const QString profile = dir + QStringLiteral("profile.json");
    {
        QFile file(profile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"format": "MP4", "folder": "out"})");
    }
    const QString output = dir + QStringLiteral("out/long_(new).mp4");
    const struct {
        const char* what;
        std::function<void()> meddle;
    } cases[] = {
        {"the file deleted", [&] { QFile::remove(output); }},
        {"its folder deleted", [&] { QDir(dir + QStringLiteral("out")).removeRecursively(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("out")));
        const Meddled run = ConvertMeddling({QStringLiteral("convert"), QStringLiteral("--profile"), profile, source},
                                           output, dir + QStringLiteral("log.txt"), c.meddle);
        ASSERT_TRUE(run.caught) << "the conversion was not caught while writing\n" << run.out.toStdString();
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("FAILED: The output '") + output +
                                     QStringLiteral("' was deleted while it was being written")))
            << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("0 of 1 file converted."))) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("  failed     ") + source)) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("  converted  "))) << run.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
    }
}

}  // namespace
}  // namespace corvane
