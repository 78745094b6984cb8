#pragma once
// Design files: a whole design (layers, keys and effect values) as JSON.
// The format is documented in docs/design-format.md.
//
// Errors name the place in the file, e.g.
// "layers[1].Keys[0].Opacity: 300 is outside 0..255", or for text that is
// not JSON at all, "line 3, column 7: ...".

#include "layers/design.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace corvane {

// Bounds of what a design may hold, far above what a watermark needs and
// low enough that drawing stays quick and a file cannot exhaust memory.
// Beyond them loading fails with the place, e.g.
// "layers[0].Lines[2]: longer than 10000 characters".
inline constexpr qint64 kMaxDesignFileBytes = 16 << 20;
inline constexpr int kMaxTextLines = 1000;
inline constexpr int kMaxTextLineLength = 10000;  // characters (UTF-16 units)
inline constexpr int kMaxDesignTextLength = 4096;     // other texts: font names, picture paths
inline constexpr int kMaxShapePoints = 10000;

struct DesignLoadOptions {
    // What an image layer shows when its picture file cannot be read (the
    // editors pass their built-in picture; empty draws nothing).
    QImage FallbackPicture;
    QImage FallbackMask;
};

// Replaces the layers and effect values of `design` with those of `json`
// (CurrentLayer becomes -1). Relative picture paths are resolved against
// `baseFolder`. On failure
// returns false, sets `error` and leaves `design` unchanged. `warnings`
// (optional) receives what did not stop loading, such as a picture file
// that cannot be read. The caller holds design.Mutex if the design is shared.
bool ParseDesign(const QByteArray& json, const QString& baseFolder, Design& design, QString* error,
                 QStringList* warnings = nullptr, const DesignLoadOptions& options = {});

// The design as JSON; picture paths inside `baseFolder` are written
// relative to it. The caller holds design.Mutex if the design is shared.
QByteArray DesignToJson(const Design& design, const QString& baseFolder);

// The same for files; both take design.Mutex themselves. Errors start with
// the file's path. Only a regular file of at most kMaxDesignFileBytes is
// read ("<path>: not a regular file"), so a FIFO or a device never blocks.
// Saving replaces the file in one step (ReplaceFile): a failed save leaves
// the previous design as it was.
bool LoadDesignFile(const QString& path, Design& design, QString* error, QStringList* warnings = nullptr,
                    const DesignLoadOptions& options = {});
bool SaveDesignFile(const QString& path, const Design& design, QString* error);

}  // namespace corvane
