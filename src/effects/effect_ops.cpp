/*
 * Applies the effects' per-pixel arithmetic in place on 32-bit images. Each Apply function first
 * checks the image with Usable and leaves any other image untouched. Where SSE2 is compiled in,
 * brightness, contrast, saturation, blur and the film blend do groups of four pixels in 16-bit
 * lanes, and a scalar loop with the same formula finishes the row. Blur, sharpen and emboss read
 * neighbours from the image they are writing, so the raster order of their loops is part of the
 * result. Noise takes its numbers from the caller's EffectRandom, whose state advances with every
 * channel drawn.
 */
#include "effects/effect_ops.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__) && !defined(CORVANE_NO_SIMD)
#include <emmintrin.h>
#define CORVANE_EFFECTS_SSE2 1
#endif

namespace corvane {

namespace {

// This mask selects the fourth byte of a pixel read as a 32-bit value. Operations mask it out of
// their result and put the old byte back.
constexpr uint32_t kFourth = 0xFF000000u;

// Every Apply function returns without change for a null image or any other format, because the
// code assumes four bytes per pixel.
bool Usable(const QImage& image) {
    return !image.isNull() && (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32);
}

uint32_t* Row(QImage& image, int y) { return reinterpret_cast<uint32_t*>(image.scanLine(y)); }

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

inline int B(uint32_t p) { return static_cast<int>(p & 0xFF); }
inline int G(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
inline int R(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
// The channels must already be in 0..255. Nothing masks them, so a larger value would spill into
// the next byte.
inline uint32_t Pack(uint32_t keep, int b, int g, int r) {
    return (keep & kFourth) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

// (p1 + p2 + p3 + p4) >> 2 per channel; the fourth byte comes from `keep`.
inline uint32_t Average4(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4, uint32_t keep) {
    // B and R are summed in separate 16-bit halves. Four bytes add up to at most 1020, which stays
    // below bit 16, so the two sums never carry into each other. The shift pulls some R bits down,
    // and the mask drops them. Example: B values 1, 2, 3 and 4 give 10 >> 2 = 2.
    const uint32_t lo = (p1 & 0x00FF00FFu) + (p2 & 0x00FF00FFu) + (p3 & 0x00FF00FFu) + (p4 & 0x00FF00FFu);
    const uint32_t mid = ((p1 >> 8) & 0xFFu) + ((p2 >> 8) & 0xFFu) + ((p3 >> 8) & 0xFFu) + ((p4 >> 8) & 0xFFu);
    return (keep & kFourth) | ((lo >> 2) & 0x00FF00FFu) | ((mid >> 2) << 8);
}

#ifdef CORVANE_EFFECTS_SSE2
// Runs `channels` on the B, G, R, X bytes of four pixels at a time, widened
// to 16-bit lanes (two pixels per vector: b g r x b g r x); the results are
// packed back with saturation to 0..255 and every pixel keeps its own fourth
// byte. Returns how many pixels of the row it did (a multiple of four).
template <class F>
int WideRow(uint32_t* row, int width, F&& channels) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i keepMask = _mm_set1_epi32(static_cast<int>(kFourth));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        // Unpacking puts pixels 0 and 1 in lo and pixels 2 and 3 in hi. The lambda also receives
        // the fourth bytes, and the mask throws away its results for them.
        const __m128i lo = channels(_mm_unpacklo_epi8(p, zero));
        const __m128i hi = channels(_mm_unpackhi_epi8(p, zero));
        const __m128i out =
            _mm_or_si128(_mm_andnot_si128(keepMask, _mm_packus_epi16(lo, hi)), _mm_and_si128(keepMask, p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
    }
    return x;
}
#endif

// One row of a blur pass whose source rows are not the row itself: every
// pixel reads `up` (already blurred) and `down` (not yet) only.
void BlurRowApart(uint32_t* dst, const uint32_t* up, const uint32_t* down, int W, int a) {
    auto at = [W](int x) { return std::clamp(x, 0, W - 1); };
    // The interior is where x - a and x + a both fall inside the row, so they need no clamping.
    // interiorEnd is kept at or after interiorBegin, so the edge loops never overlap when the
    // picture is narrower than 2a.
    const int interiorBegin = std::min(a, W), interiorEnd = std::max(interiorBegin, W - a);
    for (int x = 0; x < interiorBegin; ++x)
        dst[x] = Average4(up[at(x - a)], up[at(x + a)], down[at(x - a)], down[at(x + a)], dst[x]);
    int x = interiorBegin;
#ifdef CORVANE_EFFECTS_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i keepMask = _mm_set1_epi32(static_cast<int>(kFourth));
    // dst is never read as a neighbour here, so four pixels can be computed together and still
    // match the pixel-by-pixel order. A sum of four bytes fits a 16-bit lane and its quarter fits
    // a byte, so the pack saturates nothing.
    for (; x + 4 <= interiorEnd; x += 4) {
        auto load = [](const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        const __m128i a1 = load(up + x - a), a2 = load(up + x + a), a3 = load(down + x - a), a4 = load(down + x + a);
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a1, zero), _mm_unpacklo_epi8(a2, zero)),
                          _mm_add_epi16(_mm_unpacklo_epi8(a3, zero), _mm_unpacklo_epi8(a4, zero))),
            2);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a1, zero), _mm_unpackhi_epi8(a2, zero)),
                          _mm_add_epi16(_mm_unpackhi_epi8(a3, zero), _mm_unpackhi_epi8(a4, zero))),
            2);
        const __m128i old = load(dst + x);
        const __m128i result = _mm_or_si128(_mm_andnot_si128(keepMask, _mm_packus_epi16(lo, hi)),
                                            _mm_and_si128(keepMask, old));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), result);
    }
