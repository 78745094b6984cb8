/*
 * Reads and writes one INI file line by line, keeping nothing between calls. ReadLines loads the
 * file through ReadRegularFile, and ClassifyLine labels each line as a section, a key or other.
 * Lookup returns the first matching key inside any section of that name. WriteString reloads the
 * lines, edits or inserts a single line, and hands the whole text to ReplaceFile, which follows a
 * symbolic link at the name; a failure on that path throws SettingsWriteError. Integer and boolean
 * access goes through the string forms.
 */
#include "platform/ini_settings.h"

#include "platform/output_file.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

#include <cerrno>
#include <optional>

namespace corvane {

SettingsWriteError::SettingsWriteError(const QString& path)
    : std::runtime_error(QStringLiteral("Unable to write to %1").arg(path).toStdString()), path_(path) {}

namespace {

struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    QString name;   // section or key name, trimmed
    QString value;  // key value, trimmed
};

Line ClassifyLine(const QString& raw) {
    Line line;
    const QString t = raw.trimmed();
    // "[Name]" gives a section (even "[]", with an empty name); a "[" without a later "]" is
    // neither section nor key and is ignored.
    if (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = Line::Section;
            line.name = t.mid(1, close - 1).trimmed();
        }
        return line;
    }
    const int eq = t.indexOf(QLatin1Char('='));
    // eq > 0 rejects a line starting with "=", and a ";" line is a comment even when it holds "=";
    // " Width = 640 " gives name "Width" and value "640".
    if (eq > 0 && !t.startsWith(QLatin1Char(';'))) {
        line.kind = Line::Key;
        line.name = t.left(eq).trimmed();
        line.value = t.mid(eq + 1).trimmed();
    }
    return line;
}

// A settings file is a few kilobytes; a larger one is not ours.
constexpr qint64 kMaxSettingsFileBytes = 1 << 20;

// The file's lines; none when it is missing (*ok true: it may be created) or
// cannot be read (*ok false: a FIFO, a device, too large, no permission).
QStringList ReadLines(const QString& path, bool* ok = nullptr) {
    QByteArray bytes;
    QString reason;
    if (!ReadRegularFile(path, kMaxSettingsFileBytes, &bytes, &reason)) {
        struct stat st {};
        // Only a name that does not exist counts as ok; any other failure, such as an entry
        // ReadRegularFile refused, makes *ok false so that WriteString will not overwrite it.
        if (ok) *ok = ::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT;
        return {};
    }
    if (ok) *ok = true;
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // CRLF files read like LF files, and the empty piece after a final newline is dropped so that
    // a rewrite does not gain a blank line each time.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

std::optional<QString> Lookup(const QString& path, const QString& section, const QString& key) {
    bool inSection = false;
    for (const QString& raw : ReadLines(path)) {
        const Line line = ClassifyLine(raw);
        if (line.kind == Line::Section) {
            // Each section header resets the state, so a key in a second block of the same section
            // is still found; the first match wins.
            inSection = line.name.compare(section, Qt::CaseInsensitive) == 0;
        } else if (inSection && line.kind == Line::Key &&
                   line.name.compare(key, Qt::CaseInsensitive) == 0) {
            QString v = line.value;
            // A value wrapped in matching quotes is read without them.
            if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
                v.back() == v.front())
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return std::nullopt;
}

}  // namespace

bool ParseIniInteger(const QString& text, int& out) {
    const QString t = text.trimmed();
    if (t.size() > 2 && t[0] == QLatin1Char('0') && (t[1] == QLatin1Char('x') || t[1] == QLatin1Char('X'))) {
        // Hexadecimal reads as the 32-bit pattern it spells: 0xFFFFFFFF is -1.
        const QString digits = t.mid(2);
        bool ok = false;
        const qulonglong v = digits.toULongLong(&ok, 16);
        // toULongLong would accept a sign, which these checks reject; "0x1FFFFFFFF" is wider than
        // 32 bits and is refused, while "0x" alone (size 2) goes to the decimal path and fails
        // there.
        if (!ok || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')) || v > 0xFFFFFFFFull)
            return false;
        out = static_cast<int>(static_cast<quint32>(v));
        return true;
    }
    bool ok = false;
    // toInt refuses trailing text such as "12abc" and any value outside the int range.
    const int v = t.toInt(&ok, 10);
    if (!ok) return false;
    out = v;
    return true;
}

QString IniSettings::ReadString(const QString& section, const QString& key, const QString& def) const {
    const std::optional<QString> v = Lookup(path_, section, key);
    // The cap applies to the default too: a 3000-character default comes back as its first 2047
    // characters.
    return (v ? *v : def).left(kMaxStringLength);
}

int IniSettings::ReadInteger(const QString& section, const QString& key, int def) const {
    const std::optional<QString> v = Lookup(path_, section, key);
    int out = def;
    if (!v || !ParseIniInteger(*v, out)) return def;
    return out;
}

bool IniSettings::ReadBool(const QString& section, const QString& key, bool def) const {
    // Any non-zero integer is true, so "2" or "0xFFFFFFFF" read as true; unparsable text gives
    // def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniSettings::WriteString(const QString& section, const QString& key, const QString& value) const {
    bool readable = true;
    QStringList lines = ReadLines(path_, &readable);
    const QFileInfo info(path_);
    // Never replace a file we could not read or may not write: rename would
    // silently succeed over a read-only file in a writable folder.
    if (!readable || (info.exists() && (!info.isFile() || !info.isWritable()))) throw SettingsWriteError(path_);

    const QString entry = key + QLatin1Char('=') + value;
    // The scan stops at the header that follows the target section, so only the first block of a
    // repeated section is edited; lastInSection tracks that block's last non-blank line.
    int sectionAt = -1, keyAt = -1, lastInSection = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const Line line = ClassifyLine(lines[i]);
        if (line.kind == Line::Section) {
            if (sectionAt >= 0) break;
            if (line.name.compare(section, Qt::CaseInsensitive) == 0) sectionAt = lastInSection = i;
        } else if (sectionAt >= 0) {
            if (!lines[i].trimmed().isEmpty()) lastInSection = i;
            if (line.kind == Line::Key && line.name.compare(key, Qt::CaseInsensitive) == 0) {
                keyAt = i;
                break;
            }
        }
    }
    if (keyAt >= 0) {
        // Keep the key's spelling as the file has it.
        lines[keyAt] = ClassifyLine(lines[keyAt]).name + QLatin1Char('=') + value;
    } else if (sectionAt >= 0) {
        // For "[Setup]", "A=1", "", "[Other]", lastInSection is 1, so "B=2" goes in at index 2,
        // ahead of the blank line.
        lines.insert(lastInSection + 1, entry);
    } else {
        // Without such a section, the header and the entry are appended at the end.
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    }

    // Lines are joined with LF plus a final newline, so a CRLF file is rewritten with LF endings.
    const QByteArray bytes = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    // Follow updates the target of a settings file that is a symbolic link and keeps the link; the
    // reason is discarded, so the exception carries only the path.
    if (!ReplaceFile(path_, bytes, nullptr, LinkAtName::Follow)) throw SettingsWriteError(path_);
}

void IniSettings::WriteInteger(const QString& section, const QString& key, int value) const {
    WriteString(section, key, QString::number(value));
}

void IniSettings::WriteBool(const QString& section, const QString& key, bool value) const {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace corvane
