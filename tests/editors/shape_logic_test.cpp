/*
 * Drives the shape editor helpers through whole editing sequences: choosing a kind and its options
 * from the panel, placing points by clicks or a drag, ending placement, hit testing and handles,
 * Shift-constrained drags, and moving a shape or one of its points. Shapes are TSignLayer objects
 * made by NewShape, whose State comes from a default panel and whose Creating flag is set, the
 * mode PlaceShapePoint and EndShapePlacing expect. Points are fixed-point, kFixedOne per pixel,
 * while PosX and PosY are percentages of the frame, as the worked positions show.
 */
#include "editors/shape_logic.h"

#include "layers/sign_layer.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Builds a fixed-point point from whole pixels, for comparing with State.Points.
TFixedPoint P(int x, int y) { return {x * kFixedOne, y * kFixedOne}; }

std::unique_ptr<TSignLayer> NewShape(int32_t kind) {
    auto s = std::make_unique<TSignLayer>(kind);
    s->State = NewShapeState(kind, ShapePanel{});
    // Marks the shape as still being placed. A finishing click or EndShapePlacing clears this
    // flag.
    s->Creating = true;
    return s;
}

TEST(ShapeLogic, RadiosChooseTheKindAndItsOptions) {
    struct Case {
        ShapePanel panel;
        int32_t kind;
    } cases[] = {
        {{}, kShapeLine},
        {{.lineRadio = false, .curveRadio = true}, kShapeCurve},
        {{.lineRadio = false, .rectRadio = true}, kShapeRectangle},
        {{.lineRadio = false, .circleRadio = true}, kShapeEllipse},
    };
    // A default panel selects a line; the other cases turn the line radio off and their own radio
    // on.
    for (const auto& c : cases) EXPECT_EQ(ShapeKindFromPanel(c.panel), c.kind);

    ShapePanel panel;
    panel.Color = 0x0000FF;
    panel.LineWidth = 5;
    panel.lineArrow = true;
    panel.lineArrowSize = 12;
    panel.curveArrow = false;
    panel.curveArrowSize = 30;
    panel.rectFill = true;
    panel.rectFillColor = 0x00FF00;
    panel.circleFill = false;
    // Each kind reads only its own boxes: the line takes lineArrow and its size, the curve takes
    // curveArrow, the rectangle takes rectFill and the ellipse takes circleFill.
    const TMySign_LAYER line = NewShapeState(kShapeLine, panel);
    EXPECT_TRUE(line.Arrow);
    EXPECT_EQ(line.ArrowSize, 12);
    EXPECT_EQ(line.LineWidth, 5);
    EXPECT_EQ(line.Color, 0x0000FFu);
    EXPECT_EQ(line.Opacity, 255);
    EXPECT_EQ(line.PosX, 50.0);
    EXPECT_EQ(line.Points, std::vector<TFixedPoint>{P(0, 0)});
    const TMySign_LAYER curve = NewShapeState(kShapeCurve, panel);
    EXPECT_FALSE(curve.Arrow);  // the curve's own box, not the line's
    EXPECT_EQ(curve.ArrowSize, 30);
    const TMySign_LAYER rect = NewShapeState(kShapeRectangle, panel);
    EXPECT_TRUE(rect.Filled);
    EXPECT_EQ(rect.FillColor, 0x00FF00u);
    EXPECT_FALSE(NewShapeState(kShapeEllipse, panel).Filled);
}

