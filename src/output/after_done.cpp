/*
 * Carries out the After Done choice, either through the blocking calls of SystemActions or through
 * its callback forms. In both forms, opening the destination first tries to select the last output
 * in the file manager and falls back to opening the output folder. Restart and power off are
 * single requests. A failure carries SystemActions' error text: LastError after a blocking call,
 * or the text the callback hands over.
 */
#include "output/after_done.h"

#include "platform/system_actions.h"

#include <QFileInfo>

namespace corvane {

namespace {
// LastError is read only on failure, so this must be called right after the request whose outcome
// it reports.
AfterDoneResult Outcome(bool ok, const SystemActions& system) {
    return ok ? AfterDoneResult{} : AfterDoneResult{false, system.LastError()};
}
}  // namespace

AfterDoneResult OpenDestination(const AfterDoneContext& context, SystemActions& system) {
    const QFileInfo last(context.LastOutputFile);
    // A refused selection is not reported: the folder is opened instead, and only that request's
    // outcome is returned.
    if (!context.LastOutputFile.isEmpty() && last.isFile() && system.ShowItemInFileManager(last.absoluteFilePath()))
        return {};
    return Outcome(system.OpenFolder(context.OutputDIR), system);
}

AfterDoneResult ShutdownComputer(SystemActions& system, bool restart) {
    return Outcome(restart ? system.Reboot() : system.PowerOff(), system);
}

// kAfterDoneNoActions and any unknown index reach the default branch and return the default
// result, which is Ok.
AfterDoneResult PerformAfterDone(int index, const AfterDoneContext& context, SystemActions& system) {
    AfterDoneResult result;
    switch (index) {
    case kAfterDoneExit:
        if (context.CloseProgram) context.CloseProgram();
        break;
    case kAfterDoneOpenDestinationFolder:
        result = OpenDestination(context, system);
        break;
    // The folder request is made before CloseProgram, so its outcome is still returned even though
    // the program is closing.
    case kAfterDoneExitAndOpenDestinationFolder:
        result = OpenDestination(context, system);
        if (context.CloseProgram) context.CloseProgram();
        break;
    case kAfterDoneRestartComputer:
        result = ShutdownComputer(system, true);
        break;
    case kAfterDoneShutDown:
        result = ShutdownComputer(system, false);
        break;
    default:
        break;
    }
    return result;
}

namespace {
using Done = std::function<void(const AfterDoneResult&)>;

void OpenDestinationAsync(const AfterDoneContext& context, SystemActions& system, Done done) {
    const QFileInfo last(context.LastOutputFile);
    // The folder is copied by value because the callbacks may run after the caller's context is
    // gone. System is held by reference and must outlive them.
    const QString folder = context.OutputDIR;
    const auto openFolder = [&system, folder](Done then) {
        system.OpenFolderAsync(folder, [then = std::move(then)](bool ok, const QString& error) {
            then(ok ? AfterDoneResult{} : AfterDoneResult{false, error});
        });
    };
    if (context.LastOutputFile.isEmpty() || !last.isFile()) {
        openFolder(std::move(done));
        return;
    }
    // The selection's error text is ignored. On refusal, the folder request takes over `done`, and
    // its answer is the one reported.
    system.ShowItemInFileManagerAsync(last.absoluteFilePath(),
                                      [openFolder, done = std::move(done)](bool ok, const QString&) mutable {
                                          if (ok) done({});
                                          else openFolder(std::move(done));
                                      });
}
}  // namespace

void PerformAfterDoneAsync(int index, const AfterDoneContext& context, SystemActions& system, Done done) {
    // This copies `done` and is shared by restart and power off. Both report the system's answer
    // unchanged.
    const auto answered = [done](bool ok, const QString& error) {
        done(ok ? AfterDoneResult{} : AfterDoneResult{false, error});
    };
    switch (index) {
    case kAfterDoneExit:
        if (context.CloseProgram) context.CloseProgram();
        done({});
        break;
    case kAfterDoneOpenDestinationFolder:
        OpenDestinationAsync(context, system, std::move(done));
        break;
    case kAfterDoneExitAndOpenDestinationFolder:
        // The result is delivered before the program is closed, so a refused folder request can
        // still be reported.
        OpenDestinationAsync(context, system, [close = context.CloseProgram, done](const AfterDoneResult& result) {
            done(result);
            if (close) close();
        });
        break;
    case kAfterDoneRestartComputer:
        system.RebootAsync(answered);
        break;
    case kAfterDoneShutDown:
        system.PowerOffAsync(answered);
        break;
    default:
        done({});
        break;
    }
}

}  // namespace corvane