#endif
    for (; x < interiorEnd; ++x) dst[x] = Average4(up[x - a], up[x + a], down[x - a], down[x + a], dst[x]);
    for (x = interiorEnd; x < W; ++x)
        dst[x] = Average4(up[at(x - a)], up[at(x + a)], down[at(x - a)], down[at(x + a)], dst[x]);
}

// A row whose source rows include itself: strictly pixel after pixel.
void BlurRowInPlace(QImage& image, int y, int a) {
    const int W = image.width(), H = image.height();
    uint32_t* up = Row(image, std::clamp(y - a, 0, H - 1));
    uint32_t* down = Row(image, std::clamp(y + a, 0, H - 1));
    uint32_t* dst = Row(image, y);
    // One of up and down is dst itself here. dst[x] therefore reads pixels to its left that this
    // pass has already replaced, so the loop must run strictly left to right.
    for (int x = 0; x < W; ++x) {
        const int l = std::clamp(x - a, 0, W - 1), r = std::clamp(x + a, 0, W - 1);
        dst[x] = Average4(up[l], up[r], down[l], down[r], dst[x]);
    }
}

}  // namespace

void ApplyMirror(QImage& image) {
    if (!Usable(image)) return;
    const int W = image.width();
    for (int y = 0; y < image.height(); ++y) std::reverse(Row(image, y), Row(image, y) + W);
}

void ApplyFlip(QImage& image) {
    if (!Usable(image)) return;
    const int W = image.width(), H = image.height();
    // Only the first H / 2 rows swap, so the middle row of an odd height stays in place.
    for (int y = 0; y < H / 2; ++y) std::swap_ranges(Row(image, y), Row(image, y) + W, Row(image, H - 1 - y));
}

ChannelTable BrightnessTable(int b) {
    ChannelTable t{};
    for (int c = 0; c < 256; ++c) {
        int v = c;
        // Example: b = -128 turns c = 200 into 200 - (25600 >> 8) = 100. b = 128 turns c = 0 into
        // (128 * 255) >> 8 = 127.
        if (b < 0) v = c - ((c * std::abs(b)) >> 8);
        if (b > 0) v = c + ((b * (255 - c)) >> 8);
        t[static_cast<size_t>(c)] = static_cast<uint8_t>(Clamp255(v));
    }
    return t;
}

ChannelTable ContrastTable(int k) {
    ChannelTable t{};
    for (int c = 0; c < 256; ++c) {
        // Example with k = 128: c = 0 gives q = 64 and -64, clamped to 0; c = 255 gives q = 63 and
        // 318, clamped to 255; c = 127 gives q = 0. A negative k makes q negative and moves values
        // toward the middle instead.
        const int q = (std::abs(128 - c) * k) / 256;
        t[static_cast<size_t>(c)] = static_cast<uint8_t>(Clamp255(c <= 126 ? c - q : c + q));
    }
    return t;
}

