#pragma once
// Making output files safely: a name is taken by creating the file
// exclusively, so that two runs or two processes never both write to it,
// and no output is ever written through a symbolic link at its last
// component (a dangling link planted at the planned name would otherwise
// send the result outside the destination folder).
//
// Threads: every function may be called from any thread.

#include <QByteArray>
#include <QString>

namespace corvane {

enum class ClaimStatus {
    Claimed,  // the file was created empty and belongs to the caller
    Taken,    // something of that name exists: a file, a folder, a link (even a dangling one)
    Failed,   // the name could not be tried (missing folder, no permission, ...)
};

struct OutputClaim {
    ClaimStatus Status = ClaimStatus::Failed;
    QString Error;  // the system's reason when Failed
};

// Creates `path` empty with O_CREAT | O_EXCL | O_NOFOLLOW.
OutputClaim ClaimOutputFile(const QString& path);

// True when a directory entry of that name exists, whatever it is (lstat:
// a dangling symbolic link counts).
bool NameTaken(const QString& path);

// What ReplaceFile does with a symbolic link at the name it replaces.
enum class LinkAtName {
    Refuse,  // fail with "the name is a symbolic link" and leave the link alone
    Follow,  // replace the file the link names; the link stays a link
};

// Makes `bytes` the whole content of `path` in one step, so that a reader
// or a crash sees either the old file or the new one, never a mix: the
// bytes go to a new temporary file in the same folder, must reach the disk
// (fsync), and that file is then renamed over `path`. On any failure `path`
// is left exactly as it was, the temporary file is removed and *error has
// the system's reason. A new file gets the usual mode (0666 less the
// umask); a replaced one keeps its permission bits (and, where the caller
// may, its owner).
//
// A device or a FIFO at `path` (/dev/stdout, /dev/full) is written in
// place: renaming over it would replace the device node itself. A folder
// is refused ("Is a directory").
bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error,
                 LinkAtName links = LinkAtName::Refuse);

}  // namespace corvane
