#include "editors/timeline_math.h"

#include <gtest/gtest.h>

#include <optional>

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

constexpr auto kFit = TimelineZoom::Fit;

TEST(TimelineMath, AFittedStripIsAsWideAsItsViewWhateverTheClip) {
    const struct {
        int64_t D;
        int view;
        int W;
        double ticksPerPixel;
    } cases[] = {
        {4000000, 896, 896, 200.0 / 876},        // 4 s: about 4.4 pixels a tick
        {600000000, 896, 896, 30000.0 / 876},    // 10 min: 34 ticks a pixel
        {4000000, 1500, 1500, 200.0 / 1480},     // a wider window
        {4000000, 5, 21, 200.0},                 // a view narrower than the margins
        {0, 896, 20, 1},                         // unknown duration: the margins only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.D);
        EXPECT_EQ(TimelineWidth(c.D, kFit, c.view), c.W);
        EXPECT_DOUBLE_EQ(TicksPerPixel(kFit, c.W, c.D), c.ticksPerPixel);
    }
    // The fixed zooms are unchanged by a view width.
    EXPECT_EQ(TimelineWidth(100000000, kSec, 896), 5020);
    EXPECT_EQ(TicksPerPixel(kMin, 103, 100000000), 60);
    EXPECT_EQ(TicksPerPixel(kSec, 5020, 100000000), 1);
    // The end of a fitted strip is the end of the clip.
    EXPECT_EQ(MicrosFromTicks(TicksAtX(886, TicksPerPixel(kFit, 896, 4000000))), 4000000);
    EXPECT_EQ(MicrosFromTicks(TicksAtX(10, TicksPerPixel(kFit, 896, 4000000))), 0);
}

TEST(TimelineMath, AFittedRulerNumbersStepsAReaderCountsIn) {
    const struct {
        int64_t D;
        int64_t step;
        int k;
        const char* label;
    } cases[] = {
        {4000000, 500000, 3, "1.5"},         // 219 px a second: half seconds
        {2000000, 200000, 4, "0.8"},         // 438 px a second: fifths of a second
        {60000000, 5000000, 3, "0:15"},      // 14.6 px a second: every 5 s
        {600000000, 60000000, 2, "2:00"},    // 10 minutes: every minute
        {36000000000, 3600000000, 2, "2:00:00"},  // 10 hours: every hour
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.D);
        const RulerMarks marks = RulerMarksFor(kFit, 896, c.D);
        EXPECT_EQ(marks.step, c.step);
        EXPECT_GE(marks.spacing, kPixelsPerMark);
        EXPECT_EQ(RulerLabel(kFit, marks, c.k).toStdString(), c.label);
    }
    // The fixed zooms keep one number per 50 pixels, counted in their unit.
    EXPECT_EQ(RulerMarksFor(kSec, 5020, 100000000).spacing, 50);
    EXPECT_EQ(RulerLabel(kMin, RulerMarksFor(kMin, 103, 100000000), 7), QStringLiteral("7"));
}

TEST(TimelineMath, APressNearAFittedMarkLandsOnIt) {
    const struct {
        int x;
        double spacing;
        int cursor;
    } cases[] = {
        {14, 109.5, 10},    // on the 0 mark's number
        {117, 109.5, 120},  // 119.5 rounds to even 120
        {126, 109.5, 126},  // past the reach
        {60, 109.5, 60},    // between marks
        {63, 50, 60},       // the fixed zooms' spacing gives the fixed answer
        {5, 109.5, 5},      // in the margin
    };
    for (const auto& c : cases) EXPECT_EQ(SnapToMark(c.x, c.spacing), c.cursor) << c.x;
}

TEST(TimelineMath, KeyTimesReadAndTyped) {
    EXPECT_EQ(FormatKeyTime(0), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(FormatKeyTime(1040000), QStringLiteral("00:00:01.040"));
    EXPECT_EQ(FormatKeyTime(3723004500), QStringLiteral("01:02:03.004"));  // 4.5 ms: ties to even
    EXPECT_EQ(FormatKeyTime(3723005500), QStringLiteral("01:02:03.006"));

    const struct {
        const char* text;
        std::optional<int64_t> micros;
    } cases[] = {
        {"00:00:01.040", 1040000},
        {" 00:00:01.04 ", 1040000},
        {"1.5", 1500000},
        {"90", 90000000},            // a lone field may pass 59
        {"01:02.3", 62300000},
        {"75:00", 4500000000},
        {"1:00:00", 3600000000},
        {"0:0:0", 0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"00:60:00", std::nullopt},  // minutes after hours stay below 60
        {"00:00:60", std::nullopt},
        {"1.2345", std::nullopt},    // finer than a millisecond
        {"1.", std::nullopt},
        {"-1", std::nullopt},
        {":5", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseKeyTime(QString::fromLatin1(c.text)), c.micros) << c.text;
    // What is shown reads back as the same millisecond.
    for (int64_t t : {0LL, 40000LL, 1999000LL, 3723004000LL})
        EXPECT_EQ(ParseKeyTime(FormatKeyTime(t)), t);
}

TEST(TimelineMath, KeyboardStepsStayInTheClip) {
    const int64_t D = 4000000, frame = 40000;
    const struct {
        int64_t t;
        StripStep step;
        int64_t to;
    } cases[] = {
        {1000000, StripStep::Forward, 1040000},
        {1000000, StripStep::Back, 960000},
        {1000000, StripStep::ForwardSecond, 2000000},
        {1000000, StripStep::BackSecond, 0},
        {20000, StripStep::Back, 0},                 // not before the start
        {3500000, StripStep::ForwardSecond, D},      // nor past the end
        {3980000, StripStep::Forward, D},
        {2500000, StripStep::Start, 0},
        {2500000, StripStep::End, D},
    };
    for (const auto& c : cases) EXPECT_EQ(SteppedTime(c.t, c.step, frame, D), c.to) << c.t;
}

}  // namespace
}  // namespace corvane
