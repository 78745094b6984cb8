/*
 * Checks TImageLayer, which lays a picture through a grayscale mask onto a frame, sized, turned,
 * tiled, blended and keyed in time, and which can load its picture from a still or animated file.
 * Most tests build a layer with PictureLayer, set fields of its State, call Draw(frame, true,
 * time) and then read pixels with Rgb. They also read what Draw writes back into State:
 * DrawnWidth, DrawnHeight and Bounds. Times are in microseconds, and PosX and PosY are percentages
 * of the frame's width and height.
 */
#include "layers/image_layer.h"

#include "layer_test_util.h"

#include <gtest/gtest.h>

#include <QFile>

namespace corvane {
namespace {

using test::FlatFrame;
using test::Rgb;

// Microseconds in a second, the unit of every time given to Draw and of every KeyTime.
constexpr int64_t kSecond = 1000000;

// An RGB32 picture of one colour, with its alpha byte forced to FF so every pixel reads as opaque.
QImage FlatPicture(int w, int h, uint32_t rgb) {
    QImage p(w, h, QImage::Format_RGB32);
    p.fill(0xFF000000u | rgb);
    return p;
}

// A Grayscale8 mask holding one value everywhere; 255 lets each picture pixel through in full, and
// 0 hides it.
QImage FlatMask(int w, int h, int value) {
    QImage m(w, h, QImage::Format_Grayscale8);
    m.fill(static_cast<uint>(value));
    return m;
}

// The empty path means nothing is read from a file. State is reset to NewImageState and the
// position set to 0,0, so the picture's top-left lands on the frame's top-left and Bounds starts
// at 0,0.
std::unique_ptr<TImageLayer> PictureLayer(const QImage& picture, const QImage& mask) {
    auto layer = std::make_unique<TImageLayer>(picture, mask, QString());
    layer->State = NewImageState();
    layer->State.PosX = 0;
    layer->State.PosY = 0;
    return layer;
}

// One row of the size table: the picture and frame widths, the State settings under test, and the
// size Draw is expected to report.
struct SizeCase {
    int pictureW, pictureH, frameW;
    int32_t scaleW, scaleH;
    bool autoSize;
    double widthFraction;
    int drawnW, drawnH;
};

class DrawnSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DrawnSizes, ScaleRuleAndAutoSize) {
    const SizeCase c = GetParam();
    auto layer = PictureLayer(FlatPicture(c.pictureW, c.pictureH, 0xFFFFFF), FlatMask(c.pictureW, c.pictureH, 255));
    layer->State.ScaleW = c.scaleW;
    layer->State.ScaleH = c.scaleH;
    layer->State.AutoSize = c.autoSize;
    layer->State.WidthFraction = c.widthFraction;
    QImage frame = FlatFrame(c.frameW, 720, 0);
    layer->Draw(frame, true, 0);
    EXPECT_EQ(layer->State.DrawnWidth, c.drawnW);
    EXPECT_EQ(layer->State.DrawnHeight, c.drawnH);
    EXPECT_EQ(layer->State.Bounds, (TRect{0, 0, c.drawnW, c.drawnH}));
    // The opaque white picture covers exactly its drawn size; over black at
    // full alpha it lands as 0 + ((255 * 255) >> 8) = 254.
    EXPECT_EQ(Rgb(frame, c.drawnW - 1, c.drawnH - 1), 0xFEFEFEu);
    // The pixel just past the drawn width is checked only when it still lies inside the frame; it
    // must keep the black of the frame.
    if (c.drawnW < c.frameW) {
        EXPECT_EQ(Rgb(frame, c.drawnW, 0), 0u);
    }
    if (c.drawnH < 720) {
        EXPECT_EQ(Rgb(frame, 0, c.drawnH), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DrawnSizes,
                         ::testing::Values(SizeCase{100, 50, 1280, 150, 100, false, 0, 225, 50},   // 2.25 x 1
                                           SizeCase{100, 50, 1280, 200, 200, false, 0, 400, 200},  // 4 x 4
                                           SizeCase{100, 50, 1280, 50, 100, false, 0, 50, 50},     //
                                           SizeCase{100, 50, 1280, 0, 100, false, 0, 1, 50},       // 0 becomes 1
                                           SizeCase{100, 50, 1280, 100, 100, false, 0, 100, 50},   // untouched
                                           SizeCase{400, 200, 1280, 100, 100, true, 0.25, 320, 160},
                                           SizeCase{400, 200, 1920, 150, 150, true, 0.25, 480, 240}));

// At full alpha d + ((255 * (s - d)) >> 8): a channel at or below the frame's
// is copied exactly, one above it ends one short.
TEST(ImageLayer, OpaquePictureAtFullOpacity) {
    // Worked example for the second row: red 0x80 + ((255 * 0x10) >> 8) = 0x80 + 15 = 0x8F, and
    // blue 0x80 + ((255 * 0x7F) >> 8) = 0x80 + 126 = 0xFE.
    struct Case {
        uint32_t picture, frame, expected;
    };
    for (const Case c : {Case{0x102030, 0x808080, 0x102030}, Case{0x90A0FF, 0x808080, 0x8F9FFE},
                         Case{0x808080, 0x808080, 0x808080}, Case{0xFFFFFF, 0x000000, 0xFEFEFE},
                         Case{0x000000, 0xFFFFFF, 0x000000}}) {
        auto layer = PictureLayer(FlatPicture(3, 2, c.picture), FlatMask(3, 2, 255));
        layer->State.PosX = 10;  // 64 of 640
        layer->State.PosY = 50;  // 180 of 360
        QImage frame = FlatFrame(640, 360, c.frame);
        // The layer has no keys, so any time from zero on draws its State; 5 s is arbitrary.
        layer->Draw(frame, true, 5 * kSecond);
        EXPECT_EQ(Rgb(frame, 64, 180), c.expected) << std::hex << c.picture;
        // (66, 181) is the bottom-right pixel of the 3 x 2 picture placed at (64, 180).
        EXPECT_EQ(Rgb(frame, 66, 181), c.expected);
        // The pixels just left of, right of and below the picture must keep the frame colour, so
        // nothing spills past the picture.
        EXPECT_EQ(Rgb(frame, 63, 180), c.frame);
        EXPECT_EQ(Rgb(frame, 67, 181), c.frame);
        EXPECT_EQ(Rgb(frame, 64, 182), c.frame);
        // Bounds holds left and top and then right and bottom one past the last pixel: 64 + 3 = 67
        // and 180 + 2 = 182.
        EXPECT_EQ(layer->State.Bounds, (TRect{64, 180, 67, 182}));
    }
}

// Nothing is drawn at opacity 0, before the first key, or (without keys)
// before the start of the video.
TEST(ImageLayer, CasesThatLeaveTheFrameAlone) {
    // keyTime -1 means the layer has no keys; time is the presentation time given to Draw.
    struct Case {
        const char* name;
        int opacity;
        int64_t keyTime;  // -1: no keys
        int64_t time;
    };
    for (const Case c : {Case{"opacity 0", 0, -1, 0}, Case{"before the first key", 255, 2 * kSecond, kSecond},
                         Case{"negative time without keys", 255, -1, -40000}}) {
        auto layer = PictureLayer(FlatPicture(4, 4, 0xFFFFFF), FlatMask(4, 4, 255));
        layer->State.Opacity = c.opacity;
        // KeyTime is set before AddKey, so the one key lands at keyTime.
        if (c.keyTime >= 0) {
            layer->State.KeyTime = c.keyTime;
            layer->AddKey();
        }
        QImage frame = FlatFrame(8, 8, 0x123456);
        // copy() takes its own pixels, so the comparison below is with the frame as it was before
        // Draw.
        const QImage before = frame.copy();
        layer->Draw(frame, true, c.time);
        EXPECT_EQ(frame, before) << c.name;
    }
}

TEST(ImageLayer, DifferenceOfWhiteGivesTheNegativeWhereTheMaskIsFull) {
    QImage mask = FlatMask(2, 1, 255);
    // Mask 0 on the second pixel, which must come out as the plain frame colour.
    mask.scanLine(0)[1] = 0;
    auto layer = PictureLayer(FlatPicture(2, 1, 0xFFFFFF), mask);
    layer->State.BlendMode = kBlendDifference;
    QImage frame = FlatFrame(2, 1, 0x30A0F0);
    layer->Draw(frame, true, 0);
    // The negative 0xCF5F0F, composited at full alpha: red rises, so one short.
    EXPECT_EQ(Rgb(frame, 0, 0), 0xCE5F0Fu);
    // Where the mask is 0 the difference blend leaves the frame exactly as it was.
    EXPECT_EQ(Rgb(frame, 1, 0), 0x30A0F0u);
}

// Turned pictures: a square turns in place; the bounds are the box of the
// corners turned with distance and direction rounded.
TEST(ImageLayer, RotatedPictureAndItsBounds) {
    struct Case {
        int64_t angle;
        TRect bounds;
    };
    // A 10 x 10 square whose top-left is at (100, 100) turns about (105, 105). At 45 degrees its
    // corners are 5√2 ≈ 7.07 away along the axes, so 105 ± 7.07 rounds to 98 and 112. At ±90
    // degrees the box is the square itself.
    for (const Case c : {Case{90, {100, 100, 110, 110}}, Case{45, {98, 98, 112, 112}}, Case{-90, {100, 100, 110, 110}}}) {
        QImage picture(10, 10, QImage::Format_RGB32);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) picture.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(y * 10 + x + 1));
        auto layer = PictureLayer(picture, FlatMask(10, 10, 255));
        layer->State.PosX = 50;  // 100 of 200
        layer->State.PosY = 50;
        layer->State.Angle = c.angle;
        QImage frame = FlatFrame(200, 200, 0xFFFFFF);
        layer->Draw(frame, true, 0);
        EXPECT_EQ(layer->State.Bounds, c.bounds) << c.angle;
        if (c.angle == 90) {
            // Counter-clockwise about the centre: the top row becomes the left column, read upward.
            for (int i = 0; i < 10; ++i) EXPECT_EQ(Rgb(frame, 100, 109 - i), static_cast<uint32_t>(i + 1));
        }
    }
}

// Whole turns draw like no turn at all, to the last bit.
TEST(ImageLayer, WholeTurnsDrawLikeNoTurn) {
    QImage picture(7, 5, QImage::Format_RGB32);
    QImage mask(7, 5, QImage::Format_Grayscale8);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // Distinct colours and a mask that varies across the picture make any resampling by
            // the turn show up as changed pixels.
            picture.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(0x0B1C2D * (y * 7 + x + 1)));
            mask.scanLine(y)[x] = static_cast<uchar>(40 * x + 10 * y);
        }
    auto draw = [&](int64_t angle) {
        auto layer = PictureLayer(picture, mask);
        layer->State.PosX = 20;
        layer->State.PosY = 30;
        // Partial opacity brings the mask and opacity blending into the comparison, not only plain
        // copying.
        layer->State.Opacity = 230;
        layer->State.Angle = angle;
        QImage frame = FlatFrame(40, 30, 0x808080);
        layer->Draw(frame, true, 0);
        return frame;
    };
    const QImage unturned = draw(0);
    // Each multiple of 360, negative ones included, must give a frame equal to the unturned one in
    // every byte.
    for (int64_t angle : {360, 720, -360, 3600}) EXPECT_EQ(draw(angle), unturned) << angle;
}

