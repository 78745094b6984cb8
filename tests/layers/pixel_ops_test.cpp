/*
 * Tests the pixel operations on MaskedPicture, whose pixels carry the mask in the top byte and the
 * colour in the three below it. Covered: per-channel blending and masked compositing, each checked
 * as a single-value function and again through CompositePlain on flat frames; bilinear resizing;
 * plain, rotated and tiled compositing; and building a masked picture from a colour image and a
 * grey mask. Most expectations carry their arithmetic beside them, so a change in the rounding of
 * one formula fails only its own row. Frame pixels are read back as RGB alone through Rgb.
 */
#include "layers/pixel_ops.h"

#include "layer_test_util.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::Channel;
using test::FlatFrame;
using test::Rgb;

// One row of the blend table: the mode, a source value s and a destination value d (each 0..255),
// and what BlendChannel must return for them.
struct BlendCase {
    int32_t mode;
    int s, d, expected;
};

class BlendModes : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendModes, FlatColours) {
    const BlendCase c = GetParam();
    EXPECT_EQ(BlendChannel(c.mode, c.s, c.d), c.expected);
    // The same through compositing: an opaque flat picture at full opacity
    // leaves exactly the combined value on every channel.
    QImage frame = FlatFrame(3, 2, static_cast<uint32_t>(c.d * 0x010101));
    MaskedPicture picture(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) picture.row(y)[x] = 0xFF000000u | static_cast<uint32_t>(c.s * 0x010101);
    // Mask 0xFF and opacity 255 give the largest effective alpha, 255, which is still not 256, so
    // the result can land one short of e.
    CompositePlain(frame, picture, 0, 0, 255, c.mode);
    // a = 255: d + ((255 * (e - d)) >> 8), which is e except where the
    // product's floor falls one short.
    const int e = c.expected;
    // First row: d = 10 and e = 200 give 255 * 190 = 48450, and >> 8 gives 189, so the frame holds
    // 199. When e < d the floor rounds away from zero: d = 200 and e = 100 give -25500 >> 8 =
    // -100, which is exactly 100.
    const int composited = c.d + ((255 * (e - c.d)) >> 8);
    // The last pixel, (2, 1), is checked, so a loop that stops one row or column short fails.
    EXPECT_EQ(Rgb(frame, 2, 1), static_cast<uint32_t>(composited * 0x010101));
}

// The Exclusion rows fit s + d - ((s * d) >> 7): 255 * 255 = 65025 >> 7 = 508, so white on white
// gives 2, not 0. Mode 42 is unknown and falls back to Normal.
INSTANTIATE_TEST_SUITE_P(
    Table, BlendModes,
    ::testing::Values(BlendCase{kBlendNormal, 200, 10, 200},         //
                      BlendCase{kBlendLinearDodge, 200, 100, 255},   // capped
                      BlendCase{kBlendLinearDodge, 20, 100, 120},    //
                      BlendCase{kBlendLinearBurn, 200, 100, 45},     // s + d - 255
                      BlendCase{kBlendLinearBurn, 100, 100, 0},      // below 255
                      BlendCase{kBlendLinearBurn, 155, 100, 0},      // exactly 255
                      BlendCase{kBlendMultiply, 128, 200, 100},      // 25600 / 255 = 100.39
                      BlendCase{kBlendScreen, 128, 200, 228},        // 328 - 100
                      BlendCase{kBlendLighten, 90, 91, 91},          //
                      BlendCase{kBlendDarken, 90, 91, 90},           //
                      BlendCase{kBlendExclusion, 255, 255, 2},       // 510 - 508
                      BlendCase{kBlendExclusion, 100, 50, 111},      // 150 - 39
                      BlendCase{kBlendDifference, 255, 30, 225},     // white gives the negative
                      BlendCase{kBlendDifference, 30, 255, 225},     //
                      BlendCase{42, 7, 9, 7}));                      // unknown mode: Normal

// One row for one pixel: its mask, the layer opacity, the source and destination values, and the
// resulting channel.
struct CompositeCase {
    int mask, opacity, s, d, expected;
};

class Compositing : public ::testing::TestWithParam<CompositeCase> {};

// The rows fit a = mask + opacity - 255, with 0 as the floor, and then d + ((a * (s - d)) >> 8).
// With mask 255 and opacity 128, a = 128, and 100 + (12800 >> 8) = 150.
TEST_P(Compositing, OpacityLowersTheMask) {
    const CompositeCase c = GetParam();
    EXPECT_EQ(CompositeChannel(c.s, c.d, c.mask, c.opacity), c.expected);
    QImage frame = FlatFrame(1, 1, static_cast<uint32_t>(c.d * 0x010101));
    MaskedPicture picture(1, 1);
    // The mask goes in the top byte and the grey source in the three channel bytes below it.
    picture.row(0)[0] = (static_cast<uint32_t>(c.mask) << 24) | static_cast<uint32_t>(c.s * 0x010101);
    // Normal mode, so only the mask and the opacity decide the result.
    CompositePlain(frame, picture, 0, 0, c.opacity, kBlendNormal);
    EXPECT_EQ(Rgb(frame, 0, 0), static_cast<uint32_t>(c.expected * 0x010101));
}

