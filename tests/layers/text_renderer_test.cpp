// The text renderer and its font cache: settings clamps, measuring,
// drawing plain, outlined and along a path, the face fallback.
#include "layers/font_cache.h"
#include "layers/text_renderer.h"

#include "layer_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane {
namespace {

using test::Rgb;

// Bounding box and count of the pixels that differ from a background. The box starts inverted
// (left and top very large, right and bottom -1), so the first differing pixel sets all four
// sides. On a frame with nothing drawn, pixels stays 0 and the box keeps those starting values, so
// check any() before using it.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    int pixels = 0;
    bool any() const { return pixels > 0; }
};

// Visits every pixel and compares its Rgb value with the background, which defaults to black. Each
// differing pixel widens the box and counts once. For example, a single lit pixel at (3, 7) gives
// left = right = 3, top = bottom = 7 and pixels = 1.
Ink InkOf(const QImage& image, uint32_t background = 0) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Rgb(image, x, y) != background) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
                ++ink.pixels;
            }
    return ink;
}

// Plain Arial at the given height; the first flag is the bold one, as the bold case further down
// shows. Heights outside the cache's range give a null pointer.
std::shared_ptr<TTrueTypeFontCache> Arial(int height) { return FontCacheFor(QStringLiteral("Arial"), false, false, height); }

TEST(TextRenderer, SettingsAreClampedAndReduced) {
    TText32 text(Arial(20));
    struct Spacing {
        double in, out;
    };
    // 30 becomes 20 and -10 becomes -5, so spacing is clamped to the range -5 to 20; 7 and the
    // bound -5 itself pass unchanged.
    for (const Spacing& c : {Spacing{30, 20}, Spacing{-10, -5}, Spacing{7, 7}, Spacing{-5, -5}}) {
        text.SetSpacing(c.in);
        EXPECT_DOUBLE_EQ(text.Spacing(), c.out) << c.in;
    }
    struct Scale {
        double in, out;
    };
    // Scale is clamped to 0.001 to 200. Zero and negative values both go to the floor, so the text
    // never collapses to nothing or mirrors.
    for (const Scale& c : {Scale{0, 0.001}, Scale{-3, 0.001}, Scale{500, 200}, Scale{1.5, 1.5}}) {
        text.SetScale(c.in, c.in);
        EXPECT_DOUBLE_EQ(text.ScaleX(), c.out) << c.in;
        EXPECT_DOUBLE_EQ(text.ScaleY(), c.out) << c.in;
    }
    struct Angle {
        double in, out;
    };
    // Angles are reduced into -180 to 180: 270 gives -90, -190 gives 170 and 720 gives 0. Both
    // ends, -180 and 180, are kept as given rather than one being folded onto the other.
    for (const Angle& c : {Angle{270, -90}, Angle{-190, 170}, Angle{45, 45}, Angle{720, 0}, Angle{-180, -180},
                           Angle{180, 180}}) {
        text.SetAngle(c.in);
        EXPECT_DOUBLE_EQ(text.Angle(), c.out) << c.in;
    }
}

TEST(TextRenderer, LinesMeasureOneCellHighAndTheirPenTravelWide) {
    TText32 text(Arial(40));
    // An empty string measures 0 by 0, not one cell high like any other text.
    EXPECT_DOUBLE_EQ(text.Measure(QString()).width, 0);
    EXPECT_DOUBLE_EQ(text.Measure(QString()).height, 0);
    // The cell (ascent plus descent) is the font height, whatever the text.
    for (const char* line : {" ", "x", "Typography", "___"})
        EXPECT_NEAR(text.Measure(QString::fromLatin1(line)).height, 40, 1e-9) << line;
    const double ab = text.Measure(QStringLiteral("AB")).width;
    const double abcdef = text.Measure(QStringLiteral("ABCDEF")).width;
    EXPECT_GT(ab, 40);
    EXPECT_GT(abcdef, 2 * ab);
    EXPECT_GT(text.Measure(QStringLiteral(" ")).width, 5);  // a space moves the pen

    text.SetScale(2, 0.5);
    // The horizontal scale multiplies only the width and the vertical one only the height: 40
    // times 0.5 gives 20.
    EXPECT_NEAR(text.Measure(QStringLiteral("AB")).width, 2 * ab, 1e-9);
    EXPECT_NEAR(text.Measure(QStringLiteral("AB")).height, 20, 1e-9);
    text.SetScale(1, 1);
    text.SetSpacing(10);  // between characters only: once for two
    EXPECT_NEAR(text.Measure(QStringLiteral("AB")).width, ab + 10, 1e-9);
    // Six characters have five gaps, so 10 of spacing adds 50.
    EXPECT_NEAR(text.Measure(QStringLiteral("ABCDEF")).width, abcdef + 50, 1e-9);
}

