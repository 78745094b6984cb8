/*
 * Computes the program's folders from Qt's standard locations and the running executable's folder.
 * Each result passes through WithTrailingSeparator so callers can append file names.
 * BuildDataFolder and DefaultSubFolder fall back to the program folder when the user's folder
 * cannot be made or is missing.
 */
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef CORVANE_DATA_FROM_BIN
#error "the build defines CORVANE_DATA_FROM_BIN, the data folder seen from the executables' folder"
#endif

namespace corvane {

QString WithTrailingSeparator(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    // "/home/u" becomes "/home/u/"; "/home/u/" comes back unchanged.
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

QString ProgramFolder() {
    return WithTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString DocumentsFolder() {
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) docs = QDir::homePath();
    return WithTrailingSeparator(docs);
}

QString BuildDataFolder(const QString& documentsFolder, const QString& programFolder) {
    const QString data = WithTrailingSeparator(documentsFolder + QStringLiteral("Teskel/Corvane"));
    // An existing folder returns at once, so the sub-folders are made only by the call that
    // creates the data folder.
    if (QFileInfo(data).isDir()) return data;
    QDir dir;
    if (!dir.mkpath(data)) return WithTrailingSeparator(programFolder);
    // Failures here are ignored; DefaultSubFolder later falls back to the program folder for a
    // missing sub-folder.
    dir.mkpath(data + QStringLiteral("OutputVideo"));
    dir.mkpath(data + QStringLiteral("OutputPicture"));
    return data;
}

QString DefaultSubFolder(const QString& dataFolder, const QString& sub, const QString& programFolder) {
    const QString candidate = WithTrailingSeparator(dataFolder + sub);
    return QFileInfo(candidate).isDir() ? candidate : WithTrailingSeparator(programFolder);
}

QString ProgramDataFolder(const QString& programFolder) {
    const QString folder = programFolder.isEmpty() ? ProgramFolder() : WithTrailingSeparator(programFolder);
    // cleanPath resolves ".." and drops the trailing separator, so it is added back; with a
    // relative value such as "../share/corvane", "/usr/bin/" becomes "/usr/share/corvane/".
    return WithTrailingSeparator(QDir::cleanPath(folder + QStringLiteral(CORVANE_DATA_FROM_BIN)));
}

QString DefaultSoundFile(const QString& programFolder) {
    return ProgramDataFolder(programFolder) + QStringLiteral("Complete.wav");
}

}  // namespace corvane
