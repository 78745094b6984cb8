#pragma once
// Profile files: an output profile as JSON, for the command-line tool. The
// format is documented in docs/profiles.md. Each list is named by the text
// of its item, as the output window shows it after the format's list
// rebuild:
//   {"format": "MP4", "frameSize": "640x480", "audioChannels": "Stereo",
//    "destination": "new", "folder": "/videos/out"}
// A key left out keeps the window's selection after that format change.
//
// Errors name the key and, for a value not in its list, the allowed values:
//   frameSize: "999x999" is not one of "128x96", "176x144", ...

#include "output/output_profile.h"

#include <QByteArray>
#include <QString>

namespace corvane {

// Reads json into *profile (which is replaced as a whole). defaultFolder is
// Edit1 when the file names no folder; a relative folder is taken from
// baseFolder. On failure returns false with the reason in *error and leaves
// *profile unchanged.
bool ParseProfile(const QByteArray& json, const QString& baseFolder, const QString& defaultFolder,
                  OutputProfile* profile, QString* error);

// The profile as a profile file: every list by its selected item's text,
// the boxes, the destination and the folder. ParseProfile of the result
// gives the same profile back. A list with nothing selected is left out.
QByteArray ProfileToJson(const OutputProfile& profile);

// A profile is a few hundred bytes; anything past this is not one.
inline constexpr qint64 kMaxProfileFileBytes = 1 << 20;

// The same for a file; relative folders are taken from the file's folder,
// and errors start with the file's path. Only a regular file of at most
// kMaxProfileFileBytes is read ("<path>: not a regular file", "<path>:
// larger than 1 MB"), so a FIFO or a device never blocks the caller.
bool LoadProfileFile(const QString& path, const QString& defaultFolder, OutputProfile* profile, QString* error);

}  // namespace corvane