TEST(TextRenderer, LineStandsOnItsBaselineFromItsLeftEnd) {
    const auto font = Arial(100);
    TText32 text(font);
    QImage frame = test::FlatFrame(300, 200, 0);
    // The y given to Draw is the baseline and x the line's left end, so the flat foot of the H
    // ends on row 149, just above y = 150.
    text.Draw(frame, QStringLiteral("H"), 50, 150, 0xFFFFFFFFu);
    const Ink ink = InkOf(frame);
    ASSERT_TRUE(ink.any());
    EXPECT_EQ(ink.bottom, 149);                        // flat foot on the baseline
    EXPECT_NEAR(ink.top, 150 - 0.716 * 100 / 1.149, 3);  // cap height of the face
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.left, 62);                             // the glyph's left bearing
    EXPECT_GT(font->Ascent, font->Descent);
    // Ascent and descent together make up exactly the requested height, which is why every line
    // measures one font height.
    EXPECT_NEAR(font->Ascent + font->Descent, 100, 1e-9);
}

TEST(TextRenderer, AngleTurnsTheLineCounterClockwiseAboutItsStart) {
    TText32 text(Arial(40));
    QImage frame = test::FlatFrame(300, 300, 0);
    text.SetAngle(90);
    // The line starts at the centre of a 300-pixel square and, turned by 90, runs upwards from
    // there.
    text.Draw(frame, QStringLiteral("HHHH"), 150, 150, 0xFFFFFFFFu);
    const Ink ink = InkOf(frame);
    ASSERT_TRUE(ink.any());
    // Upwards from the start, the letters' tops to the left of it.
    EXPECT_LE(ink.bottom, 150);
    // Four H glyphs at height 40 reach more than 90 pixels above the start point at y = 150.
    EXPECT_LT(ink.top, 60);
    EXPECT_LE(ink.right, 150);
    EXPECT_GT(ink.left, 100);
}

TEST(TextRenderer, FullyCoveredPixelsTakeTheColourAtItsAlpha) {
    TText32 text(Arial(300));
    struct Case {
        uint32_t argb;
        uint32_t inside;  // a pixel deep inside the stem of an I
    };
    const Case cases[] = {
        {0xFFFFFFFFu, 0xFFFFFF},
        {0x80FFFFFFu, 0x808080},  // (255 * 128 + 127) / 255
        {0x40FFFFFFu, 0x404040},
        {0x00FFFFFFu, 0x000000},  // alpha 0 draws nothing
        {0xFF0000FFu, 0x0000FF},
    };
    for (const Case& c : cases) {
        QImage frame = test::FlatFrame(200, 300, 0);
        text.Draw(frame, QStringLiteral("I"), 50, 260, c.argb);
        EXPECT_EQ(Rgb(frame, 50 + 30, 200), c.inside) << std::hex << c.argb;
    }
}

TEST(TextRenderer, OutlinesAreHollowUnlessFilled) {
    TText32 text(Arial(300));
    struct Case {
        uint32_t fill;
        uint32_t inside;
    };
    // A fill alpha of 0 leaves the inside of the outline at the black background. A full fill
    // paints it yellow, and alpha 0x80 gives half of each channel (0x808000).
    for (const Case& c : {Case{0x00FFFF00u, 0x000000}, Case{0xFFFFFF00u, 0xFFFF00}, Case{0x80FFFF00u, 0x808000}}) {
        QImage frame = test::FlatFrame(200, 300, 0);
        // The outline is 4 pixels wide and white, whatever the fill.
        text.DrawOutlined(frame, QStringLiteral("I"), 50, 260, 4, 0xFFFFFFFFu, c.fill);
        EXPECT_EQ(Rgb(frame, 50 + 30, 200), c.inside) << std::hex << c.fill;
        // The stroke along the stem's left edge, in the outline colour.
        const Ink ink = InkOf(frame);
        ASSERT_TRUE(ink.any());
        // Two pixels in from the leftmost ink is inside the 4-pixel stroke, so it is pure outline
        // colour in every case.
        EXPECT_EQ(Rgb(frame, ink.left + 2, 200), 0xFFFFFFu);
    }
}

