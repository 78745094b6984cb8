#include "output/after_done.h"

#include "platform/system_actions.h"

#include <QFileInfo>

namespace corvane {

namespace {
AfterDoneResult Outcome(bool ok, const SystemActions& system) {
    return ok ? AfterDoneResult{} : AfterDoneResult{false, system.LastError()};
}
}  // namespace

AfterDoneResult OpenDestination(const AfterDoneContext& context, SystemActions& system) {
    const QFileInfo last(context.LastOutputFile);
    if (!context.LastOutputFile.isEmpty() && last.isFile() && system.ShowItemInFileManager(last.absoluteFilePath()))
        return {};
    return Outcome(system.OpenFolder(context.OutputDIR), system);
}

AfterDoneResult ShutdownComputer(SystemActions& system, bool restart) {
    return Outcome(restart ? system.Reboot() : system.PowerOff(), system);
}

AfterDoneResult PerformAfterDone(int index, const AfterDoneContext& context, SystemActions& system) {
    AfterDoneResult result;
    switch (index) {
    case kAfterDoneExit:
        if (context.CloseProgram) context.CloseProgram();
        break;
    case kAfterDoneOpenDestinationFolder:
        result = OpenDestination(context, system);
        break;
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

}  // namespace corvane
