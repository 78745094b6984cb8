#include "layers/picture_file.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "platform/regular_file.h"

#include <algorithm>
#include <cstring>

namespace corvane {

namespace {

// Decoded frames kept per file; beyond this, frames are decoded again
// when the animation comes back to them.
constexpr size_t kCacheBudgetBytes = size_t(256) << 20;

PictureFrame SplitFrame(const QImage& image, int delayMs) {
    PictureFrame frame;
    frame.Delay = delayMs / 10;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    frame.Picture = QImage(argb.size(), QImage::Format_RGB32);
    frame.Mask = QImage(argb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        auto* colour = reinterpret_cast<uint32_t*>(frame.Picture.scanLine(y));
        uchar* mask = frame.Mask.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const uint32_t alpha = src[x] >> 24;
            // The picture is read over a white background: what is fully
            // transparent is white in the colour picture.
            colour[x] = alpha == 0 ? 0xFFFFFFFFu : (src[x] | 0xFF000000u);
            mask[x] = static_cast<uchar>(alpha);
        }
    }
    return frame;
}

// Bytes of a file read forward through a small buffer, so that walking the
// blocks of a large file never holds more than the buffer.
class ForwardReader {
public:
    explicit ForwardReader(QIODevice& device) : device_(device) {}

    // The next byte, or -1 at the end of the file or on a read error.
    int Next() {
        if (at_ == filled_ && !Fill()) return -1;
        return static_cast<uchar>(buffer_[at_++]);
    }

    // Passes over n bytes; false when the file ends first.
    bool Skip(qint64 n) {
        while (n > 0) {
            if (at_ == filled_ && !Fill()) return false;
            const qint64 step = std::min<qint64>(n, filled_ - at_);
            at_ += step;
            n -= step;
        }
        return true;
    }

private:
    bool Fill() {
        filled_ = std::max<qint64>(device_.read(buffer_, sizeof buffer_), 0);
        at_ = 0;
        return filled_ > 0;
    }

    QIODevice& device_;
    char buffer_[65536];
    qint64 at_ = 0;
    qint64 filled_ = 0;
};

// Per-frame delays of a GIF file in hundredths of a second, exactly as the
// file states them (the Qt reader reports 0 and 1 as a tenth of a second).
// Empty when the data is not a GIF or its structure cannot be followed.
// The blocks are walked as they come; image data is skipped, not kept.
std::vector<int> GifFrameDelays(QIODevice& device) {
    ForwardReader in(device);
    char header[6];
    for (char& c : header) {
        const int b = in.Next();
        if (b < 0) return {};
        c = static_cast<char>(b);
    }
    if (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0) return {};
    int screen[7];
    for (int& b : screen)
        if ((b = in.Next()) < 0) return {};
    // A colour table follows a descriptor whose packed byte says so.
    const auto skipColourTable = [&in](int packed) {
        return !(packed & 0x80) || in.Skip(3 * (qint64(2) << (packed & 0x07)));
    };
    if (!skipColourTable(screen[4])) return {};
    // Passes data sub-blocks up to and past their terminator.
    const auto skipBlocks = [&in]() {
        for (;;) {
            const int n = in.Next();
            if (n < 0 || !in.Skip(n)) return false;
            if (n == 0) return true;
        }
    };
    std::vector<int> delays;
    int pending = 0;
    for (;;) {
        const int introducer = in.Next();
        if (introducer == 0x3B || introducer < 0) break;
        if (introducer == 0x21) {
            const int label = in.Next();
            if (label < 0) return {};
            if (label == 0xF9) {
                // Graphic control: size, packed fields, delay (little endian).
                const int size = in.Next();
                if (size < 0) return {};
                if (size >= 4) {
                    const int packed = in.Next(), low = in.Next(), high = in.Next();
                    if (packed < 0 || high < 0) return {};
                    pending = low | (high << 8);
                    if (!in.Skip(size - 3)) return {};
                } else if (!in.Skip(size)) {
                    return {};
                }
                if (size == 0) continue;  // the size byte was the terminator
            }
            if (!skipBlocks()) return {};
        } else if (introducer == 0x2C) {
            int descriptor[9];
            for (int& b : descriptor)
                if ((b = in.Next()) < 0) return {};
            if (!skipColourTable(descriptor[8])) return {};
            if (in.Next() < 0) return {};  // LZW minimum code size
            if (!skipBlocks()) return {};
            delays.push_back(pending);
            pending = 0;
        } else {
            return {};
        }
    }
    return delays;
}

size_t FrameBytes(const PictureFrame& f) {
    return static_cast<size_t>(f.Picture.sizeInBytes()) + static_cast<size_t>(f.Mask.sizeInBytes());
}

}  // namespace