TEST(TextRenderer, GlyphsSpreadOverTheWholePath) {
    TText32 text(Arial(30));
    QImage frame = test::FlatFrame(600, 100, 0);
    // Two straight 280-pixel segments along y = 80 make a 560-pixel path.
    QPolygonF path({QPointF(20, 80), QPointF(300, 80), QPointF(580, 80)});
    text.DrawAlongPath(frame, QStringLiteral("IIII"), path, 0xFFFFFFFFu);
    // Four stems: the first at the path's start, the last ending at its end.
    std::vector<int> stems;
    // Scans row 70, ten pixels above the path, and records each x where a lit run starts. A pixel
    // counts as lit above mid-grey, so anti-aliased stem edges do not create extra stems.
    for (int x = 0, inside = 0; x < 600; ++x) {
        const bool lit = Rgb(frame, x, 70) > 0x7F7F7F;
        if (lit && !inside) stems.push_back(x);
        inside = lit;
    }
    ASSERT_EQ(stems.size(), 4u);
    // The first stem starts a few pixels after the path's start (the glyph's left bearing), and
    // the last stem lies within its own width of the path's end.
    EXPECT_NEAR(stems.front(), 20 + 3, 3);
    EXPECT_NEAR(stems.back(), 580 - 8, 4);
    // Evenly apart.
    EXPECT_NEAR(stems[1] - stems[0], stems[2] - stems[1], 1);
    EXPECT_NEAR(stems[3] - stems[2], stems[2] - stems[1], 1);
    // Standing on the path: nothing below it.
    EXPECT_EQ(InkOf(frame).bottom, 79);
}

TEST(TextRenderer, MissingFacesFallBackToArial) {
    struct Case {
        const char* requested;
        bool fallsBack;
    };
    // An unknown name and an empty name both fall back. Installed faces keep their family, and a
    // request in lower case still finds the face, since the family is compared ignoring case.
    for (const Case& c : {Case{"No Such Face At All", true}, Case{"", true}, Case{"DejaVu Sans", false},
                          Case{"dejavu sans", false}, Case{"Liberation Serif", false}}) {
        const auto cache = FontCacheFor(QString::fromLatin1(c.requested), false, false, 20);
        ASSERT_TRUE(cache) << c.requested;
        // RequestedName keeps exactly what was asked for, even when Family names the fallback.
        EXPECT_EQ(cache->RequestedName, QString::fromLatin1(c.requested));
        if (c.fallsBack)
            EXPECT_EQ(cache->Family, QStringLiteral("Arial")) << c.requested;
        else
            EXPECT_EQ(cache->Family.toLower(), QString::fromLatin1(c.requested).toLower()) << c.requested;
    }
    // Arial draws (fontconfig answers with a metric-compatible face) and
    // an unknown face draws exactly like it.
    QImage a = test::FlatFrame(200, 60, 0), b = a.copy();
    TText32(FontCacheFor(QStringLiteral("Arial"), false, false, 30)).Draw(a, QStringLiteral("Corvane"), 5, 40, 0xFFFFFFFFu);
    TText32(FontCacheFor(QStringLiteral("Nope"), false, false, 30)).Draw(b, QStringLiteral("Corvane"), 5, 40, 0xFFFFFFFFu);
    EXPECT_TRUE(InkOf(a).any());
    // The frames are compared pixel for pixel, so a face that falls back renders identically to
    // asking for Arial directly.
    EXPECT_EQ(a, b);
}

TEST(TextRenderer, CacheServesHeightsWithinItsRangeOnly) {
    // Zero, negative and above-maximum heights give no cache. Both bounds themselves are served.
    for (const int height : {0, -5, kMaxFontHeight + 1}) EXPECT_FALSE(Arial(height)) << height;
    for (const int height : {kMinFontHeight, 18, kMaxFontHeight}) EXPECT_TRUE(Arial(height)) << height;
    const auto bold = FontCacheFor(QStringLiteral("Arial"), true, false, 30);
    const auto plain = Arial(30);
    QImage a = test::FlatFrame(200, 60, 0), b = a.copy();
    TText32(bold).Draw(a, QStringLiteral("Corvane"), 5, 40, 0xFFFFFFFFu);
    TText32(plain).Draw(b, QStringLiteral("Corvane"), 5, 40, 0xFFFFFFFFu);
    // The bold face lights more than 100 more pixels for the same text and height.
    EXPECT_GT(InkOf(a).pixels, InkOf(b).pixels + 100);  // bold is heavier
}

}  // namespace
}  // namespace corvane
