#pragma once
// Process-wide state of the application shell, one instance owned by the
// program and handed by reference to the windows that read or write it.

#include "platform/ini_settings.h"

#include <QString>

namespace corvane {

inline const QString kSetupSection = QStringLiteral("Setup");

struct ShellState {
    QString DataFolder;       // ends with the separator
    QString ProgramFolder;    // ends with the separator
    bool Closing = false;     // the main window was asked to close
    QString LastOutputFile;   // last file a conversion run wrote

    // The settings file of this data folder.
    IniSettings Setup() const { return IniSettings(DataFolder + QStringLiteral("Setup.ini")); }
};

}  // namespace corvane
