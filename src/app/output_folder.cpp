/*
 * Resolves what the shell opens: the last output file or the output folder, the stored or usable
 * snapshot folder, and the help guide. Usable folders come from UsableOutputFolder, given the
 * stored value, DataFolder and a fixed subfolder name.
 */
#include "app/output_folder.h"

#include "app/snapshot.h"
#include "platform/folders.h"

#include <QFileInfo>

namespace corvane {

namespace {
const QString kVideoSub = QStringLiteral("OutputVideo");
const QString kPictureSub = QStringLiteral("OutputPicture");
}  // namespace

FolderRequest OutputFolderRequest(const ShellState& shell) {
    // An empty LastOutputFile skips the exists check, and a file deleted since the run falls
    // through to the folder.
    if (!shell.LastOutputFile.isEmpty() && QFileInfo::exists(shell.LastOutputFile))
        return {true, shell.LastOutputFile};
    const QString stored = shell.Setup().ReadString(kSetupSection, QStringLiteral("OutputDIR"), QString());
    return {false, UsableOutputFolder(stored, shell.DataFolder, kVideoSub)};
}

QString StoredSnapshotFolder(const ShellState& shell) {
    return shell.Setup().ReadString(kSetupSection, QStringLiteral("SnapDIR"),
                                    shell.DataFolder + kPictureSub + QLatin1Char('/'));
}

QString SnapshotFolder(const ShellState& shell) {
    // Unlike StoredSnapshotFolder, this reads with an empty default, so a missing SnapDIR reaches
    // UsableOutputFolder as an empty value.
    const QString stored = shell.Setup().ReadString(kSetupSection, QStringLiteral("SnapDIR"), QString());
    return UsableOutputFolder(stored, shell.DataFolder, kPictureSub);
}

QString HelpGuidePath(const ShellState& shell) {
    return ProgramDataFolder(shell.ProgramFolder) + QStringLiteral("help/index.html");
}

}  // namespace corvane
