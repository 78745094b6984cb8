#pragma once
// Process-wide state of the application shell, one instance owned by the
// program and handed by reference to the windows that read or write it.

#include "platform/ini_settings.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace corvane {

inline const QString kSetupSection = QStringLiteral("Setup");

struct ShellState {
    QString DataFolder;       // ends with the separator
    QString ProgramFolder;    // ends with the separator
    bool Closing = false;     // the main window was asked to close
    QString LastOutputFile;   // last file a conversion run wrote
    // The next run's recipients (the output window's list): one copy of
    // every output each. The preview and the editors show the first one
    // for {recipient}.
    QStringList Recipients;

    // Dragging a slider knob, shared by every knob of the program (one drag
    // at a time) and by the editors' playback.
    bool MouseIsDown = false;
    int LastMouseX = 0;              // pointer's screen x at the last drag step
    int LastMouseY = 0;
    std::int64_t SeekTarget = 0;     // µs
    std::int64_t VideoDuration = 0;  // µs, of the file the preview opened
    bool ResumeAfterDrag = false;

    // The settings file of this data folder.
    IniSettings Setup() const { return IniSettings(DataFolder + QStringLiteral("Setup.ini")); }
};

}  // namespace corvane
