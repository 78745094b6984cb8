#include "editors/timeline_math.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

constexpr auto kMin = TimelineZoom::Minutes;
constexpr auto kSec = TimelineZoom::Seconds;

TEST(TimelineMath, WidthPerZoom) {
    struct Case {
        int64_t D;
        TimelineZoom zoom;
        int W;
    } cases[] = {
        {100000000, kMin, 103},   // 100 / 60 * 50 = 83.3 -> 83
        {100000000, kSec, 5020},
        {10000000, kSec, 520},
        {10000000, kMin, 28},     // 8.33 -> 8
        {-1, kSec, 20},           // unknown duration: the margins only
        {0, kMin, 20},
    };
    for (const auto& c : cases) EXPECT_EQ(TimelineWidth(c.D, c.zoom), c.W) << c.D;
}

TEST(TimelineMath, ClickGivesTicksAndKeyTime) {
    struct Case {
        int x;
        TimelineZoom zoom;
        double ticks;
        int64_t micros;
    } cases[] = {
        {60, kSec, 50, 1000000},
        {60, kMin, 3000, 60000000},
        {10, kSec, 0, 0},
        {11, kMin, 60, 1200000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TicksAtX(c.x, c.zoom), c.ticks);
        EXPECT_EQ(MicrosFromTicks(TicksAtX(c.x, c.zoom)), c.micros);
    }
}

TEST(TimelineMath, APressOnOrBesideAMarkLandsOnIt) {
    const struct {
        int x;
        int cursor;
    } cases[] = {
        {10, 10},   // the 0 mark
        {15, 10},   // on its number, drawn right of the mark
        {16, 16},   // past the reach
        {35, 35},   // between marks
        {55, 60},   // either side of the 1 mark
        {65, 60},
        {66, 66},
        {4, 4},     // in the margin: left as it is
    };
    for (const auto& c : cases) EXPECT_EQ(SnapToMark(c.x), c.cursor) << c.x;
}

TEST(TimelineMath, KeySnapsToItsPixel) {
    // A key at 0.51 s on a 10-s video at seconds zoom: W = 520, X = round(25.5) = 26.
    const int W = TimelineWidth(10000000, kSec);
    const int X = KeyOffset(510000, W, 10000000);
    EXPECT_EQ(X, 26);
    EXPECT_EQ(X + kTimelineMargin, 36);
    EXPECT_EQ(KeyTimeOnGrid(X, kSec), 520000);
    EXPECT_EQ(KeyTimeOnGrid(X, kMin), 31200000);
    // Ties go to even: 24.5 -> 24.
    EXPECT_EQ(KeyOffset(490000, W, 10000000), 24);
}

TEST(TimelineMath, SeekAndCursorFromPositions) {
    const int64_t D = 10000000;
    const int W = 520;
    EXPECT_EQ(SeekTimeAtX(60, W, D), 1000000);
    EXPECT_EQ(SeekTimeAtX(10, W, D), 0);
    EXPECT_EQ(SeekTimeAtX(510, W, D), D);
    EXPECT_EQ(CursorXAtPosition(1000000, W, D), 60);
    EXPECT_EQ(CursorXAtPosition(1019999, W, D), 60);  // truncating division
    EXPECT_DOUBLE_EQ(TicksAtPosition(1020000), 51);
    // Unknown durations skip every step that divides by them.
    EXPECT_FALSE(SeekTimeAtX(60, W, -1).has_value());
    EXPECT_FALSE(CursorXAtPosition(1000000, W, -1).has_value());
    EXPECT_FALSE(SeekTimeAtX(60, 20, D).has_value());
    EXPECT_EQ(KeyOffset(1000000, W, -1), 0);
}

TEST(TimelineMath, KeySelectionByPixel) {
    struct Case {
        std::vector<int> offsets;
        int cursorX;
        int selected;
    } cases[] = {
        {{0, 50, 100}, 60, 1},
        {{0, 50, 100}, 61, -1},
        {{50, 50}, 60, 1},        // two keys on one pixel: the later one
        {{40, 50, 50, 90}, 60, 2},
        {{}, 10, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyAtCursor(c.offsets, c.cursorX), c.selected);
}

TEST(TimelineMath, KeyHitRectangles) {
    const std::vector<int> offsets{50, 55};
    struct Case {
        int x, y, key;
    } cases[] = {
        {52, 46, 0},  // only the first key's rectangle (52..68)
        {57, 46, 1},  // both: the later key wins
        {73, 46, 1},  // right edge of the second (55 + 18)
        {74, 46, -1},
        {60, 38, 1},  // top edge included
        {60, 37, -1},
        {60, 55, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyAtPoint(offsets, c.x, c.y), c.key) << c.x << "," << c.y;
}

TEST(TimelineMath, KeyButtons) {
    struct Case {
        int index, count;
        KeyButtons b;
    } cases[] = {
        {-1, 3, {true, false, false, false}},
        {0, 1, {false, true, false, false}},
        {0, 3, {false, true, true, false}},
        {1, 3, {false, true, true, true}},
        {2, 3, {false, true, false, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyButtonsFor(c.index, c.count), c.b) << c.index;
}

TEST(TimelineMath, DragLimits) {
    const int W = 520;
    // The play head stays within [10, W - 11].
    EXPECT_TRUE(HeadDragAllowed(12, -2, W));
    EXPECT_FALSE(HeadDragAllowed(12, -3, W));
    EXPECT_TRUE(HeadDragAllowed(500, 9, W));
    EXPECT_FALSE(HeadDragAllowed(500, 10, W));
    // A key stays within offsets [0, W - 20].
    EXPECT_TRUE(KeyDragAllowed(5, -5, W));
    EXPECT_FALSE(KeyDragAllowed(5, -6, W));
    EXPECT_TRUE(KeyDragAllowed(495, 5, W));
    EXPECT_FALSE(KeyDragAllowed(495, 6, W));
}

TEST(TimelineMath, ZoomSwitchRecomputesTheCursorPixel) {
    EXPECT_EQ(CursorXAfterZoom(11, kSec), 70);
    EXPECT_EQ(CursorXAfterZoom(70, kMin), 11);
    EXPECT_EQ(CursorXAfterZoom(100, kMin), 12);  // 90 / 60 = 1.5 -> 2 (ties to even)
    EXPECT_EQ(CursorXAfterZoom(40, kMin), 10);   // 30 / 60 = 0.5 -> 0
}

TEST(TimelineMath, ScrollBringsTheCursorBack) {
    struct Case {
        int scroll, view, cursor, max, expected;
    } cases[] = {
        {0, 896, 500, 4000, 0},      // visible: unchanged
        {0, 896, 1000, 4000, 970},   // right of the view
        {2000, 896, 100, 4000, 70},  // left of the view
        {2000, 896, 20, 4000, 0},    // clamped at 0
        {0, 896, 5000, 4000, 4000},  // clamped at the range
    };
    for (const auto& c : cases) EXPECT_EQ(ScrollForCursor(c.scroll, c.view, c.cursor, c.max), c.expected);
}

TEST(TimelineMath, HeadRectIncludesItsEdges) {
    const QRect r = HeadRectFor(60, 3);
    EXPECT_TRUE(InsideInclusive(r, 55, 0));
    EXPECT_TRUE(InsideInclusive(r, 65, 13));
    EXPECT_FALSE(InsideInclusive(r, 66, 5));
    EXPECT_FALSE(InsideInclusive(r, 60, 14));
}

}  // namespace
}  // namespace corvane
