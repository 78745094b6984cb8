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

// Writes `bytes` as the whole content of `path`: created when missing, an
// existing regular file (or device) written over, a symbolic link refused.
// The data must reach the file and the file must close without error;
// otherwise false with the reason in *error, and a regular file this call
// wrote is removed rather than left half written.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error);

}  // namespace corvane
