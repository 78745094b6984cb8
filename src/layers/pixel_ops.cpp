/*
 * Blends a picture whose top byte holds an opacity mask onto 32-bit Qt frames: placed plainly,
 * turned about a point, tiled in a square, or tiled and turned. It also resizes and tiles such
 * pictures into new ones. Each compositing entry clamps opacity, checks the frame format and clips
 * to the frame, then picks the blend mode once through WithMode, so each mode gets its own inner
 * loop. For each pixel the effective alpha is mask + opacity - 255, and CompositePixel moves the
 * frame pixel toward the picture colour or toward its blend with the frame. Turned placements
 * share RotatedWalk, which steps fixed-point source coordinates and reads columns and rows through
 * AxisTable index tables.
 */
#include "layers/pixel_ops.h"

#include "layers/numeric.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) && !defined(CORVANE_NO_SIMD)
#include <emmintrin.h>
#endif

namespace corvane {

namespace {

// Mode is a compile-time blend constant, and an unknown one returns s as normal does. Divisions
// truncate: for multiply, 200 over 100 gives 20000 / 255 = 78.
template <int Mode>
inline int Blend(int s, int d) {
    if constexpr (Mode == kBlendLinearDodge) {
        return std::min(s + d, 255);
    } else if constexpr (Mode == kBlendLinearBurn) {
        // Linear burn is s + d - 255 floored at 0; for example 100 and 200 give 45.
        return s + d >= 255 ? s + d - 255 : 0;
    } else if constexpr (Mode == kBlendMultiply) {
        return d * s / 255;
    } else if constexpr (Mode == kBlendScreen) {
        return s + d - d * s / 255;
    } else if constexpr (Mode == kBlendLighten) {
        return std::max(s, d);
    } else if constexpr (Mode == kBlendDarken) {
        return std::min(s, d);
    } else if constexpr (Mode == kBlendExclusion) {
        return s + d - s * d / 128;
    } else if constexpr (Mode == kBlendDifference) {
        return s > d ? s - d : d - s;
    } else {
        return s;
    }
}

// d + ((a * (s - d)) >> 8) on the B, G, R bytes of two pixels, the shift
// rounding toward minus infinity; the fourth byte of `dst` is kept.
inline uint32_t MoveToward(uint32_t src, uint32_t dst, int a) {
#if defined(__SSE2__) && !defined(CORVANE_NO_SIMD)
    // Bytes are widened to 16-bit lanes so that s - d (-255..255) times a (up to ±65025) can be
    // formed. The fourth byte goes through too but is replaced at the end.
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(dst)), zero);
    const __m128i diff = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(src)), zero), d);
    const __m128i alpha = _mm_set1_epi16(static_cast<short>(a));
    // The 32-bit products shifted right by 8 fit in 16 bits: their high
    // half's low byte over their low half's high byte.
    const __m128i shifted = _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epi16(diff, alpha), 8),
                                         _mm_srli_epi16(_mm_mullo_epi16(diff, alpha), 8));
    // Adding d brings each lane back into 0..255, and the unsigned pack narrows the lanes to
    // bytes. For example d = 100, s = 200, a = 128 gives 100 + 50 = 150.
    const uint32_t moved = static_cast<uint32_t>(
        _mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(d, shifted), zero)));
    return (moved & 0x00FFFFFFu) | (dst & 0xFF000000u);
#else
    uint32_t out = dst & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int s = static_cast<int>((src >> shift) & 0xFF), d = static_cast<int>((dst >> shift) & 0xFF);
        // Even a = 255 stops one short going up (s = 255, d = 0 gives 65025 >> 8 = 254). Going
        // down it reaches the end because the shift floors: s = 0, d = 255 gives 255 + (-65025 >>
        // 8) = 0.
        out |= static_cast<uint32_t>(d + ((a * (s - d)) >> 8)) << shift;
    }
    return out;
#endif
}

// The frame pixel `dst` after blending the colour of `src` in with the
// effective alpha `a` (1..255). The fourth byte of `dst` is kept.
template <int Mode>
inline uint32_t CompositePixel(uint32_t src, uint32_t dst, int a) {
    // Other modes first blend each colour byte with the frame byte, then move toward that blend by
    // a, so a low alpha leaves the frame mostly as it was.
    if constexpr (Mode == kBlendNormal) {
        return MoveToward(src, dst, a);
    } else {
        uint32_t combined = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int s = static_cast<int>((src >> shift) & 0xFF), d = static_cast<int>((dst >> shift) & 0xFF);
            combined |= static_cast<uint32_t>(Blend<Mode>(s, d)) << shift;
        }
        return MoveToward(combined, dst, a);
    }
}