void ApplyTable(QImage& image, const ChannelTable& table) {
    if (!Usable(image)) return;
    const uint8_t* t = table.data();
    const int W = image.width();
    for (int y = 0; y < image.height(); ++y) {
        uint32_t* row = Row(image, y);
        for (int x = 0; x < W; ++x) {
            const uint32_t p = row[x];
            row[x] = (p & kFourth) | (uint32_t(t[(p >> 16) & 0xFF]) << 16) | (uint32_t(t[(p >> 8) & 0xFF]) << 8) |
                     uint32_t(t[p & 0xFF]);
        }
    }
}

namespace {

// The rest of each row (after `done` pixels) through the table.
void TableTail(uint32_t* row, int done, int width, const ChannelTable& t) {
    for (int x = done; x < width; ++x) {
        const uint32_t p = row[x];
        row[x] = (p & kFourth) | (uint32_t(t[(p >> 16) & 0xFF]) << 16) | (uint32_t(t[(p >> 8) & 0xFF]) << 8) |
                 uint32_t(t[p & 0xFF]);
    }
}

}  // namespace

void ApplyBrightness(QImage& image, int b) {
    if (!Usable(image) || b == 0) return;
    const ChannelTable table = BrightnessTable(b);
#ifdef CORVANE_EFFECTS_SSE2
    if (b >= -255 && b <= 255) {
        // b > 0: c + ((b * (255 - c)) >> 8); b < 0: c - ((c * |b|) >> 8). The
        // products stay below 65536, so 16-bit lanes hold them exactly.
        const __m128i k = _mm_set1_epi16(static_cast<short>(std::abs(b)));
        const __m128i full = _mm_set1_epi16(255);
        for (int y = 0; y < image.height(); ++y) {
            uint32_t* row = Row(image, y);
            // The sign of b picks the lambda, since k holds only |b|. For |b| <= 255 the results
            // stay in 0..255, so the saturating pack gives what the table would. Example: b = 255
            // and c = 0 give (255 * 255) >> 8 = 254.
            const int done = b > 0 ? WideRow(row, image.width(), [&](__m128i c) {
                return _mm_add_epi16(c, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, c), k), 8));
            })
                                   : WideRow(row, image.width(), [&](__m128i c) {
                                         return _mm_sub_epi16(c, _mm_srli_epi16(_mm_mullo_epi16(c, k), 8));
                                     });
            TableTail(row, done, image.width(), table);
        }
        return;
    }
#endif
    ApplyTable(image, table);
}

void ApplyContrast(QImage& image, int k) {
    if (!Usable(image) || k == 0) return;
    const ChannelTable table = ContrastTable(k);
#ifdef CORVANE_EFFECTS_SSE2
    if (k >= -255 && k <= 255) {
        // q = (|128 - c| * |k|) >> 8 with the sign of k (truncation toward
        // zero); c - q up to 126, c + q from 127; packing clamps to 0..255.
        const __m128i magnitude = _mm_set1_epi16(static_cast<short>(std::abs(k)));
        const __m128i mid = _mm_set1_epi16(128);
        const __m128i split = _mm_set1_epi16(127);
        const bool negative = k < 0;
        for (int y = 0; y < image.height(); ++y) {
            uint32_t* row = Row(image, y);
            const int done = WideRow(row, image.width(), [&](__m128i c) {
                // d is |c - 128|, taken as the larger of the two signed differences. It is at most
                // 128, so d * |k| is at most 32640 and the 16-bit product is exact.
                const __m128i d = _mm_max_epi16(_mm_sub_epi16(c, mid), _mm_sub_epi16(mid, c));
                __m128i q = _mm_srli_epi16(_mm_mullo_epi16(d, magnitude), 8);
                // Lanes below 127 move down, the others up; a negative k the other way round.
                const __m128i down = _mm_cmplt_epi16(c, split);
                const __m128i flip = negative ? _mm_cmpeq_epi16(c, c) : _mm_setzero_si128();
                const __m128i subtract = _mm_xor_si128(down, flip);
                // x ^ -1 - (-1) is -x and x ^ 0 - 0 is x, so lanes with an all-ones mask are
                // negated. Shifting |q| and then negating matches the table's division toward zero
                // for a negative k.
                q = _mm_sub_epi16(_mm_xor_si128(q, subtract), subtract);  // negate where subtracting
                return _mm_add_epi16(c, q);
            });
            TableTail(row, done, image.width(), table);
        }
        return;
    }
#endif
    ApplyTable(image, table);
}

