// corvane-cli convert with several files converting at once, and signals
// that reach it while it sets up or converts.
#include "fixtures/media_fixtures.h"
#include "output/batch_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

extern char** environ;

namespace corvane {
namespace {

using test::Fixture;

class ParallelConvert : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::FreshTestFolder("parallel_convert");
        ASSERT_TRUE(QDir().mkpath(dir_));
    }
    // A profile writing MP4 files into dir_/folder, which is made.
    QString Profile(const QString& folder) {
        EXPECT_TRUE(QDir().mkpath(dir_ + folder));
        const QString path = dir_ + folder + QStringLiteral(".json");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"format": "MP4", "folder": "%1"})").arg(dir_ + folder).toUtf8());
        return path;
    }
    QStringList FilesIn(const QString& folder) const {
        return QDir(dir_ + folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    }
    QString dir_;
};

// The summary's verdict for each source ("converted", "failed", ...).
std::map<QString, QString> Verdicts(const QString& out) {
    std::map<QString, QString> verdicts;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        for (const char* word : {"converted", "failed", "skipped", "stopped"}) {
            const QString prefix = QStringLiteral("  ") + QLatin1String(word) + QLatin1Char(' ');
            if (!line.startsWith(prefix)) continue;
            const QString rest = line.mid(prefix.size()).trimmed();
            verdicts[rest.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0)] = QLatin1String(word);
        }
    }
    return verdicts;
}

// A list mixing a file without sound, one that probes but cannot be
// converted (raw H.264 without timestamps), an unreadable one and two good
// ones (one of them twice) ends file by file the same whether the files go
// one at a time or side by side, and no two outputs share a name.
TEST_F(ParallelConvert, SideBySideEndsEachFileAsOneAtATimeDoes) {
    const QStringList sources = {Fixture(QStringLiteral("mpeg4_silent.mov")), Fixture(QStringLiteral("bare.h264")),
                                 Fixture(QStringLiteral("random_bytes.avi")), Fixture(QStringLiteral("h264_aac.mp4")),
                                 Fixture(QStringLiteral("mpeg4_mp3.avi")), Fixture(QStringLiteral("h264_aac.mp4"))};
    std::map<QString, QString> expected;
    std::map<QString, double> durations;  // output name -> seconds, one at a time
    for (const char* jobs : {"1", "2", "3", "auto"}) {
        SCOPED_TRACE(jobs);
        const QString folder = QStringLiteral("jobs_") + QLatin1String(jobs);
        const test::ToolRun run = test::RunCli(
            QStringLiteral("convert"), QStringList{QStringLiteral("--profile"), Profile(folder), QStringLiteral("--jobs"),
                                                   QLatin1String(jobs)} + sources,
            180000);
        ASSERT_TRUE(run.finished) << run.err.toStdString();
        const QString out = QString::fromUtf8(run.out);
        EXPECT_EQ(run.exitCode, 1) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("4 of 6 files converted."))) << out.toStdString();
        const std::map<QString, QString> verdicts = Verdicts(out);
        EXPECT_EQ(verdicts.at(sources[0]), QStringLiteral("converted"));
        EXPECT_EQ(verdicts.at(sources[1]), QStringLiteral("failed"));
        EXPECT_EQ(verdicts.at(sources[2]), QStringLiteral("skipped"));
        if (expected.empty()) expected = verdicts;
        EXPECT_EQ(verdicts, expected) << out.toStdString();

        // Four distinct, playable files; the failed one left nothing.
        const QStringList outputs = FilesIn(folder);
        EXPECT_EQ(outputs, (QStringList{QStringLiteral("h264_aac_(new).mp4"), QStringLiteral("h264_aac_(new_1).mp4"),
                                        QStringLiteral("mpeg4_mp3_(new).mp4"), QStringLiteral("mpeg4_silent_(new).mp4")}));
        for (const QString& name : outputs) {
            SCOPED_TRACE(name.toStdString());
            const QJsonObject probe = test::FFprobe(dir_ + folder + QLatin1Char('/') + name);
            EXPECT_FALSE(test::FFprobeStream(probe, QStringLiteral("video")).isEmpty());
            EXPECT_FALSE(test::FFprobeStream(probe, QStringLiteral("audio")).isEmpty());
            const double seconds =
                test::ProbeMicroseconds(probe.value(QStringLiteral("format")).toObject(), "duration") / 1e6;
            if (!durations.count(name)) durations[name] = seconds;
            EXPECT_NEAR(seconds, durations[name], 0.05);
        }
    }
}