// Calls f.template operator()<Mode>() with the blend mode as a constant.
template <class F>
void WithMode(int32_t mode, F&& f) {
    // Turns a run-time mode into a template argument so that Blend is inlined in each mode's loop.
    // Values not listed, kBlendNormal included, take the normal path.
    switch (mode) {
        case kBlendLinearDodge: f.template operator()<kBlendLinearDodge>(); break;
        case kBlendLinearBurn: f.template operator()<kBlendLinearBurn>(); break;
        case kBlendMultiply: f.template operator()<kBlendMultiply>(); break;
        case kBlendScreen: f.template operator()<kBlendScreen>(); break;
        case kBlendLighten: f.template operator()<kBlendLighten>(); break;
        case kBlendDarken: f.template operator()<kBlendDarken>(); break;
        case kBlendExclusion: f.template operator()<kBlendExclusion>(); break;
        case kBlendDifference: f.template operator()<kBlendDifference>(); break;
        default: f.template operator()<kBlendNormal>(); break;
    }
}

// Callers use this only after UsableFrame has passed the frame, so each scan line can be read as
// uint32_t pixels.
uint32_t* FrameRow(QImage& frame, int y) { return reinterpret_cast<uint32_t*>(frame.scanLine(y)); }

// Gaps wider than any frame all look the same; the bound keeps the tile
// period within int.
int TileGapOf(int gap) { return std::clamp(gap, 0, 1 << 24); }

// Only the two 0xAARRGGBB formats are drawn on. For Format_ARGB32 the frame's alpha byte is kept
// by MoveToward.
bool UsableFrame(const QImage& frame) {
    return !frame.isNull() && (frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32);
}

// Index tables that turn a sample position into a picture column or row.
// Entry k is for position k - 1, so that the neighbours of positions -1 and
// `extent` - 1 (the edges of a bilinear sample) have entries; positions are
// clamped to the extent, then folded onto the tile period. A position in a
// tile gap maps to `blockSize`, the picture's zero padding.
std::vector<int> AxisTable(int extent, int blockSize, int period) {
    // extent and period must be positive for the clamp and the modulo, and callers check this
    // first. Worked example: extent 5, blockSize 2, period 3 (gap 1). Positions -1..5 clamp to
    // 0,0,1,2,3,4,4 and fold to 0,0,1,2,0,1,1. The 2 is a gap position and becomes blockSize, so
    // the table is [0,0,1,2,0,1,1].
    std::vector<int> table(static_cast<size_t>(extent) + 2);
    for (int k = 0; k < extent + 2; ++k) {
        const int pos = std::clamp(k - 1, 0, extent - 1);
        const int folded = pos % period;
        table[static_cast<size_t>(k)] = folded < blockSize ? folded : blockSize;
    }
    return table;
}

// The four neighbours p00 (top left), p10, p01, p11 mixed by the 7-bit
// fractions fx, fy (0..127) with weights that add up to 16384, each of the
// four bytes rounded: (sum + 8192) >> 14.
inline uint32_t Bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy) {
    // The four weights always add up to 128 * 128. For example fx = 64, fy = 0 gives w00 = w10 =
    // 8192, so bytes 100 and 201 give (301 * 8192 + 8192) >> 14 = 151. All four bytes are mixed,
    // mask included.
    const uint32_t w00 = (128 - fx) * (128 - fy), w10 = fx * (128 - fy), w01 = (128 - fx) * fy, w11 = fx * fy;
#if defined(__SSE2__) && !defined(CORVANE_NO_SIMD)
    const __m128i zero = _mm_setzero_si128();
    // Each pixel's bytes are widened and interleaved with its right neighbour's, so one madd forms
    // w00 * p00 + w10 * p10 per channel in a 32-bit lane. Weights of at most 16384 fit its signed
    // 16-bit operands.
    const __m128i top = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p00)), zero),
                                           _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p10)), zero));
    const __m128i bottom = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p01)), zero),
                                              _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p11)), zero));
    __m128i sum = _mm_add_epi32(_mm_madd_epi16(top, _mm_set1_epi32(static_cast<int>(w00 | (w10 << 16)))),
                                _mm_madd_epi16(bottom, _mm_set1_epi32(static_cast<int>(w01 | (w11 << 16)))));
    // Sums are at most 255 * 16384 + 8192, so after the shift every lane is at most 255 and the
    // packs only narrow it.
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(8192)), 14);
    const __m128i packed = _mm_packs_epi32(sum, zero);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, zero)));