QImage MaskFromImage(const QImage& mask) {
    if (mask.isNull() || mask.format() == QImage::Format_Grayscale8) return mask;
    const QImage rgb = mask.convertToFormat(QImage::Format_RGB32);
    QImage grey(rgb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
        uchar* dst = grey.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) dst[x] = static_cast<uchar>((src[x] >> 8) & 0xFF);
    }
    return grey;
}

PictureFile::PictureFile() = default;
PictureFile::~PictureFile() = default;

std::optional<PictureFrame> PictureFile::Fail(const QString& reason) {
    error_ = path_ + QStringLiteral(": ") + reason;
    reader_.reset();
    device_.reset();
    return std::nullopt;
}

void PictureFile::Reset(const QString& path) {
    path_ = path;
    frameCount_ = 0;
    reader_.reset();
    device_.reset();
    nextIndex_ = 0;
    cache_.clear();
    cachedBytes_ = 0;
    gifDelays_.clear();
    const int fd = OpenRegularFile(path, kMaxPictureFileBytes, nullptr);
    if (fd < 0) return;  // OpenReader says why
    QFile file;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) && file.peek(3) == "GIF")
        gifDelays_ = GifFrameDelays(file);
}

bool PictureFile::OpenReader() {
    reader_.reset();
    QString why;
    const int fd = OpenRegularFile(path_, kMaxPictureFileBytes, &why);
    if (fd < 0) {
        Fail(why);
        return false;
    }
    device_ = std::make_unique<QFile>();
    device_->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    reader_ = std::make_unique<QImageReader>(device_.get());
    reader_->setAutoTransform(true);
    // Refused before decoding, with the size in the message: Qt's own
    // allocation limit would only give a null picture.
    const QSize size = reader_->size();
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) << 20;
    if (size.isValid() && limitBytes > 0 && qint64(size.width()) * size.height() * 4 > limitBytes) {
        Fail(QStringLiteral("the picture is %1 x %2 pixels, more than %3 MB decoded")
                 .arg(size.width())
                 .arg(size.height())
                 .arg(QImageReader::allocationLimit()));
        return false;
    }
    nextIndex_ = 0;
    return true;
}

std::optional<PictureFrame> PictureFile::Read(const QString& path, int index) {
    error_.clear();
    if (path.isEmpty()) return std::nullopt;
    if (path != path_ || cache_.empty()) Reset(path);
    if (!QFileInfo(path).isFile())
        return Fail(QFileInfo::exists(path) ? QStringLiteral("not a regular file") : QStringLiteral("no such file"));
    if (index < 0) return std::nullopt;
    if (static_cast<size_t>(index) < cache_.size() && cache_[static_cast<size_t>(index)])
        return cache_[static_cast<size_t>(index)];
    return ReadFromReader(index);
}

std::optional<PictureFrame> PictureFile::ReadFromReader(int index) {
    if (!reader_ || nextIndex_ > index) {
        if (!OpenReader()) return std::nullopt;
        const int count = reader_->imageCount();
        frameCount_ = std::max(count, 1);
        if (cache_.size() < static_cast<size_t>(frameCount_)) cache_.resize(static_cast<size_t>(frameCount_));
        // Readers that can seek go straight to the frame.
        if (index > 0 && reader_->jumpToImage(index)) nextIndex_ = index;
    }
    if (index >= frameCount_) return std::nullopt;
    // Formats without random access are read from the start; frames passed
    // on the way are kept as long as the budget allows.
    while (nextIndex_ <= index) {
        const QImage image = reader_->read();
        if (image.isNull()) return Fail(QStringLiteral("cannot read frame %1: %2").arg(nextIndex_).arg(reader_->errorString()));
        PictureFrame frame = SplitFrame(image, reader_->nextImageDelay());
        if (static_cast<size_t>(nextIndex_) < gifDelays_.size()) frame.Delay = gifDelays_[static_cast<size_t>(nextIndex_)];
        const size_t slot = static_cast<size_t>(nextIndex_);
        ++nextIndex_;
        if (slot == static_cast<size_t>(index)) {
            if (cachedBytes_ + FrameBytes(frame) <= kCacheBudgetBytes) {
                cachedBytes_ += FrameBytes(frame);
                cache_[slot] = frame;
            }
            return frame;
        }
        if (!cache_[slot] && cachedBytes_ + FrameBytes(frame) <= kCacheBudgetBytes) {
            cachedBytes_ += FrameBytes(frame);
            cache_[slot] = std::move(frame);
        }
    }
    return std::nullopt;
}

}  // namespace corvane