void ApplySaturation(QImage& image, int s) {
    if (!Usable(image)) return;
    // Example: s = 256 gives grey[v] = 256 and scaled[c] = c, so clamped[256 + c] is c and the
    // colour stays. s = 0 gives g + 256 and 0, so every channel becomes the grey g.
    s = std::clamp(s, 0, 510);
    // grey[g] + scaled[c] lies in -256..767; `clamped` is indexed from -256.
    std::array<int, 256> grey{}, scaled{};
    for (int v = 0; v < 256; ++v) {
        grey[static_cast<size_t>(v)] = v - ((s * v) >> 8) + 256;
        scaled[static_cast<size_t>(v)] = (s * v) >> 8;
    }
    std::array<uint8_t, 1024> clamped{};
    for (int i = 0; i < 1024; ++i) clamped[static_cast<size_t>(i)] = static_cast<uint8_t>(Clamp255(i - 256));
    std::array<uint8_t, 766> third{};
    for (int i = 0; i < 766; ++i) third[static_cast<size_t>(i)] = static_cast<uint8_t>(i / 3);
    const int W = image.width();
#ifdef CORVANE_EFFECTS_SSE2
    // (s * v) >> 8 as (s div 256) * v + ((s mod 256) * v) >> 8, which fits
    // 16-bit lanes; g = (B + G + R) div 3 as ((B + G + R) * 21846) >> 16,
    // exact for sums up to 765.
    const __m128i high = _mm_set1_epi16(static_cast<short>(s >> 8));
    const __m128i low = _mm_set1_epi16(static_cast<short>(s & 0xFF));
    const __m128i third16 = _mm_set1_epi16(21846);
    // Zeroes each pixel's fourth lane so it does not enter the B + G + R sum.
    const __m128i noFourth = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    auto scale = [&](__m128i v) { return _mm_add_epi16(_mm_mullo_epi16(v, high), _mm_srli_epi16(_mm_mullo_epi16(v, low), 8)); };
#endif
    for (int y = 0; y < image.height(); ++y) {
        uint32_t* row = Row(image, y);
        int done = 0;
#ifdef CORVANE_EFFECTS_SSE2
        auto greyOf = [&](__m128i c) {
            const __m128i v = _mm_and_si128(c, noFourth);
            // Swapping neighbouring lanes and adding gives B + G and R in each pair. Swapping the
            // pairs and adding again leaves B + G + R in all four lanes of the pixel.
            __m128i sum = _mm_add_epi16(v, _mm_shufflelo_epi16(_mm_shufflehi_epi16(v, 0xB1), 0xB1));
            sum = _mm_add_epi16(sum, _mm_shufflelo_epi16(_mm_shufflehi_epi16(sum, 0x4E), 0x4E));
            return _mm_mulhi_epu16(sum, third16);
        };
        if (s < 256)  // the common case, a single multiply per lane
            done = WideRow(row, W, [&](__m128i c) {
                const __m128i g = greyOf(c);
                return _mm_add_epi16(_mm_sub_epi16(g, _mm_srli_epi16(_mm_mullo_epi16(g, low), 8)),
                                     _mm_srli_epi16(_mm_mullo_epi16(c, low), 8));
            });
        else
            done = WideRow(row, W, [&](__m128i c) {
                const __m128i g = greyOf(c);
                // With s >= 256, high is 1, and v + ((low * v) >> 8) equals ((256 + low) * v) >> 8
                // exactly. The pack saturates negative lanes and lanes above 255, as the clamped
                // table does.
                return _mm_add_epi16(_mm_sub_epi16(g, scale(g)), scale(c));
            });
#endif
        for (int x = done; x < W; ++x) {
            const uint32_t p = row[x];
            const int b = B(p), g = G(p), r = R(p);
            const int base = grey[third[static_cast<size_t>(b + g + r)]];
            row[x] = Pack(p, clamped[static_cast<size_t>(base + scaled[static_cast<size_t>(b)])],
                          clamped[static_cast<size_t>(base + scaled[static_cast<size_t>(g)])],
                          clamped[static_cast<size_t>(base + scaled[static_cast<size_t>(r)])]);
        }
    }
}

