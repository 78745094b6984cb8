#pragma once
// What happens after the last file of a run: the After Done choice of the
// options dialog (the main window's After Done menu sets the same index).
// The desktop and the machine are reached through SystemActions, so that
// tests run every branch against a fake.
//
// Threads: main thread.

#include <QString>

#include <functional>

namespace corvane {

class SystemActions;

// The After Done list's items, by index.
enum AfterDoneChoice : int {
    kAfterDoneNoActions = 0,
    kAfterDoneExit = 1,
    kAfterDoneOpenDestinationFolder = 2,
    kAfterDoneExitAndOpenDestinationFolder = 3,
    kAfterDoneRestartComputer = 4,
    kAfterDoneShutDown = 5,
};

struct AfterDoneContext {
    QString OutputDIR;       // the destination folder setting, with its default applied
    QString LastOutputFile;  // the last finished output; empty when none finished
    // Ends the program (the main window's delayed close). May be empty.
    std::function<void()> CloseProgram;
};

// What the action did, for the caller to report: empty, or why a request
// to the desktop or the system failed.
struct AfterDoneResult {
    bool Ok = true;
    QString Error;
};

// The file manager with LastOutputFile selected when that names an existing
// file; else (or when no file manager selects it) the folder OutputDIR.
AfterDoneResult OpenDestination(const AfterDoneContext& context, SystemActions& system);

// Restart (restart true) or power off the machine.
AfterDoneResult ShutdownComputer(SystemActions& system, bool restart);

// Carries out the choice `index`: 0 nothing, 1 CloseProgram, 2 open the
// destination, 3 open the destination and then CloseProgram, 4 restart,
// 5 power off. Other indexes do nothing.
AfterDoneResult PerformAfterDone(int index, const AfterDoneContext& context, SystemActions& system);

// The same without waiting for the desktop or the system: the requests go
// out through the asynchronous forms of SystemActions, and `done` gets the
// outcome once they have been answered (for "Exit" and "No Actions" before
// this returns). With choice 3 the program is closed after the folder
// request has been answered, so that a refusal can still be reported.
void PerformAfterDoneAsync(int index, const AfterDoneContext& context, SystemActions& system,
                           std::function<void(const AfterDoneResult&)> done);

}  // namespace corvane
