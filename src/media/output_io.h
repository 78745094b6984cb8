#pragma once
// The file an encoder task writes, opened by us rather than by libavformat's
// file protocol: never through a symbolic link at the last component (a link
// planted at the output's name would send the result elsewhere), and with
// every write and the final close checked, so that a full disk ends the
// task with the system's reason. Internal to src/media.
//
// Threads: created and closed by the task's setup and writing threads, one
// at a time; libavformat calls the callbacks on the writing thread.

#include "media/av_ptr.h"

#include <QString>

#include <sys/types.h>

namespace corvane::encode {

class OutputFileIo {
public:
    // Opens `path` for writing: created when missing, emptied when it is a
    // regular file (a claimed, empty output), refused when it is a symbolic
    // link. Throws MediaError with the reason.
    explicit OutputFileIo(const QString& path);
    ~OutputFileIo();
    OutputFileIo(const OutputFileIo&) = delete;
    OutputFileIo& operator=(const OutputFileIo&) = delete;

    // The context to hand to the muxer (AVFormatContext::pb, with
    // AVFMT_FLAG_CUSTOM_IO set). Owned by this object.
    AVIOContext* Context() const { return context_; }

    // Writes out what is buffered and closes the file. Returns 0, or the
    // first write or close error as a negative libav code; a regular file
    // that no name leads to any more (deleted, or its folder deleted, while
    // it was written) is an error too: AVERROR(ENOENT), with Deleted() true.
    // Call once, after the muxer has finished with the context.
    int Close();
    bool Deleted() const { return deleted_; }

    // True when `path` still names the file this object opened (not a
    // file made at that name after ours was deleted).
    bool IsNamedBy(const QString& path) const;

    // True when the file is a regular file (not a device or a pipe): only
    // those are removed when a task fails.
    bool IsRegularFile() const { return regular_; }

private:
    static int Write(void* opaque, std::uint8_t* data, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

    int fd_ = -1;
    bool regular_ = false;
    bool deleted_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int error_ = 0;  // the first failed write's code
    AVIOContext* context_ = nullptr;
};

}  // namespace corvane::encode