void ApplyMosaic(QImage& image, int v) {
    if (!Usable(image) || v <= 0) return;
    const int W = image.width(), H = image.height();
    // reach is v div 2 rounded up. Example: v = 5 samples x0 + 3, inside its block. v = 1 samples
    // the next pixel diagonally, which is read before its own block is painted.
    const int64_t reach = int64_t(v) / 2 + v % 2;
    for (int64_t y0 = 0; y0 < H; y0 += v) {
        const int sy = static_cast<int>(std::min<int64_t>(y0 + reach, H - 1));
        const int y1 = static_cast<int>(std::min<int64_t>(y0 + v, H));
        for (int64_t x0 = 0; x0 < W; x0 += v) {
            const int sx = static_cast<int>(std::min<int64_t>(x0 + reach, W - 1));
            const int x1 = static_cast<int>(std::min<int64_t>(x0 + v, W));
            // The colour is read before the block is painted. Only its B, G and R are written, so
            // each pixel keeps its own fourth byte.
            const uint32_t colour = Row(image, sy)[sx];
            for (int y = static_cast<int>(y0); y < y1; ++y) {
                uint32_t* row = Row(image, y);
                for (int x = static_cast<int>(x0); x < x1; ++x) row[x] = (row[x] & kFourth) | (colour & ~kFourth);
            }
        }
    }
}

void ApplyBlur(QImage& image, int n) {
    if (!Usable(image) || n <= 0) return;
    const int W = image.width(), H = image.height();
    for (int a = n; a >= 1; --a) {
        for (int y = 0; y < H; ++y) {
            const int upY = std::clamp(y - a, 0, H - 1), downY = std::clamp(y + a, 0, H - 1);
            if (upY == y || downY == y)
                BlurRowInPlace(image, y, a);
            else
                BlurRowApart(Row(image, y), Row(image, upY), Row(image, downY), W, a);
        }
    }
}

void ApplySharpen(QImage& image, int a) {
    if (!Usable(image) || a <= 0) return;
    const int W = image.width(), H = image.height();
    auto at = [W](int x) { return std::clamp(x, 0, W - 1); };
    for (int y = 0; y < H; ++y) {
        const uint32_t* up = Row(image, std::clamp(y - a, 0, H - 1));
        const uint32_t* down = Row(image, std::clamp(y + a, 0, H - 1));
        uint32_t* mid = Row(image, y);
        // Because the pass works in place, neighbours to the left and in the row above are already
        // sharpened. Example: in a flat area (256c - 16 * 8c) / 128 = c, so a flat colour stays as
        // it is.
        for (int x = 0; x < W; ++x) {
            const int l = at(x - a), r = at(x + a);
            const uint32_t n[8] = {up[l], up[x], up[r], mid[l], mid[r], down[l], down[x], down[r]};
            int sb = 0, sg = 0, sr = 0;
            for (uint32_t p : n) sb += B(p), sg += G(p), sr += R(p);
            const uint32_t c = mid[x];
            mid[x] = Pack(c, Clamp255((256 * B(c) - 16 * sb) / 128), Clamp255((256 * G(c) - 16 * sg) / 128),
                          Clamp255((256 * R(c) - 16 * sr) / 128));
        }
    }
}

void ApplyEmboss(QImage& image) {
    if (!Usable(image)) return;
    const int W = image.width(), H = image.height();
    // Raster order reads every neighbour before it is replaced: it lies to
    // the right or below, or is the pixel itself in the last corner.
    for (int y = 0; y < H; ++y) {
        uint32_t* row = Row(image, y);
        const uint32_t* next = Row(image, std::min(y + 1, H - 1));
        for (int x = 0; x < W; ++x) {
            const uint32_t p = row[x];
            const uint32_t inv = ~next[std::min(x + 1, W - 1)];  // 255 - n in each byte
            // The floor of the byte-wise mean of p and 255 - n.
            const uint32_t mean = (p & inv) + (((p ^ inv) >> 1) & 0x7F7F7F7Fu);
            row[x] = (p & kFourth) | (mean & ~kFourth);
        }
    }
}

