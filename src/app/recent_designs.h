#pragma once
// File > Recent Watermarks: the designs last opened or saved, most recent
// first, kept in the settings file as "RecentWatermark1" ... in section
// Setup. A path is listed once; the oldest falls off past the cap.
//
// Threads: main thread.

#include "platform/ini_settings.h"

#include <QString>
#include <QStringList>

namespace corvane {

inline constexpr int kMaxRecentDesigns = 8;

// The stored list: empty keys are skipped, each path listed once, at most
// kMaxRecentDesigns.
QStringList ReadRecentDesigns(const IniSettings& setup);

// `list` with `path` (made absolute and clean) moved or put first, capped.
QStringList WithRecentDesign(QStringList list, const QString& path);
// `list` without `path`.
QStringList WithoutRecentDesign(QStringList list, const QString& path);

// Stores the list; keys past its end are emptied. Throws
// SettingsWriteError as every settings write does.
void WriteRecentDesigns(const IniSettings& setup, const QStringList& list);

// The menu text of entry `index` (0 is the most recent): its number as the
// mnemonic, then the file name and its folder, the folder shortened when
// long, e.g. "&1 logo.json (/home/someone/Designs)".
QString RecentDesignCaption(int index, const QString& path);

}  // namespace corvane
