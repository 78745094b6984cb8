/*
 * Turns the per-file records of a conversion run into text: one file's state, the run's summary
 * line and the block appended to the daily log. RunLogText builds on FileStateText and
 * RunSummaryLine, and OneLine folds each multi-line reason or recipient into one line.
 * AppendRunLog writes the block to the path that RunLogPath gives.
 */
#include "output/run_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace corvane {

namespace {

QString OneLine(const QString& text) {
    // "a\n  \n b\r" gives "a; b": lines are trimmed, and those that trimming leaves empty are
    // dropped.
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines) line = line.trimmed();
    lines.removeAll(QString());
    return lines.join(QStringLiteral("; "));
}

QString Time(const QDateTime& t) {
    // An invalid time, such as one not yet reached, is written as "-".
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("-");
}

}  // namespace

QString FileStateText(const FileRecord& file) {
    const QString reason = OneLine(file.Reason);
    switch (file.Outcome) {
    case FileOutcome::Waiting:
        return QStringLiteral("Waiting");
    case FileOutcome::Converting:
        return QStringLiteral("Converting %1 %").arg(file.Percent);
    case FileOutcome::Done:
        return QStringLiteral("Done");
    case FileOutcome::Incomplete:
        return reason.isEmpty() ? QStringLiteral("Done, incomplete") : QStringLiteral("Done, incomplete: ") + reason;
    case FileOutcome::Failed:
        return reason.isEmpty() ? QStringLiteral("Failed") : QStringLiteral("Failed: ") + reason;
    case FileOutcome::Stopped:
        return QStringLiteral("Stopped");
    }
    // Reached only for a value outside the enumerators, giving an empty text.
    return {};
}

QString RunSummaryLine(const std::vector<FileRecord>& files) {
    int done = 0, incomplete = 0, failed = 0, left = 0;
    for (const FileRecord& f : files) {
        switch (f.Outcome) {
        case FileOutcome::Done: ++done; break;
        case FileOutcome::Incomplete: ++incomplete; break;
        case FileOutcome::Failed: ++failed; break;
        // Waiting, Converting and Stopped files all count as not converted.
        default: ++left; break;
        }
    }
    QStringList parts{QStringLiteral("%1 converted").arg(done)};
    if (incomplete > 0) parts << QStringLiteral("%1 incomplete").arg(incomplete);
    if (failed > 0) parts << QStringLiteral("%1 failed").arg(failed);
    if (left > 0) parts << QStringLiteral("%1 not converted").arg(left);
    return parts.join(QStringLiteral(", "));
}

QString RunLogText(const std::vector<FileRecord>& files, const QDateTime& started) {
    QString text = QStringLiteral("Run started %1: %2\n").arg(Time(started), RunSummaryLine(files));
    for (const FileRecord& f : files) {
        text += QStringLiteral("  source:  ") + f.Source + QLatin1Char('\n');
        if (!f.Recipient.isEmpty()) text += QStringLiteral("  for:     ") + OneLine(f.Recipient) + QLatin1Char('\n');
        text += QStringLiteral("  output:  ") + f.Output + QLatin1Char('\n');
        // A copy with the reason cleared gives the bare state on the result line, since the reason
        // gets a line of its own below.
        FileRecord plain = f;
        plain.Reason.clear();
        text += QStringLiteral("  result:  ") + FileStateText(plain) + QLatin1Char('\n');
        const QString reason = OneLine(f.Reason);
        if (!reason.isEmpty()) text += QStringLiteral("  reason:  ") + reason + QLatin1Char('\n');
        text += QStringLiteral("  times:   %1 to %2\n").arg(Time(f.Started), Time(f.Ended));
        // A space is added only when the options do not already start with one, so the value
        // always sits one space after the colon.
        text += QStringLiteral("  options:") + (f.Options.startsWith(QLatin1Char(' ')) ? QString() : QStringLiteral(" ")) +
                f.Options + QLatin1Char('\n');
    }
    // The closing empty line separates this run from the next run appended to the same day's file.
    return text + QLatin1Char('\n');
}

QString RunLogPath(const QString& dataFolder, const QDate& day) {
    return dataFolder + QStringLiteral("Logs/") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
}

bool AppendRunLog(const QString& path, const QString& text, QString* error) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error) *error = QStringLiteral("cannot make the folder ") + QFileInfo(path).absolutePath();
        return false;
    }
    QFile file(path);
    // Text mode turns each \n into the platform's line ending on write, and Append keeps the day's
    // earlier runs.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    // A short write counts as a failure.
    if (file.write(bytes) != bytes.size()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace corvane
