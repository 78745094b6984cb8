/*
 * Saves a preview frame as a picture. The name comes from the job's display name plus a time
 * stamp. A file of that name, or a numbered variant, is claimed so that no earlier file is
 * overwritten, and the frame is encoded in memory before it is written into that file.
 * SaveSnapshot runs these steps in that order and puts the reason for any failure into its
 * outcome.
 */
#include "app/snapshot.h"

#include "platform/folders.h"
#include "platform/output_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

namespace corvane {

QString SnapshotTimeStamp(const QDateTime& when) {
    return QLatin1Char('(') + when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) + QLatin1Char(')');
}

QString SnapshotBaseName(const QString& displayName, QChar separator) {
    // With no separator, lastIndexOf gives -1, so the name starts at 0 and stays whole;
    // "/v/clip.mp4" with '/' ends as "clip" after the truncate.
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
    // mkpath also creates missing parent folders; the last fallback, dataFolder itself, is
    // returned without any check that it exists.
    if (QFileInfo(fallback).isDir() || QDir().mkpath(fallback)) return fallback;
    return WithTrailingSeparator(dataFolder);
}

QString ClaimNumberedFile(const QString& wanted, QString* error) {
    const QFileInfo info(wanted);
    const QString folder = WithTrailingSeparator(info.path());
    const QString name = info.fileName();
    // Only the file name is split at its last dot, so dots in folder names never count as an
    // extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= 0 ? name.left(dot) : name;
    const QString ext = dot >= 0 ? name.mid(dot) : QString();
    // Enough tries for any real burst of snapshots; a folder that refuses
    // a name for another reason than "taken" stops at once.
    constexpr int kMaxNumber = 9999;
    for (int n = 0; n <= kMaxNumber; ++n) {
        // n = 0 tries wanted itself, then "clip.JPG" becomes "clip_1.JPG", "clip_2.JPG" and so on,
        // 10000 names at most; any status other than Claimed or Failed means the name is taken and
        // moves on to the next number.
        const QString candidate = n == 0 ? wanted : folder + stem + QLatin1Char('_') + QString::number(n) + ext;
        const OutputClaim claim = ClaimOutputFile(candidate);
        if (claim.Status == ClaimStatus::Claimed) return candidate;
        if (claim.Status == ClaimStatus::Failed) {
            if (error) *error = candidate + QStringLiteral(": ") + claim.Error;
            return {};
        }
    }
    if (error) *error = wanted + QStringLiteral(": no free name");
    return {};
}

bool WriteSnapshot(const QImage& frame, const QString& path, SnapFormat format, QString* error) {
    // Encoding into memory first means the claimed file is written only after the encoder has
    // succeeded.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == SnapFormat::Jpeg ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("bmp"));
    if (format == SnapFormat::Jpeg) writer.setQuality(100);
    // RGB888 drops any alpha channel, which gives the 24-bit picture for both formats.
    if (!writer.write(frame.convertToFormat(QImage::Format_RGB888))) {
        if (error) *error = path + QStringLiteral(": ") + writer.errorString();
        QFile::remove(path);
        return false;
    }
    QString why;
    if (ReplaceFile(path, bytes, &why)) return true;
    if (error) *error = path + QStringLiteral(": ") + why;
    QFile::remove(path);  // the claimed, still empty name
    return false;
}

SnapshotOutcome SaveSnapshot(const QImage& frame, const QString& folder, const QString& displayName,
                             const QDateTime& when, SnapFormat format) {
    SnapshotOutcome out;
    if (frame.isNull() || frame.width() == 0) return out;
    const QString wanted = WithTrailingSeparator(folder) + SnapshotFileName(displayName, when, format);
    out.Path = ClaimNumberedFile(wanted, &out.Error);
    if (out.Path.isEmpty()) {
        if (out.Error.isEmpty()) out.Error = wanted + QStringLiteral(": cannot be created");
        return out;
    }
    out.Saved = WriteSnapshot(frame, out.Path, format, &out.Error);
    // Path is kept only for a written file, so a non-empty Path means Saved is true.
    if (!out.Saved) out.Path.clear();
    return out;
}

}  // namespace corvane