#else
    // Two channels per 64-bit word, 32 bits apart.
    constexpr uint64_t kRound = (uint64_t(8192) << 32) | 8192u;
    // Each 32-bit half of a word collects at most 255 * 16384 + 8192, so no carry reaches the
    // channel above it.
    const auto even = [](uint32_t p) { return uint64_t(p & 0xFF) | (uint64_t((p >> 16) & 0xFF) << 32); };
    const auto odd = [](uint32_t p) { return uint64_t((p >> 8) & 0xFF) | (uint64_t(p >> 24) << 32); };
    const uint64_t br = even(p00) * w00 + even(p10) * w10 + even(p01) * w01 + even(p11) * w11 + kRound;
    const uint64_t gm = odd(p00) * w00 + odd(p10) * w10 + odd(p01) * w01 + odd(p11) * w11 + kRound;
    return static_cast<uint32_t>((br >> 14) & 0xFF) | (static_cast<uint32_t>((gm >> 14) & 0xFF) << 8) |
           (static_cast<uint32_t>((br >> 46) & 0xFF) << 16) | (static_cast<uint32_t>((gm >> 46) & 0xFF) << 24);
#endif
}

// Describes a turn: which source point lands on which frame point, the turn's sine and cosine, and
// the source area outside which samples are dropped.
struct RotationSetup {
    double originX, originY;  // frame point the source origin sits on
    double sourceX, sourceY;  // source point put on the frame point
    double sin, cos;
    int extentX, extentY;  // source size that samples must fall inside
};

// Walks rows y0..y1-1 and columns x0..x1-1 of the destination, maps each
// pixel centre into the source and hands the bilinear sample of every
// pixel that falls inside it to sink(row, x, sample); `row` comes from
// rowOf(y).
template <class RowOf, class Sink>
void RotatedWalk(const MaskedPicture& pic, const RotationSetup& r, const std::vector<int>& cols,
                 const std::vector<int>& rows, int x0, int x1, int y0, int y1, RowOf&& rowOf, Sink&& sink) {
    // u and v are source positions whose integer part is the left or top neighbour of the bilinear
    // sample and whose top seven fraction bits are its weight.
    constexpr double kOne = 4294967296.0;  // 32.32 fixed point
    const int64_t stepU = std::llround(r.cos * kOne);
    const int64_t stepV = std::llround(r.sin * kOne);
    const uint64_t limitU = static_cast<uint64_t>(r.extentX) << 32;
    const uint64_t limitV = static_cast<uint64_t>(r.extentY) << 32;
    constexpr int64_t kHalf = int64_t(1) << 31;
    // Both tables are offset by one entry so that index -1 (the left or top neighbour of an edge
    // sample) is valid.
    const int* colTable = cols.data() + 1;
    std::vector<const uint32_t*> rowPtr(rows.size());
    // Row pointers are looked up once per table entry instead of once per pixel; entries for the
    // padding row read zero pixels.
    for (size_t k = 0; k < rows.size(); ++k) rowPtr[k] = pic.row(rows[k]);
    const uint32_t* const* rowTable = rowPtr.data() + 1;

    for (int y = y0; y < y1; ++y) {
        // Frame pixel centres sit at +0.5. The -0.5 on the source side makes the position an
        // offset from source pixel centres, so a point on a centre samples that pixel alone.
        const double dy = y + 0.5 - r.originY;
        const double dx = x0 + 0.5 - r.originX;
        // Inverse of the counter-clockwise turn: source = R(-angle) * offset.
        const double su = dx * r.cos - dy * r.sin + r.sourceX - 0.5;
        const double sv = dy * r.cos + dx * r.sin + r.sourceY - 0.5;
        // Each row restarts from doubles, so the rounding in stepU and stepV builds up only along
        // one row.
        int64_t u = std::llround(su * kOne);
        int64_t v = std::llround(sv * kOne);
        uint32_t* dst = rowOf(y);
        for (int x = x0; x < x1; ++x, u += stepU, v += stepV) {
            // Adding a half and casting to unsigned makes one compare per axis: only positions in
            // [-0.5, extent - 0.5) pass, since negatives wrap to huge values. With extent 4, 3.4
            // passes and 3.5 is dropped.
            if (static_cast<uint64_t>(u + kHalf) >= limitU || static_cast<uint64_t>(v + kHalf) >= limitV) continue;
            // The shift floors (C++20 signed shift), so a position in [-0.5, 0) gives i = -1. i +
            // 1 is then at most extent, which the extent + 2 table entries cover.
            const int i = static_cast<int>(u >> 32);
            const int j = static_cast<int>(v >> 32);
            // Bits 25..31 of u are the top seven bits of its fraction: 2.75 gives i = 2, fx = 96.
            const uint32_t fx = static_cast<uint32_t>(u >> 25) & 127u;
            const uint32_t fy = static_cast<uint32_t>(v >> 25) & 127u;
            const int c0 = colTable[i], c1 = colTable[i + 1];
            const uint32_t* row0 = rowTable[j];
            const uint32_t* row1 = rowTable[j + 1];
            sink(dst, x, Bilinear(row0[c0], row0[c1], row1[c0], row1[c1], fx, fy));
        }
    }
}

