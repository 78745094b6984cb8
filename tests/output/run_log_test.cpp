// The words of a run's outcome: a row's state, the summary line and the
// daily log file, appended run after run.
#include "output/run_log.h"

#include "fixtures/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace corvane {
namespace {

// Sets only the outcome, percent and reason. Source, output, options, times and recipient keep
// their defaults, so the state texts can be checked apart from them.
FileRecord Record(FileOutcome outcome, int percent = 0, const char* reason = "") {
    FileRecord f;
    f.Outcome = outcome;
    f.Percent = percent;
    f.Reason = QString::fromUtf8(reason);
    return f;
}

// Only Converting shows its percent. Failed and Stopped drop theirs. Incomplete reads as "Done,
// incomplete", with the reason added when there is one. A reason of several lines is trimmed line
// by line, its blank lines are dropped and the rest is joined with "; ".
TEST(RunLog, EachStateReadsAsARowSaysIt) {
    const struct {
        FileRecord file;
        const char* text;
    } cases[] = {
        {Record(FileOutcome::Waiting), "Waiting"},
        {Record(FileOutcome::Converting, 42), "Converting 42 %"},
        {Record(FileOutcome::Converting, 0), "Converting 0 %"},
        {Record(FileOutcome::Done), "Done"},
        {Record(FileOutcome::Incomplete, 100, "ended early"), "Done, incomplete: ended early"},
        {Record(FileOutcome::Incomplete), "Done, incomplete"},
        {Record(FileOutcome::Failed, 37, "Invalid data"), "Failed: Invalid data"},
        // A reason of several lines reads as one.
        {Record(FileOutcome::Failed, 0, "Decoding failed\n\n  at packet 3  \n"), "Failed: Decoding failed; at packet 3"},
        {Record(FileOutcome::Failed), "Failed"},
        {Record(FileOutcome::Stopped, 50), "Stopped"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileStateText(c.file), QString::fromUtf8(c.text)) << c.text;
}

TEST(RunLog, TheSummaryCountsEachOutcomeOnce) {
    using O = FileOutcome;
    // "N converted" always appears, even as "0 converted", while incomplete and failed appear only
    // when not zero. Stopped, Waiting and Converting are all counted together as "not converted".
    const struct {
        std::vector<O> outcomes;
        const char* line;
    } cases[] = {
        {{}, "0 converted"},
        {{O::Done, O::Done}, "2 converted"},
        {{O::Done, O::Done, O::Done, O::Incomplete, O::Failed}, "3 converted, 1 incomplete, 1 failed"},
        {{O::Failed, O::Failed}, "0 converted, 2 failed"},
        {{O::Done, O::Stopped, O::Waiting, O::Converting}, "1 converted, 3 not converted"},
    };
    for (const auto& c : cases) {
        std::vector<FileRecord> files;
        for (O o : c.outcomes) files.push_back(Record(o));
        EXPECT_EQ(RunSummaryLine(files), QString::fromUtf8(c.line)) << c.line;
    }
}

TEST(RunLog, RunsAppendToTheFileOfTheDay) {
    const QString data = test::EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/run_log/data/");
    // Removing the data folder first makes AppendRunLog create the Logs folder itself and start
    // from an empty file.
    QDir(data).removeRecursively();
    // The path is the data folder as given plus Logs/yyyy-MM-dd.log, so the caller supplies the
    // trailing '/'.
    const QString path = RunLogPath(data, QDate(2026, 3, 5));
    EXPECT_EQ(path, data + QStringLiteral("Logs/2026-03-05.log"));

    FileRecord done = Record(FileOutcome::Done);
    done.Source = QStringLiteral("/v/a.mp4");
    done.Output = QStringLiteral("/o/a_(new).mp4");
    // The leading space of the options is trimmed in the log line.
    done.Options = QStringLiteral(" -b:v 500k -r 25");
    done.Started = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
    done.Ended = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 21));
    // This record has no start or end time, so its times read "- to -".
    FileRecord failed = Record(FileOutcome::Failed, 10, "Invalid data found\nwhen processing input");
    failed.Source = QStringLiteral("/v/b.avi");
    // A recipient's copy says whom it is for; a plain file does not.
    failed.Recipient = QStringLiteral("Zoë Ngô");
    failed.Output = QStringLiteral("/o/b_(Zoë_Ngô).mp4");
    failed.Options = QStringLiteral(" -r 25");
    const QDateTime started(QDate(2026, 3, 5), QTime(14, 7, 8));

    // The folder is made on the first run; the second run adds its block.
    ASSERT_TRUE(AppendRunLog(path, RunLogText({done, failed}, started)));
    ASSERT_TRUE(AppendRunLog(path, RunLogText({done}, started.addSecs(60))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Because the file ends in '\n', the split gives one more empty entry after the second block's
    // blank line. That is why the expected list ends with two empty strings.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QStringList expected = {
        QStringLiteral("Run started 2026-03-05 14:07:08: 1 converted, 1 failed"),
        QStringLiteral("  source:  /v/a.mp4"),
        QStringLiteral("  output:  /o/a_(new).mp4"),
        QStringLiteral("  result:  Done"),
        QStringLiteral("  times:   2026-03-05 14:07:09 to 2026-03-05 14:07:21"),
        QStringLiteral("  options: -b:v 500k -r 25"),
        QStringLiteral("  source:  /v/b.avi"),
        QStringLiteral("  for:     Zoë Ngô"),
        QStringLiteral("  output:  /o/b_(Zoë_Ngô).mp4"),
        QStringLiteral("  result:  Failed"),
        QStringLiteral("  reason:  Invalid data found; when processing input"),
        QStringLiteral("  times:   - to -"),
        QStringLiteral("  options: -r 25"),
        QString(),
        QStringLiteral("Run started 2026-03-05 14:08:08: 1 converted"),
        QStringLiteral("  source:  /v/a.mp4"),
        QStringLiteral("  output:  /o/a_(new).mp4"),
        QStringLiteral("  result:  Done"),
        QStringLiteral("  times:   2026-03-05 14:07:09 to 2026-03-05 14:07:21"),
        QStringLiteral("  options: -b:v 500k -r 25"),
        QString(),
        QString(),
    };
    // Joining with '|' shows every line, empty ones included, in the failure message.
    EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('|')).toStdString();
}

TEST(RunLog, AFolderThatCannotBeMadeIsReported) {
    const QString base = test::EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/run_log/blocked");
    QDir().mkpath(base);
    // A file where the Logs folder should be.
    QFile blocker(base + QStringLiteral("/Logs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    // The error text is written through the optional third argument, and the call returns false.
    EXPECT_FALSE(AppendRunLog(RunLogPath(base + QLatin1Char('/'), QDate(2026, 1, 2)), QStringLiteral("x\n"), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace corvane
