// Text layers drawn: straight lines, alignment, shadow and opacity, the
// turned block, arc text, the scrolling band and tiles.
#include "layers/compose.h"
#include "layers/pixel_ops.h"
#include "layers/text_layer.h"
#include "layers/text_layout.h"

#include "layer_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace corvane {
namespace {

using test::FlatFrame;
using test::Rgb;

struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    int pixels = 0;
    bool any() const { return pixels > 0; }
};

Ink InkIn(const QImage& image, QRect area, uint32_t background = 0) {
    Ink ink;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Rgb(image, x, y) != background) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
                ++ink.pixels;
            }
    return ink;
}

Ink InkOf(const QImage& image, uint32_t background = 0) { return InkIn(image, image.rect(), background); }

// White Arial text at 40 pixels on a new layer, at (PosX, PosY) percent.
using TextPtr = std::unique_ptr<TTextLayer>;

TextPtr WhiteText(const QStringList& lines, double posX = 10, double posY = 30) {
    auto layer = std::make_unique<TTextLayer>(lines);
    layer->State = NewTextState();
    layer->State.PosX = posX;
    layer->State.PosY = posY;
    layer->State.Color = 0xFFFFFF;
    layer->State.FontSize = 40;
    return layer;
}

QImage Drawn(const TextPtr& layer, int width = 1000, int height = 500, int64_t time = 0, bool forOutput = true) {
    QImage frame = FlatFrame(width, height, 0);
    layer->Draw(frame, forOutput, time);
    return frame;
}

double Width(const QString& line, int height = 40) {
    return TText32(FontCacheFor(QStringLiteral("Arial"), false, false, height)).Measure(line).width;
}

TEST(TextLayer, NothingIsDrawnWithoutSomethingToDraw) {
    struct Case {
        const char* what;
        void (*change)(TTextLayer&);
        int64_t time;
    };
    const Case cases[] = {
        {"no lines", [](TTextLayer& l) { l.Lines.clear(); }, 0},
        {"opacity 0", [](TTextLayer& l) { l.State.Opacity = 0; }, 0},
        {"before the first key",
         [](TTextLayer& l) {
             l.State.KeyTime = 2000000;
             l.AddKey();
         },
         1990000},
        {"font size 0", [](TTextLayer& l) { l.State.FontSize = 0; }, 0},
        {"font size beyond the cache", [](TTextLayer& l) { l.State.FontSize = kMaxFontHeight + 1; }, 0},
        {"automatic size of nothing",
         [](TTextLayer& l) {
             l.State.AutoSize = true;
             l.State.FontScale = 0;
         },
         0},
        {"a band too large to hold", [](TTextLayer& l) {
             l.State.Scroll = true;
             l.State.BandLength = 1e12;
         }, 0},
        {"a tile too large to hold", [](TTextLayer& l) {
             l.State.Tile = true;
             l.State.Arc = true;
             l.State.ArcRadiusX = 2000000000;
         }, 0},
    };
    for (const Case& c : cases) {
        TextPtr layer = WhiteText({QStringLiteral("Text")});
        c.change(*layer);
        EXPECT_FALSE(InkOf(Drawn(layer, 400, 200, c.time)).any()) << c.what;
    }
}

TEST(TextLayer, StraightBlockWritesItsMeasures) {
    TextPtr layer = WhiteText({QStringLiteral("ABCDEF"), QStringLiteral("AB"), QStringLiteral("ABC")});
    layer->State.LineSpacing = 10;
    Drawn(layer);
    EXPECT_EQ(layer->State.LineHeight, 40);
    EXPECT_EQ(layer->State.TextHeight, 3 * 40 + 2 * 10);
    EXPECT_EQ(layer->State.TextWidth, std::lround(Width(QStringLiteral("ABCDEF"))));
    // The box runs from (Q, R - E0) over TextWidth x TextHeight.
    EXPECT_EQ(layer->State.Bounds, (TRect{100, 110, 100 + layer->State.TextWidth, 250}));
    EXPECT_EQ(layer->CurrentTime, 0);

    // Automatic sizes follow the frame: round(1024 * 42.5 / 1024) = 42 and
    // round(512 * 6.5 / 512) = 6 (ties to even).
    layer->State.AutoSize = true;
    layer->State.FontScale = 42.5 / 1024;
    layer->State.SpacingScale = 6.5 / 512;
    Drawn(layer, 1024, 512);
    EXPECT_EQ(layer->State.LineHeight, 42);
    EXPECT_EQ(layer->State.TextHeight, 3 * 42 + 2 * 6);
    EXPECT_EQ(layer->FontCache->Height, 42);
}