template <int Mode>
void RotatedLoop(QImage& frame, const MaskedPicture& pic, const RotationSetup& r, const std::vector<int>& cols,
                 const std::vector<int>& rows, int x0, int x1, int y0, int y1, int opacity) {
    RotatedWalk(
        pic, r, cols, rows, x0, x1, y0, y1, [&frame](int y) { return FrameRow(frame, y); },
        [opacity](uint32_t* dst, int x, uint32_t sample) {
            // Opacity is subtracted from the mask rather than multiplied into it. Mask 255 with
            // opacity 128 gives 128; mask 100 with opacity 128 gives -27, which leaves the pixel
            // untouched.
            const int a = static_cast<int>(sample >> 24) + opacity - 255;
            if (a > 0) dst[x] = CompositePixel<Mode>(sample, dst[x], a);
        });
}

// The square's centre (side/2, side/2) is set on (centreX, centreY), and only samples inside the
// side × side square are kept.
RotationSetup TiledSetup(int side, double centreX, double centreY, double degrees) {
    const SinCos sc = SinCosDegrees(degrees);
    return {centreX, centreY, side / 2.0, side / 2.0, static_cast<double>(sc.sin), static_cast<double>(sc.cos),
            side, side};
}

}  // namespace

// result starts as s, but every branch of WithMode overwrites it.
int BlendChannel(int32_t mode, int s, int d) {
    int result = s;
    WithMode(mode, [&]<int Mode>() { result = Blend<Mode>(s, d); });
    return result;
}

// Negative sizes become 0. The buffer holds (width+1) * (height+1) zero pixels, and AxisTable
// sends gap positions to index width or height, which therefore read as fully transparent.
MaskedPicture::MaskedPicture(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_ + 1) * static_cast<size_t>(height_ + 1), 0u) {}

// Colour goes into the low three bytes and the mask into the top byte. A null picture gives an
// empty result, a null mask gives 255 everywhere, and pixels outside a smaller mask get 0.
MaskedPicture MaskedPicture::FromImages(const QImage& picture, const QImage& mask) {
    if (picture.isNull()) return {};
    const QImage colour = picture.format() == QImage::Format_RGB32 ? picture
                                                                     : picture.convertToFormat(QImage::Format_RGB32);
    MaskedPicture out(colour.width(), colour.height());
    const bool greyMask = mask.format() == QImage::Format_Grayscale8;
    // Masks that are not grey are converted to RGB32 and their green byte (bits 8..15) is taken,
    // so 0xFF204080 gives 0x40.
    const QImage maskRgb = mask.isNull() || greyMask ? mask : mask.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height_; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(colour.constScanLine(y));
        uint32_t* dst = out.row(y);
        for (int x = 0; x < out.width_; ++x) {
            uint32_t m = 0;
            if (mask.isNull()) {
                m = 255;
            } else if (y < maskRgb.height() && x < maskRgb.width()) {
                m = greyMask ? maskRgb.constScanLine(y)[x]
                             : (reinterpret_cast<const uint32_t*>(maskRgb.constScanLine(y))[x] >> 8) & 0xFF;
            }
            dst[x] = (src[x] & 0x00FFFFFFu) | (m << 24);
        }
    }
    return out;
}