TEST(ShapeLogic, ArrowAndCloseExcludeEachOther) {
    struct Case {
        const char* step;
        bool arrowBox;  // true: the arrow box was clicked, false: the close box
        bool checked;
        LineOptionState after;
    } cases[] = {
        {"arrow on", true, true, {true, false, true, false, false}},
        {"close on", false, true, {false, true, false, true, true}},
        {"close off keeps the enabled states", false, false, {false, false, false, true, true}},
        {"arrow on again", true, true, {true, false, true, false, false}},
    };
    // The state carries from case to case, so the rows must run in this order. The five expected
    // flags are arrow, close, arrowSizeEnabled, fillEnabled and colorEnabled.
    LineOptionState s{};
    s.close = true;  // a closed line to begin with: arrow on must clear it
    for (const auto& c : cases) {
        // Arrow on clears close, enables the arrow size and disables fill and colour. Close on
        // does the reverse, and close off leaves the enabled flags as they were.
        s = c.arrowBox ? LineArrowClicked(s, c.checked) : LineCloseClicked(s, c.checked);
        EXPECT_EQ(s.arrow, c.after.arrow) << c.step;
        EXPECT_EQ(s.close, c.after.close) << c.step;
        EXPECT_EQ(s.arrowSizeEnabled, c.after.arrowSizeEnabled) << c.step;
        EXPECT_EQ(s.fillEnabled, c.after.fillEnabled) << c.step;
        EXPECT_EQ(s.colorEnabled, c.after.colorEnabled) << c.step;
    }
    const ShapeOptionGroups g = EnabledOptionGroups(kShapeRectangle);
    EXPECT_TRUE(g.rectangle);
    EXPECT_FALSE(g.line || g.curve || g.ellipse);
}

TEST(ShapeLogic, PlacingEachKind) {
    struct Case {
        const char* name;
        int32_t kind;
        std::vector<QPoint> clicks;
        bool finishedByClick;  // the last click ended placing (rectangle, ellipse)
        bool keep;
        size_t points;
    } cases[] = {
        {"rectangle: two corners", kShapeRectangle, {{10, 20}, {100, 80}}, true, true, 2},
        {"ellipse: two corners", kShapeEllipse, {{5, 5}, {50, 40}}, true, true, 2},
        {"line: three vertices then right click", kShapeLine, {{1, 1}, {50, 1}, {50, 50}}, false, true, 3},
        {"line: one click is too few", kShapeLine, {{1, 1}}, false, false, 0},
        {"line: right click before any click", kShapeLine, {}, false, false, 0},
        {"curve: two clicks are too few", kShapeCurve, {{1, 1}, {50, 1}}, false, false, 2},
        {"curve: three clicks are kept", kShapeCurve, {{1, 1}, {50, 1}, {50, 50}}, false, true, 3},
        {"rectangle: one corner then right click", kShapeRectangle, {{10, 20}}, false, false, 1},
    };
    for (const auto& c : cases) {
        auto shape = NewShape(c.kind);
        bool finished = false;
        for (QPoint p : c.clicks) {
            // Once a click has finished the shape, any further click in the case is an error in
            // the table.
            ASSERT_FALSE(finished) << c.name;
            // Rectangles and ellipses finish on their second click. In these cases, lines and
            // curves are not finished by clicks and wait for EndShapePlacing.
            finished = PlaceShapePoint(*shape, p);
            if (!finished) MoveShapeEnd(*shape, p + QPoint(7, 7));  // the moving end follows the pointer
        }
        EXPECT_EQ(finished, c.finishedByClick) << c.name;
        if (finished) {
            EXPECT_FALSE(shape->Creating) << c.name;
            EXPECT_EQ(shape->State.Points.size(), c.points) << c.name;
            EXPECT_EQ(shape->State.Points.back(), P(c.clicks.back().x(), c.clicks.back().y())) << c.name;
            continue;
        }
        // This call is the right click. One line click, two curve clicks or one rectangle corner
        // are too few, so the shape is dropped.
        const PlacingEnd end = EndShapePlacing(*shape, QSize(640, 360));
        EXPECT_FALSE(shape->Creating) << c.name;
        EXPECT_EQ(end.keep, c.keep) << c.name;
        if (c.keep) {
            EXPECT_EQ(shape->State.Points.size(), c.points) << c.name;
            // The moving end is gone: the last point is the last click.
            EXPECT_EQ(shape->State.Points.back(), P(c.clicks.back().x(), c.clicks.back().y())) << c.name;
        }
    }
}

