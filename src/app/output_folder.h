#pragma once
// What "Open Output Folder" asks the desktop for, and where the help guide is.

#include "app/shell_state.h"

#include <QString>

namespace corvane {

struct FolderRequest {
    bool SelectFile = false;  // true: show Path selected in its folder
    QString Path;             // the folder to open, or the file to select
};

// The output folder (OutputDIR, else DataFolder + "OutputVideo/", made again
// when missing, else DataFolder) opened, unless the last file a run wrote
// still exists: then that file, selected.
FolderRequest OutputFolderRequest(const ShellState& shell);

// The snapshot folder as stored (SnapDIR, default DataFolder +
// "OutputPicture/"), not checked: the start of the folder dialog.
QString StoredSnapshotFolder(const ShellState& shell);

// The snapshot folder to save into and to open: the stored one when it
// exists, else DataFolder + "OutputPicture/" (made again), else DataFolder.
QString SnapshotFolder(const ShellState& shell);

// The HTML user guide in the program's data folder (help/index.html).
QString HelpGuidePath(const ShellState& shell);

}  // namespace corvane
