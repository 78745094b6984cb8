/*
 * Checks that SnapRect moves a rectangle so that an edge or its centre lies on the nearest snap
 * line within a tolerance. The lines come from a frame's size and another layer's edges. The
 * result gives the shift as dx and dy, and the line reached on each axis as guideX or guideY,
 * which stays empty when that axis did not snap.
 */
#include "editors/snap_math.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(SnapMath, ANearEdgeOrCentreMovesOntoTheNearestLine) {
    // A 320 x 240 frame; another layer spans x 200..260, y 20..50.
    SnapLines lines = FrameSnapLines({320, 240});
    AddEdgeLines(lines, QRectF(QPointF(200, 20), QPointF(260, 50)));
    struct Case {
        const char* name;
        QRectF moving;
        double tolerance;
        double dx, dy;
        std::optional<double> guideX, guideY;
    } cases[] = {
        {"centre 3 px left of the frame's centre line", QRectF(137, 100, 40, 10), 4, 3, 0, 160, std::nullopt},
        {"centre 5 px off with 4 px allowed: stays", QRectF(135, 100, 40, 10), 4, 0, 0, std::nullopt, std::nullopt},
        {"middle onto the horizontal centre line", QRectF(10, 102, 40, 40), 4, 0, -2, std::nullopt, 120},
        {"right edge onto the frame's right edge", QRectF(278, 100, 40, 10), 4, 2, 0, 320, std::nullopt},
        {"left edge onto the other layer's right edge", QRectF(262, 100, 10, 10), 4, -2, 0, 260, std::nullopt},
        {"top onto the other layer's bottom, both axes", QRectF(0.5, 52, 30, 10), 4, -0.5, -2, 0, 50},
        {"nearest of two lines wins", QRectF(196, 100, 62, 10), 6, 2, 0, 260, std::nullopt},
        {"a negative tolerance snaps nowhere", QRectF(160, 120, 0, 0), -1, 0, 0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the first case the centre x is 137 + 40 / 2 = 157, which is 3 short of the 160 line
        // and within 4, so dx is 3. In the two-line case the left edge 196 is 4 from 200 and the
        // right edge 258 is 2 from 260, so the smaller shift wins.
        const Snap s = SnapRect(c.moving, lines, c.tolerance);
        EXPECT_DOUBLE_EQ(s.dx, c.dx);
        EXPECT_DOUBLE_EQ(s.dy, c.dy);
        EXPECT_EQ(s.guideX, c.guideX);
        EXPECT_EQ(s.guideY, c.guideY);
    }
}

TEST(SnapMath, NoFrameNoLines) {
    // An empty frame size yields no lines, so even a tolerance of 100 moves nothing.
    const SnapLines lines = FrameSnapLines(QSize());
    const Snap s = SnapRect(QRectF(0, 0, 10, 10), lines, 100);
    EXPECT_EQ(s.dx, 0);
    EXPECT_FALSE(s.guideX.has_value());
    EXPECT_FALSE(s.guideY.has_value());
}

}  // namespace
}  // namespace corvane
