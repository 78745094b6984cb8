/*
 * Keeps the recent-designs list as plain QStringList values and moves it between the settings file
 * and the menu.
 */
#include "app/recent_designs.h"

#include "app/shell_state.h"
#include "app/short_path.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

namespace {

// Keys are numbered from 1: index 0 is "RecentWatermark1".
QString Key(int index) { return QStringLiteral("RecentWatermark%1").arg(index + 1); }

QString Clean(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

QStringList ReadRecentDesigns(const IniSettings& setup) {
    QStringList list;
    for (int i = 0; i < kMaxRecentDesigns; ++i) {
        const QString path = setup.ReadString(kSetupSection, Key(i), QString());
        // Duplicates are dropped by exact text, without cleaning the path.
        if (!path.isEmpty() && !list.contains(path)) list << path;
    }
    return list;
}

QStringList WithRecentDesign(QStringList list, const QString& path) {
    const QString clean = Clean(path);
    list.removeAll(clean);
    list.prepend(clean);
    while (list.size() > kMaxRecentDesigns) list.removeLast();
    return list;
}

QStringList WithoutRecentDesign(QStringList list, const QString& path) {
    list.removeAll(path);
    // Both forms are removed, since a stored path may not be in cleaned form.
    list.removeAll(Clean(path));
    return list;
}

void WriteRecentDesigns(const IniSettings& setup, const QStringList& list) {
    for (int i = 0; i < kMaxRecentDesigns; ++i) {
        // Keys past the list's end get an empty string, which ReadRecentDesigns skips.
        const QString value = i < list.size() ? list[i] : QString();
        // Each write replaces the whole settings file: only the keys that
        // change are written.
        if (setup.ReadString(kSetupSection, Key(i), QString()) != value)
            setup.WriteString(kSetupSection, Key(i), value);
    }
}

QString RecentDesignCaption(int index, const QString& path) {
    const QFileInfo info(path);
    QString name = info.fileName();
    // A '&' in a file name would read as a mnemonic.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QString folder = ShortenPath(QDir::toNativeSeparators(info.absolutePath()));
    folder.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Index 0 gives "&1 name (folder)".
    return QStringLiteral("&%1 %2 (%3)").arg(index + 1).arg(name, folder);
}

}  // namespace corvane
