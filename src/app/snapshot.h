#pragma once
// Snapshots of the preview: the file name (the job's name with the date and
// time), the folder (with its fall-backs), claiming a name that no earlier
// file has, and writing the picture as JPEG (quality 100) or BMP.

#include <QChar>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QString>

namespace corvane {

enum class SnapFormat { Jpeg, Bmp };

// "(" + "YYYY-MM-DD HH.MM.SS" + ")" in the given local time, e.g.
// "(2024-03-05 14.07.09)".
QString SnapshotTimeStamp(const QDateTime& when);

// The file-name part of a job's display name (after the last separator)
// without its extension (from the last "."); a name without a dot stays
// whole. A display name cut to end in ".." loses only its last dot.
QString SnapshotBaseName(const QString& displayName, QChar separator = QDir::separator());

// Base name + time stamp + ".JPG" or ".BMP".
QString SnapshotFileName(const QString& displayName, const QDateTime& when, SnapFormat format,
                         QChar separator = QDir::separator());

// The folder an output goes to, ending with the separator: `stored` when it
// names an existing folder; otherwise dataFolder + sub + "/", created again
// when it is missing; only when that cannot be made, dataFolder itself.
QString UsableOutputFolder(const QString& stored, const QString& dataFolder, const QString& sub);

// Creates `wanted` exclusively, or when that name is taken (by a file, a
// folder or a symbolic link, even a dangling one) the first free of
// name_1.ext, name_2.ext, … Returns the path created, empty on failure
// (with the reason in *error). The file is left empty and closed.
QString ClaimNumberedFile(const QString& wanted, QString* error = nullptr);

// Writes `frame` as a 24-bit picture into the claimed file `path` (JPEG at
// quality 100, or BMP), never through a symbolic link. On failure removes
// the file and returns false.
bool WriteSnapshot(const QImage& frame, const QString& path, SnapFormat format, QString* error = nullptr);

struct SnapshotOutcome {
    bool Saved = false;
    QString Path;   // the file written
    QString Error;  // why not, for the log
};

// The whole save: name, claim, write. A null or zero-width frame saves
// nothing and reports no error (Saved false, Error empty).
SnapshotOutcome SaveSnapshot(const QImage& frame, const QString& folder, const QString& displayName,
                             const QDateTime& when, SnapFormat format);

}  // namespace corvane