TEST(TextLayer, BaselinesStepByTheAdvance) {
    TextPtr layer = WhiteText({QStringLiteral("H"), QStringLiteral("H")}, 10, 20);
    layer->State.LineSpacing = 15;
    const QImage frame = Drawn(layer);
    // Flat feet: line 0 ends on row R - 1 = 99, line 1 on 99 + 40 + 15.
    EXPECT_EQ(InkIn(frame, QRect(0, 0, 1000, 120)).bottom, 99);
    EXPECT_EQ(InkOf(frame).bottom, 154);
}

TEST(TextLayer, RightAlignedShortLineEndsWithTheLongOne) {
    // "AB" under "ABCDEF", right-aligned, is drawn exactly where a lone "AB"
    // moved right by F - w is drawn.
    TextPtr block = WhiteText({QStringLiteral("ABCDEF"), QStringLiteral("AB")}, 10, 20);
    block->State.AlignLeft = false;
    block->State.AlignRight = true;
    const QImage both = Drawn(block);
    const int shift = block->State.TextWidth - static_cast<int>(std::lround(Width(QStringLiteral("AB"))));
    ASSERT_GT(shift, 50);
    TextPtr alone = WhiteText({QStringLiteral("AB")}, (100.0 + shift) / 10, (100.0 + 40 + 10) / 5);
    const QImage single = Drawn(alone);
    const QRect secondLine(0, 111, 1000, 60);
    EXPECT_EQ(both.copy(secondLine), single.copy(secondLine));
    // And so its ink ends within a pixel of the long line's.
    EXPECT_NEAR(InkIn(both, secondLine).right, InkIn(both, QRect(0, 0, 1000, 105)).right, 2);
}

TEST(TextLayer, ShadowTakesHalfTheOpacity) {
    TextPtr layer = WhiteText({QStringLiteral("I")}, 10, 80);
    layer->State.FontSize = 300;
    layer->State.Opacity = 128;
    layer->State.Shadow = true;
    layer->State.ShadowColor = 0xFFFFFF;
    layer->State.ShadowOffset = 80;  // apart from the text
    const QImage frame = Drawn(layer, 1000, 500);
    // The stem of the I at x 100 + 25..50, up from the baseline at 400.
    EXPECT_EQ(Rgb(frame, 100 + 38, 300), 0x808080u);        // text: alpha 128
    EXPECT_EQ(Rgb(frame, 100 + 80 + 38, 380), 0x404040u);   // shadow: alpha round(64)
    layer->State.Opacity = 255;
    const QImage opaque = Drawn(layer, 1000, 500);
    EXPECT_EQ(Rgb(opaque, 100 + 38, 300), 0xFFFFFFu);
    EXPECT_EQ(Rgb(opaque, 100 + 80 + 38, 380), 0x808080u);  // round(127.5) = 128
}

TEST(TextLayer, OutlinedTextIsHollowInTheTextColourAndFilledOnRequest) {
    TextPtr layer = WhiteText({QStringLiteral("I")}, 10, 80);
    layer->State.FontSize = 300;
    layer->State.Outline = true;
    layer->State.OutlineWidth = 4;
    layer->State.OutlineFillColor = 0x00FFFF;  // yellow
    EXPECT_EQ(Rgb(Drawn(layer), 100 + 38, 300), 0u);
    layer->State.OutlineFill = true;
    EXPECT_EQ(Rgb(Drawn(layer), 100 + 38, 300), 0xFFFF00u);
    const Ink ink = InkOf(Drawn(layer));
    EXPECT_EQ(Rgb(Drawn(layer), ink.left + 2, 300), 0xFFFFFFu);  // the outline
}

