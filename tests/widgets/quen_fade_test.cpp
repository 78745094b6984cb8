/*
 * Tests the fade's state machine apart from any widget, along with the cell rectangles of a
 * four-cell strip and the byte blend. RunTicks drives a QuenFade by hand until its timer flag
 * clears. It collects the level of each frame that asks for a blend. Each test then compares the
 * whole sequence of drawn levels and the last frame's cell.
 */
#include "widgets/quen_fade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane {
namespace {

// Only blend frames are collected, while last ends on the final frame, the plain cell. If the
// timer is already off, the result is empty and last is left untouched.
std::vector<int> RunTicks(QuenFade& f, QuenFade::Frame* last) {
    std::vector<int> levels;
    while (f.timerOn()) {
        *last = f.Tick();
        if (last->blend) levels.push_back(last->level);
    }
    return levels;
}

TEST(QuenFadeTest, FadeInDrawsTenStepsThenTheHoverCell) {
    QuenFade f;
    f.Enter();
    QuenFade::Frame last;
    const std::vector<int> levels = RunTicks(f, &last);
    std::vector<int> expected;
    for (int l = 0; l <= 250; l += 10) expected.push_back(l);
    EXPECT_EQ(levels, expected);  // 26 ticks
    EXPECT_TRUE(last.plainCell);
    EXPECT_EQ(last.cell, QuenCell::Hover);
    EXPECT_EQ(f.level(), 255);
    EXPECT_FALSE(f.fadingIn());
}

TEST(QuenFadeTest, FadeOutFromFullEndsOnTheNormalCell) {
    QuenFade f;
    // Press sets the level to 255 at once, so the fade-out starts from full without any fade-in
    // first.
    f.Press();  // level 255
    f.Leave();
    QuenFade::Frame last;
    const std::vector<int> levels = RunTicks(f, &last);
    ASSERT_EQ(levels.size(), 26u);
    EXPECT_EQ(levels.front(), 255);
    // From 255 in steps of 10 down to 5: (255 - 5) / 10 + 1 = 26 levels.
    EXPECT_EQ(levels.back(), 5);
    EXPECT_EQ(last.cell, QuenCell::Normal);
    EXPECT_EQ(f.level(), 0);
}

TEST(QuenFadeTest, LeavingDuringFadeInReversesFromTheCurrentLevel) {
    QuenFade f;
    f.Enter();
    // The four ticks drew 0, 10, 20 and 30 and left the level at 40, so the reverse starts by
    // drawing 40.
    for (int i = 0; i < 4; ++i) f.Tick();  // drew 0..30, level 40
    f.Leave();
    EXPECT_TRUE(f.fadingOut());
    EXPECT_FALSE(f.fadingIn());
    QuenFade::Frame last;
    const std::vector<int> levels = RunTicks(f, &last);
    EXPECT_EQ(levels, (std::vector<int>{40, 30, 20, 10, 0}));
    EXPECT_EQ(last.cell, QuenCell::Normal);
}

TEST(QuenFadeTest, PressAndReleaseStopTheFade) {
    QuenFade f;
    f.Enter();
    f.Tick();
    f.Press();
    EXPECT_FALSE(f.timerOn());
    EXPECT_EQ(f.level(), 255);
    f.Enter();
    f.Release();
    EXPECT_FALSE(f.timerOn());
    EXPECT_FALSE(f.fadingIn());
}

TEST(QuenCellTest, CellsAreQuarterStrips) {
    EXPECT_EQ(QuenCellRect(100, 25, QuenCell::Normal), QRect(0, 0, 25, 25));
    EXPECT_EQ(QuenCellRect(100, 25, QuenCell::Disabled), QRect(75, 0, 25, 25));
    // 103 / 4 = 25 in integer division, so the pressed (third) cell starts at 2 * 25 = 50 and the
    // last three columns belong to no cell.
    EXPECT_EQ(QuenCellRect(103, 9, QuenCell::Pressed), QRect(50, 0, 25, 9));  // w = 103 div 4
    EXPECT_EQ(QuenCellRect(0, 0, QuenCell::Hover), QRect(0, 0, 0, 0));
}

// The blend against the arithmetic it must reproduce: each channel moves
// floor(a * (src - dst) / 256) and wraps as a byte.
TEST(QuenBlendTest, BytesFollowTheFloorFormula) {
    // The values sit at both ends of a byte and on either side of 128, and the levels include 0, 1
    // and 255, so sign and rounding edges are all reached.
    const int values[] = {0, 1, 2, 7, 100, 127, 128, 200, 254, 255};
    const int levels[] = {0, 1, 10, 127, 128, 250, 255};
    QImage dst(10, 10, QImage::Format_RGB32), src(10, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Row, column and diagonal indices differ between dst and src, so each channel meets
            // many different value pairs.
            dst.setPixel(x, y, qRgb(values[x], values[y], values[(x + y) % 10]));
            src.setPixel(x, y, qRgb(values[y], values[9 - x], values[(x * 3) % 10]));
        }
    for (int a : levels) {
        QImage out = dst.copy();
        QuenBlend(out, src, a);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const QRgb d = dst.pixel(x, y), s = src.pixel(x, y), o = out.pixel(x, y);
                auto expect = [a](int dc, int sc) {
                    // Dividing by 256.0 and taking the floor rounds negative steps toward minus
                    // infinity, where integer division would truncate toward zero. For example, a
                    // = 1, dc = 1, sc = 0 gives -1, not 0.
                    const int step = static_cast<int>(std::floor(a * (sc - dc) / 256.0));
                    return (dc + step) & 0xFF;
                };
                ASSERT_EQ(qRed(o), expect(qRed(d), qRed(s))) << a << " " << x << "," << y;
                ASSERT_EQ(qGreen(o), expect(qGreen(d), qGreen(s)));
                ASSERT_EQ(qBlue(o), expect(qBlue(d), qBlue(s)));
            }
    }
}

TEST(QuenBlendTest, KnownValues) {
    QImage dst(1, 1, QImage::Format_RGB32), src(1, 1, QImage::Format_RGB32);
    dst.setPixel(0, 0, qRgb(200, 0, 10));
    src.setPixel(0, 0, qRgb(0, 255, 11));
    QuenBlend(dst, src, 128);
    // 200 - 100 = 100; 0 + floor(128*255/256) = 127; 10 + floor(128/256) = 10.
    EXPECT_EQ(dst.pixel(0, 0) & 0xFFFFFF, qRgb(100, 127, 10) & 0xFFFFFF);
    dst.setPixel(0, 0, qRgb(1, 0, 0));
    src.setPixel(0, 0, qRgb(0, 0, 0));
    QuenBlend(dst, src, 1);
    // floor(-1/256) = -1: rounding toward minus infinity reaches 0.
    EXPECT_EQ(qRed(dst.pixel(0, 0)), 0);
}

}  // namespace
}  // namespace corvane