TEST(ImageLayer, TiledPictureTurned45CoversTheFrame) {
    auto layer = PictureLayer(FlatPicture(30, 20, 0x00C080), FlatMask(30, 20, 255));
    // Tiling with full mask and the default gap: the turned tiling has to reach every corner of
    // the frame, with no background left.
    layer->State.Tile = true;
    layer->State.Angle = 45;
    QImage frame = FlatFrame(160, 90, 0xFFFFFF);
    layer->Draw(frame, true, 0);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x) ASSERT_EQ(Rgb(frame, x, y), 0x00C080u) << x << "," << y;
    // The bounds expected for this tiled layer lie wholly outside the frame, even though every
    // frame pixel is painted.
    EXPECT_EQ(layer->State.Bounds, (TRect{-100, -100, -10, -10}));
}

// A turned tiling that stays put is sampled once and then only blended;
// every draw still gives what turning it afresh gives, and a change of the
// angle or of the picture is followed at once.
TEST(ImageLayer, TurnedTilingDrawnAgainAndChanged) {
    QImage picture(9, 6, QImage::Format_RGB32);
    QImage mask(9, 6, QImage::Format_Grayscale8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) {
            picture.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(0x1F2F3F * (x + 1) + 0x050000 * y));
            // The mask rises from 30 at the picture's edge by 50 for each pixel inward, so the
            // edges show partial blending.
            mask.scanLine(y)[x] = static_cast<uchar>(std::min(255, 50 * std::min({x, y, 8 - x, 5 - y}) + 30));
        }
    auto layer = PictureLayer(picture, mask);
    layer->State.Tile = true;
    layer->State.TileGap = 2;
    layer->State.Opacity = 220;
    layer->State.BlendMode = kBlendScreen;
    const QImage background = FlatFrame(50, 30, 0x405060);
    // Builds the reference by calling CompositeTiledRotated directly on a fresh copy of the
    // background. 25 and 15 are the centre of the 50 x 30 frame, and 58 matches that frame's
    // rounded diagonal, as 50 does for 40 x 30 in the next test.
    auto expected = [&](int64_t angle) {
        QImage frame = background.copy();
        CompositeTiledRotated(frame, MaskedPicture::FromImages(layer->Picture, layer->Mask), 2, 58, 25, 15,
                              static_cast<double>(angle), 220, kBlendScreen);
        return frame;
    };
    // The angle is repeated, so the second and third draws at each angle can reuse what the first
    // one sampled. The switch to 45 must not show anything left over from 30.
    for (int64_t angle : {30, 30, 30, 45, 45, 45}) {
        layer->State.Angle = angle;
        QImage frame = background.copy();
        layer->Draw(frame, true, 0);
        EXPECT_EQ(frame, expected(angle)) << angle;
    }
    // The picture is changed in place through the public field, with no call to tell the layer;
    // the next draw has to pick it up.
    layer->Picture.fill(0xFF00FF00u);
    QImage frame = background.copy();
    layer->Draw(frame, true, 0);
    // The reference reads layer->Picture, which is now green, so it tracks the changed picture.
    EXPECT_EQ(frame, expected(45));
}