TEST(TextLayer, Angle90TurnsTheBlockCounterClockwiseAboutItsCentre) {
    // A long line over a short one. Turned a quarter counter-clockwise, the
    // long line becomes the left column, and the short one stands at the
    // bottom of the right column.
    TextPtr layer = WhiteText({QStringLiteral("MMMMMMMM"), QStringLiteral("M")}, 40, 50);
    layer->State.Angle = 90;
    const QImage frame = Drawn(layer);
    const int E0 = 40, n = 2;
    const double Q = 400, R = 250, F = layer->State.TextWidth, TH = n * E0 + 10;
    EXPECT_EQ(layer->State.Bounds, TurnedBlockBounds(Q, R - E0, F, TH, 90));
    const TRect b = layer->State.Bounds;
    EXPECT_NEAR(b.Right - b.Left, TH, 2);
    EXPECT_NEAR(b.Bottom - b.Top, F, 2);
    const int midX = (b.Left + b.Right) / 2, midY = (b.Top + b.Bottom) / 2;
    EXPECT_TRUE(InkIn(frame, QRect(b.Left, b.Top, midX - b.Left, b.Bottom - b.Top)).any());
    EXPECT_TRUE(InkIn(frame, QRect(midX + 2, midY, b.Right - midX, b.Bottom - midY)).any());
    EXPECT_FALSE(InkIn(frame, QRect(midX + 2, b.Top - 5, b.Right - midX + 5, midY - b.Top)).any());
    // Nothing strays outside the turned box.
    const Ink ink = InkOf(frame);
    EXPECT_GE(ink.left, b.Left - 2);
    EXPECT_LE(ink.right, b.Right + 2);
    EXPECT_GE(ink.top, b.Top - 2);
    EXPECT_LE(ink.bottom, b.Bottom + 2);
    // Whole turns draw like no turn.
    TextPtr again = WhiteText({QStringLiteral("MMMMMMMM"), QStringLiteral("M")}, 40, 50);
    const QImage plain = Drawn(again);
    again->State.Angle = 720;
    EXPECT_EQ(Drawn(again), plain);
}

TEST(TextLayer, ArcTextStartsAtTheLeftPointAndRunsClockwise) {
    TextPtr layer = WhiteText({QStringLiteral("I")}, 50, 50);
    layer->State.Arc = true;
    const QImage frame = Drawn(layer);
    // One glyph: at the start of the arc, the left point (400, 250) of the
    // circle of radius 100 about (500, 250), standing outwards.
    const Ink ink = InkOf(frame);
    ASSERT_TRUE(ink.any());
    EXPECT_LE(ink.right, 400);
    EXPECT_GE(ink.left, 400 - 32);
    EXPECT_LT(ink.top, 250);
    EXPECT_GT(ink.top, 235);
    EXPECT_EQ(layer->State.Bounds, (TRect{400, 150, 600, 350}));

    // Two lines: the second lies on the circle one advance further in and
    // both start at its left point; with the path over the top only, all
    // of the text stays above the centre line.
    TextPtr two = WhiteText({QStringLiteral("OUTER LINE OF TEXT"), QStringLiteral("INNER LINE")}, 50, 50);
    two->State.Arc = true;
    two->State.ArcRadiusX = two->State.ArcRadiusY = 200;
    two->State.ArcStart = 180;
    two->State.ArcEnd = 0;
    two->State.LineSpacing = 10;
    const QImage arc = Drawn(two);
    const Ink all = InkOf(arc);
    EXPECT_LE(all.bottom, 250 + 2);
    EXPECT_LE(all.left, 300);
    EXPECT_GE(all.right, 700);
    EXPECT_TRUE(InkIn(arc, QRect(330, 240, 20, 10)).any());    // inner line starts at 500 - 150
    EXPECT_FALSE(InkIn(arc, QRect(360, 240, 30, 10)).any());   // inside it: nothing
    EXPECT_LT(InkIn(arc, QRect(480, 0, 40, 250)).top, 50 + 2);  // the top of the outer circle
}

TEST(TextLayer, ArcAndScrollTogetherDrawTheArc) {
    TextPtr arc = WhiteText({QStringLiteral("Both layouts")}, 50, 50);
    arc->State.Arc = true;
    const QImage onlyArc = Drawn(arc);
    arc->State.Scroll = true;
    EXPECT_EQ(Drawn(arc), onlyArc);
    EXPECT_EQ(arc->State.Bounds, (TRect{400, 150, 600, 350}));
}

// A horizontal band of length 400 at (100, 200) scrolling at speed 50.
TextPtr Ticker(const QString& line) {
    TextPtr layer = WhiteText({line}, 10, 40);
    layer->State.Scroll = true;
    layer->State.BandLength = 400;
    layer->State.ScrollSpeed = 50;
    return layer;
}

