#pragma once
// Where the program keeps its files. Every path returned here ends with the
// native separator so that file names can be appended directly.

#include <QString>

namespace corvane {

// The program's own folder: the folder of the running executable.
QString ProgramFolder();

// The user's documents folder (XDG), falling back to the home folder.
QString DocumentsFolder();

// Builds the per-user data folder documents + "Teskel/Corvane/". When it does
// not exist yet it is created with its missing parents and then gets the
// "OutputVideo" and "OutputPicture" sub-folders; when creating it fails the
// program folder is used instead. An existing folder is left exactly as it is.
QString BuildDataFolder(const QString& documentsFolder, const QString& programFolder);

// dataFolder + sub + "/" when that folder exists, else the program folder:
// the default of the video and snapshot destinations.
QString DefaultSubFolder(const QString& dataFolder, const QString& sub, const QString& programFolder);

// Appends the native separator unless the path already ends with one.
QString WithTrailingSeparator(const QString& path);

// The program's read-only files (stock pictures, old-film clip, completion
// sound, help): "../share/corvane/" from the executables' folder, the same in
// the build tree and in an installed tree (/usr/bin -> /usr/share/corvane/).
// `programFolder` empty means the running executable's folder.
QString ProgramDataFolder(const QString& programFolder = QString());

// The completion sound installed with the program: "Complete.wav" in the
// program's data folder.
QString DefaultSoundFile(const QString& programFolder);

}  // namespace corvane