INSTANTIATE_TEST_SUITE_P(Table, Compositing,
                         ::testing::Values(CompositeCase{100, 128, 255, 0, 0},     // 100 + 128 - 255 < 0
                                           CompositeCase{127, 128, 255, 0, 0},     // a = 0
                                           CompositeCase{128, 128, 255, 0, 0},     // a = 1: 255 >> 8
                                           CompositeCase{255, 128, 200, 100, 150},  // a = 128
                                           CompositeCase{255, 128, 0, 255, 127},    // floor of -127.5
                                           CompositeCase{255, 255, 0, 255, 0},      // floor(-254.00390625)
                                           CompositeCase{255, 255, 255, 0, 254},    //
                                           CompositeCase{0, 255, 255, 0, 0}));      // transparent

TEST(Compositing, PlainPlacementSkipsWhatLiesOutsideTheFrame) {
    QImage frame = FlatFrame(4, 3, 0xFFFFFF);
    MaskedPicture picture(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) picture.row(y)[x] = 0xFF000000u | static_cast<uint32_t>(0x10 * (y * 3 + x + 1));
    // The origin is (2, -1), so picture row 0 lies above the frame and picture column 2 would land
    // at x = 4, past the frame's width of 4.
    CompositePlain(frame, picture, 2, -1, 255, kBlendNormal);
    // Picture rows 1..2 land on frame rows 0..1, columns 0..1 on frame 2..3.
    constexpr uint32_t W = 0xFFFFFF;
    // Pixel values are 0x10 * (y * 3 + x + 1): picture row 1 gives 0x40 and 0x50, and row 2 gives
    // 0x70 and 0x80. Frame row 2 stays white.
    const uint32_t expected[3][4] = {{W, W, 0x40, 0x50}, {W, W, 0x70, 0x80}, {W, W, W, W}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Rgb(frame, x, y), expected[y][x]) << x << "," << y;
}

// The left column is transparent black and the right column is opaque blue, so mask and colour
// interpolate together across x.
MaskedPicture Gradient2x2() {
    MaskedPicture p(2, 2);
    p.row(0)[0] = 0x00000000u, p.row(0)[1] = 0xFF0000FFu;
    p.row(1)[0] = 0x00000000u, p.row(1)[1] = 0xFF0000FFu;
    return p;
}

// Step (n - 1) * 32768 / target: the last target pixel never reaches the
// last source pixel. Weights are 15-bit and the sum is truncated.
TEST(SmoothResize, FifteenBitBilinearSteps) {
    // The step is (2 - 1) * 32768 / 4 = 8192, so x = 1..3 give the right pixel the weights 8192,
    // 16384 and 24576 out of 32768. Then 255 * 8192 >> 15 = 63 (0x3F), 127 (0x7F) and 191 (0xBF),
    // on mask and blue alike. The height is unchanged, so both rows match.
    const MaskedPicture out = SmoothResize(Gradient2x2(), 4, 2);
    ASSERT_EQ(out.width(), 4);
    ASSERT_EQ(out.height(), 2);
    const uint32_t expected[4] = {0x00000000u, 0x3F00003Fu, 0x7F00007Fu, 0xBF0000BFu};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(out.pixel(x, y), expected[x]) << x << "," << y;
}

TEST(SmoothResize, OnePixelWideSourceIsScaledNearestNeighbour) {
    MaskedPicture column(1, 2);
    column.row(0)[0] = 0xFF112233u;
    column.row(1)[0] = 0x80445566u;
    // Rows 0 and 1 repeat the first source pixel and rows 2 and 3 the second, without blending,
    // and the half mask 0x80 is kept as it is.
    const MaskedPicture out = SmoothResize(column, 3, 4);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(out.pixel(x, 0), 0xFF112233u);
        EXPECT_EQ(out.pixel(x, 1), 0xFF112233u);
        EXPECT_EQ(out.pixel(x, 2), 0x80445566u);
        EXPECT_EQ(out.pixel(x, 3), 0x80445566u);
    }
}

