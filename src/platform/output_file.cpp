#include "platform/output_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane {

namespace {

QString SystemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Writes all of `bytes`; 0, or the errno of the first failure (ENOSPC for
// a write that takes nothing).
int WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += n;
    }
    return 0;
}

// A device or a FIFO takes the bytes as they come.
int WriteInPlace(const QByteArray& name, const QByteArray& bytes) {
    const int fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    int failure = WriteAll(fd, bytes);
    if (::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
    return failure;
}

// The file a chain of symbolic links ends at (the name itself when it is
// none); a dangling link gives the name it points to.
QString LinkedFile(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    return info.filePath();
}

}  // namespace

OutputClaim ClaimOutputFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
        ::close(fd);
        return {ClaimStatus::Claimed, {}};
    }
    // O_EXCL reports a symbolic link, dangling or not, as existing.
    if (errno == EEXIST) return {ClaimStatus::Taken, {}};
    return {ClaimStatus::Failed, SystemError(errno)};
}

bool NameTaken(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error, LinkAtName links) {
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString target = links == LinkAtName::Follow ? LinkedFile(path) : path;
    const QByteArray name = QFile::encodeName(target);
    struct stat old {};
    const bool exists = ::lstat(name.constData(), &old) == 0;
    if (!exists && errno != ENOENT) return fail(SystemError(errno));
    if (exists) {
        if (S_ISLNK(old.st_mode)) return fail(QStringLiteral("the name is a symbolic link"));
        if (S_ISDIR(old.st_mode)) return fail(SystemError(EISDIR));
        // Renaming would not write to the file but take its name away from
        // whoever may: a read-only file stays as it is.
        if (::access(name.constData(), W_OK) != 0) return fail(SystemError(errno));
        if (!S_ISREG(old.st_mode)) {
            const int failure = WriteInPlace(name, bytes);
            return failure == 0 || fail(SystemError(failure));
        }
    }

    // Beside the file, so that the rename stays within one file system.
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = folder + "/.corvane-" + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(SystemError(errno));
    if (exists) {
        ::fchmod(fd, old.st_mode & 07777);
        // Only a privileged caller may give the file away; others keep it.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) ::fchmod(fd, old.st_mode & 0777);
    }
    int failure = WriteAll(fd, bytes);
    // Delayed allocation and network file systems report a full disk only
    // when the data is forced out.
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), name.constData()) != 0) failure = errno;
    if (failure != 0) {
        ::unlink(temporary.constData());
        return fail(SystemError(failure));
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace corvane
