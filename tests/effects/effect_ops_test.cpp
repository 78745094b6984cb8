// The pixel arithmetic of each effect, with the numbers it must give.
#include "effects/effect_ops.h"

#include "effect_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace corvane {
namespace {

using test::Ch;
using test::GreyPicture;
using test::Px;
using test::RandomPicture;

// Keeps the expected values of the saturation and sharpen formulas in the byte range, as the
// effects themselves must.
int Clamp(int v) { return std::clamp(v, 0, 255); }

// One pixel of every value 0..255 on each channel, in a row whose length is
// not a multiple of four (so both the wide and the single-pixel paths run).
QImage EveryValue() {
    QImage image(259, 1, QImage::Format_RGB32);
    for (int x = 0; x < 259; ++x) {
        const uint32_t v = static_cast<uint32_t>(x % 256);
        // Red runs 0..255, green the reverse and blue v * 7 wrapped to a byte, so one pixel's
        // channels differ; the last three pixels repeat values 0..2 to fill the odd tail.
        test::SetPx(image, x, 0, (v << 16) | (((255 - v) & 0xFF) << 8) | ((v * 7) & 0xFF));
    }
    return image;
}

TEST(EffectOps, BrightnessEdges) {
    struct Case {
        int b, in, out;
    };
    const Case cases[] = {
        {255, 0, 254},   // (255 * 255) >> 8
        {255, 255, 255},
        {255, 100, 254},  // 100 + (255 * 155 >> 8) = 100 + 154
        {-255, 255, 1},  // 255 - 254
        {-255, 0, 0},
        {100, 0, 99},
        {-100, 200, 122},  // 200 - (20000 >> 8) = 200 - 78
        {1, 0, 0},
    };
    // Each case checks the table entry for the input byte and then the image routine on a
    // one-pixel grey picture, so the table and the routine must agree.
    for (const Case& c : cases) {
        EXPECT_EQ(BrightnessTable(c.b)[static_cast<size_t>(c.in)], c.out) << c.b << " " << c.in;
        QImage image = GreyPicture(1, 1, {c.in});
        ApplyBrightness(image, c.b);
        // Px drops the fourth byte, and multiplying by 0x010101 puts the value on all three
        // channels.
        EXPECT_EQ(Px(image, 0, 0), static_cast<uint32_t>(c.out) * 0x010101u) << c.b << " " << c.in;
    }
}

TEST(EffectOps, ContrastEdges) {
    struct Case {
        int k, in, out;
    };
    const Case cases[] = {
        {255, 0, 0},    // 0 - 127, clamped
        {255, 100, 73},  // 100 - (28 * 255) div 256
        {255, 200, 255},  // 200 + 71, clamped
        {255, 126, 125},  // 126 - 1
        {255, 127, 127},  // 127 + (1 * 255) div 256 = 127
        {255, 128, 128},
        {-255, 0, 127},  // q = -(127): 0 - q
        {-255, 255, 129},  // 255 + (-126)
        {-100, 100, 110},  // q = -(2800 div 256) = -10, 100 + 10
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContrastTable(c.k)[static_cast<size_t>(c.in)], c.out) << c.k << " " << c.in;
        QImage image = GreyPicture(1, 1, {c.in});
        ApplyContrast(image, c.k);
        EXPECT_EQ(Px(image, 0, 0), static_cast<uint32_t>(c.out) * 0x010101u) << c.k << " " << c.in;
    }
}

// Every setting from -255 to 255 runs on a row holding every channel value; ApplyTable is the
// reference that the routine's wide path and its single-pixel tail must both match.
TEST(EffectOps, WideBrightnessAndContrastMatchTheirTablesForEveryValue) {
    const QImage source = EveryValue();
    for (int v = -255; v <= 255; ++v) {
        QImage wide = source.copy(), table = source.copy();
        ApplyBrightness(wide, v);
        ApplyTable(table, BrightnessTable(v));
        ASSERT_EQ(wide, table) << "brightness " << v;
        // The comma operator makes both assignments one statement.
        wide = source.copy(), table = source.copy();
        ApplyContrast(wide, v);
        ApplyTable(table, ContrastTable(v));
        ASSERT_EQ(wide, table) << "contrast " << v;
    }
}

