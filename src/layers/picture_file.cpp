#include "layers/picture_file.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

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

// Per-frame delays of a GIF file in hundredths of a second, exactly as the
// file states them (the Qt reader reports 0 and 1 as a tenth of a second).
// Empty when the data is not a GIF or its structure cannot be followed.
std::vector<int> GifFrameDelays(const QByteArray& data) {
    std::vector<int> delays;
    const auto byte = [&data](qsizetype i) { return static_cast<int>(static_cast<uchar>(data[i])); };
    if (data.size() < 13 || !(data.startsWith("GIF87a") || data.startsWith("GIF89a"))) return {};
    qsizetype pos = 13;
    if (byte(10) & 0x80) pos += 3 * (qsizetype(2) << (byte(10) & 0x07));
    // Skips data sub-blocks up to and past their terminator.
    const auto skipBlocks = [&]() {
        while (pos < data.size()) {
            const int n = byte(pos);
            pos += 1 + n;
            if (n == 0) return true;
        }
        return false;
    };
    int pending = 0;
    while (pos < data.size()) {
        const int introducer = byte(pos);
        if (introducer == 0x3B) break;
        if (introducer == 0x21) {
            if (pos + 1 >= data.size()) return {};
            const int label = byte(pos + 1);
            pos += 2;
            if (label == 0xF9 && pos + 4 < data.size() && byte(pos) >= 4) pending = byte(pos + 2) | (byte(pos + 3) << 8);
            if (!skipBlocks()) return {};
        } else if (introducer == 0x2C) {
            if (pos + 10 > data.size()) return {};
            const int packed = byte(pos + 9);
            pos += 10;
            if (packed & 0x80) pos += 3 * (qsizetype(2) << (packed & 0x07));
            pos += 1;  // LZW minimum code size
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

void PictureFile::Reset(const QString& path) {
    path_ = path;
    frameCount_ = 0;
    reader_.reset();
    nextIndex_ = 0;
    cache_.clear();
    cachedBytes_ = 0;
    gifDelays_.clear();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.peek(3) == "GIF") gifDelays_ = GifFrameDelays(file.readAll());
}

std::optional<PictureFrame> PictureFile::Read(const QString& path, int index) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
    if (path != path_ || cache_.empty()) Reset(path);
    if (index < 0) return std::nullopt;
    if (static_cast<size_t>(index) < cache_.size() && cache_[static_cast<size_t>(index)])
        return cache_[static_cast<size_t>(index)];
    return ReadFromReader(index);
}

std::optional<PictureFrame> PictureFile::ReadFromReader(int index) {
    if (!reader_ || nextIndex_ > index) {
        reader_ = std::make_unique<QImageReader>(path_);
        reader_->setAutoTransform(true);
        nextIndex_ = 0;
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
        if (image.isNull()) {
            reader_.reset();
            return std::nullopt;
        }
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
