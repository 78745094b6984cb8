/*
 * Plays the grain clip through FFDecoder and composes the old-film overlay of one frame.
 * OldFilmClip holds a decoder only while the clip is open. Each decode or seek failure closes the
 * clip, after which Advance returns false and the grain is skipped. ApplyOldFilmOverlay saves the
 * pixels under the scratches, draws and renews the lines, and puts random saved bytes back as
 * speckle. It then blends in the clip frame that Advance produced. ResizeFilmFrame fits each clip
 * frame to the processed frame's size.
 */
#include "effects/old_film.h"

#include "effects/effect_ops.h"
#include "media/ff_decoder.h"
#include "platform/folders.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace corvane {

OldFilmClip::OldFilmClip() = default;

OldFilmClip::~OldFilmClip() = default;

bool OldFilmClip::Open(const QString& path) {
    // Closing first means a failed open leaves the clip closed rather than the previous one still
    // open.
    Close();
    if (!QFileInfo(path).isFile()) return false;
    auto decoder = std::make_unique<FFDecoder>();
    try {
        decoder->Open(path);
        // A file without a video stream counts as a failure.
        if (decoder->Video().streamIndex < 0) return false;
    } catch (const MediaError&) {
        return false;
    }
    // The decoder is kept only once it has opened with video.
    decoder_ = std::move(decoder);
    return true;
}

void OldFilmClip::Close() { decoder_.reset(); }

bool OldFilmClip::IsOpen() const { return decoder_ != nullptr; }

void OldFilmClip::Rewind() {
    if (!decoder_) return;
    try {
        // A failed seek closes the clip rather than leaving it at an unknown position.
        decoder_->Seek(0);
    } catch (const MediaError&) {
        Close();
    }
}

// Called only by Advance after its decoder_ check; a MediaError becomes false, and Advance answers
// that by closing the clip.
bool OldFilmClip::DecodeOne() {
    try {
        if (decoder_->DecodeNextVideoFrame()) return true;
        // Past the last frame: once more from the start. A clip that gives
        // nothing even then is broken, and trying on would never end.
        decoder_->Seek(0);
        return decoder_->DecodeNextVideoFrame();
    } catch (const MediaError&) {
        return false;
    }
}

bool OldFilmClip::Advance(int width, int height) {
    if (!decoder_ || width <= 0 || height <= 0) return false;
    // Two decodes per call make the grain run at twice the rate of the processed frames: a
    // 30-frame clip wraps after 15 processed frames.
    for (int i = 0; i < 2; ++i) {
        if (!DecodeOne()) {
            Close();
            return false;
        }
    }
    const QImage frame = decoder_->CopyFrameImage();
    // A frame that decodes but yields no image returns false without closing the clip, and Film()
    // keeps its previous frame.
    if (frame.isNull()) return false;
    ResizeFilmFrame(frame, width, height, film_);
    return true;
}

void ResizeFilmFrame(const QImage& source, int width, int height, std::vector<uint32_t>& out) {
    // out is sized before the checks; on a null source its old pixels stay and any new elements
    // are zero.
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (width <= 0 || height <= 0 || source.isNull()) return;
    const QImage src = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const int sw = src.width(), sh = src.height();
    auto srcRow = [&src](int y) { return reinterpret_cast<const uint32_t*>(src.constScanLine(y)); };
    // At the same size the copy goes row by row, because a QImage row may be padded beyond width
    // pixels.
    if (sw == width && sh == height) {
        for (int y = 0; y < height; ++y)
            std::copy(srcRow(y), srcRow(y) + width, out.begin() + static_cast<ptrdiff_t>(y) * width);
        return;
    }
    // Sources under two pixels wide or high go through SmoothResize, so SmoothResizePixels only
    // gets sources of at least 2 x 2, with the row stride given in pixels.
    if (sw < 2 || sh < 2) {
        const MaskedPicture resized = SmoothResize(MaskedPicture::FromImages(src, QImage()), width, height);
        for (int y = 0; y < height; ++y)
            std::copy(resized.row(y), resized.row(y) + width, out.begin() + static_cast<ptrdiff_t>(y) * width);
        return;
    }
    SmoothResizePixels(reinterpret_cast<const uint32_t*>(src.constBits()), sw, sh, src.bytesPerLine() / 4, out.data(),
                       width, height, width);
}