TEST(TextLayer, ScrollingMoves200PixelsIn10SecondsAtSpeed50) {
    TextPtr layer = Ticker(QStringLiteral("Ticker"));
    const QImage at10 = Drawn(layer, 1000, 500, 10000000);
    // Band: 400 + 2G wide from x 100 (no shadow), E0 + 2G + round(0.38 E0)
    // high; Bounds from (Q, R - E0).
    const int bandWidth = 400 + 10;
    EXPECT_EQ(layer->State.Bounds, (TRect{100, 160, 100 + bandWidth, 160 + 40 + 10 + 15}));
    // Entered at the right edge, 200 pixels in.
    const Ink ink = InkOf(at10);
    ASSERT_TRUE(ink.any());
    EXPECT_NEAR(ink.left, 100 + bandWidth - 200, 2);
    // One second later exactly 20 pixels further left, glyph for glyph.
    const QImage at11 = Drawn(layer, 1000, 500, 11000000);
    EXPECT_EQ(at11.copy(ink.left - 20, 150, ink.right - ink.left + 1, 80),
              at10.copy(ink.left, 150, ink.right - ink.left + 1, 80));
    // Nothing of the text before the layer's start (its first key).
    layer->State.KeyTime = 5000000;
    layer->AddKey();
    EXPECT_FALSE(InkOf(Drawn(layer, 1000, 500, 5000000)).any());
    EXPECT_TRUE(InkOf(Drawn(layer, 1000, 500, 5500000)).any());
}

TEST(TextLayer, LoopedCopiesFollowEachOtherAtTheWidestLine) {
    TextPtr layer = Ticker(QStringLiteral("Loop "));
    layer->State.ScrollLoop = true;
    const QImage frame = Drawn(layer, 1000, 500, 60000000);
    const int F = layer->State.TextWidth;
    ASSERT_GT(F, 40);
    // Periodic with period F inside the band: no gap between copies.
    int compared = 0;
    for (int y = 160; y < 227; ++y)
        for (int x = 110; x + F < 100 + 410; ++x, ++compared)
            ASSERT_EQ(Rgb(frame, x, y), Rgb(frame, x + F, y)) << x << "," << y;
    EXPECT_GT(compared, 1000);
    // Without the loop the band holds a single copy that has left by now.
    layer->State.ScrollLoop = false;
    EXPECT_FALSE(InkOf(Drawn(layer, 1000, 500, 60000000)).any());
}

TEST(TextLayer, VerticalBandRollsUpFromBelow) {
    TextPtr layer = WhiteText({QStringLiteral("HEIT")}, 10, 40);
    layer->State.Scroll = true;
    layer->State.ScrollDirection = 1;
    layer->State.BandLength = 300;
    layer->State.ScrollSpeed = 100;  // 10 pixels per second
    // Band top at R - E0 - G = 240 - 45; height 300 + 10 + 15; the baseline
    // enters E0 below the band's bottom, then rises.
    const int top = 195, height = 325;
    EXPECT_FALSE(InkOf(Drawn(layer, 1000, 600, 0)).any());
    const QImage at10 = Drawn(layer, 1000, 600, 10000000);  // 100 pixels up
    EXPECT_EQ(InkOf(at10).bottom, top + height + 40 - 100 - 1);
    const QImage at20 = Drawn(layer, 1000, 600, 20000000);
    EXPECT_EQ(InkOf(at20).bottom, top + height + 40 - 200 - 1);
    EXPECT_EQ(at20.copy(0, 300, 1000, 60), at10.copy(0, 400, 1000, 60));
}

TEST(TextLayer, FadesHideTheTextAtTheBandEdges) {
    TextPtr layer = Ticker(QStringLiteral("IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII"));
    layer->State.ScrollLoop = true;
    layer->State.FadeIn = true;
    layer->State.FadeOut = true;
    const QImage frame = Drawn(layer, 1000, 500, 40000000);
    const Ink middle = InkIn(frame, QRect(250, 150, 100, 80));
    ASSERT_TRUE(middle.any());
    // The quarter at each end (100 columns of the 400) ramps to nothing at
    // the edge; the outermost columns hold no visible ink.
    EXPECT_FALSE(InkIn(frame, QRect(100, 150, 1, 80)).any());
    EXPECT_FALSE(InkIn(frame, QRect(100 + 410 - 1, 150, 1, 80)).any());
    int brightestEdge = 0, brightestMiddle = 0;
    for (int y = 150; y < 230; ++y) {
        for (int x = 105; x < 115; ++x) brightestEdge = std::max(brightestEdge, test::Channel(Rgb(frame, x, y), 0));
        for (int x = 250; x < 350; ++x) brightestMiddle = std::max(brightestMiddle, test::Channel(Rgb(frame, x, y), 0));
    }
    EXPECT_EQ(brightestMiddle, 254);
    EXPECT_LT(brightestEdge, 60);
}

