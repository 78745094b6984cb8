#pragma once
// Reading the small files that people and other programs hand us (designs,
// profiles, the settings file, pictures): only regular files, without ever
// waiting on a FIFO or a device, and never more than a size cap, so that a
// mistaken or hostile path cannot hang the program or eat its memory.
// Header-only, so that modules without the platform library can use it.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane {

// Opens `path` for reading when it is a regular file of at most maxBytes
// (following symbolic links, as reading may). Returns the descriptor, or -1
// with the reason in *error ("No such file or directory", "not a regular
// file", "larger than 1 MB"). The caller closes the descriptor. The file is
// opened without blocking, so a FIFO is refused at once instead of waiting
// for a writer.
inline int OpenRegularFile(const QString& path, qint64 maxBytes, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat st {};
    QString problem;
    if (::fstat(fd, &st) != 0)
        problem = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(st.st_mode))
        problem = QStringLiteral("not a regular file");
    else if (st.st_size > maxBytes)
        problem = maxBytes >= 1024 * 1024 ? QStringLiteral("larger than %1 MB").arg(maxBytes / (1024 * 1024))
                                          : QStringLiteral("larger than %1 bytes").arg(maxBytes);
    if (!problem.isEmpty()) {
        ::close(fd);
        if (error) *error = problem;
        return -1;
    }
    // Regular files never block; reads need no special care from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The whole content of a regular file of at most maxBytes; false with the
// reason in *error otherwise (a file that grows past the cap while being
// read is refused too).
inline bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* out, QString* error) {
    const int fd = OpenRegularFile(path, maxBytes, error);
    if (fd < 0) return false;
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (bytes.size() + n > maxBytes) {
            if (error) *error = QStringLiteral("larger than %1 bytes").arg(maxBytes);
            ::close(fd);
            return false;
        }
        bytes.append(chunk, n);
    }
    ::close(fd);
    if (out) *out = std::move(bytes);
    return true;
}

}  // namespace corvane
