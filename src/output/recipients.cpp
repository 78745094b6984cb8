/*
 * Turns a recipient list's text into recipients, reads such lists from disk, makes a file-name
 * part of each recipient and maps task numbers to jobs and recipients. ReadRecipientFile decodes
 * the bytes and hands the text to ParseRecipientList, which uses CsvSeparator and FirstColumn in
 * CSV mode. RecipientOutputName builds on RecipientFileName.
 */
#include "output/recipients.h"

#include "output/option_builder.h"
#include "platform/regular_file.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace corvane {

namespace {

// The separator of a CSV list: looked for in its first non-blank line,
// outside quotes.
QChar CsvSeparator(const QStringList& lines) {
    // Only the first non-blank line decides: an unquoted comma wins at once, else a semicolon
    // beats a tab; in "a,b";c the comma is inside quotes, so ';' is chosen.
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty()) continue;
        bool quoted = false, semicolon = false, tab = false;
        for (const QChar c : line) {
            if (c == u'"') quoted = !quoted;
            if (quoted) continue;
            if (c == u',') return u',';
            semicolon = semicolon || c == u';';
            tab = tab || c == u'\t';
        }
        return semicolon ? QChar(u';') : tab ? QChar(u'\t') : QChar(u',');
    }
    return u',';
}

QString FirstColumn(const QString& line, QChar separator) {
    const QString start = line.trimmed();
    // An unquoted field ends at the separator; its surrounding blanks are trimmed by the caller.
    if (!start.startsWith(u'"')) {
        const qsizetype end = start.indexOf(separator);
        return end < 0 ? start : start.left(end);
    }
    QString value;
    // i starts at 1 to skip the opening quote, so "Doe, ""J""",x gives Doe, "J". Without a closing
    // quote the rest of the line is taken.
    for (qsizetype i = 1; i < start.size(); ++i) {
        if (start[i] != u'"') {
            value += start[i];
        } else if (i + 1 < start.size() && start[i + 1] == u'"') {
            value += u'"';
            ++i;
        } else {
            break;  // the closing quote; the rest of the line is other columns
        }
    }
    return value;
}

bool SafeChar(char32_t c) {
    // Everything else, such as spaces, slashes, colons and other punctuation, becomes '_' in
    // RecipientFileName.
    if (c == U'@' || c == U'.' || c == U'-' || c == U'_') return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
        return true;
    default:
        return false;
    }
}

}  // namespace

QStringList ParseRecipientList(const QString& text, bool csv) {
    QString unified = text;
    // "\r\n" is replaced before a lone "\r", so a Windows line ending becomes one newline, not
    // two.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = unified.split(u'\n');
    const QChar separator = csv ? CsvSeparator(lines) : QChar();
    QStringList recipients;
    QSet<QString> seen;
    for (const QString& line : lines) {
        const QString recipient = (csv ? FirstColumn(line, separator) : line).trimmed();
        // Duplicates are found after trimming and compared case-sensitively, so "A@x" and "a@x"
        // are both kept.
        if (recipient.isEmpty() || seen.contains(recipient)) continue;
        seen.insert(recipient);
        recipients.append(recipient);
    }
    return recipients;
}

std::optional<QStringList> ReadRecipientFile(const QString& path, QString* error) {
    QByteArray bytes;
    QString reason;
    if (!ReadRegularFile(path, kMaxRecipientFileBytes, &bytes, &reason)) {
        if (error) *error = QStringLiteral("Cannot read '%1': %2").arg(path, reason);
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // On any invalid UTF-8 sequence the whole file is decoded again as Latin-1, which maps every
    // byte to a character.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const bool csv = QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    return ParseRecipientList(text, csv);
}

QString RecipientFileName(const QString& recipient) {
    const QString composed = recipient.normalized(QString::NormalizationForm_C);
    QString name;
    int count = 0;
    // toUcs4 gives code points, so a character outside the BMP counts once and is never split into
    // half a surrogate pair.
    for (const char32_t c : composed.toUcs4()) {
        if (count == kMaxRecipientNameChars) break;
        if (SafeChar(c)) {
            name += QString::fromUcs4(&c, 1);
        } else {
            name += u'_';
        }
        ++count;
    }
    // The name is empty only for an empty recipient, which then gives "_".
    return name.isEmpty() ? QStringLiteral("_") : name;
}

QString RecipientOutputName(const QString& base, const QString& recipient, const QString& extension,
                            const QSet<QString>& claimed) {
    return NewOutputName(base, extension, claimed, RecipientFileName(recipient));
}

int CopiesPerJob(const QStringList& recipients) { return std::max<int>(1, static_cast<int>(recipients.size())); }

// With 3 recipients, task 7 is job 7 / 3 = 2 for recipient 7 % 3 = 1; with none, CopiesPerJob is
// 1, so each task is its own job.
int JobOfTask(int task, const QStringList& recipients) { return task / CopiesPerJob(recipients); }

QString RecipientOfTask(int task, const QStringList& recipients) {
    return recipients.isEmpty() ? QString() : recipients.value(task % CopiesPerJob(recipients));
}

}  // namespace corvane