TEST(TextLayer, EditorSeesTheBandFrame) {
    TextPtr layer = Ticker(QStringLiteral("x"));
    const QImage output = Drawn(layer, 1000, 500, 0, true);
    const QImage editor = Drawn(layer, 1000, 500, 0, false);
    EXPECT_FALSE(InkOf(output).any());  // nothing has entered yet
    // The band's top-left corner, in the first (white) steps of the border.
    EXPECT_EQ(Rgb(editor, 100, 155), 0xFEFEFEu);
    EXPECT_EQ(Rgb(editor, 101, 155), 0xFEFEFEu);
    EXPECT_EQ(Rgb(editor, 200, 200), 0u);  // inside: still nothing
}

// Tiles of white text on black, untouched by any turn.
TextPtr Tiles(int opacity) {
    TextPtr layer = WhiteText({QStringLiteral("Tiled text"), QStringLiteral("gjpqy")});
    layer->State.Tile = true;
    layer->State.TileGap = 20;
    layer->State.Opacity = static_cast<uint8_t>(opacity);
    return layer;
}

TEST(TextLayer, TiledOpacityLowersTheMaskInsteadOfScalingIt) {
    // At opacity 255 white over black shows each pixel's mask m as m - 1;
    // at 128 the same pixel blends with alpha m - 127, or not at all where
    // m is 127 or less (an edge pixel of mask 100 gives 100 + 128 - 255 < 0).
    TextPtr full = Tiles(255);
    TextPtr half = Tiles(128);
    const QImage a = Drawn(full, 640, 360), b = Drawn(half, 640, 360);
    int drawnAtHalf = 0, skippedEdges = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            const int v = test::Channel(Rgb(a, x, y), 0);
            const int m = v == 0 ? 0 : v + 1;
            const int expected = m > 127 ? ((m - 127) * 255) >> 8 : 0;
            ASSERT_EQ(test::Channel(Rgb(b, x, y), 0), expected) << x << "," << y << " m " << m;
            drawnAtHalf += expected > 0;
            skippedEdges += m > 0 && m <= 127;
        }
    EXPECT_GT(drawnAtHalf, 1000);
    EXPECT_GT(skippedEdges, 100);
    // Fully covered pixels (mask 255) blend with alpha 128: 127 of 255.
    int brightest = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) brightest = std::max(brightest, test::Channel(Rgb(b, x, y), 0));
    EXPECT_EQ(brightest, 127);
}

TEST(TextLayer, TilesRepeatOverTheFrameWithTheGapBetween) {
    TextPtr layer = Tiles(255);
    const QImage frame = Drawn(layer, 640, 360);
    // The block is F + 2G wide and n E + 2G high, plus the font's descent
    // below the last baseline; the tiles repeat at block size plus the gap
    // from the corner of a square twice the frame width, centred.
    const auto font = FontCacheFor(QStringLiteral("Arial"), false, false, 40);
    const int F = static_cast<int>(std::lround(std::max(Width(QStringLiteral("Tiled text")), Width(QStringLiteral("gjpqy")))));
    const int E = 40 + 10, G = 3;
    const int periodX = F + 2 * G + 20;
    const int periodY = 2 * E + 2 * G + static_cast<int>(std::ceil(font->Descent)) + 20;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x + periodX < 640; ++x)
            ASSERT_EQ(Rgb(frame, x, y), Rgb(frame, x + periodX, y)) << x << "," << y;
    for (int y = 0; y + periodY < 360; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(Rgb(frame, x, y), Rgb(frame, x, y + periodY)) << x << "," << y;
    // Where the tiles' rows fall: the last baseline lies G + 2E below a
    // tile's top, and the tails of g, j, p, q and y reach below it.
    const int originY = 180 - 640;
    int lowest = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x)
            if (Rgb(frame, x, y) != 0) lowest = std::max(lowest, ((y - originY) % periodY + periodY) % periodY);
    EXPECT_GE(lowest, G + 2 * E + 6);
    EXPECT_LT(lowest, periodY - 20);  // the gap stays empty
}

