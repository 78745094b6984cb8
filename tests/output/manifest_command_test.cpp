// corvane-cli plan, convert --manifest --task and report: a batch split into
// tasks that separate processes convert, end to end on generated media.
#include "fixtures/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace corvane {
namespace {

using test::Fixture;

// Each test gets a fresh folder holding an empty "out" folder, an MP4 profile that writes into it,
// and a design with one text layer.
class ManifestCommands : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::FreshTestFolder("manifest_commands");
        // The profile below points here, and the first test checks that planning leaves this
        // folder empty.
        ASSERT_TRUE(QDir().mkpath(dir_ + QStringLiteral("out")));
        QFile profile(dir_ + QStringLiteral("profile.json"));
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write(QStringLiteral(R"({"format": "MP4", "folder": "%1"})").arg(dir_ + QStringLiteral("out")).toUtf8());
        QFile design(dir_ + QStringLiteral("design.json"));
        ASSERT_TRUE(design.open(QIODevice::WriteOnly));
        design.write(R"({"version": 1, "layers": [{"kind": "text", "Lines": ["Corvane"]}]})");
    }
    // A timeout is recorded with EXPECT, not ASSERT, so the run is still returned for the caller's
    // own checks.
    test::ToolRun Cli(const QString& command, const QStringList& args) {
        const test::ToolRun run = test::RunCli(command, args, 180000);
        EXPECT_TRUE(run.finished) << run.err.toStdString();
        return run;
    }
    // Plans the sources into dir_/m.jsonl; its lines as JSON objects.
    std::vector<QJsonObject> Plan(const QStringList& sources) {
        // The sources follow the options. The plan is written to Manifest(), which is read back
        // below.
        const test::ToolRun run = Cli(QStringLiteral("plan"),
                                      QStringList{QStringLiteral("--profile"), dir_ + QStringLiteral("profile.json"),
                                                  QStringLiteral("--design"), dir_ + QStringLiteral("design.json"),
                                                  QStringLiteral("--out"), Manifest()} + sources);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        std::vector<QJsonObject> lines;
        QFile file(Manifest());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // The manifest has one JSON object per line, and blank lines are skipped.
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
        return lines;
    }
    QString Manifest() const { return dir_ + QStringLiteral("m.jsonl"); }
    // Each output has a sidecar "<output>.result.json". If it is missing, an empty object is
    // returned, so status then compares as an empty string.
    static QJsonObject Result(const QString& output) {
        QFile file(output + QStringLiteral(".result.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject{};
    }
    QString dir_;
};

// Three files, one without sound: planned without converting, each index
// converted by its own process (by --task, or by the scheduler's variable),
// and gathered by report.
TEST_F(ManifestCommands, PlanConvertEachTaskAndReport) {
    const QStringList sources = {Fixture(QStringLiteral("h264_aac.mp4")), Fixture(QStringLiteral("mpeg4_silent.mov")),
                                 Fixture(QStringLiteral("mpeg4_mp3.avi"))};
    const std::vector<QJsonObject> tasks = Plan(sources);
    ASSERT_EQ(tasks.size(), 3u);
    // Planning must neither write nor reserve any output file.
    EXPECT_TRUE(QDir(dir_ + QStringLiteral("out")).isEmpty()) << "planning converts nothing and claims no name";
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(tasks[i].value(QStringLiteral("source")).toString(), sources[static_cast<qsizetype>(i)]);
        EXPECT_TRUE(tasks[i].value(QStringLiteral("hook")).toBool());
        EXPECT_EQ(tasks[i].value(QStringLiteral("design")).toString(), dir_ + QStringLiteral("design.json"));
        // Only the second source, the silent .mov, is marked as having a silent track.
        EXPECT_EQ(tasks[i].value(QStringLiteral("silentTrack")).toBool(), i == 1);
    }

    test::ToolRun report = Cli(QStringLiteral("report"), {Manifest()});
    // Report exits with 1 while any task is not done. Here none has run, so all three count as
    // missing.
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_TRUE(report.out.contains("0 done, 0 incomplete, 0 failed, 3 missing of 3 tasks.")) << report.out.toStdString();
    EXPECT_TRUE(report.out.contains("Not done: 0,1,2")) << report.out.toStdString();

    // How each index reaches the command: the option, a Slurm array task, a
    // Kubernetes Indexed Job.
    const struct {
        const char* variable;
        QStringList args;
    } ways[] = {
        {nullptr, {QStringLiteral("--task"), QStringLiteral("0")}},
        {"SLURM_ARRAY_TASK_ID", {}},
        {"JOB_COMPLETION_INDEX", {}},
    };
    // Index i is delivered the i-th way: task 0 by --task, task 1 through the Slurm variable, task
    // 2 through the Kubernetes variable.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The child process inherits the variable. Unsetting it afterwards keeps it from reaching
        // the next way's run.
        if (ways[i].variable) qputenv(ways[i].variable, QByteArray::number(i));
        const test::ToolRun run = Cli(QStringLiteral("convert"), QStringList{QStringLiteral("--manifest"), Manifest()} + ways[i].args);
        if (ways[i].variable) qunsetenv(ways[i].variable);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const QString output = tasks[static_cast<std::size_t>(i)].value(QStringLiteral("output")).toString();
        const QJsonObject result = Result(output);
        EXPECT_EQ(result.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        // The default of -1 makes a missing task field fail even for task 0.
        EXPECT_EQ(result.value(QStringLiteral("task")).toInt(-1), i);
        EXPECT_EQ(result.value(QStringLiteral("options")).toString(),
                  tasks[static_cast<std::size_t>(i)].value(QStringLiteral("options")).toString());
        // The recorded byte count must match the file actually on disk.
        EXPECT_EQ(result.value(QStringLiteral("outputBytes")).toInteger(), QFileInfo(output).size());
        EXPECT_GT(result.value(QStringLiteral("seconds")).toDouble(-1), 0);
        const QJsonObject probe = test::FFprobe(output);
        EXPECT_FALSE(test::FFprobeStream(probe, QStringLiteral("video")).isEmpty());
        // Every output has an audio stream, including task 1's, whose source has no sound.
        EXPECT_FALSE(test::FFprobeStream(probe, QStringLiteral("audio")).isEmpty());
    }

    report = Cli(QStringLiteral("report"), {Manifest()});
    EXPECT_EQ(report.exitCode, 0) << report.out.toStdString();
    EXPECT_TRUE(report.out.contains("3 done, 0 incomplete, 0 failed, 0 missing of 3 tasks.")) << report.out.toStdString();
    EXPECT_FALSE(report.out.contains("Not done")) << report.out.toStdString();

    // A task run twice never writes over the first one's output.
    const test::ToolRun again = Cli(QStringLiteral("convert"), {QStringLiteral("--manifest"), Manifest(), QStringLiteral("--task"), QStringLiteral("1")});
    // Converting task 1 a second time is refused with exit 1 because its output exists. The first
    // run's result file must still say "done".
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("exists already")) << again.err.toStdString();
    EXPECT_EQ(Result(tasks[1].value(QStringLiteral("output")).toString()).value(QStringLiteral("status")).toString(),
              QStringLiteral("done"));
}

