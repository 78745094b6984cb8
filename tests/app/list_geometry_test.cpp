/*
 * Checks the job list's pixel geometry, with rows 81 pixels high in a 408-pixel area unless
 * another area height is given. The tests compute when a scroll bar appears and how tall the
 * content is, and which rows are drawn at a scroll offset and from what y. They also cover which
 * row or "more" link a point hits, how a wheel delta becomes a scroll change, and how a shade
 * image darkens a picture.
 */
#include "app/list_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace corvane {
namespace {

TEST(ListGeometryTest, ScrollBarFromTheSixthJob) {
    const struct {
        int jobs, height;
        bool bar;
    } cases[] = {{0, 408, false}, {1, 408, false}, {5, 408, false}, {6, 486, true}, {7, 567, true}, {100, 8100, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(ListScrollBarShown(c.jobs), c.bar) << c.jobs;
        EXPECT_EQ(ListContentHeight(c.jobs), c.height) << c.jobs;
    }
}

TEST(ListGeometryTest, RowsDrawnFollowTheScrollOffset) {
    const struct {
        int jobs, scroll;
        ListRowsToDraw expected;
    } cases[] = {
        {0, 0, {0, 0, 0}},
        {3, 0, {0, 0, 3}},
        {10, 0, {0, 0, 7}},      // at most seven rows
        {10, 30, {0, -30, 7}},   // one wheel notch down
        {10, 81, {1, 0, 7}},
        {10, 100, {1, -19, 7}},
        {10, 402, {4, -78, 6}},  // the end of the list: 10 x 81 - 408
        {7, 159, {1, -78, 6}},
    };
    for (const auto& c : cases) {
        const ListRowsToDraw r = RowsToDraw(c.jobs, c.scroll);
        EXPECT_EQ(r.first, c.expected.first) << c.jobs << "/" << c.scroll;
        EXPECT_EQ(r.y, c.expected.y) << c.jobs << "/" << c.scroll;
        EXPECT_EQ(r.count, c.expected.count) << c.jobs << "/" << c.scroll;
    }
}

// A taller list (a larger window) shows more rows before it scrolls and
// draws as many as can be seen at once.
TEST(ListGeometryTest, TallerAreasShowMoreRows) {
    const struct {
        int area, jobs, scroll;
        bool bar;
        int content, maxRows;
        ListRowsToDraw rows;
    } cases[] = {
        {408, 5, 0, false, 408, 7, {0, 0, 5}},
        {608, 7, 0, false, 608, 9, {0, 0, 7}},    // 7 x 81 = 567 still fits
        {608, 8, 0, true, 648, 9, {0, 0, 8}},     // 648 does not
        {608, 20, 40, true, 1620, 9, {0, -40, 9}},  // rows 0..8 touch 40..647
        {975, 30, 0, true, 2430, 14, {0, 0, 14}},
        {81, 3, 0, true, 243, 3, {0, 0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.area) + " high, " + std::to_string(c.jobs) + " jobs");
        EXPECT_EQ(ListScrollBarShown(c.jobs, c.area), c.bar);
        EXPECT_EQ(ListContentHeight(c.jobs, c.area), c.content);
        EXPECT_EQ(MaxRowsDrawn(c.area), c.maxRows);
        const ListRowsToDraw r = RowsToDraw(c.jobs, c.scroll, c.area);
        EXPECT_EQ(r.first, c.rows.first);
        EXPECT_EQ(r.y, c.rows.y);
        EXPECT_EQ(r.count, c.rows.count);
        // Every row that shows in the area is drawn.
        const int lastVisible = std::min(c.jobs - 1, (c.scroll + c.area - 1) / 81);
        EXPECT_GE(r.first + r.count - 1, lastVisible);
    }
}

TEST(ListGeometryTest, PressAndLinkHitTests) {
    // RowAt adds the scroll to y and divides by 81: 80 stays in row 0, 81 starts row 1, and 10 +
    // 100 = 110 is row 1.
    EXPECT_EQ(RowAt(0, 0), 0);
    EXPECT_EQ(RowAt(80, 0), 0);
    EXPECT_EQ(RowAt(81, 0), 1);
    EXPECT_EQ(RowAt(10, 100), 1);
    const struct {
        int x, y, scroll, jobs;
        bool hit;
    } cases[] = {
        {360, 60, 0, 1, true},   {350, 60, 0, 1, false},  {389, 60, 0, 1, true},  {390, 60, 0, 1, false},
        {360, 56, 0, 1, false},  {360, 57, 0, 1, true},   {360, 70, 0, 1, true},  {360, 71, 0, 1, false},
        {360, 141, 0, 2, true},  {360, 141, 0, 1, false},  // past the last row
        {360, 41, 100, 2, true},  // scrolled: the second row's link
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverMoreLink(c.x, c.y, c.scroll, c.jobs), c.hit) << c.x << "," << c.y << " +" << c.scroll;
}

TEST(ListGeometryTest, WheelDeltaReadAsUnsigned) {
    // A notch of 120 moves the list 30 pixels, up or down by its sign. The cases also pin that 60
    // moves as a full notch and that 240 moves like -120.
    EXPECT_EQ(WheelScrollChange(120), -30);
    EXPECT_EQ(WheelScrollChange(60), -30);
    EXPECT_EQ(WheelScrollChange(-120), 30);
    EXPECT_EQ(WheelScrollChange(240), 30);
}

TEST(ListGeometryTest, ShadeMultipliesEachByte) {
    QImage pic(2, 1, QImage::Format_RGB32), shade(2, 1, QImage::Format_RGB32);
    pic.setPixel(0, 0, qRgb(255, 128, 7));
    shade.setPixel(0, 0, qRgb(255, 200, 1));
    pic.setPixel(1, 0, qRgb(100, 0, 255));
    shade.setPixel(1, 0, qRgb(0, 255, 128));
    MultiplyShade(pic, shade);
    // Each channel becomes (picture x shade) >> 8, so full white times full white gives 254, not
    // 255, and 7 x 1 gives 0. The top byte is masked off before comparing.
    EXPECT_EQ(pic.pixel(0, 0) & 0xFFFFFF, qRgb((255 * 255) >> 8, (128 * 200) >> 8, (7 * 1) >> 8) & 0xFFFFFF);
    EXPECT_EQ(pic.pixel(1, 0) & 0xFFFFFF, qRgb(0, 0, (255 * 128) >> 8) & 0xFFFFFF);
}

}  // namespace
}  // namespace corvane