// Every pixel is opaque with the distinct value y * w + x + 1, which is never 0 and never white,
// so the value read back shows which picture pixel landed there.
MaskedPicture Numbered(int w, int h) {
    MaskedPicture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.row(y)[x] = 0xFF000000u | static_cast<uint32_t>(y * w + x + 1);
    return p;
}

// Quarter turns move whole pixels: no blur, nothing lost, about the corner.
TEST(RotatedCompositing, QuarterTurnsAreExact) {
    // Each case maps a frame pixel back to the picture pixel expected there; a frame pixel whose
    // result falls outside 4 x 2 must stay white.
    struct Case {
        double degrees;
        int originX, originY;
        // frame pixel -> picture pixel (px, py) for every covered frame pixel
        int (*pictureX)(int x, int y);
        int (*pictureY)(int x, int y);
    };
    const MaskedPicture picture = Numbered(4, 2);
    // At 90 degrees about (5, 10), picture (0, 0) lands at frame (5, 9), and larger px appear at
    // smaller y. 450 degrees is one whole turn more than 90 and gives the same mapping.
    const Case cases[] = {
        // Counter-clockwise on screen: the top edge runs upward from the corner.
        {90, 5, 10, [](int, int y) { return 9 - y; }, [](int x, int) { return x - 5; }},
        {180, 10, 10, [](int x, int) { return 9 - x; }, [](int, int y) { return 9 - y; }},
        {-90, 5, 2, [](int, int y) { return y - 2; }, [](int x, int) { return 4 - x; }},
        {450, 5, 10, [](int, int y) { return 9 - y; }, [](int x, int) { return x - 5; }},
    };
    for (const Case& c : cases) {
        // The blend falls toward every picture value here, so the floored shift lands on the value
        // exactly, as traced in FlatColours.
        QImage frame = FlatFrame(16, 16, 0xFFFFFF);  // brighter than the picture: copied exactly
        CompositeRotated(frame, picture, c.originX, c.originY, c.degrees, 255, kBlendNormal);
        int covered = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int px = c.pictureX(x, y), py = c.pictureY(x, y);
                const bool inside = px >= 0 && px < 4 && py >= 0 && py < 2;
                const uint32_t expected = inside ? static_cast<uint32_t>(py * 4 + px + 1) : 0xFFFFFFu;
                EXPECT_EQ(Rgb(frame, x, y), expected) << c.degrees << " at " << x << "," << y;
                covered += inside;
            }
        }
        // The 4 x 2 picture must cover exactly 8 frame pixels, with no doubled or missing pixels
        // along the edges.
        EXPECT_EQ(covered, 8) << c.degrees;
    }
}

TEST(RotatedCompositing, UsesTheBlendModeAndTheSampledMask) {
    MaskedPicture picture(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) picture.row(y)[x] = (x == 0 ? 0xFF000000u : 0x00000000u) | 0xFFFFFFu;
    QImage frame = FlatFrame(4, 4, 0x204060);
    CompositeRotated(frame, picture, 2, 2, 180, 255, kBlendDifference);
    // Turned half a turn about (2, 2): picture column 0 (opaque) lands on
    // frame column 1, column 1 (transparent) on frame column 0. The
    // difference 0xDFBF9F rises above every channel, so each ends one short.
    EXPECT_EQ(Rgb(frame, 1, 0), 0xDEBE9Eu);
    EXPECT_EQ(Rgb(frame, 1, 1), 0xDEBE9Eu);
    EXPECT_EQ(Rgb(frame, 0, 0), 0x204060u);
    // (2, 2) lies outside the turned picture, which after the half turn covers only columns 0..1
    // and rows 0..1.
    EXPECT_EQ(Rgb(frame, 2, 2), 0x204060u);
}

