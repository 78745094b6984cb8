#pragma once
// Reading the frames of a picture file (PNG, JPEG, BMP, GIF and whatever
// else the installed Qt image plugins read) as a colour picture plus an
// opacity mask, with a cache of decoded frames so that an animation is
// decoded once rather than at every frame change.

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QFile;
class QImageReader;

namespace corvane {

// Picture files larger than this are refused before a byte is read: no
// frame a watermark could use comes from a bigger file, and a hostile or
// mistaken path must not fill the memory. The same cap holds for every
// reader of pictures (layers, editors, gallery, corvane-cli render).
constexpr qint64 kMaxPictureFileBytes = qint64(512) << 20;

struct PictureFrame {
    QImage Picture;     // Format_RGB32; fully transparent pixels are white
    QImage Mask;        // Format_Grayscale8; 255 opaque, from the alpha channel
    int32_t Delay = 0;  // hundredths of a second, as the file states it
};

// A grey Format_Grayscale8 copy of a mask picture (grey pictures keep their
// values; of others the green channel is taken).
QImage MaskFromImage(const QImage& mask);

class PictureFile {
public:
    PictureFile();
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Frame `index` of the file at `path`; nothing when the path is empty,
    // the file is missing or the frame cannot be read (then errorString()
    // says why). Files over kMaxPictureFileBytes and pictures whose decoded
    // frame would pass Qt's image allocation limit are refused. Switching to
    // another path forgets the cached frames of the previous one.
    std::optional<PictureFrame> Read(const QString& path, int index);

    // Why the last Read gave nothing, naming the file ("/x/a.gif: larger
    // than 512 MB"); empty after a successful read.
    const QString& errorString() const { return error_; }

    // Frames in the file last read (at least 1 after a successful read).
    int frameCount() const { return frameCount_; }

private:
    std::optional<PictureFrame> ReadFromReader(int index);
    void Reset(const QString& path);
    // Opens a fresh reader on path_ through a capped file; false with
    // error_ set when the file or its picture size is refused.
    bool OpenReader();
    std::optional<PictureFrame> Fail(const QString& reason);

    QString path_;
    QString error_;
    int frameCount_ = 0;
    std::unique_ptr<QFile> device_;  // declared before the reader that reads it
    std::unique_ptr<QImageReader> reader_;
    int nextIndex_ = 0;  // index of the frame reader_ reads next
    std::vector<std::optional<PictureFrame>> cache_;
    std::vector<int> gifDelays_;  // hundredths per frame, for GIF files
    size_t cachedBytes_ = 0;
};

}  // namespace corvane