TEST(EffectOps, SaturationFollowsTheGreyOfEachPixel) {
    // Saturation -255 (s = 0): every pixel becomes g = (B + G + R) div 3.
    QImage image = RandomPicture(37, 11, 1);
    const QImage before = image.copy();
    // ApplySaturation takes s directly, not the dialog setting; the effects test passes setting +
    // 255, so s = 0 means full grey.
    ApplySaturation(image, 0);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x) {
            const uint32_t p = Px(before, x, y);
            const int g = (Ch(p, 0) + Ch(p, 8) + Ch(p, 16)) / 3;
            ASSERT_EQ(Px(image, x, y), static_cast<uint32_t>(g) * 0x010101u) << x << "," << y;
        }
    // s = 256 leaves colours as they are.
    QImage same = before.copy();
    ApplySaturation(same, 256);
    EXPECT_EQ(same, before);
    // Every s against the formula, pixel by pixel.
    for (int s : {1, 100, 155, 255, 257, 300, 510}) {
        QImage out = before.copy();
        ApplySaturation(out, s);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 37; ++x) {
                const uint32_t p = Px(before, x, y), q = Px(out, x, y);
                const int g = (Ch(p, 0) + Ch(p, 8) + Ch(p, 16)) / 3;
                for (int shift : {0, 8, 16})
                    ASSERT_EQ(Ch(q, shift), Clamp(g - ((s * g) >> 8) + ((s * Ch(p, shift)) >> 8)))
                        << "s " << s << " at " << x << "," << y;
            }
    }
}

TEST(EffectOps, MosaicOfFourOnTenByTen) {
    // Blocks start at 0, 4 and 8; each takes the pixel at
    // min(start + 2, 9) of its block, so the last (2 wide) takes 9.
    QImage image(10, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) test::SetPx(image, x, y, static_cast<uint32_t>(y * 10 + x));
    ApplyMosaic(image, 4);
    const int sample[10] = {2, 2, 2, 2, 6, 6, 6, 6, 9, 9};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(Px(image, x, y), static_cast<uint32_t>(sample[y] * 10 + sample[x])) << x << "," << y;
    // Odd sizes take the pixel v div 2 + 1 in; 1 takes the next pixel down the diagonal.
    QImage three = GreyPicture(4, 1, {10, 20, 30, 40});
    // For size 3 the offset is 3 div 2 + 1 = 2: the block 0..2 takes pixel 2 (30), and the block
    // starting at 3 clamps 5 to 3 and takes 40.
    ApplyMosaic(three, 3);
    EXPECT_EQ(Px(three, 0, 0), 30u * 0x010101u);
    EXPECT_EQ(Px(three, 3, 0), 40u * 0x010101u);
    QImage one = GreyPicture(3, 2, {1, 2, 3, 4, 5, 6});
    // For size 1 the offset is 1, so each pixel takes its lower-right neighbour, clamped: (0,0)
    // takes (1,1) = 5, and (2,0) and (2,1) both take (2,1) = 6.
    ApplyMosaic(one, 1);
    const int expected[6] = {5, 6, 6, 5, 6, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Px(one, i % 3, i / 3), static_cast<uint32_t>(expected[i]) * 0x010101u) << i;
}

TEST(EffectOps, MirrorAndFlipTogetherTurnThePictureHalfway) {
    const QImage before = RandomPicture(7, 5, 2);
    QImage image = before.copy();
    ApplyMirror(image);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(Px(image, x, y), Px(before, 6 - x, y));
    ApplyFlip(image);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(Px(image, x, y), Px(before, 6 - x, 4 - y));
}

// Blur and sharpen exactly as stated: in place, rows from the top, pixels
// from the left, reading what the pass has already written.
void BlurByDefinition(QImage& image, int n) {
    // Reads clamp both coordinates, so neighbours beyond an edge repeat the border pixel.
    const int W = image.width(), H = image.height();
    auto at = [&](int x, int y) { return Px(image, std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1)); };
    // Offsets run from n down to 1, one full pass each; because each pass writes in place, pixels
    // above and to the left are already averaged when read.
    for (int a = n; a >= 1; --a)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint32_t p[4] = {at(x - a, y - a), at(x + a, y - a), at(x - a, y + a), at(x + a, y + a)};
                int c[3] = {0, 0, 0};
                for (uint32_t q : p)
                    for (int k = 0; k < 3; ++k) c[k] += Ch(q, 8 * k);
                // Each channel is the sum of four diagonal neighbours shifted right by 2, so it
                // truncates; SetPx sets the fourth byte to 0xFF.
                test::SetPx(image, x, y,
                            static_cast<uint32_t>((c[0] >> 2) | ((c[1] >> 2) << 8) | ((c[2] >> 2) << 16)));
            }
}

