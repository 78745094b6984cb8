/*
 * These tests cover the on-canvas handles of a selected box: which corner square or rotate knob a
 * press hits, how a corner drag becomes x and y scale factors, the angle turned between two
 * pointer positions, and the mapping between an image scale percent and its factor. Each is a free
 * function given the box and points, so every test is a plain table of cases.
 */
#include "editors/canvas_handles.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

const QRectF kBox(100, 50, 100, 50);  // (100, 50) to (200, 100)

TEST(CanvasHandles, APressFindsTheCornerSquaresAndTheRotateKnob) {
    struct Case {
        QPointF p;
        CanvasHandle handle;
    } cases[] = {
        {{100, 50}, CanvasHandle::TopLeft},     {{204, 104}, CanvasHandle::BottomRight},  // edges included
        {{196, 46}, CanvasHandle::TopRight},    {{97, 103}, CanvasHandle::BottomLeft},
        {{205, 50}, CanvasHandle::None},        {{150, 75}, CanvasHandle::None},          // inside is for moving
        {{150, 38}, CanvasHandle::Rotate},      {{150, 33}, CanvasHandle::Rotate},
        {{150, 32}, CanvasHandle::None},
    };
    // With arguments 4 and 12, a corner square reaches 4 px on each side of its corner, so (204,
    // 104) hits and (205, 50) misses. Above the middle of the top edge, (150, 38) and (150, 33)
    // hit the knob while (150, 32) misses.
    for (const auto& c : cases)
        EXPECT_EQ(HandleUnder(kBox, c.p, 4, 12), c.handle) << c.p.x() << ", " << c.p.y();
}

TEST(CanvasHandles, ACornerDragScalesFromTheOppositeCorner) {
    struct Case {
        const char* name;
        CanvasHandle corner;
        QPointF p;
        bool keepRatio;
        double x, y;
    } cases[] = {
        {"twice both ways", CanvasHandle::BottomRight, {300, 150}, false, 2, 2},
        {"only wider", CanvasHandle::BottomRight, {300, 100}, false, 2, 1},
        {"kept ratio: along the diagonal", CanvasHandle::BottomRight, {300, 100}, true, 1.8, 1.8},
        {"from the top-left corner", CanvasHandle::TopLeft, {0, 0}, false, 2, 2},
        {"from the top-right corner, narrower", CanvasHandle::TopRight, {150, 50}, false, 0.5, 1},
        {"past the anchor: the least", CanvasHandle::BottomRight, {50, 50}, false, 0.05, 0.05},
        {"the rotate knob scales nothing", CanvasHandle::Rotate, {300, 150}, false, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scale is the pointer's offset from the opposite corner divided by the box's size.
        // Dragging BottomRight from anchor (100, 50) to (300, 150) gives 200/100 and 100/50, both
        // 2. With keepRatio the drag is projected onto the diagonal: (200·100 + 50·50) / (100² +
        // 50²) = 1.8. A pointer past the anchor gives the minimum, 0.05.
        const HandleScale s = CornerScale(kBox, c.corner, c.p, c.keepRatio);
        EXPECT_DOUBLE_EQ(s.x, c.x);
        EXPECT_DOUBLE_EQ(s.y, c.y);
    }
}

TEST(CanvasHandles, TurningIsCounterClockwiseOnScreen) {
    struct Case {
        const char* name;
        QPointF from, to;
        double degrees;
    } cases[] = {
        {"up to right: a quarter clockwise", {0, -10}, {10, 0}, -90},
        {"right to up", {10, 0}, {0, -10}, 90},
        {"across the left, upwards", {-10, 1}, {-10, -1}, -11.421186274},
        {"no turn", {3, 4}, {6, 8}, 0},
    };
    // Screen y grows downward, so turning from up (0, -10) to right (10, 0) is clockwise on screen
    // and comes out as -90.
    for (const auto& c : cases) EXPECT_NEAR(TurnDegrees({0, 0}, c.from, c.to), c.degrees, 1e-6) << c.name;
}

TEST(CanvasHandles, ImageScalePercentAndFactor) {
    struct Case {
        int percent;
        double factor;
    } cases[] = {{0, 0}, {50, 0.5}, {100, 1}, {150, 2.25}, {200, 4}};
    for (const auto& c : cases) {
        // In these cases the factor equals percent/100 up to 100 (50 gives 0.5) and its square
        // above that (150 gives 2.25, 200 gives 4). ImageScaleForFactor maps back, clamping to
        // 0..200.
        EXPECT_DOUBLE_EQ(ImageScaleFactor(c.percent), c.factor) << c.percent;
        EXPECT_EQ(ImageScaleForFactor(c.factor), c.percent) << c.percent;
    }
    EXPECT_EQ(ImageScaleForFactor(9), 200);  // the knobs' end
    EXPECT_EQ(ImageScaleForFactor(-1), 0);
}

}  // namespace
}  // namespace corvane
