/*
 * Tests for sign layers (lines, curves, rectangles and ellipses built from fixed-point points),
 * drawn onto flat frames and checked by pixel, by painted box or by the layer's State afterwards.
 * Each test builds a layer with Shape, adjusts State, then calls Draw with a frame, a for-output
 * flag and a time in microseconds. Draw writes back into State: without keys it turns Points by
 * the change in Angle since AppliedAngle, and with keys it takes values from them. Hit testing
 * runs from a parameter table that pins a five pixel tolerance.
 */
#include "layers/sign_layer.h"

#include "layers/shape_geometry.h"

#include "layer_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace corvane {
namespace {

using test::Channel;
using test::FlatFrame;
using test::Rgb;

// Draw times are microseconds, so the 2 s key further down sits at 2 * kSecond.
constexpr int64_t kSecond = 1000000;
constexpr TColor kWhite = 0xFFFFFF;
// The filled triangle test reads this fill back through Rgb as 0x0000FF.
constexpr TColor kBlue = 0xFF0000;  // 0x00BBGGRR

// Scales by kFixedOne and truncates toward zero; every point used here is a whole pixel, so
// nothing is lost.
TFixedPoint Px(double x, double y) {
    return {static_cast<int32_t>(x * kFixedOne), static_cast<int32_t>(y * kFixedOne)};
}

// A fresh NewSignState gives every test the same defaults; only the points and the white pen are
// set here, and tests change the rest of State before drawing.
std::unique_ptr<TSignLayer> Shape(int32_t kind, std::vector<TFixedPoint> points) {
    auto layer = std::make_unique<TSignLayer>(kind);
    layer->State = NewSignState();
    layer->State.Points = std::move(points);
    layer->State.Color = kWhite;
    return layer;
}

// Box of the pixels that differ from the background.
QRect Painted(const QImage& frame, uint32_t background) {
    // An empty QRect united with a 1x1 rect becomes that rect, so the box grows from the first
    // differing pixel, and a frame with none stays empty, which the too-few-points test relies on.
    QRect box;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (Rgb(frame, x, y) != background) box |= QRect(x, y, 1, 1);
    return box;
}

// The larger of the two axis differences, in fixed-point units, used as a drift tolerance after
// rotation.
int Distance(TFixedPoint a, TFixedPoint b) { return std::max(std::abs(a.X - b.X), std::abs(a.Y - b.Y)); }

// A 100 by 50 box from (10,10) to (110,60) turned 90 degrees about its centre (60,35) spans x
// 35..85 and y -15..85; the outline keeps the negative y.
TEST(ShapeGeometry, RectangleTurned90SpansTheSwappedBox) {
    const std::vector<TFixedPoint> outline = RectangleOutline(Px(10, 10), Px(110, 60), 90);
    // Extremes start at the opposite int32 ends so the first point sets all four.
    int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (const TFixedPoint& p : outline) {
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    }
    EXPECT_EQ(minX, 35 * kFixedOne);
    EXPECT_EQ(maxX, 85 * kFixedOne);
    EXPECT_EQ(minY, -15 * kFixedOne);
    EXPECT_EQ(maxY, 85 * kFixedOne);
}

TEST(ShapeLayer, RotatedRectangleIsDrawnInItsTurnedSpan) {
    // The rectangle of the previous test moved by (50, 50): x 85..135, y 35..135.
    auto layer = Shape(kShapeRectangle, {Px(60, 60), Px(160, 110)});
    // A one pixel pen keeps the painted box within a pixel of the outline, hence the one pixel
    // slack in each bound.
    layer->State.Angle = 90;
    layer->State.LineWidth = 1;
    QImage frame = FlatFrame(200, 200, 0);
    layer->Draw(frame, true, 0);
    const QRect box = Painted(frame, 0);
    EXPECT_GE(box.left(), 84);
    EXPECT_LE(box.left(), 85);
    EXPECT_GE(box.right(), 134);
    EXPECT_LE(box.right(), 135);
    EXPECT_GE(box.top(), 34);
    EXPECT_LE(box.top(), 35);
    EXPECT_GE(box.bottom(), 134);
    EXPECT_LE(box.bottom(), 135);
}

// One table row: kind, points, angle, a query point in pixels and the expected HitTest result.
struct HitCase {
    const char* name;
    int32_t kind;
    std::vector<TFixedPoint> points;
    int64_t angle;
    double x, y;
    bool hit;
};

class HitTests : public ::testing::TestWithParam<HitCase> {};

// No Draw runs first, so State.Points stay unturned; the turned-rectangle rows show that HitTest
// applies Angle itself.
TEST_P(HitTests, FivePixelRule) {
    const HitCase& c = GetParam();
    auto layer = Shape(c.kind, c.points);
    layer->State.Angle = c.angle;
    EXPECT_EQ(HitTest(*layer, c.x, c.y), c.hit) << c.name;
}

// A 100 pixel horizontal segment along y = 0.
const std::vector<TFixedPoint> kSegment = {Px(0, 0), Px(100, 0)};
// A 100 by 60 box centred at (150,130); turned 90 degrees it spans x 120..180 and y 80..180, which
// the turned rows probe at (120,82).
const std::vector<TFixedPoint> kBox = {Px(100, 100), Px(200, 160)};

// The rows pin the rules: 4 pixels beside or past an end hits, 5 or 6 does not, lines are open
// polylines with no closing segment, a curve needs three points, and rectangles and ellipses hit
// only near their outline, not inside nor at the ellipse's box corner.
INSTANTIATE_TEST_SUITE_P(
    Table, HitTests,
    ::testing::Values(HitCase{"4 px beside", kShapeLine, kSegment, 0, 50, 4, true},
                      HitCase{"6 px beside", kShapeLine, kSegment, 0, 50, 6, false},
                      HitCase{"4 px past the end", kShapeLine, kSegment, 0, 104, 0, true},
                      HitCase{"6 px past the end", kShapeLine, kSegment, 0, 106, 0, false},
                      HitCase{"5 px beside: the box is strict", kShapeLine, kSegment, 0, 50, 5, false},
                      HitCase{"diagonal, 3 px off", kShapeLine, {Px(0, 0), Px(100, 100)}, 0, 52, 48, true},
                      HitCase{"no closing segment", kShapeLine, {Px(0, 0), Px(100, 0), Px(100, 100)}, 0, 50, 50, false},
                      HitCase{"repeated point", kShapeLine, {Px(40, 40), Px(40, 40)}, 0, 43, 41, true},
                      HitCase{"curve between its points", kShapeCurve, {Px(0, 0), Px(50, 40), Px(100, 0)}, 0, 50, 38, true},
                      HitCase{"curve needs three points", kShapeCurve, kSegment, 0, 50, 0, false},
                      HitCase{"rectangle side", kShapeRectangle, kBox, 0, 150, 103, true},
                      HitCase{"rectangle inside", kShapeRectangle, kBox, 0, 150, 130, false},
                      HitCase{"rectangle closing side", kShapeRectangle, kBox, 0, 102, 130, true},
                      HitCase{"turned rectangle side", kShapeRectangle, kBox, 90, 120, 82, true},
                      HitCase{"turned rectangle's old side", kShapeRectangle, kBox, 90, 102, 130, false},
                      HitCase{"ellipse top", kShapeEllipse, kBox, 0, 150, 101, true},
                      HitCase{"ellipse left", kShapeEllipse, kBox, 0, 98, 130, true},
                      HitCase{"ellipse centre", kShapeEllipse, kBox, 0, 150, 130, false},
                      HitCase{"ellipse corner of its box", kShapeEllipse, kBox, 0, 101, 101, false}));

// Without keys, each Draw turns the points by the change since the last applied angle: 30, then 15
// more, matching one 45 degree turn about the first point.
TEST(ShapeLayer, AngleChangesWithoutKeysTurnByTheDifference) {
    const std::vector<TFixedPoint> original = {Px(100, 100), Px(200, 100), Px(200, 150)};
    auto layer = Shape(kShapeLine, original);
    QImage frame = FlatFrame(300, 300, 0);
    layer->State.Angle = 30;
    layer->Draw(frame, true, 0);
    layer->State.Angle = 45;
    layer->Draw(frame, true, 0);
    // AppliedAngle records the turn already baked into Points, which is why the second Draw turns
    // by only 15.
    EXPECT_EQ(layer->State.AppliedAngle, 45);
    std::vector<TFixedPoint> expected = original;
    RotateAboutFirst(expected, 45);
    ASSERT_EQ(layer->State.Points.size(), expected.size());
    // Two rounded turns may drift a couple of fixed-point units from a single one.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_LE(Distance(layer->State.Points[i], expected[i]), 2) << i;
    // Drawing again at the same angle leaves the points where they are.
    const std::vector<TFixedPoint> settled = layer->State.Points;
    // A later time with unchanged Angle must turn nothing.
    layer->Draw(frame, true, kSecond);
    EXPECT_EQ(layer->State.Points, settled);
}

TEST(ShapeLayer, AKeyOnATurnedLineKeepsItsOutline) {
    for (int32_t kind : {kShapeLine, kShapeCurve}) {
        auto layer = Shape(kind, {Px(100, 100), Px(180, 120), Px(150, 170)});
        layer->State.Angle = 30;
        QImage frame = FlatFrame(300, 300, 0);
        layer->Draw(frame, true, 0);
        const std::vector<TFixedPoint> before = layer->State.Points;
        layer->State.KeyTime = 2 * kSecond;
        // AddKey stores the points with the current 30 degree turn taken back out about the first
        // point, which as the pivot is unchanged; drawing at the key's time turns them again, so
        // the outline stays put.
        layer->AddKey();
        layer->SortKeys();
        // The key holds the outline unturned, at the first point.
        EXPECT_EQ(layer->LastKey->Points[0], before[0]);
        // Any other point moves by over a pixel, so the key does not hold the turned points.
        EXPECT_GT(Distance(layer->LastKey->Points[1], before[1]), kFixedOne);
        layer->Draw(frame, true, 2 * kSecond);
        ASSERT_EQ(layer->State.Points.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) EXPECT_LE(Distance(layer->State.Points[i], before[i]), 2) << kind;
    }
}

// With the key's Angle at 90, drawing at 1 s turns the triangle counter-clockwise on screen about
// (100,100): (150,100) goes to (100,50) and (100,130) to (130,100).
TEST(ShapeLayer, KeyedFilledTriangleTurnsAboutItsFirstVertex) {
    auto layer = Shape(kShapeLine, {Px(100, 100), Px(150, 100), Px(100, 130)});
    layer->State.Closed = true;
    layer->State.Filled = true;
    layer->State.FillColor = kBlue;
    layer->State.LineWidth = 1;
    layer->State.KeyTime = 0;
    layer->AddKey();
    // The key is edited after AddKey; its Angle, not State's, is what Draw uses at 1 s.
    layer->Keys[0]->Angle = 90;
    QImage frame = FlatFrame(300, 300, 0);
    layer->Draw(frame, true, kSecond);
    EXPECT_EQ(layer->State.Points, (std::vector<TFixedPoint>{Px(100, 100), Px(100, 50), Px(130, 100)}));
    EXPECT_EQ(Rgb(frame, 105, 90), 0x0000FFu);   // inside the turned triangle
    EXPECT_EQ(Rgb(frame, 120, 110), 0x000000u);  // inside the unturned one only
    // On the turned outline the white pen covers most of the blue fill.
    EXPECT_GT(Channel(Rgb(frame, 100, 75), 16), 150);
}

// Rows: an editor draw shows an unselected handle as 0xFFFFFF and the selected second point as
// 0xFF0000, while an output draw or a turn of 30 leaves the spot at 0x000000.
TEST(ShapeLayer, HandlesOnlyInTheEditorAndOnlyUnturned) {
    struct Case {
        bool forOutput;
        int64_t angle;
        int selected;
        uint32_t expected;
    };
    for (const Case c : {Case{false, 0, -1, 0xFFFFFFu}, Case{false, 0, 1, 0xFF0000u}, Case{true, 0, -1, 0x000000u},
                         Case{false, 30, -1, 0x000000u}}) {
        auto layer = Shape(kShapeRectangle, {Px(20, 20), Px(100, 100)});
        layer->State.Color = 0x00FF00;  // green pen
        layer->ShowHandles = true;
        layer->SelectedPoint = c.selected;
        layer->State.Angle = c.angle;
        QImage frame = FlatFrame(200, 200, 0);
        layer->Draw(frame, c.forOutput, 0);
        // Half size round(200 / 320) + 7 = 8 about the second point.
        EXPECT_EQ(HandleHalfSize(200), 8);
        // (104,104) lies within the 8 pixel half size about the second point (100,100), where the
        // output draw paints nothing; (110,110) lies outside every handle.
        EXPECT_EQ(Rgb(frame, 104, 104), c.expected) << c.forOutput << " " << c.angle << " " << c.selected;
        EXPECT_EQ(Rgb(frame, 110, 110), 0u);
    }
}

// While a shape is being created, an editor draw lays a frame of 0xFF0000 and 0x000000 pixels
// along row 1 of the canvas; an output draw leaves the frame exactly as it was.
TEST(ShapeLayer, CreatingFramesTheWholeCanvasOnlyInTheEditor) {
    struct Case {
        bool forOutput;
        bool framed;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        auto layer = Shape(kShapeLine, {Px(0, 0)});
        layer->Creating = true;
        QImage frame = FlatFrame(320, 200, 0x404040);
        layer->Draw(frame, c.forOutput, 0);
        int red = 0, black = 0;
        for (int x = 0; x < 300; ++x) {
            const uint32_t px = Rgb(frame, x, 1);
            red += px == 0xFF0000u;
            black += px == 0x000000u;
        }
        if (c.framed) {
            EXPECT_GT(red, 100);
            EXPECT_GT(black, 60);
        } else {
            // An output frame or a snapshot never carries the editing frame.
            EXPECT_EQ(red + black, 0);
            EXPECT_EQ(frame, FlatFrame(320, 200, 0x404040));
        }
        // The canvas centre keeps the background in both cases.
        EXPECT_EQ(Rgb(frame, 160, 100), 0x404040u);
    }
    // What the conversion redraws is measured for output frames: a shape
    // being placed with a single point covers nothing there.
    auto layer = Shape(kShapeLine, {Px(0, 0)});
    layer->Creating = true;
    EXPECT_TRUE(layer->Extent(QSize(320, 200), 0).isEmpty());
}

// Opacity 128 of 255 on white over black: fill alone gives 128, and the 10 pixel pen over that
// fill gives 128 + 127 * 128 / 255, about 192.
TEST(ShapeLayer, HalfOpacityBlendsStrokeAndFillAtHalfStrength) {
    auto layer = Shape(kShapeRectangle, {Px(20, 20), Px(80, 80)});
    layer->State.Opacity = 128;
    layer->State.LineWidth = 10;
    layer->State.Filled = true;
    layer->State.FillColor = kWhite;
    QImage frame = FlatFrame(100, 100, 0);
    layer->Draw(frame, true, 0);
    EXPECT_NEAR(Channel(Rgb(frame, 50, 50), 0), 128, 1);  // fill
    // Stroke over fill inside the pen, stroke alone outside the rectangle.
    EXPECT_NEAR(Channel(Rgb(frame, 50, 23), 0), 192, 2);
    EXPECT_NEAR(Channel(Rgb(frame, 50, 17), 0), 128, 1);
}

// No arrow leaves (110,47) bare; size 8 covers it near the tip at (120,50) but not (100,44); size
// 1000 covers (60,35) far back from the tip yet not (10,50) beyond the start.
TEST(ShapeLayer, ArrowHeadSizeIsLimitedTo50) {
    struct Case {
        int32_t arrow;  // 0: no arrow
        int x, y;
        bool covered;
    };
    for (const Case c : {Case{0, 110, 47, false}, Case{8, 110, 47, true}, Case{8, 100, 44, false},
                         Case{1000, 60, 35, true}, Case{1000, 10, 50, false}}) {
        auto layer = Shape(kShapeLine, {Px(20, 50), Px(120, 50)});
        // The arrow is on only for a positive size, so the first row draws a bare line.
        layer->State.Arrow = c.arrow > 0;
        layer->State.ArrowSize = c.arrow;
        QImage frame = FlatFrame(200, 100, 0);
        layer->Draw(frame, true, 0);
        EXPECT_EQ(Rgb(frame, c.x, c.y) == 0xFFFFFFu, c.covered) << c.arrow << " at " << c.x << "," << c.y;
    }
}

// Each count is one below what the kind needs (curve three, the others two), and then nothing at
// all is drawn.
TEST(ShapeLayer, TooFewPointsDrawNoOutline) {
    for (const auto& [kind, count] : {std::pair{kShapeCurve, 2}, std::pair{kShapeRectangle, 1},
                                      std::pair{kShapeEllipse, 1}, std::pair{kShapeLine, 1}}) {
        std::vector<TFixedPoint> points;
        // Points step 30 across and 20 down, so no two coincide.
        for (int i = 0; i < count; ++i) points.push_back(Px(10 + 30 * i, 10 + 20 * i));
        auto layer = Shape(kind, points);
        QImage frame = FlatFrame(64, 64, 0);
        layer->Draw(frame, true, 0);
        EXPECT_TRUE(Painted(frame, 0).isEmpty()) << kind;
    }
}

}  // namespace
}  // namespace corvane
