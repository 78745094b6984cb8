#pragma once
// The old-film look's moving parts: the looping film clip and the overlay
// of scratches, speckle and film grain on one frame.
//
// Threads: neither class is thread-safe; the effect processor owns one of
// each and uses them under its lock.

#include "effects/effect_random.h"
#include "effects/old_line.h"
#include "layers/pixel_ops.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace corvane {

class FFDecoder;

// The grain clip, played two frames per processed frame and wrapped at its
// end.
class OldFilmClip {
public:
    OldFilmClip();
    ~OldFilmClip();
    OldFilmClip(const OldFilmClip&) = delete;
    OldFilmClip& operator=(const OldFilmClip&) = delete;

    // Opens the clip; false (and closed) when it cannot be opened or holds
    // no video.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const;
    // Back to the first frame.
    void Rewind();

    // Decodes the next frame and the one after it and keeps the second,
    // resized to width x height (ResizeFilmFrame), as Film(); starts over
    // at the end of the clip. A clip that gives no frame even from its start
    // is closed, and the result is false.
    bool Advance(int width, int height);
    // The film frame of the last Advance: width x height pixels, row after
    // row, 0xXXRRGGBB.
    const std::vector<uint32_t>& Film() const { return film_; }

private:
    bool DecodeOne();
    std::unique_ptr<FFDecoder> decoder_;
    std::vector<uint32_t> film_;
};

// `source` resized to width x height into `out` (row after row) with the
// arithmetic of SmoothResize (pixel_ops.h): the same B, G and R values; a
// source of that size already is copied as it is.
void ResizeFilmFrame(const QImage& source, int width, int height, std::vector<uint32_t>& out);

// Where the program keeps the clip: "oldfilm.dat" in the program's data
// folder (ProgramDataFolder: the build tree and an installed tree alike).
QString DefaultOldFilmClipPath();

// The old-film overlay of one frame (Format_RGB32 or ARGB32) in place: the
// scratch lines drawn and advanced (a finished line is replaced at the end
// of the list by a new random one), the scratches broken into speckle by
// putting back bytes of the frame as it was, then every channel blended
// with the clip's frame (FilmBlend) when the clip gives one.
//
// The speckle puts back each byte of the scratched pixels with the chance
// that one of W x H random picks among the frame's W x H x 3 bytes lands on
// it: 1 - (1 - 1/(3WH))^(WH), about 28 %. Bytes off the scratches are the
// frame's own and stay as they are.
void ApplyOldFilmOverlay(QImage& frame, std::vector<TOLDLine>& lines, OldFilmClip* clip, EffectRandom& random);

}  // namespace corvane