TEST(ImageLayer, TiledPictureWithoutAngleStartsFromTheCentredSquare) {
    QImage picture(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) picture.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(y * 3 + x + 1));
    auto layer = PictureLayer(picture, FlatMask(3, 2, 255));
    layer->State.Tile = true;
    layer->State.TileGap = 1;
    QImage frame = FlatFrame(40, 30, 0xEEEEEE);
    layer->Draw(frame, true, 0);
    // Side 50; its top-left at (20 - 25, 15 - 25) = (-5, -10); period 4 x 3.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The square's top-left at (-5, -10) shifts the tiling. With a period of 3 + 1 by 2 +
            // 1, pixel (0, 0) falls on sx = 1, sy = 1, which is picture value 5.
            const int sx = (x + 5) % 4, sy = (y + 10) % 3;
            // A column or row falling in the gap of one pixel keeps the frame colour.
            const uint32_t expected = sx < 3 && sy < 2 ? static_cast<uint32_t>(sy * 3 + sx + 1) : 0xEEEEEEu;
            ASSERT_EQ(Rgb(frame, x, y), expected) << x << "," << y;
        }
    }
}

TEST(ImageLayer, APictureChangedByTheEditorIsDrawnAtOnce) {
    auto layer = PictureLayer(FlatPicture(4, 4, 0x0000FF), FlatMask(4, 4, 255));
    // At ScaleW 150 the 4-pixel-wide picture is drawn scaled, so this also checks that a scaled
    // copy is not kept once the picture changes.
    layer->State.ScaleW = 150;
    QImage frame = FlatFrame(16, 16, 0xFFFFFF);
    layer->Draw(frame, true, 0);
    EXPECT_EQ(Rgb(frame, 2, 2), 0x0000FFu);
    // The picture is changed in place, as an editor would change it; the white refill of the frame
    // ensures the green pixel comes from the second draw.
    layer->Picture.fill(0xFF00FF00u);
    frame.fill(0xFFFFFFFFu);
    layer->Draw(frame, true, 0);
    EXPECT_EQ(Rgb(frame, 2, 2), 0x00FF00u);
}