QString DefaultOldFilmClipPath() { return ProgramDataFolder() + QStringLiteral("oldfilm.dat"); }

void ApplyOldFilmOverlay(QImage& frame, std::vector<TOLDLine>& lines, OldFilmClip* clip, EffectRandom& random) {
    // Other formats return at once, and their lines neither draw nor advance.
    if (frame.isNull() || (frame.format() != QImage::Format_RGB32 && frame.format() != QImage::Format_ARGB32)) return;
    const int W = frame.width(), H = frame.height();

    // The columns the scratches will cover, as they are before any is drawn.
    std::vector<int> columns;
    // Lines off the picture are left out, and sort plus unique keep one entry per column when
    // lines overlap, so each column is saved once.
    for (const TOLDLine& line : lines) {
        const int64_t c = line.Column();
        if (c >= 0 && c < W) columns.push_back(static_cast<int>(c));
    }
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    // saved holds H values per column, column after column: pixel (columns[k], y) sits at k * H +
    // y.
    std::vector<uint32_t> saved(columns.size() * static_cast<size_t>(H));
    for (int y = 0; y < H; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(frame.constScanLine(y));
        for (size_t k = 0; k < columns.size(); ++k) saved[k * static_cast<size_t>(H) + static_cast<size_t>(y)] = row[columns[k]];
    }

    std::vector<TOLDLine> kept, fresh;
    kept.reserve(lines.size());
    // Finished lines are replaced at the end of the list and kept lines stay in order: for A, B, C
    // where B finishes, the result is A, C, new.
    for (TOLDLine& line : lines) {
        line.Draw(frame);
        if (line.Finished)
            fresh.push_back(TOLDLine::Random(random, W));
        else
            kept.push_back(line);
    }
    kept.insert(kept.end(), fresh.begin(), fresh.end());
    lines = std::move(kept);

    // Speckle: each scratched byte comes back with the chance of being hit
    // by one of W x H picks among 3 x W x H bytes.
    if (!columns.empty()) {
        const double bytes = 3.0 * W * H, picks = static_cast<double>(W) * H;
        // expm1 and log1p keep precision where 1/bytes is tiny. For W = 2, H = 1 this gives 1 -
        // (5/6)^2 = 11/36, about 0.31; large frames approach 1 - e^(-1/3), about 0.28.
        const double chance = -std::expm1(picks * std::log1p(-1.0 / bytes));
        // The chance becomes a 32-bit fixed-point threshold.
        const uint64_t threshold = static_cast<uint64_t>(std::ldexp(chance, 32));
        for (int y = 0; y < H; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(frame.scanLine(y));
            for (size_t k = 0; k < columns.size(); ++k) {
                const uint32_t original = saved[k * static_cast<size_t>(H) + static_cast<size_t>(y)];
                uint32_t& pixel = row[columns[k]];
                // One 64-bit draw serves all three channels at 21 bits each, and shifting a draw
                // left by 11 puts it on the same 32-bit scale as threshold.
                const uint64_t r = random.Next();
                for (int channel = 0; channel < 3; ++channel) {
                    const uint64_t draw = (r >> (channel * 21)) & 0x1FFFFFu;  // 21 bits each
                    if ((draw << 11) < threshold) {
                        // Only this channel's B, G or R byte comes back; the top byte stays as
                        // drawn.
                        const uint32_t mask = 0xFFu << (8 * channel);
                        pixel = (pixel & ~mask) | (original & mask);
                    }
                }
            }
        }
    }

    // Advance may close a broken clip, after which later frames skip the blend; the film is passed
    // with a stride of W pixels.
    if (clip && clip->IsOpen() && clip->Advance(W, H)) ApplyFilmBlend(frame, clip->Film().data(), W);
}

}  // namespace corvane
