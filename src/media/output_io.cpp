/*
 * Opens the output file with POSIX calls and wraps it in an AVIOContext whose write and seek
 * callbacks act on the descriptor. The constructor records the file's type and device/inode pair.
 * Close uses the type for its deleted-file check, and IsNamedBy uses the pair to tell this file
 * from a new one at the same name. Write keeps the first failure in error_. Close flushes, then
 * folds in the context's error, the deleted check and close's own error, returning the first.
 */
#include "media/output_io.h"

#include "media/media_error.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace corvane::encode {

namespace {

// libavformat's own buffer size for files.
constexpr int kBufferSize = 32768;

}  // namespace

OutputFileIo::OutputFileIo(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // O_TRUNC empties an existing file, O_NOFOLLOW refuses a symbolic link at the last component,
    // and 0666 is reduced by the process umask.
    fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) {
        // Linux reports a symbolic link at the last component as ELOOP.
        const int code = errno;
        if (code == ELOOP)
            throw MediaError(AVERROR(code),
                             QStringLiteral("Cannot open the output file '%1': the name is a symbolic link").arg(path));
        throw MediaError(AVERROR(code), QStringLiteral("Cannot open the output file '%1'").arg(path));
    }
    struct stat st {};
    // If fstat fails, regular_ stays false and the identity stays zero, so Close skips its deleted
    // check.
    if (::fstat(fd_, &st) == 0) {
        regular_ = S_ISREG(st.st_mode);
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer)
        context_ = avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &OutputFileIo::Write, &OutputFileIo::Seek);
    // The constructor throws here, so the destructor never runs; the buffer and the descriptor are
    // released first.
    if (!context_) {
        av_free(buffer);
        ::close(fd_);
        fd_ = -1;
        throw MediaError(AVERROR(ENOMEM), QStringLiteral("Preparing the output '%1'").arg(path));
    }
    // Pipes cannot seek; muxers then write what they can without going back.
    context_->seekable = ::lseek(fd_, 0, SEEK_CUR) >= 0 ? AVIO_SEEKABLE_NORMAL : 0;
}

OutputFileIo::~OutputFileIo() {
    if (context_) {
        // avio_context_free leaves the buffer to the caller, and context_->buffer is freed rather
        // than the first pointer because avio may have replaced it.
        av_freep(&context_->buffer);
        avio_context_free(&context_);
    }
    if (fd_ >= 0) ::close(fd_);
}

int OutputFileIo::Write(void* opaque, std::uint8_t* data, int size) {
    auto* self = static_cast<OutputFileIo*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(self->fd_, data + done, static_cast<std::size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        // EINTR retries and partial writes loop until size bytes are out; a write of zero bytes
        // counts as ENOSPC.
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            if (self->error_ == 0) self->error_ = AVERROR(code);
            return AVERROR(code);
        }
        done += static_cast<int>(n);
    }
    return size;
}

std::int64_t OutputFileIo::Seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<OutputFileIo*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        if (::fstat(self->fd_, &st) != 0) return AVERROR(errno);
        return S_ISREG(st.st_mode) ? st.st_size : AVERROR(ENOSYS);
    }
    // AVSEEK_FORCE is stripped so lseek gets a plain SEEK_SET, SEEK_CUR or SEEK_END.
    const off_t at = ::lseek(self->fd_, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

int OutputFileIo::Close() {
    // A second call finds fd_ closed and returns the code stored by the first.
    if (fd_ < 0) return error_;
    if (context_) {
        avio_flush(context_);
        if (context_->error < 0 && error_ == 0) error_ = context_->error;
    }
    // Someone deleted the file, or its folder, while it was written: the
    // data went nowhere a user can find, and the task must not count as done.
    struct stat st {};
    if (regular_ && ::fstat(fd_, &st) == 0 && st.st_nlink == 0) {
        deleted_ = true;
        if (error_ == 0) error_ = AVERROR(ENOENT);
    }
    // An EINTR from close is not counted as an error.
    if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = AVERROR(errno);
    fd_ = -1;
    return error_;
}

bool OutputFileIo::IsNamedBy(const QString& path) const {
    struct stat st {};
    // lstat does not follow links, so a symbolic link now at path is compared as the link itself
    // and does not match.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

}  // namespace corvane::encode