TEST(TextLayer, TurnedTilesTurnClockwiseAndCoverTheFrame) {
    TextPtr layer = Tiles(255);
    layer->State.TileGap = 0;
    layer->State.Angle = 30;
    const QImage turned = Drawn(layer, 640, 360);
    for (int y = 0; y < 360; y += 60)
        for (int x = 0; x < 640; x += 80) EXPECT_TRUE(InkIn(turned, QRect(x, y, 80, 60)).any()) << x << "," << y;

    // Compared with the unturned tiling turned (clockwise on screen for
    // positive angles, nearest pixel) about the frame's centre.
    layer->State.Angle = 0;
    const QImage flat = Drawn(layer, 640, 360);
    auto turnedBy = [&](double degrees) {
        QImage out = FlatFrame(640, 360, 0);
        const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 640; ++x) {
                const double dx = x + 0.5 - 320, dy = y + 0.5 - 180;
                const int sx = static_cast<int>(std::floor(320 + dx * c + dy * s));
                const int sy = static_cast<int>(std::floor(180 - dx * s + dy * c));
                if (sx >= 0 && sy >= 0 && sx < 640 && sy < 360)
                    reinterpret_cast<uint32_t*>(out.scanLine(y))[x] = 0xFF000000u | Rgb(flat, sx, sy);
            }
        return out;
    };
    auto difference = [&](const QImage& other) {
        double sum = 0;
        for (int y = 100; y < 260; ++y)
            for (int x = 240; x < 400; ++x)
                sum += std::abs(test::Channel(Rgb(turned, x, y), 8) - test::Channel(Rgb(other, x, y), 8));
        return sum;
    };
    EXPECT_LT(3 * difference(turnedBy(30)), difference(turnedBy(-30)));
}

TEST(TextLayer, ComposedWithTheOtherLayers) {
    Design design;
    auto text = std::make_unique<TTextLayer>(QStringList{QStringLiteral("HIT")});
    text->State = NewTextState();
    text->State.Color = 0xFFFFFF;
    text->State.PosX = 10;
    text->State.PosY = 50;
    design.InsertLayer(std::move(text));
    QImage small = FlatFrame(640, 360, 0), large = FlatFrame(1920, 1080, 0);
    ComposeFrame(design, small, 0);
    ComposeFrame(design, large, 0);
    // PosX 10, PosY 50: the block's left end and baseline at (64, 180) and (192, 540).
    EXPECT_NEAR(InkOf(small).left, 64 + 1, 2);
    EXPECT_EQ(InkOf(small).bottom, 179);
    EXPECT_NEAR(InkOf(large).left, 192 + 1, 2);
    EXPECT_EQ(InkOf(large).bottom, 539);
}

TEST(TextLayer, DesignsOnSeveralThreadsShareTheFontCaches) {
    // Each thread its own design (as two conversions would), every face and
    // line new to the caches: the same pixels as drawn alone.
    auto design = [](int seed) {
        auto d = std::make_unique<Design>();
        auto text = std::make_unique<TTextLayer>(
            QStringList{QStringLiteral("Thread %1 line").arg(seed), QStringLiteral("second %1").arg(seed)});
        text->State = NewTextState();
        text->State.FontName = seed % 2 ? QStringLiteral("DejaVu Sans") : QStringLiteral("Liberation Serif");
        text->State.Bold = seed % 3 == 0;
        text->State.FontSize = 20 + seed;
        text->State.Color = 0xFFFFFF;
        text->State.Shadow = true;
        text->State.Outline = seed % 2 == 0;
        d->InsertLayer(std::move(text));
        return d;
    };
    constexpr int kThreads = 4;
    std::vector<QImage> threaded(kThreads), alone(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            auto d = design(t);
            for (int i = 0; i < 5; ++i) {
                QImage frame = FlatFrame(320, 180, 0);
                ComposeFrame(*d, frame, i * 40000);
                threaded[static_cast<size_t>(t)] = frame;
            }
        });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) {
        auto d = design(t);
        alone[static_cast<size_t>(t)] = FlatFrame(320, 180, 0);
        ComposeFrame(*d, alone[static_cast<size_t>(t)], 0);
        EXPECT_TRUE(InkOf(alone[static_cast<size_t>(t)]).any());
        EXPECT_EQ(threaded[static_cast<size_t>(t)], alone[static_cast<size_t>(t)]) << t;
    }
}

}  // namespace
}  // namespace corvane