// corvane-cli convert started with its output in files, so that the test
// can signal it while it runs.
class Started {
public:
    Started(const QStringList& args, const QString& outFile) {
        std::vector<QByteArray> words{(qEnvironmentVariable("CORVANE_BIN_DIR") + QStringLiteral("/corvane-cli")).toLocal8Bit(),
                                      QByteArray("convert")};
        for (const QString& a : args) words.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const QByteArray out = outFile.toLocal8Bit();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Started() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    bool Running() const { return pid_ > 0; }
    void Signal(int signal) const { kill(pid_, signal); }
    // The exit status, -1 when it did not exit by itself within the time.
    int Wait(int timeoutMs = 60000) {
        QElapsedTimer clock;
        clock.start();
        int status = 0;
        while (clock.elapsed() < timeoutMs) {
            const pid_t ended = waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            QThread::msleep(5);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
};

// Waits until `ready` holds (polling every few milliseconds); false after
// the time.
template <typename Ready>
bool WaitFor(Ready ready, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > timeoutMs) return false;
        QThread::msleep(2);
    }
    return true;
}

QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// SIGTERM or Ctrl+C at three moments: while the tasks are built (output
// names are being claimed: many sources without sound, each needing its
// silent track first), while files convert side by side, and while one
// task of a manifest converts. Each ends with 130 and leaves no claimed,
// empty or half-written file.
TEST_F(ParallelConvert, ASignalLeavesNoClaimedOrHalfWrittenFile) {
    // Links give the same source many names, so that building takes a while.
    const QString sources = dir_ + QStringLiteral("sources/");
    ASSERT_TRUE(QDir().mkpath(sources));
    QStringList silent, sounding;
    for (int i = 0; i < 40; ++i) {
        silent << sources + QStringLiteral("silent%1.mov").arg(i);
        ASSERT_TRUE(QFile::link(Fixture(QStringLiteral("mpeg4_silent.mov")), silent.back()));
    }
    // Long enough to be stopped half-way: 20 s of 720p with sound.
    const QString long720 = dir_ + QStringLiteral("long720.avi");
    const test::ToolRun made = test::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=1280x720:rate=25:duration=20"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=20"),
         QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("8"), QStringLiteral("-c:a"),
         QStringLiteral("mp3"), long720},
        120000);
    ASSERT_TRUE(made.Succeeded()) << made.err.toStdString();
    for (int i = 0; i < 4; ++i) {
        sounding << sources + QStringLiteral("long%1.avi").arg(i);
        ASSERT_TRUE(QFile::link(long720, sounding.back()));
    }
    // One task of a manifest, planned into its own folder.
    const QString manifest = dir_ + QStringLiteral("one.jsonl");
    const test::ToolRun planned = test::RunCli(
        QStringLiteral("plan"), {QStringLiteral("--profile"), Profile(QStringLiteral("out_task")), QStringLiteral("--out"), manifest, long720},
        60000);
    ASSERT_TRUE(planned.Succeeded()) << planned.err.toStdString();
    const QString taskOutput = dir_ + QStringLiteral("out_task/long720_(new).mp4");

    enum class When { NameClaimed, ProgressShown, OutputWritten };
    struct Case {
        const char* what;
        int signal;
        QStringList args;
        QString folder;
        When when;
    };
    const QStringList twoAtATime = {QStringLiteral("--jobs"), QStringLiteral("2")};
    const Case cases[] = {
        {"SIGTERM while the names are claimed", SIGTERM,
         QStringList{QStringLiteral("--profile"), Profile(QStringLiteral("out0"))} + twoAtATime + silent,
         QStringLiteral("out0"), When::NameClaimed},
        {"Ctrl+C while the names are claimed", SIGINT,
         QStringList{QStringLiteral("--profile"), Profile(QStringLiteral("out1"))} + twoAtATime + silent,
         QStringLiteral("out1"), When::NameClaimed},
        {"SIGTERM while two files convert", SIGTERM,
         QStringList{QStringLiteral("--profile"), Profile(QStringLiteral("out2"))} + twoAtATime + sounding,
         QStringLiteral("out2"), When::ProgressShown},
        {"SIGTERM while a manifest's task converts", SIGTERM,
         {QStringLiteral("--manifest"), manifest, QStringLiteral("--task"), QStringLiteral("0")},
         QStringLiteral("out_task"), When::OutputWritten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString log = dir_ + c.folder + QStringLiteral(".log");
        Started cli(c.args, log);
        ASSERT_TRUE(cli.Running());
        switch (c.when) {
        case When::NameClaimed:
            ASSERT_TRUE(WaitFor([&] { return !FilesIn(c.folder).isEmpty(); }, 60000)) << "no name was claimed";
            break;
        case When::ProgressShown:
            ASSERT_TRUE(WaitFor([&] { return ReadAll(log).contains(QStringLiteral(" %  Total")); }, 60000))
                << ReadAll(log).toStdString();
            break;
        case When::OutputWritten:
            ASSERT_TRUE(WaitFor([&] { return QFileInfo(taskOutput).size() > 100000; }, 60000)) << ReadAll(log).toStdString();
            break;
        }
        cli.Signal(c.signal);
        EXPECT_EQ(cli.Wait(), 130) << ReadAll(log).toStdString();
        const QString out = ReadAll(log);
        if (c.when == When::NameClaimed) {
            EXPECT_TRUE(out.contains(QStringLiteral("Stopped before converting"))) << out.toStdString();
        }
        // Only files the summary calls converted stay, and they are whole;
        // a manifest's task leaves its result and nothing else.
        for (const QString& name : FilesIn(c.folder)) {
            const QString path = dir_ + c.folder + QLatin1Char('/') + name;
            if (c.when == When::OutputWritten) {
                EXPECT_EQ(path, taskOutput + QStringLiteral(".result.json"));
                continue;
            }
            EXPECT_TRUE(out.contains(QStringLiteral(" -> ") + path)) << name.toStdString() << "\n" << out.toStdString();
            EXPECT_FALSE(test::FFprobeStream(test::FFprobe(path), QStringLiteral("video")).isEmpty()) << name.toStdString();
        }
    }
    QFile result(taskOutput + QStringLiteral(".result.json"));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    const QByteArray text = result.readAll();
    EXPECT_TRUE(text.contains(R"("status": "failed")")) << text.toStdString();
    EXPECT_TRUE(text.contains("stopped by a signal")) << text.toStdString();
}

TEST(SimultaneousConversions, EachTaskGetsAnEqualShareOfTheCores) {
    struct Case {
        int parallel, cores, share;
    };
    const Case cases[] = {
        {1, 8, 0},                          // one at a time: no limit, every core
        {0, 8, 0},                          // (nonsense asks for one at a time)
        {2, 8, 4}, {3, 8, 2}, {8, 8, 1},    // equal shares, rounded down
        {4, 2, 1}, {8, 1, 1},               // never below one thread
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaskThreadShare(c.parallel, c.cores), c.share) << c.parallel << " on " << c.cores;
}

TEST(SimultaneousConversions, AutoFollowsTheCoresAndTheEncodersThreads) {
    struct Case {
        int cores;
        bool threaded;
        int expected;
    };
    const Case cases[] = {
        {1, false, 1}, {2, false, 2}, {3, false, 3}, {16, false, 4},  // one core per single-threaded encoder, at most 4
        {1, true, 1},  {2, true, 2},  {3, true, 3},  {8, true, 2},   {16, true, 2},  // half the machine per x264
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoSimultaneousConversions(c.cores, c.threaded), c.expected) << c.cores << " " << c.threaded;
}

}  // namespace
}  // namespace corvane