TEST(Tiling, RepeatsTheBlockWithBlackTransparentGaps) {
    const MaskedPicture block = Numbered(2, 1);
    // Gap 1 and side 7: the period is the block size plus the gap, 2 + 1 = 3 across and 1 + 1 = 2
    // down; gap pixels are 0.
    const MaskedPicture square = TileSquare(block, 1, 7);
    // Period 3 across, 2 down; the last tiles are cut at the square's edge.
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool gap = x % 3 == 2 || y % 2 == 1;
            const uint32_t expected = gap ? 0u : (0xFF000000u | static_cast<uint32_t>(x % 3 + 1));
            EXPECT_EQ(square.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(Tiling, AGapWiderThanTheSquareLeavesOneBlock) {
    // With gap INT32_MAX the second tile would begin beyond the 5-pixel square, so only the block
    // at (0, 0) is drawn.
    const MaskedPicture square = TileSquare(Numbered(2, 1), INT32_MAX, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(square.pixel(x, y), y == 0 && x < 2 ? 0xFF000000u | static_cast<uint32_t>(x + 1) : 0u);
}

TEST(Tiling, PlainTiledCompositingMatchesTheSquare) {
    const MaskedPicture block = Numbered(3, 2);
    QImage frame = FlatFrame(10, 6, 0x777777);
    // Gap 2, side 12, origin (-1, -3): frame (x, y) must match square pixel (x + 1, y + 3).
    CompositeTiled(frame, block, 2, 12, -1, -3, 255, kBlendNormal);
    const MaskedPicture square = TileSquare(block, 2, 12);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            const uint32_t s = square.pixel(x + 1, y + 3);
            // Transparent gap pixels leave the grey 0x777777. Opaque block values 1..6 lie below
            // it, so they are copied exactly.
            const uint32_t expected = (s >> 24) ? (s & 0xFFFFFFu) : 0x777777u;
            EXPECT_EQ(Rgb(frame, x, y), expected) << x << "," << y;
        }
    }
}

TEST(Tiling, RotatedSquareOfTheDiagonalCoversTheFrame) {
    MaskedPicture block(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) block.row(y)[x] = 0xFF3366CCu;
    for (double degrees : {30.0, 45.0, 89.0, 200.0}) {
        QImage frame = FlatFrame(64, 36, 0xFFFFFF);
        // The square's side is the frame's diagonal, sqrt(4096 + 1296) ≈ 73.4, so about the centre
        // (32, 18) it reaches every frame pixel at any angle; gap 0 leaves no hole.
        const int side = 73;  // round(sqrt(64^2 + 36^2))
        CompositeTiledRotated(frame, block, 0, side, 32, 18, degrees, 255, kBlendNormal);
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 64; ++x) ASSERT_EQ(Rgb(frame, x, y), 0x3366CCu) << degrees << " " << x << "," << y;
    }
}

// A background that varies by x and y, so any difference in blending shows at some pixel.
QImage Patterned(int w, int h) {
    QImage frame(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>((x * 7 % 256) << 16 | (y * 5 % 256) << 8 | 0x40));
    return frame;
}

MaskedPicture SoftBlock() {
    MaskedPicture block(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            block.row(y)[x] = static_cast<uint32_t>(std::min(255, 60 * std::min({x, y, 6 - x, 4 - y}) + 40)) << 24 |
                              static_cast<uint32_t>(0x102030 * (x + 1) + 0x000F00 * y);
    return block;
}

// Sampling a turned tiling once and blending the samples gives the very
// frame that turning it at every draw gives.
TEST(Tiling, KeptSamplesBlendLikeTheTurnedTiling) {
    struct Case {
        double degrees;
        int opacity;
        int32_t mode;
    };
    const MaskedPicture block = SoftBlock();
    for (const Case c : {Case{30, 255, kBlendNormal}, Case{-75, 200, kBlendMultiply}, Case{181, 128, kBlendScreen},
                         Case{90, 255, kBlendDifference}}) {
        QImage direct = Patterned(40, 24), kept = Patterned(40, 24);
        CompositeTiledRotated(direct, block, 3, 47, 20, 12, c.degrees, c.opacity, c.mode);
        // TiledRotatedSamples gives a 40 x 24 picture of the turned tiling, which is composited
        // plainly at (0, 0) with the same opacity and mode.
        CompositePlain(kept, TiledRotatedSamples(block, 3, 47, 20, 12, c.degrees, 40, 24), 0, 0, c.opacity, c.mode);
        EXPECT_EQ(kept, direct) << c.degrees;
        // This guards against both paths drawing nothing, which would make them equal trivially.
        EXPECT_NE(direct, Patterned(40, 24)) << c.degrees;
    }
}

TEST(MaskedPicture, FromImagesTakesGreyMaskAndOpaqueWithoutOne) {
    QImage colour(2, 1, QImage::Format_RGB32);
    colour.setPixel(0, 0, 0xFF102030u);
    colour.setPixel(1, 0, 0xFF405060u);
    QImage mask(2, 1, QImage::Format_Grayscale8);
    mask.scanLine(0)[0] = 9;
    mask.scanLine(0)[1] = 250;
    // The grey mask value becomes the top byte: 9 gives 0x09 and 250 gives 0xFA.
    const MaskedPicture masked = MaskedPicture::FromImages(colour, mask);
    EXPECT_EQ(masked.pixel(0, 0), 0x09102030u);
    EXPECT_EQ(masked.pixel(1, 0), 0xFA405060u);
    // A null mask image makes every pixel opaque, 0xFF.
    const MaskedPicture opaque = MaskedPicture::FromImages(colour, QImage());
    EXPECT_EQ(opaque.pixel(1, 0), 0xFF405060u);
}

}  // namespace
}  // namespace corvane