TEST(ShapeLogic, AFinishedLineIsPositionedAtItsSmallestCorner) {
    auto shape = NewShape(kShapeLine);
    PlaceShapePoint(*shape, {120, 80});
    PlaceShapePoint(*shape, {300, 40});
    const PlacingEnd end = EndShapePlacing(*shape, QSize(640, 360));
    ASSERT_TRUE(end.position);
    // The smallest corner is (120, 40): 120 / 640 = 18.75 % across and 40 / 360 ≈ 11.11 % down.
    EXPECT_DOUBLE_EQ(end.position->x(), 18.75);
    EXPECT_NEAR(end.position->y(), 11.11, 0.005);
    EXPECT_DOUBLE_EQ(shape->State.PosX, 18.75);
    // A rectangle keeps the position it was made with.
    auto rect = NewShape(kShapeRectangle);
    PlaceShapePoint(*rect, {120, 80});
    PlaceShapePoint(*rect, {300, 40});
    // The rectangle finished on its second click and kept the PosX of 50 from NewShapeState.
    EXPECT_EQ(rect->State.PosX, 50.0);
}

TEST(ShapeLogic, PointsAreKeptOnTheFrame) {
    struct Case {
        QPoint in, out;
    } cases[] = {{{-5, 10}, {0, 10}}, {{700, 400}, {639, 359}}, {{320, 180}, {320, 180}}};
    // Points are held to 0 .. width - 1 and 0 .. height - 1.
    for (const auto& c : cases) EXPECT_EQ(ClampToFrame(c.in, QSize(640, 360)), c.out);
}

