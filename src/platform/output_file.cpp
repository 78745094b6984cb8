#include "platform/output_file.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane {

namespace {

QString SystemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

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

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        // Linux says ELOOP for a link at the last component.
        if (error) *error = errno == ELOOP ? QStringLiteral("the name is a symbolic link") : SystemError(errno);
        return false;
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    int failure = 0;
    qsizetype done = 0;
    while (done < bytes.size() && failure == 0) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            failure = errno;
        else if (n == 0)
            failure = ENOSPC;
        else
            done += n;
    }
    // Delayed allocation and network file systems report a full disk only
    // here.
    if (failure == 0 && regular && ::fsync(fd) != 0 && errno != EINVAL) failure = errno;
    if (::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
    if (failure == 0) return true;
    if (regular) ::unlink(name.constData());
    if (error) *error = SystemError(failure);
    return false;
}

}  // namespace corvane
