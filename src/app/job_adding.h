#pragma once
// Adding files to the job list: the file dialog's filter, the folder scan and
// the add loops of the three ways in (file dialog, folder, drop). The windows
// ask the user and show the results; the deciding happens here.
//
// Threads: main thread. The loops call hooks.letMessagesRun before each file
// so that the window keeps repainting; a handler that runs then may change
// the job list, which the loops tolerate.

#include "app/add_report.h"
#include "app/job_list.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace corvane {

class FFDecoder;

// One entry of the file dialog's filter: the text the user reads and the
// patterns it stands for, both as written for the dialog.
struct VideoFileFilter {
    QString description;  // e.g. "AVI *.avi;*.avm;*.avs"
    QString patterns;     // e.g. "*.avi;*.avm;*.avs"
};

// The eleven entries, in dialog order.
const std::vector<VideoFileFilter>& VideoFileFilters();

// Index into VideoFileFilters() of the entry the dialog opens with
// ("All Files *.*").
constexpr int kInitialVideoFileFilter = 10;

// The filter as one string, "description|patterns|description|patterns...".
QString VideoFileFilterString();

// The entries as QFileDialog name filters, in dialog order. Each is
// "<description> (<globs>)" with globs that match regardless of letter case,
// as the patterns did where they were written, and "*" for "*.*" (which on
// this system would miss names without a dot). Use them with
// QFileDialog::HideNameFilterDetails so that the user reads the descriptions
// as they are.
QStringList VideoFileDialogFilters();

// The accepted-extension text of folder adds: the filter string, lower-cased.
QString AcceptedExtensionText();

// Whether a folder entry's name passes the folder add: its extension (from
// the last "." on, lower-cased) occurs somewhere inside the accepted
// extension text. A name without "." never passes; ".mp" passes as part of
// ".mp4".
bool ExtensionAccepted(const QString& fileName);

// The files of one folder as full paths (folder + separator + name), in the
// order the file system lists them: not recursive, without sub-folders and
// without names that begin with ".". Other kinds of entries (links, pipes)
// are listed; the probe turns them down.
QStringList FolderFiles(const QString& folder);

// Whether a path as Qt hands it over (from a dialog, a drop or a folder
// listing) still names the file on disk. Qt decodes file names as UTF-8 and
// puts a replacement mark where the bytes are not UTF-8; such a text no
// longer leads back to the file, and nothing in the program can open it.
bool FileNameUsable(const QString& path);

struct AddHooks {
    std::function<void()> letMessagesRun;  // before each file; may be empty
    std::function<void()> jobAdded;        // after a job was appended; may be empty
    std::function<void()> beep;            // folder add: a file whose handling failed; may be empty
};

// Adds files chosen in the file dialog or dropped on the window, in the
// order given: a path whose name cannot be used (FileNameUsable) is reported
// as such, a path already in the list is reported as a duplicate (exact,
// case-sensitive comparison), a path the probe rejects as unrecognised, any
// other becomes a job at the end of the list. The decoder is closed after
// each file. Selection is left to SelectLastJob.
void AddFiles(Jobs& jobs, FFDecoder& decoder, const QStringList& paths, AddReport& report, const AddHooks& hooks = {});

// Adds the files of one folder (FolderFiles): unusable names and duplicates
// as above; every other file is probed, so that the folder gives what the
// command-line tool would take. A file whose name ExtensionAccepted takes
// and that does not probe is reported as unrecognised; one whose name says
// nothing of video and that does not probe is only counted as skipped. When the handling of one file fails with an
// error other than a rejection, hooks.beep sounds and the file is skipped
// without a report.
void AddFolder(Jobs& jobs, FFDecoder& decoder, const QString& folder, AddReport& report, const AddHooks& hooks = {});

}  // namespace corvane