// A rectangle from (100, 100) to (200, 160), drawn, on a 640-pixel frame.
TEST(ShapeLogic, HitTestIsFivePixelsFromTheOutline) {
    Design design;
    auto rect = NewShape(kShapeRectangle);
    rect->State.Points = {P(100, 100), P(200, 160)};
    rect->State.Filled = true;
    rect->Creating = false;
    design.InsertLayer(std::move(rect));
    struct Case {
        QPoint p;
        int picked;
    } cases[] = {
        {{150, 100}, 0},   // on the top side
        {{150, 104}, 0},   // 4 pixels inside: near the side
        {{150, 105}, -1},  // the side's box widened by 5 is strict
        {{150, 106}, -1},  // farther inside a filled rectangle: not picked
        {{150, 130}, -1},  // the middle
        {{95, 130}, -1},   // 5 pixels left of the left side: on the box's edge
        {{96, 130}, 0},    // 4 pixels left
        {{205, 165}, -1},  // the corner's box widened by 5 is strict
        {{204, 164}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PickShape(design, c.p, false), c.picked) << c.p.x() << "," << c.p.y();
    // Hiding the only layer makes the point on the outline miss.
    design.LayerList[0]->Visible = false;
    EXPECT_EQ(PickShape(design, {150, 100}, false), -1);
}

TEST(ShapeLogic, FreezeLimitsPickingToTheCurrentShape) {
    Design design;
    for (int i = 0; i < 2; ++i) {
        auto line = NewShape(kShapeLine);
        line->State.Points = {P(0, 50), P(200, 50)};
        design.InsertLayer(std::move(line));
    }
    design.CurrentLayer = 1;
    EXPECT_EQ(PickShape(design, {100, 50}, false), 0);  // the top one wins
    // Both lines cover (100, 50). With freeze on, only CurrentLayer 1 is tested, so it is returned
    // instead of row 0.
    EXPECT_EQ(PickShape(design, {100, 50}, true), 1);
}

TEST(ShapeLogic, HandleSquaresIncludeTheirEdges) {
    const std::vector<TFixedPoint> points{P(100, 100), P(110, 100)};
    struct Case {
        QPoint p;
        int half;
        int handle;
    } cases[] = {
        {{107, 107}, 7, 0},   // corner of the first square: the first point wins
        {{93, 93}, 7, 0},
        {{92, 100}, 7, -1},
        {{117, 100}, 7, 1},
        {{118, 100}, 7, -1},
        {{118, 100}, PressHandleHalf(640), 1},  // 640 / 320 + 7 = 9
        {{120, 100}, PressHandleHalf(1920), 1},  // 6 + 7 = 13
    };
    // A handle square spans point ± half with its edges included, and the first point wins where
    // squares overlap. 92 is 8 from 100 and 118 is 8 from 110, one past 7.
    for (const auto& c : cases) EXPECT_EQ(HandleAt(points, c.p, c.half), c.handle) << c.p.x();
    EXPECT_EQ(PressHandleHalf(640), 9);
}

TEST(ShapeLogic, DragStepWithAndWithoutShift) {
    struct Case {
        const char* name;
        bool shift;
        std::vector<QPoint> moves;  // from (100, 100)
        std::vector<QPoint> steps;
    } cases[] = {
        {"free", false, {{105, 98}, {110, 110}}, {{5, -2}, {5, 12}}},
        // The origin is the first shifted point; the axis follows the larger
        // distance from it, re-evaluated at every move.
        {"shift mostly right", true, {{103, 101}, {110, 102}, {112, 120}}, {{0, 1}, {7, 0}, {0, 18}}},
    };
    for (const auto& c : cases) {
        std::optional<QPoint> origin;
        QPoint last(100, 100);
        for (size_t i = 0; i < c.moves.size(); ++i) {
            // origin is kept across the moves of a case and reset for each case. With Shift, the
            // first call sets origin to (103, 101), and the tie of zero distances keeps y, giving
            // (0, 1). (110, 102) is 7 and 1 from it, so x wins with 110 - 103 = 7. (112, 120) is 9
            // and 19 away, so y wins with 120 - 102 = 18.
            EXPECT_EQ(DragStep(c.moves[i], last, c.shift, origin), c.steps[i]) << c.name << " " << i;
            last = c.moves[i];
        }
    }
}

TEST(ShapeLogic, MovingAShapeMovesItsPointsOrItsKeysPoints) {
    auto shape = NewShape(kShapeLine);
    shape->State.Points = {P(10, 10), P(40, 20)};
    shape->State.PosX = 10;
    shape->State.PosY = 20;
    // Points move by whole pixels. PosY was 20 % of 100, so 20 - 2 pixels gives 18 %.
    MoveShape(*shape, QSize(200, 100), QPoint(4, -2));
    EXPECT_EQ(shape->State.Points, (std::vector<TFixedPoint>{P(14, 8), P(44, 18)}));
    EXPECT_DOUBLE_EQ(shape->State.PosX, 12.0);  // (20 + 4) / 200
    EXPECT_DOUBLE_EQ(shape->State.PosY, 18.0);

    shape->State.KeyTime = 0;
    shape->AddKey();
    shape->State.KeyIndex = 0;
    // With KeyIndex 0 selected, the move goes to that key's points and State's points stay put.
    MoveShape(*shape, QSize(200, 100), QPoint(1, 1));
    EXPECT_EQ(shape->Keys[0]->Points, (std::vector<TFixedPoint>{P(15, 9), P(45, 19)}));
    EXPECT_EQ(shape->State.Points, (std::vector<TFixedPoint>{P(14, 8), P(44, 18)}));
}

TEST(ShapeLogic, ReshapingChecksThePointAgainstEachList) {
    auto shape = NewShape(kShapeLine);
    shape->State.Points = {P(10, 10), P(40, 20), P(60, 60)};
    shape->State.KeyTime = 0;
    shape->AddKey();
    shape->Keys[0]->Points.resize(2);  // a key with fewer points than State
    shape->State.KeyIndex = 0;
    struct Case {
        int selected;
        bool moved;
        TFixedPoint state;
        std::optional<TFixedPoint> key;
    } cases[] = {
        {1, true, P(43, 24), P(43, 24)},
        {2, true, P(63, 64), std::nullopt},  // the key has no third point: left alone
        {3, false, {}, std::nullopt},
        {-1, false, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        shape->SelectedPoint = c.selected;
        // A point moves in each list that has the index. Index 1 moves in both and 2 in State
        // only, while 3 or -1 is in neither and returns false.
        EXPECT_EQ(MoveShapePoint(*shape, QPoint(3, 4)), c.moved) << c.selected;
        if (!c.moved) continue;
        EXPECT_EQ(shape->State.Points[static_cast<size_t>(c.selected)], c.state);
        if (c.key) {
            EXPECT_EQ(shape->Keys[0]->Points[static_cast<size_t>(c.selected)], *c.key);
        }
    }
    // The key is not lengthened to match State.
    EXPECT_EQ(shape->Keys[0]->Points.size(), 2u);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST(ShapeLogic, WhichKindsADragDraws) {
    struct Case {
        const char* name;
        ShapePanel panel;
        bool draws;
    } cases[] = {
        {"line", ShapePanel{}, true},
        {"line with an arrow head", ShapePanel{.lineArrow = true}, false},
        {"closed line", ShapePanel{.lineClose = true}, true},
        {"curve", ShapePanel{.lineRadio = false, .curveRadio = true}, false},
        {"rectangle", ShapePanel{.lineRadio = false, .rectRadio = true}, true},
        {"ellipse", ShapePanel{.lineRadio = false, .circleRadio = true}, true},
    };
    // A drag draws lines with or without close, rectangles and ellipses; an arrowed line or a
    // curve is not drawn this way.
    for (const auto& c : cases) EXPECT_EQ(DrawsByDrag(c.panel), c.draws) << c.name;
}

TEST(ShapeLogic, ShiftKeepsSquaresCirclesAndStraightLines) {
    const QPoint from(100, 100);
    struct Case {
        const char* name;
        int32_t kind;
        QPoint to;
        bool shift;
        QPoint end;
    } cases[] = {
        {"rectangle without Shift", kShapeRectangle, {160, 130}, false, {160, 130}},
        {"rectangle: the longer side", kShapeRectangle, {160, 130}, true, {160, 160}},
        {"rectangle up and left", kShapeRectangle, {80, 40}, true, {40, 40}},
        {"ellipse down and left", kShapeEllipse, {90, 150}, true, {50, 150}},
        {"line nearly flat", kShapeLine, {200, 130}, true, {200, 100}},
        {"line nearly upright", kShapeLine, {110, 20}, true, {100, 20}},
        {"line near the diagonal", kShapeLine, {150, 40}, true, {155, 45}},
        {"line without Shift", kShapeLine, {150, 40}, false, {150, 40}},
        {"a curve is not drawn this way", kShapeCurve, {150, 40}, true, {150, 40}},
    };
    // With Shift, rectangles and ellipses use the longer side for both axes and keep each sign.
    // From (100, 100) to (80, 40), the 60 up wins, giving (40, 40). Lines snap to flat, upright or
    // the diagonal, which for (150, 40) averages 50 and 60 to 55.
    for (const auto& c : cases) EXPECT_EQ(DrawnShapeEnd(c.kind, from, c.to, c.shift), c.end) << c.name;
}

TEST(ShapeLogic, ADrawnShapeIsFinishedLikeAClickedOne) {
    struct Case {
        int32_t kind;
        QPoint from, to;
        std::optional<QPointF> position;
    } cases[] = {
        {kShapeRectangle, {40, 30}, {120, 90}, std::nullopt},
        {kShapeEllipse, {120, 90}, {40, 30}, std::nullopt},
        {kShapeLine, {160, 90}, {32, 180}, QPointF(10, 25)},
    };
    for (const auto& c : cases) {
        // Failures are labelled with the kind's caption.
        SCOPED_TRACE(ShapeKindCaption(c.kind));
        auto shape = NewShape(c.kind);
        // Points are kept in drag order, not sorted. A line's position is its smallest corner:
        // (32, 90) on 320 × 360 gives 10 % and 25 %. Rectangles and ellipses report no position.
        const PlacingEnd end = DrawShapeByDrag(*shape, c.from, c.to, QSize(320, 360));
        EXPECT_TRUE(end.keep);
        EXPECT_FALSE(shape->Creating);
        EXPECT_EQ(shape->State.Points, (std::vector<TFixedPoint>{P(c.from.x(), c.from.y()), P(c.to.x(), c.to.y())}));
        EXPECT_EQ(end.position, c.position);
    }
}

}  // namespace
}  // namespace corvane