TEST(ImageLayer, MissingFileFallsBackToTheGivenPicture) {
    // No file exists at this path, so loading fails and the picture and mask given to the
    // constructor have to stay.
    TImageLayer layer(FlatPicture(5, 4, 0x112233), FlatMask(5, 4, 200), test::ScratchPath("no-such-picture.png"));
    EXPECT_FALSE(layer.PictureFromFile());
    EXPECT_FALSE(layer.Animated);
    EXPECT_EQ(layer.FrameIndex, 0);
    EXPECT_EQ(layer.Picture.size(), QSize(5, 4));
    EXPECT_EQ(layer.Mask.format(), QImage::Format_Grayscale8);
    // The mask's last pixel still holds the 200 it was given, so the fallback keeps the mask's
    // contents as well as its format.
    EXPECT_EQ(layer.Mask.constScanLine(3)[4], 200);
}

TEST(ImageLayer, PngAlphaBecomesTheMaskAndTransparentColourWhite) {
    QImage png(3, 1, QImage::Format_ARGB32);
    // Alpha 0, 128 and 255 over the same colour. The mask takes each alpha, the fully transparent
    // pixel's colour becomes white, and the other two keep 10, 20, 30, which is 0x0A141E.
    png.setPixel(0, 0, qRgba(10, 20, 30, 0));
    png.setPixel(1, 0, qRgba(10, 20, 30, 128));
    png.setPixel(2, 0, qRgba(10, 20, 30, 255));
    const QString path = test::ScratchPath("alpha.png");
    ASSERT_TRUE(png.save(path));
    TImageLayer layer(QImage(), QImage(), path);
    ASSERT_TRUE(layer.PictureFromFile());
    EXPECT_FALSE(layer.Animated);
    const uchar* mask = layer.Mask.constScanLine(0);
    EXPECT_EQ(mask[0], 0);
    EXPECT_EQ(mask[1], 128);
    EXPECT_EQ(mask[2], 255);
    EXPECT_EQ(Rgb(layer.Picture, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(Rgb(layer.Picture, 1, 0), 0x0A141Eu);
    EXPECT_EQ(Rgb(layer.Picture, 2, 0), 0x0A141Eu);
}

// Each frame differs in red only, so the colour at one pixel tells which frame was drawn.
const std::vector<uint32_t> kFrameColours = {0x100000, 0x200000, 0x300000, 0x400000, 0x500000,
                                              0x600000, 0x700000, 0x800000, 0x900000, 0xA00000};

// Every frame lasts 10 hundredths, so ten frames make one second.
QString TenFrameGif() {
    const QString path = test::ScratchPath("ten-frames.gif");
    test::WriteFile(path, test::MakeGif(4, 4, kFrameColours, std::vector<int>(10, 10)));
    return path;
}

// Gives the index of the frame whose colour sits at (1, 1), or -1 if the colour is none of them.
int ShownFrame(const QImage& frame) {
    const uint32_t rgb = Rgb(frame, 1, 1);
    for (size_t i = 0; i < kFrameColours.size(); ++i)
        if (kFrameColours[i] == rgb) return static_cast<int>(i);
    return -1;
}

struct GifCase {
    bool loop;
    int64_t keyTime;  // -1: no keys
    int64_t time;
    int frame;
};

class GifAnimation : public ::testing::TestWithParam<GifCase> {};

// Ten frames of 0.1 s. A fresh layer each time, so no case relies on what
// an earlier draw showed.
TEST_P(GifAnimation, FrameOnTheLayerClock) {
    const GifCase c = GetParam();
    TImageLayer layer(QImage(), QImage(), TenFrameGif());
    ASSERT_TRUE(layer.Animated);
    ASSERT_EQ(layer.FrameCount, 10);
    ASSERT_EQ(layer.FrameDelay, 10);
    // A layer built from a file path does not go through PictureLayer, so its State is reset and
    // placed here.
    layer.State = NewImageState();
    layer.State.PosX = layer.State.PosY = 0;
    layer.Loop = c.loop;
    if (c.keyTime >= 0) {
        layer.State.KeyTime = c.keyTime;
        layer.AddKey();
    }
    QImage frame = FlatFrame(8, 8, 0xFFFFFF);
    layer.Draw(frame, true, c.time);
    EXPECT_EQ(ShownFrame(frame), c.frame);
    EXPECT_EQ(layer.FrameIndex, c.frame);
}

// 1.26 s is 12.6 frames, which rounds to 13, and 13 wraps to frame 3. Without Loop the index stops
// at 9 from 1 s on. With a key at 2 s the clock counts from the key, so 2.3 s is 0.3 s into the
// clip, frame 3.
INSTANTIATE_TEST_SUITE_P(Table, GifAnimation,
                         ::testing::Values(GifCase{true, -1, 300000, 3},          // 0.3 s
                                           GifCase{false, -1, 300000, 3},         //
                                           GifCase{true, -1, 1000000, 0},         // looped back at 1 s
                                           GifCase{false, -1, 1000000, 9},        // played once: rests on the last
                                           GifCase{false, -1, 7500000, 9},        //
                                           GifCase{true, -1, 1260000, 3},         // round(12.6) = 13
                                           GifCase{true, -1, 50000, 0},           // round(0.5) = 0
                                           GifCase{true, 2 * kSecond, 2300000, 3}));  // clock starts at the first key

TEST(ImageLayer, AnimationWalksForwardAndBackThroughTheFrames) {
    TImageLayer layer(QImage(), QImage(), TenFrameGif());
    layer.State = NewImageState();
    layer.State.PosX = layer.State.PosY = 0;
    // The same layer is drawn at times out of order. Each frame shown depends only on the time,
    // 0.94 s giving 9 and 1.5 s wrapping to 5, and never on the frame shown before.
    for (int64_t t : {900000, 200000, 940000, 0, 1500000}) {
        QImage frame = FlatFrame(8, 8, 0xFFFFFF);
        layer.Draw(frame, true, t);
        const int expected = static_cast<int>((t / 100000) % 10);
        EXPECT_EQ(ShownFrame(frame), expected) << t;
    }
}

TEST(ImageLayer, FrameDelayFollowsTheFrameAndIsAtLeastThree) {
    const QString path = test::ScratchPath("two-delays.gif");
    // Delays as the file states them: 1 and 7 hundredths.
    test::WriteFile(path, test::MakeGif(2, 2, {0x000010, 0x000020}, {1, 7}));
    TImageLayer layer(QImage(), QImage(), path);
    layer.State = NewImageState();
    layer.State.PosX = layer.State.PosY = 0;
    EXPECT_EQ(layer.FrameDelay, 3);  // 1 raised to 3
    QImage frame = FlatFrame(4, 4, 0xFFFFFF);
    // 30000 µs is 3 hundredths, and dividing by the first frame's raised delay of 3 gives frame 1.
    // After that, FrameDelay takes frame 1's own delay of 7.
    layer.Draw(frame, true, 30000);  // round(3 / 3) = frame 1
    EXPECT_EQ(layer.FrameIndex, 1);
    EXPECT_EQ(layer.FrameDelay, 7);
    // Frame 1's colour is the one drawn, so the index and the pixels agree.
    EXPECT_EQ(Rgb(frame, 0, 0), 0x000020u);
}

}  // namespace
}  // namespace corvane