void SmoothResizePixels(const uint32_t* source, int sw, int sh, ptrdiff_t sourceStride, uint32_t* target, int width,
                        int height, ptrdiff_t targetStride) {
    // The weights of SmoothResize: 15-bit fractions whose four products add
    // up to 32768. All but the top-left one stay below 32768, and that one
    // reaches it only where both fractions are 0 (the pixel is copied), so
    // the others fit the signed 16-bit multiply-add.
    const int64_t stepX = (int64_t(sw - 1) * 32768) / width;
    // The steps are 17.15 fixed point spanning sw - 1 source pixels over width targets, so the
    // last target stops short of the last source pixel. With sw = 3 and width = 4 the step is
    // 16384, giving positions 0, 0.5, 1.0, 1.5. width and height must be positive because they are
    // divisors.
    const int64_t stepY = (int64_t(sh - 1) * 32768) / height;
    std::vector<int> ix(static_cast<size_t>(width));
    std::vector<uint32_t> fx(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        const int64_t s = x * stepX;
        ix[static_cast<size_t>(x)] = static_cast<int>(s >> 15);
        fx[static_cast<size_t>(x)] = static_cast<uint32_t>(s & 0x7FFF);
    }
    for (int y = 0; y < height; ++y) {
        const int64_t s = y * stepY;
        const int iy = static_cast<int>(s >> 15);
        const uint32_t fy = static_cast<uint32_t>(s & 0x7FFF);
        const uint32_t* r1 = source + static_cast<ptrdiff_t>(iy) * sourceStride;
        // The second row and column are clamped to the last one, which a position in the last
        // pixel or a source one pixel high or wide needs.
        const uint32_t* r2 = source + static_cast<ptrdiff_t>(std::min(iy + 1, sh - 1)) * sourceStride;
        uint32_t* dst = target + static_cast<ptrdiff_t>(y) * targetStride;
        for (int x = 0; x < width; ++x) {
            const int i = ix[static_cast<size_t>(x)];
            const int i2 = std::min(i + 1, sw - 1);
            const uint32_t f = fx[static_cast<size_t>(x)];
            // Zero fractions copy the pixel, which keeps w11 = 32768 out of the signed 16-bit
            // multiply-add.
            if (f == 0 && fy == 0) {
                dst[x] = r1[i];
                continue;
            }
            // For example f = fy = 16384 gives w22 = 8192 and w21 = w12 = w11 = 8192. The four
            // weights always total 32768, and the >> 15 below truncates rather than rounds.
            const uint32_t w22 = (f * fy) >> 15;
            const uint32_t w21 = f - w22;
            const uint32_t w12 = fy - w22;
            const uint32_t w11 = 32768 - f - fy + w22;
#if defined(__SSE2__) && !defined(CORVANE_NO_SIMD)
            const __m128i zero = _mm_setzero_si128();
            auto wide = [&zero](uint32_t p) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), zero); };
            const __m128i top = _mm_unpacklo_epi16(wide(r1[i]), wide(r1[i2]));
            const __m128i bottom = _mm_unpacklo_epi16(wide(r2[i]), wide(r2[i2]));
            const __m128i sum =
                _mm_add_epi32(_mm_madd_epi16(top, _mm_set1_epi32(static_cast<int>(w11 | (w21 << 16)))),
                              _mm_madd_epi16(bottom, _mm_set1_epi32(static_cast<int>(w12 | (w22 << 16)))));
            const __m128i packed = _mm_packs_epi32(_mm_srli_epi32(sum, 15), zero);
            dst[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, zero)));
#else
            const uint32_t p11 = r1[i], p21 = r1[i2], p12 = r2[i], p22 = r2[i2];
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t c = (((p11 >> shift) & 0xFF) * w11 + ((p21 >> shift) & 0xFF) * w21 +
                                    ((p12 >> shift) & 0xFF) * w12 + ((p22 >> shift) & 0xFF) * w22) >>
                                   15;
                // All four bytes are resized, mask included. Because the weights total 32768, each
                // channel is at most 255 before the clamp.
                result |= std::min<uint32_t>(c, 255) << shift;
            }
            dst[x] = result;
#endif
        }
    }
}