void ApplyNoise(QImage& image, int a, EffectRandom& random) {
    if (!Usable(image) || a <= 0) return;
    const uint32_t range = static_cast<uint32_t>(a);
    const int half = a / 2;
    std::array<uint8_t, 1024> clamped{};
    // The table is indexed from -512, so a channel plus an offset below 0 maps to 0 and above 255
    // maps to 255.
    for (int i = 0; i < 1024; ++i) clamped[static_cast<size_t>(i)] = static_cast<uint8_t>(Clamp255(i - 512));
    const int W = image.width();
    uint64_t bits = 0;
    bool spare = false;
    // bits and spare persist across pixels and rows. Draws therefore go blue, green, red for each
    // pixel in raster order, with one Next() for every two channels. Changing that order changes
    // the picture for a given random state.
    auto draw = [&]() -> int {
        // Two draws of 32 bits from each 64-bit number.
        if (!spare) {
            bits = random.Next();
            spare = true;
            return static_cast<int>(EffectRandom::Scale(static_cast<uint32_t>(bits), range));
        }
        spare = false;
        return static_cast<int>(EffectRandom::Scale(static_cast<uint32_t>(bits >> 32), range));
    };
    for (int y = 0; y < image.height(); ++y) {
        uint32_t* row = Row(image, y);
        for (int x = 0; x < W; ++x) {
            const uint32_t p = row[x];
            const int b = clamped[static_cast<size_t>(B(p) + draw() - half + 512)];
            const int g = clamped[static_cast<size_t>(G(p) + draw() - half + 512)];
            const int r = clamped[static_cast<size_t>(R(p) + draw() - half + 512)];
            row[x] = Pack(p, b, g, r);
        }
    }
}

int FilmBlend(int f, int s) {
    // Example: f = 200 and s = 100 give m = 78. Then (255 * -122) >> 8 = -122, so the result is
    // 200 - 122 = 78.
    const int m = f * s / 255;
    return f + ((255 * (m - f)) >> 8);
}

void ApplyFilmBlend(QImage& image, const uint32_t* film, int filmStride) {
    if (!Usable(image) || !film) return;
    // Since m <= f, (255 * (m - f)) >> 8 is m - f: the blend is m itself,
    // f * s div 255, which is (x + 1 + (x >> 8)) >> 8 for x = f * s.
    const int W = image.width();
    for (int y = 0; y < image.height(); ++y) {
        uint32_t* row = Row(image, y);
        // filmStride counts 32-bit pixels, not bytes, because it offsets a uint32_t pointer.
        const uint32_t* f = film + static_cast<ptrdiff_t>(y) * filmStride;
        int x = 0;
#ifdef CORVANE_EFFECTS_SSE2
        const __m128i zero = _mm_setzero_si128();
        const __m128i one = _mm_set1_epi16(1);
        const __m128i keepMask = _mm_set1_epi32(static_cast<int>(kFourth));
        auto blend = [&](__m128i a, __m128i b) {
            // The product of two bytes is at most 65025, and adding 1 and its high byte keeps it
            // below 65536, so unsigned 16-bit lanes hold it. Example: x = 20000 gives (20001 + 78)
            // >> 8 = 78, which is 20000 div 255.
            const __m128i prod = _mm_mullo_epi16(a, b);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(prod, one), _mm_srli_epi16(prod, 8)), 8);
        };
        for (; x + 4 <= W; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + x));
            const __m128i lo = blend(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero));
            const __m128i hi = blend(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero));
            const __m128i out = _mm_or_si128(_mm_andnot_si128(keepMask, _mm_packus_epi16(lo, hi)), _mm_and_si128(keepMask, p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
        }
#endif
        for (; x < W; ++x) {
            const uint32_t p = row[x], q = f[x];
            row[x] = Pack(p, FilmBlend(B(q), B(p)), FilmBlend(G(q), G(p)), FilmBlend(R(q), R(p)));
        }
    }
}

}  // namespace corvane