void SharpenByDefinition(QImage& image, int a) {
    const int W = image.width(), H = image.height();
    auto at = [&](int x, int y) { return Px(image, std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1)); };
    // One pass at offset a, in place like the blur, so the left and upper neighbours are already
    // sharpened.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int S[3] = {0, 0, 0};
            for (int dy : {-a, 0, a})
                for (int dx : {-a, 0, a})
                    if (dx != 0 || dy != 0)
                        for (int k = 0; k < 3; ++k) S[k] += Ch(at(x + dx, y + dy), 8 * k);
            const uint32_t c = Px(image, x, y);
            uint32_t out = 0;
            for (int k = 0; k < 3; ++k)
                out |= static_cast<uint32_t>(Clamp((256 * Ch(c, 8 * k) - 16 * S[k]) / 128)) << (8 * k);
            test::SetPx(image, x, y, out);
        }
}

TEST(EffectOps, BlurMatchesItsDefinition) {
    struct Size {
        int w, h;
    };
    // Sizes of 1 on either side, and offsets larger than the picture, make every neighbour read
    // clamp to the border.
    for (const Size& size : {Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{5, 5}, Size{37, 23}, Size{64, 3}})
        for (int n : {1, 2, 3, 10}) {
            // The seed depends on the size, so each size gets a different but repeatable picture.
            QImage fast = RandomPicture(size.w, size.h, static_cast<unsigned>(size.w * 100 + size.h));
            QImage slow = fast.copy();
            ApplyBlur(fast, n);
            BlurByDefinition(slow, n);
            ASSERT_EQ(fast, slow) << size.w << "x" << size.h << " blur " << n;
        }
    // A hand-made case: one pass of offset 1 on a 3 x 1 row. Pixel 0 reads
    // itself twice and pixel 1 twice; pixel 1 reads the new pixel 0.
    QImage row = GreyPicture(3, 1, {0, 100, 200});
    ApplyBlur(row, 1);
    EXPECT_EQ(Px(row, 0, 0), 50u * 0x010101u);   // (0 + 100 + 0 + 100) >> 2
    EXPECT_EQ(Px(row, 1, 0), 125u * 0x010101u);  // (50 + 200 + 50 + 200) >> 2
    EXPECT_EQ(Px(row, 2, 0), 162u * 0x010101u);  // (125 + 200 + 125 + 200) >> 2
}

TEST(EffectOps, SharpenMatchesItsDefinition) {
    struct Size {
        int w, h;
    };
    for (const Size& size : {Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{5, 5}, Size{37, 23}})
        for (int a : {1, 2, 10}) {
            QImage fast = RandomPicture(size.w, size.h, static_cast<unsigned>(size.w * 7 + size.h));
            QImage slow = fast.copy();
            ApplySharpen(fast, a);
            SharpenByDefinition(slow, a);
            ASSERT_EQ(fast, slow) << size.w << "x" << size.h << " sharpen " << a;
        }
    // 1 x 3: truncation toward zero and the already sharpened left neighbour.
    QImage row = GreyPicture(3, 1, {10, 11, 10});
    ApplySharpen(row, 1);
    EXPECT_EQ(Px(row, 0, 0), 9u * 0x010101u);   // (2560 - 16 * 83) / 128 = 9.625
    EXPECT_EQ(Px(row, 1, 0), 12u * 0x010101u);  // (2816 - 16 * 79) / 128 = 12.125
    EXPECT_EQ(Px(row, 2, 0), 9u * 0x010101u);   // (2560 - 16 * 86) / 128 = 9.25
}

TEST(EffectOps, EmbossReadsTheNeighbourBelowRightAsItWas) {
    QImage image = GreyPicture(2, 2, {100, 50, 20, 200});
    ApplyEmboss(image);
    EXPECT_EQ(Px(image, 0, 0), 77u * 0x010101u);   // (55 + 100) >> 1
    EXPECT_EQ(Px(image, 1, 0), 52u * 0x010101u);   // (55 + 50) >> 1: clamped to (1, 1)
    EXPECT_EQ(Px(image, 0, 1), 37u * 0x010101u);   // (55 + 20) >> 1
    EXPECT_EQ(Px(image, 1, 1), 127u * 0x010101u);  // itself, before the step: (55 + 200) >> 1
    // Channels apart, random pictures.
    const QImage before = RandomPicture(13, 7, 3);
    QImage out = before.copy();
    ApplyEmboss(out);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
            // The neighbour is read from the picture before the call, clamped to the last column
            // and row, so unlike blur, emboss does not see its own output.
            const uint32_t p = Px(before, x, y), n = Px(before, std::min(x + 1, 12), std::min(y + 1, 6));
            for (int shift : {0, 8, 16})
                ASSERT_EQ(Ch(Px(out, x, y), shift), ((255 - Ch(n, shift)) + Ch(p, shift)) >> 1) << x << "," << y;
        }
}