// An empty source or target gives the all-zero width × height picture from the constructor.
MaskedPicture SmoothResize(const MaskedPicture& source, int width, int height) {
    MaskedPicture out(width, height);
    if (source.isEmpty() || out.isEmpty()) return out;
    const int sw = source.width(), sh = source.height();
    // A source one pixel wide or high takes nearest sampling on both axes: sw = 3 with width = 6
    // picks columns 0,0,1,1,2,2.
    if (sw == 1 || sh == 1) {
        for (int y = 0; y < height; ++y) {
            const uint32_t* src = source.row(static_cast<int>(int64_t(y) * sh / height));
            uint32_t* dst = out.row(y);
            for (int x = 0; x < width; ++x) dst[x] = src[int64_t(x) * sw / width];
        }
        return out;
    }
    SmoothResizePixels(source.row(0), sw, sh, source.stride(), out.row(0), width, height, out.stride());
    return out;
}

// Places the picture unturned with its top-left at (x, y). Opacity 0, an empty picture or an
// unusable frame draws nothing.
void CompositePlain(QImage& frame, const MaskedPicture& picture, int x, int y, int opacity, int32_t mode) {
    opacity = std::clamp(opacity, 0, 255);
    if (opacity == 0 || picture.isEmpty() || !UsableFrame(frame)) return;
    // The far edges are computed in 64 bits so that a large x or y cannot overflow before clipping
    // to the frame.
    const int x0 = std::max(x, 0), x1 = static_cast<int>(std::min<int64_t>(int64_t(x) + picture.width(), frame.width()));
    const int y0 = std::max(y, 0), y1 = static_cast<int>(std::min<int64_t>(int64_t(y) + picture.height(), frame.height()));
    if (x0 >= x1 || y0 >= y1) return;
    WithMode(mode, [&]<int Mode>() {
        for (int fy = y0; fy < y1; ++fy) {
            const uint32_t* src = picture.row(fy - y) + (x0 - x);
            uint32_t* dst = FrameRow(frame, fy);
            for (int fx = x0; fx < x1; ++fx, ++src) {
                const int a = static_cast<int>(*src >> 24) + opacity - 255;
                if (a > 0) dst[fx] = CompositePixel<Mode>(*src, dst[fx], a);
            }
        }
    });
}

