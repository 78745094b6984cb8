#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvane {

QString WithTrailingSeparator(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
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
    if (QFileInfo(data).isDir()) return data;
    QDir dir;
    if (!dir.mkpath(data)) return WithTrailingSeparator(programFolder);
    dir.mkpath(data + QStringLiteral("OutputVideo"));
    dir.mkpath(data + QStringLiteral("OutputPicture"));
    return data;
}

QString DefaultSubFolder(const QString& dataFolder, const QString& sub, const QString& programFolder) {
    const QString candidate = WithTrailingSeparator(dataFolder + sub);
    return QFileInfo(candidate).isDir() ? candidate : WithTrailingSeparator(programFolder);
}

QString DefaultSoundFile(const QString& programFolder) {
    const QString folder = programFolder.isEmpty() ? ProgramFolder() : WithTrailingSeparator(programFolder);
    return folder + QStringLiteral("data") + QLatin1Char('/') + QStringLiteral("Complete.wav");
}

}  // namespace corvane