// A task that fails (its source was damaged after planning) is reported
// with its reason and listed to be submitted again; a done task whose output
// went missing is no longer done.
TEST_F(ManifestCommands, ReportNamesFailedAndVanishedTasks) {
    // The copy is intact while it is planned. It is then overwritten with 4096 junk bytes, so
    // planning succeeds but conversion fails.
    const QString damaged = dir_ + QStringLiteral("damaged.mp4");
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("h264_aac.mp4")), damaged));
    const std::vector<QJsonObject> tasks = Plan({damaged, Fixture(QStringLiteral("h264_aac.mp4"))});
    QFile source(damaged);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
    source.write(QByteArray(4096, 'x'));
    source.close();
    ASSERT_EQ(tasks.size(), 2u);
    const test::ToolRun failed = Cli(QStringLiteral("convert"), {QStringLiteral("--manifest"), Manifest(), QStringLiteral("--task"), QStringLiteral("0")});
    EXPECT_EQ(failed.exitCode, 1);
    const QString failedOutput = tasks[0].value(QStringLiteral("output")).toString();
    // A failed conversion leaves no output file, only a result file that states a reason.
    EXPECT_FALSE(QFileInfo::exists(failedOutput));
    EXPECT_EQ(Result(failedOutput).value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
    EXPECT_FALSE(Result(failedOutput).value(QStringLiteral("reason")).toString().isEmpty());

    ASSERT_EQ(Cli(QStringLiteral("convert"), {QStringLiteral("--manifest"), Manifest(), QStringLiteral("--task"), QStringLiteral("1")}).exitCode, 0);
    // Deleting task 1's finished output makes report count it as failed ("is gone"). With task 0
    // that gives 2 failed, and both indexes are listed to be submitted again.
    ASSERT_TRUE(QFile::remove(tasks[1].value(QStringLiteral("output")).toString()));
    const test::ToolRun report = Cli(QStringLiteral("report"), {Manifest()});
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_TRUE(report.out.contains("0 done, 0 incomplete, 2 failed, 0 missing of 2 tasks.")) << report.out.toStdString();
    EXPECT_TRUE(report.out.contains("is gone")) << report.out.toStdString();
    EXPECT_TRUE(report.out.contains("Not done: 0,1")) << report.out.toStdString();
}

