#pragma once
// Recipient lists: one copy of every output per recipient, each named
// "<source>_(<recipient>)" + the format's extension, the recipient written
// as a safe file name.
//
// Threads: pure functions, apart from ReadRecipientFile, which reads the disk.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// The recipients of a list's text: one a line (\n, \r\n or \r), trimmed;
// blank lines skipped; a recipient repeated exactly is kept once, at its
// first place. With `csv` only the first column of each line counts: up to
// the first separator (a comma; a semicolon or a tab when the first line
// holds one and no comma), or a field in double quotes, where "" stands
// for one quote and the separator counts as text.
QStringList ParseRecipientList(const QString& text, bool csv);

// The recipients of a file: CSV when its name ends in ".csv" (any case),
// else one whole line each. Read as UTF-8 (a byte-order mark is dropped),
// or as Latin-1 when the bytes are not UTF-8. At most kMaxRecipientFileBytes;
// nothing, with the reason in *error, when the file cannot be read.
inline constexpr qint64 kMaxRecipientFileBytes = 8 << 20;
std::optional<QStringList> ReadRecipientFile(const QString& path, QString* error);

// The recipient as a file-name part: letters and digits (of any script,
// with their combining marks, after composing accented letters into one),
// '@', '.', '-' and '_' stay; every other character becomes '_'. At most
// kMaxRecipientNameChars characters; never empty ("_" for an empty
// recipient).
inline constexpr int kMaxRecipientNameChars = 60;
QString RecipientFileName(const QString& recipient);

// The first free output name of a recipient's copy:
// base + "_(" + RecipientFileName(recipient) + ")" + extension, or with
// "_1", "_2", ... before the ")" when that file exists or is claimed (two
// recipients of the same safe name, say).
QString RecipientOutputName(const QString& base, const QString& recipient, const QString& extension,
                            const QSet<QString>& claimed = {});

// A run with a recipient list converts every job once per recipient, the
// copies of one job side by side: task k is job k / CopiesPerJob for
// recipient k % CopiesPerJob. Without a list each job is one task with no
// recipient (RecipientOfTask gives an empty text).
int CopiesPerJob(const QStringList& recipients);
int JobOfTask(int task, const QStringList& recipients);
QString RecipientOfTask(int task, const QStringList& recipients);

}  // namespace corvane
