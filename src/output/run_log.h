#pragma once
// What happened to each file of a conversion run, in words: the state a
// job-list row reads out ("Converting 42 %", "Failed: <reason>"), the
// completion's summary line, and the daily log file every run appends to.
// Plain data and functions, so that the windows, the tool and the tests
// share them.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace corvane {

enum class FileOutcome { Waiting, Converting, Done, Incomplete, Failed, Stopped };

struct FileRecord {
    QString Source;
    QString Output;
    QString Recipient;  // whose copy this is; empty in a run without recipients
    QString Options;  // the option string the file was converted with
    FileOutcome Outcome = FileOutcome::Waiting;
    int Percent = 0;  // while converting
    QString Reason;   // why it is incomplete or failed
    QDateTime Started, Ended;  // invalid until they happen
};

// "Waiting", "Converting 42 %", "Done", "Done, incomplete: <reason>",
// "Failed: <reason>", "Stopped". A reason's lines join into one with "; ",
// so that a row and a screen reader get one line.
QString FileStateText(const FileRecord& file);

// "3 converted, 1 incomplete, 1 failed": the converted count always, the
// others when there are any ("2 not converted" for files a stop left).
// Incomplete files are not counted as converted.
QString RunSummaryLine(const std::vector<FileRecord>& files);

// The run's block of the log: a header line with the start and the summary,
// then per file its source, its recipient ("for:", in a run with
// recipients), output, result, reason (when there is one), times and option
// string, each on a line of its own, and an empty line.
QString RunLogText(const std::vector<FileRecord>& files, const QDateTime& started);

// dataFolder + "Logs/" + "YYYY-MM-DD.log" (dataFolder ends with a separator).
QString RunLogPath(const QString& dataFolder, const QDate& day);

// Appends text to the file, making its folder when missing. False, with the
// reason in *error, when it could not be written.
bool AppendRunLog(const QString& path, const QString& text, QString* error = nullptr);

}  // namespace corvane
