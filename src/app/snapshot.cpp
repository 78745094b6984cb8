#include "app/snapshot.h"

#include "platform/folders.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace corvane {

QString SnapshotTimeStamp(const QDateTime& when) {
    return QLatin1Char('(') + when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) + QLatin1Char(')');
}

QString SnapshotBaseName(const QString& displayName, QChar separator) {
    QString name = displayName.mid(displayName.lastIndexOf(separator) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    return name;
}

QString SnapshotFileName(const QString& displayName, const QDateTime& when, SnapFormat format, QChar separator) {
    return SnapshotBaseName(displayName, separator) + SnapshotTimeStamp(when) +
           (format == SnapFormat::Jpeg ? QStringLiteral(".JPG") : QStringLiteral(".BMP"));
}

QString UsableOutputFolder(const QString& stored, const QString& dataFolder, const QString& sub) {
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) return WithTrailingSeparator(stored);
    const QString fallback = WithTrailingSeparator(dataFolder + sub);
    if (QFileInfo(fallback).isDir() || QDir().mkpath(fallback)) return fallback;
    return WithTrailingSeparator(dataFolder);
}

namespace {

// One exclusive create; O_EXCL also refuses a name held by a symbolic link.
bool CreateExclusive(const QString& path, int* err) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

QString ClaimOutputFile(const QString& wanted, QString* error) {
    const QFileInfo info(wanted);
    const QString folder = WithTrailingSeparator(info.path());
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= 0 ? name.left(dot) : name;
    const QString ext = dot >= 0 ? name.mid(dot) : QString();
    // Enough tries for any real burst of snapshots; a folder that refuses
    // every name for another reason than "taken" stops at once.
    constexpr int kMaxNumber = 9999;
    for (int n = 0; n <= kMaxNumber; ++n) {
        const QString candidate =
            n == 0 ? wanted : folder + stem + QLatin1Char('_') + QString::number(n) + ext;
        int err = 0;
        if (CreateExclusive(candidate, &err)) return candidate;
        if (err != EEXIST) {
            if (error) *error = candidate + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
            return {};
        }
    }
    if (error) *error = wanted + QStringLiteral(": no free name");
    return {};
}

bool WriteSnapshot(const QImage& frame, const QString& path, SnapFormat format, QString* error) {
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QString why = file.errorString();
    if (ok) {
        QImageWriter writer(&file, format == SnapFormat::Jpeg ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("bmp"));
        if (format == SnapFormat::Jpeg) writer.setQuality(100);
        ok = writer.write(frame.convertToFormat(QImage::Format_RGB888));
        if (!ok) why = writer.errorString();
        file.close();
        if (ok && file.error() != QFileDevice::NoError) {
            ok = false;
            why = file.errorString();
        }
    }
    if (!ok) {
        QFile::remove(path);
        if (error) *error = path + QStringLiteral(": ") + why;
    }
    return ok;
}

SnapshotOutcome SaveSnapshot(const QImage& frame, const QString& folder, const QString& displayName,
                             const QDateTime& when, SnapFormat format) {
    SnapshotOutcome out;
    if (frame.isNull() || frame.width() == 0) return out;
    const QString wanted = WithTrailingSeparator(folder) + SnapshotFileName(displayName, when, format);
    out.Path = ClaimOutputFile(wanted, &out.Error);
    if (out.Path.isEmpty()) {
        if (out.Error.isEmpty()) out.Error = wanted + QStringLiteral(": cannot be created");
        return out;
    }
    out.Saved = WriteSnapshot(frame, out.Path, format, &out.Error);
    if (!out.Saved) out.Path.clear();
    return out;
}

}  // namespace corvane
