// The layout arithmetic of text layers: alignment, the turned block's
// bounds, the scrolling band's size, clock and fades, the arc's points.
#include "layers/text_layout.h"

#include "layer_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane {
namespace {

TEST(TextLayout, AlignmentShiftsShortLinesOnly) {
    struct Case {
        bool left, center, right;
        int blockWidth, width, shift;
    };
    const Case cases[] = {
        {false, false, true, 100, 40, 60},   // right: F - w
        {false, true, false, 100, 40, 30},   // centre: (F - w) div 2
        {false, true, false, 100, 41, 29},   // halving toward zero
        {true, false, false, 100, 40, 0},    // left
        {true, false, true, 100, 40, 0},     // left wins over the others
        {false, false, true, 100, 100, 0},   // as wide as the block
        {false, true, false, 100, 120, 0},   // wider (cannot happen, but no negative shift)
        {false, false, false, 100, 40, 0},   // none of the three set
    };
    for (const Case& c : cases) {
        TMyTEXT_LAYER s;
        s.AlignLeft = c.left, s.AlignCenter = c.center, s.AlignRight = c.right;
        EXPECT_EQ(AlignmentShift(s, c.blockWidth, c.width), c.shift)
            << c.left << c.center << c.right << " " << c.width;
    }
}

TEST(TextLayout, TurnedBoundsRoundDistanceAndDirectionFirst) {
    struct Case {
        double left, top, width, height;
        int64_t degrees;
        TRect bounds;
    };
    const Case cases[] = {
        {100, 50, 200, 100, 0, {100, 50, 300, 150}},
        {100, 50, 200, 100, 90, {149, 0, 251, 200}},   // exactly turned: 150, 0, 250, 200
        {100, 50, 200, 100, -90, {149, 0, 251, 200}},
        {100, 50, 200, 100, 30, {88, 6, 312, 194}},
        {0, 0, 100, 100, 45, {-21, -21, 121, 121}},
        {10.5, 20.25, 81, 40, 180, {11, 21, 91, 60}},
        {10.5, 20.25, 81, 40, 0, {10, 20, 92, 60}},    // 10.5 and 91.5 round to even
    };
    for (const Case& c : cases)
        EXPECT_EQ(TurnedBlockBounds(c.left, c.top, c.width, c.height, c.degrees), c.bounds) << c.degrees;
}

TEST(TextLayout, TurnAboutIsCounterClockwiseOnScreen) {
    const QPointF c(100, 100);
    struct Case {
        QPointF p;
        int64_t degrees;
        QPointF turned;
    };
    const Case cases[] = {
        {{150, 100}, 90, {100, 50}},    // right of the centre goes up
        {{150, 100}, -90, {100, 150}},
        {{150, 100}, 180, {50, 100}},
        {{150, 100}, 450, {100, 50}},   // whole turns drop out
        {{100, 60}, 90, {60, 100}},     // above goes left
    };
    for (const Case& k : cases) {
        const QPointF t = TurnAbout(k.p, c, k.degrees);
        EXPECT_DOUBLE_EQ(t.x(), k.turned.x()) << k.degrees;
        EXPECT_DOUBLE_EQ(t.y(), k.turned.y()) << k.degrees;
    }
}

TEST(TextLayout, ScrollOffsetIsAThousandPixelsPerSecondOverSpeed) {
    struct Case {
        int64_t time, start;
        double speed, offset;
    };
    const Case cases[] = {
        {10000000, 0, 50, 200},     // 10 s at 50: 200 pixels
        {10000000, 0, 100, 100},
        {1000000, 0, 50, 20},
        {3000000, 2000000, 1, 1000},  // the clock starts at the first key
        {1000000, 2000000, 50, -20},  // before it
        {1000000, 0, 0, 1000},        // speeds below the editor's 1 move as 1
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ScrollOffset(c.time, c.start, c.speed), c.offset) << c.speed;
}

TEST(TextLayout, BandGeometryFollowsTheTextAndTheShadow) {
    TextMetrics m;
    m.Ascent = 40;
    m.BlockWidth = 300;
    m.Spacing = 10;
    struct Case {
        int direction;
        bool shadow;
        int offset, lines;
        BandGeometry g;
    };
    const Case cases[] = {
        // horizontal: length + 2G + c across; n E0 + (n-1) S + 2G + c + round(0.38 E0) down
        {0, true, 2, 1, {212, 67, 212, 45}},
        {0, true, 2, 2, {212, 117, 212, 45}},
        {0, false, 2, 1, {210, 65, 210, 45}},
        // no shadow below the text: the last line's baseline G above the bottom
        {0, true, -3, 1, {213, 68, 213, 63}},
        {0, true, -3, 2, {213, 118, 213, 63}},
        // vertical: round(0.1 E0) + F + 2G + c across, length + 2G + c + round(0.38 E0) down
        {1, true, 2, 2, {316, 227, 5, 267}},
        {1, true, -3, 2, {317, 228, 8, 268}},
    };
    for (const Case& c : cases) {
        TMyTEXT_LAYER s = NewTextState();
        s.BandLength = 200;
        s.ScrollDirection = c.direction;
        s.Shadow = c.shadow;
        s.ShadowOffset = c.offset;
        const BandGeometry g = ScrollBandGeometry(s, m, c.lines);
        EXPECT_EQ(g.Width, c.g.Width) << c.direction << c.offset << c.lines;
        EXPECT_EQ(g.Height, c.g.Height) << c.direction << c.offset << c.lines;
        EXPECT_DOUBLE_EQ(g.StartX, c.g.StartX) << c.direction << c.offset << c.lines;
        EXPECT_DOUBLE_EQ(g.FirstBaseline, c.g.FirstBaseline) << c.direction << c.offset << c.lines;
    }
}

QImage WhiteMask(int width, int height) { return test::FlatFrame(width, height, 0xFFFFFF); }

TEST(TextLayout, FadesRampTheOuterQuarterOfABandOf200) {
    // A horizontal band of length 200 (212 wide with margins and shadow):
    // the quarter is 50 columns, the step 255 / 50.
    struct Case {
        bool fadeIn, fadeOut;
        int column, value;
    };
    const Case cases[] = {
        {true, false, 211, 0},      // the entering edge is fully transparent
        {true, false, 162, 250},    // first faded column loses 5
        {true, false, 161, 255},    // untouched
        {true, false, 186, 128},    // halfway: loses 255 * 25 / 50 = 127
        {true, false, 0, 255},
        {false, true, 0, 0},        // the leaving edge too
        {false, true, 49, 250},
        {false, true, 50, 255},
        {false, true, 211, 255},
        {true, true, 0, 0},
        {true, true, 211, 0},
        {true, true, 100, 255},
    };
    for (const Case& c : cases) {
        QImage mask = WhiteMask(212, 3);
        FadeBandMask(mask, 0, 200, c.fadeIn, c.fadeOut);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(test::Rgb(mask, c.column, y), static_cast<uint32_t>(c.value * 0x010101))
                << c.fadeIn << c.fadeOut << " column " << c.column;
    }
}

TEST(TextLayout, VerticalFadesActOnRows) {
    QImage mask = WhiteMask(4, 212);
    FadeBandMask(mask, 1, 200, true, true);
    EXPECT_EQ(test::Rgb(mask, 2, 211), 0u);                 // bottom: entering
    EXPECT_EQ(test::Rgb(mask, 2, 162), 250u * 0x010101u);
    EXPECT_EQ(test::Rgb(mask, 2, 100), 255u * 0x010101u);
    EXPECT_EQ(test::Rgb(mask, 2, 0), 0u);                   // top: leaving
    EXPECT_EQ(test::Rgb(mask, 2, 49), 250u * 0x010101u);
    // Fades lower the mask and stop at 0; they never raise it.
    QImage grey = test::FlatFrame(212, 1, 0x030303);
    FadeBandMask(grey, 0, 200, true, false);
    EXPECT_EQ(test::Rgb(grey, 211, 0), 0u);
    EXPECT_EQ(test::Rgb(grey, 162, 0), 0u);
    EXPECT_EQ(test::Rgb(grey, 161, 0), 0x030303u);
}

TEST(TextLayout, BandFrameAlternatesFiveWhiteAndFiveBlackSteps) {
    QImage image = test::FlatFrame(40, 20, 0x123456);
    QImage mask = test::FlatFrame(40, 20, 0);
    DrawBandFrame(image, mask);
    for (int x = 0; x < 40; ++x) {
        const uint32_t expected = (x / 5) % 2 == 0 ? 0xFFFFFFu : 0u;
        EXPECT_EQ(test::Rgb(image, x, 0), expected) << x;
        EXPECT_EQ(test::Rgb(mask, x, 0), 0xFFFFFFu) << x;
        EXPECT_EQ(test::Rgb(mask, x, 1), x == 0 || x == 39 ? 0xFFFFFFu : 0u) << x;
    }
    EXPECT_EQ(test::Rgb(image, 20, 10), 0x123456u);  // the inside is left alone
    EXPECT_EQ(test::Rgb(mask, 20, 10), 0u);
}

TEST(TextLayout, ArcRunsClockwiseFromTheStartAngle) {
    const QRectF circle(-100, -100, 200, 200);
    struct Case {
        int start, end;
        QPointF first, last;
        bool overTheTop;  // the second point lies above the centre line
    };
    const Case cases[] = {
        {180, -179, {-100, 0}, {-99.985, 1.745}, true},  // the new layer's arc: from the left point
        {180, 0, {-100, 0}, {100, 0}, true},              // the upper half
        {0, 180, {100, 0}, {-100, 0}, false},              // the lower half, clockwise on screen
        {90, 90, {0, -100}, {0, -100}, false},             // equal angles: a whole turn from the top
    };
    for (const Case& c : cases) {
        const QPolygonF points = ArcPoints(circle, c.start, c.end);
        ASSERT_GE(points.size(), 8) << c.start << " " << c.end;
        EXPECT_NEAR(points.front().x(), c.first.x(), 0.01) << c.start << " " << c.end;
        EXPECT_NEAR(points.front().y(), c.first.y(), 0.01) << c.start << " " << c.end;
        EXPECT_NEAR(points.back().x(), c.last.x(), 0.01) << c.start << " " << c.end;
        EXPECT_NEAR(points.back().y(), c.last.y(), 0.01) << c.start << " " << c.end;
        if (c.start == 180) {
            EXPECT_EQ(points[1].y() < 0, c.overTheTop) << c.end;
        }
        for (const QPointF& p : points) EXPECT_NEAR(std::hypot(p.x(), p.y()), 100, 0.5);
    }
    // Clockwise on screen from the top: the next points move right.
    const QPolygonF whole = ArcPoints(circle, 90, 90);
    EXPECT_GT(whole[1].x(), 0);
}

}  // namespace
}  // namespace corvane