TEST(EffectOps, NoiseStaysWithinItsAmplitude) {
    struct Case {
        int a, low, high;  // the offsets r - a div 2 that may occur
    };
    for (const Case& c : {Case{1, 0, 0}, Case{2, -1, 0}, Case{100, -50, 49}, Case{255, -127, 127}}) {
        // A 200 x 100 picture of 128 gives 60000 channel draws, enough that every allowed offset
        // at both ends shows up; the fixed seed makes the run repeatable.
        const QImage before = GreyPicture(1, 1, {128}).scaled(200, 100);
        QImage image = before.copy();
        EffectRandom random(7);
        ApplyNoise(image, c.a, random);
        int seenLow = 1000, seenHigh = -1000;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                for (int shift : {0, 8, 16}) {
                    // The offset drawn for this channel, since every pixel started at 128.
                    const int d = Ch(Px(image, x, y), shift) - 128;
                    seenLow = std::min(seenLow, d), seenHigh = std::max(seenHigh, d);
                }
        EXPECT_EQ(seenLow, c.low) << c.a;
        EXPECT_EQ(seenHigh, c.high) << c.a;
    }
    // Drawn per channel: the three channels of a pixel differ.
    QImage grey = GreyPicture(1, 1, {128}).scaled(50, 50);
    EffectRandom random(8);
    ApplyNoise(grey, 200, random);
    int coloured = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            const uint32_t p = Px(grey, x, y);
            coloured += Ch(p, 0) != Ch(p, 8) || Ch(p, 8) != Ch(p, 16);
        }
    // 2400 of 2500 pixels must have at least two unequal channels, so the draws are per channel,
    // not per pixel.
    EXPECT_GT(coloured, 2400);
    // Clamped at both ends.
    QImage black = GreyPicture(2, 1, {0, 255});
    EffectRandom again(9);
    ApplyNoise(black, 255, again);
    // The black pixel can rise by at most 127, and any fall clamps at 0.
    EXPECT_LE(Ch(Px(black, 0, 0), 0), 127);
    // The white pixel can fall by at most 127, to 128, and any rise clamps at 255.
    EXPECT_GE(Ch(Px(black, 1, 0), 0), 128);
}

TEST(EffectOps, FilmBlendIsTheProductOverFull) {
    // f + ((255 * (m - f)) >> 8) with m = f * s div 255 comes to m.
    for (int f = 0; f < 256; ++f)
        for (int s = 0; s < 256; ++s) {
            const int m = f * s / 255;
            int shifted = 255 * (m - f);
            // C++ division truncates toward zero, so negative values are floored by hand to match
            // a right shift; for f = 240 and s = 100, m = 94, and -37230 floors to -146, giving
            // 94.
            shifted = shifted >= 0 ? shifted / 256 : -((-shifted + 255) / 256);  // floor
            ASSERT_EQ(FilmBlend(f, s), f + shifted) << f << " " << s;
            ASSERT_EQ(FilmBlend(f, s), m);
        }
    struct Case {
        int f, s, out;
    };
    for (const Case& c : {Case{255, 255, 255}, Case{255, 0, 0}, Case{0, 200, 0}, Case{128, 128, 64}, Case{240, 100, 94}})
        EXPECT_EQ(FilmBlend(c.f, c.s), c.out) << c.f << " " << c.s;
    // Whole pictures, film value first, every pixel.
    QImage picture = RandomPicture(23, 3, 4);
    const QImage before = picture.copy();
    const QImage film = RandomPicture(23, 3, 5);
    // The film is passed as raw pixels and a stride in pixels (bytes per line / 4); the film value
    // is FilmBlend's first argument.
    ApplyFilmBlend(picture, reinterpret_cast<const uint32_t*>(film.constBits()), film.bytesPerLine() / 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 23; ++x)
            for (int shift : {0, 8, 16})
                ASSERT_EQ(Ch(Px(picture, x, y), shift), FilmBlend(Ch(Px(film, x, y), shift), Ch(Px(before, x, y), shift)));
}

TEST(EffectOps, TheFourthByteIsKept) {
    // ARGB32 with a fourth byte of x * 40 (0..200) per column; Px masks that byte, so the check
    // reads raw scan lines.
    QImage image(6, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            reinterpret_cast<uint32_t*>(image.scanLine(y))[x] = (static_cast<uint32_t>(x * 40) << 24) | 0x804020u;
    EffectRandom random(1);
    ApplyBrightness(image, 50);
    ApplyContrast(image, 50);
    ApplySaturation(image, 100);
    ApplyBlur(image, 2);
    ApplySharpen(image, 1);
    ApplyEmboss(image);
    ApplyNoise(image, 20, random);
    // Mosaic copies colour between columns whose fourth bytes differ, so it must move only the
    // three colour bytes for the check to pass.
    ApplyMosaic(image, 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x] >> 24, static_cast<uint32_t>(x * 40));
}

}  // namespace
}  // namespace corvane