TEST_F(ManifestCommands, UsageErrors) {
    struct Case {
        const char* what;
        QString command;
        QStringList args;
        int exitCode;
        const char* says;
    };
    // An empty manifest has no tasks, so "--task 3" reaches the index check and is refused as past
    // the end.
    QFile(Manifest()).open(QIODevice::WriteOnly);
    // Mistakes in the command line exit with 2. Problems found only while running, such as an
    // index past the end or an unreadable manifest, exit with 1.
    const Case cases[] = {
        {"plan without --out", QStringLiteral("plan"), {QStringLiteral("--profile"), dir_ + QStringLiteral("profile.json"), Fixture(QStringLiteral("h264_aac.mp4"))}, 2, "--out"},
        {"no task index", QStringLiteral("convert"), {QStringLiteral("--manifest"), Manifest()}, 2, "--task I is required"},
        {"an index that is no number", QStringLiteral("convert"), {QStringLiteral("--manifest"), Manifest(), QStringLiteral("--task"), QStringLiteral("x")}, 2, "is not a number"},
        {"an index past the end", QStringLiteral("convert"), {QStringLiteral("--manifest"), Manifest(), QStringLiteral("--task"), QStringLiteral("3")}, 1, "there is no task 3"},
        {"files beside a manifest", QStringLiteral("convert"), {QStringLiteral("--manifest"), Manifest(), QStringLiteral("--task"), QStringLiteral("0"), Fixture(QStringLiteral("h264_aac.mp4"))}, 2, "takes no other option or file"},
        {"report of a missing manifest", QStringLiteral("report"), {dir_ + QStringLiteral("none.jsonl")}, 1, "Cannot read"},
        {"report of no manifest", QStringLiteral("report"), {}, 2, "one manifest is needed"},
    };
    for (const Case& c : cases) {
        const test::ToolRun run = Cli(c.command, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.err.toStdString();
        // Every refusal explains itself on standard error, never on standard output.
        EXPECT_TRUE(run.err.contains(c.says)) << c.what << "\n" << run.err.toStdString();
    }
}

}  // namespace
}  // namespace corvane