// Places the picture with its top-left corner on (originX, originY), turned by degrees and sampled
// bilinearly.
void CompositeRotated(QImage& frame, const MaskedPicture& picture, double originX, double originY, double degrees,
                      int opacity, int32_t mode) {
    opacity = std::clamp(opacity, 0, 255);
    if (opacity == 0 || picture.isEmpty() || !UsableFrame(frame)) return;
    const SinCos sc = SinCosDegrees(degrees);
    RotationSetup r{originX, originY, 0, 0, static_cast<double>(sc.sin), static_cast<double>(sc.cos),
                    picture.width(), picture.height()};
    // Only the frame pixels under the turned picture can take a sample.
    double minX = originX, maxX = originX, minY = originY, maxY = originY;
    for (const auto& [cx, cy] : {std::pair<double, double>{double(picture.width()), 0.0},
                                 {0.0, double(picture.height())},
                                 {double(picture.width()), double(picture.height())}}) {
        // This is the forward turn, the inverse of RotatedWalk's mapping; these three corners
        // together with the origin give the bounding box.
        const double px = originX + cx * r.cos + cy * r.sin;
        const double py = originY + cy * r.cos - cx * r.sin;
        minX = std::min(minX, px), maxX = std::max(maxX, px);
        minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
    // One pixel of margin is added on each side, then clamped to the frame, so a picture wholly
    // off the frame ends with x0 >= x1 and returns.
    const int x0 = static_cast<int>(std::clamp(std::floor(minX) - 1, 0.0, double(frame.width())));
    const int x1 = static_cast<int>(std::clamp(std::ceil(maxX) + 1, 0.0, double(frame.width())));
    const int y0 = static_cast<int>(std::clamp(std::floor(minY) - 1, 0.0, double(frame.height())));
    const int y1 = static_cast<int>(std::clamp(std::ceil(maxY) + 1, 0.0, double(frame.height())));
    if (x0 >= x1 || y0 >= y1) return;
    // Period and block size both equal the extent, so these tables only clamp positions to the
    // picture's edges.
    const std::vector<int> cols = AxisTable(picture.width(), picture.width(), picture.width());
    const std::vector<int> rows = AxisTable(picture.height(), picture.height(), picture.height());
    WithMode(mode, [&]<int Mode>() { RotatedLoop<Mode>(frame, picture, r, cols, rows, x0, x1, y0, y1, opacity); });
}

// Fills a side × side square at (x, y), unturned, with copies of block spaced by gap and starting
// at the square's top-left. Gap pixels read the zero padding and are skipped.
void CompositeTiled(QImage& frame, const MaskedPicture& block, int gap, int side, int x, int y, int opacity,
                    int32_t mode) {
    opacity = std::clamp(opacity, 0, 255);
    gap = TileGapOf(gap);
    if (opacity == 0 || block.isEmpty() || side <= 0 || !UsableFrame(frame)) return;
    const int x0 = std::max(x, 0), x1 = static_cast<int>(std::min<int64_t>(int64_t(x) + side, frame.width()));
    const int y0 = std::max(y, 0), y1 = static_cast<int>(std::min<int64_t>(int64_t(y) + side, frame.height()));
    if (x0 >= x1 || y0 >= y1) return;
    const std::vector<int> cols = AxisTable(side, block.width(), block.width() + gap);
    const std::vector<int> rows = AxisTable(side, block.height(), block.height() + gap);
    WithMode(mode, [&]<int Mode>() {
        for (int fy = y0; fy < y1; ++fy) {
            // Table entries are indexed by position + 1, where the position is taken from the
            // square's corner (x, y).
            const uint32_t* src = block.row(rows[static_cast<size_t>(fy - y + 1)]);
            uint32_t* dst = FrameRow(frame, fy);
            for (int fx = x0; fx < x1; ++fx) {
                const uint32_t s = src[cols[static_cast<size_t>(fx - x + 1)]];
                const int a = static_cast<int>(s >> 24) + opacity - 255;
                if (a > 0) dst[fx] = CompositePixel<Mode>(s, dst[fx], a);
            }
        }
    });
}

// The same tiled square, turned about its centre placed at (centreX, centreY). The whole frame is
// walked, and RotatedWalk drops pixels outside the square.
void CompositeTiledRotated(QImage& frame, const MaskedPicture& block, int gap, int side, double centreX,
                           double centreY, double degrees, int opacity, int32_t mode) {
    opacity = std::clamp(opacity, 0, 255);
    gap = TileGapOf(gap);
    if (opacity == 0 || block.isEmpty() || side <= 0 || !UsableFrame(frame)) return;
    const RotationSetup r = TiledSetup(side, centreX, centreY, degrees);
    const std::vector<int> cols = AxisTable(side, block.width(), block.width() + gap);
    const std::vector<int> rows = AxisTable(side, block.height(), block.height() + gap);
    WithMode(mode, [&]<int Mode>() {
        RotatedLoop<Mode>(frame, block, r, cols, rows, 0, frame.width(), 0, frame.height(), opacity);
    });
}

// The turned tiled square is copied without blending into a new picture; pixels outside it stay
// zero.
MaskedPicture TiledRotatedSamples(const MaskedPicture& block, int gap, int side, double centreX, double centreY,
                                  double degrees, int width, int height) {
    MaskedPicture out(width, height);
    gap = TileGapOf(gap);
    if (block.isEmpty() || side <= 0 || out.isEmpty()) return out;
    const RotationSetup r = TiledSetup(side, centreX, centreY, degrees);
    const std::vector<int> cols = AxisTable(side, block.width(), block.width() + gap);
    const std::vector<int> rows = AxisTable(side, block.height(), block.height() + gap);
    RotatedWalk(
        block, r, cols, rows, 0, width, 0, height, [&out](int y) { return out.row(y); },
        [](uint32_t* dst, int x, uint32_t sample) { dst[x] = sample; });
    return out;
}

// The unturned tiled square as a new side × side picture; a side of 0 or less gives an empty
// picture.
MaskedPicture TileSquare(const MaskedPicture& block, int gap, int side) {
    MaskedPicture out(side, side);
    if (block.isEmpty() || out.isEmpty()) return out;
    gap = TileGapOf(gap);
    const std::vector<int> cols = AxisTable(side, block.width(), block.width() + gap);
    const std::vector<int> rows = AxisTable(side, block.height(), block.height() + gap);
    for (int y = 0; y < side; ++y) {
        const uint32_t* src = block.row(rows[static_cast<size_t>(y + 1)]);
        uint32_t* dst = out.row(y);
        for (int x = 0; x < side; ++x) dst[x] = src[cols[static_cast<size_t>(x + 1)]];
    }
    return out;
}

}  // namespace corvane
