/*
 * These tests cover the canvas geometry: fitting a video frame into the 481 by 361 view, turning a
 * view point back into frame pixels, picking the text layer under a point, and dragging a layer's
 * percentage position. FitFrame's result feeds ViewToFrame. PickLayer reads the design's layer
 * list and current layer, along with each layer's bounds, visibility and tiling. DragLayer keeps
 * its shift origin in an optional that the caller holds between moves.
 */
#include "editors/canvas_math.h"

#include "layers/image_layer.h"
#include "layers/sign_layer.h"
#include "layers/text_layer.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Returns a raw pointer into the design's list; the list owns the layer.
TTextLayer* AddText(Design& d, TRect bounds, bool visible = true, bool tile = false) {
    auto layer = std::make_unique<TTextLayer>(QStringList{QStringLiteral("x")});
    layer->State.Bounds = bounds;
    layer->State.Tile = tile;
    layer->Visible = visible;
    // Appended at the bottom so that the case's order is the stack's order.
    d.LayerList.push_back(std::move(layer));
    return static_cast<TTextLayer*>(d.LayerList.back().get());
}

TEST(CanvasMath, FitKeepsTheAspectAndCentres) {
    struct Case {
        QSize frame;
        double scale;
        QRectF target;
    } cases[] = {
        {{1920, 1080}, 481.0 / 1920, QRectF(0, (361 - 1080 * 481.0 / 1920) / 2, 481, 1080 * 481.0 / 1920)},
        {{480, 640}, 361.0 / 640, QRectF((481 - 480 * 361.0 / 640) / 2, 0, 480 * 361.0 / 640, 361)},
        {{481, 361}, 1, QRectF(0, 0, 481, 361)},
    };
    for (const auto& c : cases) {
        // The smaller of the two view/frame ratios is used. For 1920 by 1080 that is 481/1920,
        // leaving a height of about 270.6, centred with about 45.2 above it.
        const ViewFit fit = FitFrame(c.frame);
        EXPECT_DOUBLE_EQ(fit.scale, c.scale);
        EXPECT_NEAR(fit.target.left(), c.target.left(), 1e-9);
        EXPECT_NEAR(fit.target.top(), c.target.top(), 1e-9);
        EXPECT_NEAR(fit.target.width(), c.target.width(), 1e-9);
    }
    // An empty frame gives scale 0, which ViewToFrame answers with no point at all.
    EXPECT_EQ(FitFrame(QSize()).scale, 0);
}

TEST(CanvasMath, ViewToFrame) {
    // 962 by 722 is twice the view, so the scale is 0.5 and view (100, 50) maps to frame (200,
    // 100).
    const ViewFit fit = FitFrame({962, 722});  // scale 0.5, fills the view
    EXPECT_EQ(ViewToFrame(fit, {0, 0}), QPoint(0, 0));
    EXPECT_EQ(ViewToFrame(fit, {100, 50}), QPoint(200, 100));
    const ViewFit wide = FitFrame({1920, 1080});
    const QPoint top = *ViewToFrame(wide, {0, static_cast<int>(wide.target.top())});
    EXPECT_EQ(top.x(), 0);
    // target.top() is cut to an int before mapping, so the top edge may land up to 2 rows from row
    // 0.
    EXPECT_NEAR(top.y(), 0, 2);
    EXPECT_FALSE(ViewToFrame(FitFrame(QSize()), {10, 10}).has_value());
}

TEST(CanvasMath, PickingOverlapFreezeTilesAndHidden) {
    struct Case {
        const char* name;
        bool freeze;
        int current;
        QPoint p;
        int picked;
    } cases[] = {
        {"overlap picks the top", false, 1, {50, 50}, 0},
        {"freeze picks only the current", true, 1, {50, 50}, 1},
        {"freeze outside the current", true, 1, {10, 10}, -1},
        {"lower layer alone", false, 0, {150, 150}, 1},
        {"edges are included", false, -1, {100, 100}, 0},
        {"tiled layer is never picked", false, -1, {300, 300}, -1},
        {"hidden layer is never picked", false, -1, {500, 500}, -1},
        {"shape layer is another kind", false, -1, {700, 700}, -1},
    };
    // The stack for every case: index 0 (0,0)-(100,100) is on top, index 1 (40,40)-(200,200) lies
    // below it, 2 is tiled, 3 is hidden, and 4 is a TSignLayer, which is not of kTextLayer.
    Design d;
    AddText(d, {0, 0, 100, 100});
    AddText(d, {40, 40, 200, 200});
    AddText(d, {250, 250, 350, 350}, true, true);
    AddText(d, {450, 450, 550, 550}, false);
    d.LayerList.push_back(std::make_unique<TSignLayer>(kShapeRectangle));
    for (const auto& c : cases) {
        d.CurrentLayer = c.current;
        // -1 means nothing is picked. With freeze set, only CurrentLayer can be picked, even where
        // another layer lies above it.
        EXPECT_EQ(PickLayer(d, kTextLayer, c.p, c.freeze), c.picked) << c.name;
    }
}

TEST(CanvasMath, DragFollowsThePointerAndShiftKeepsOneAxis) {
    const QSize frame(1000, 500);
    std::optional<QPoint> origin;
    // Plain drag: 10 px right and 5 px down move 1 % and 1 %.
    DragMove m = DragLayer(20, 40, frame, {110, 105}, {100, 100}, false, origin);
    EXPECT_DOUBLE_EQ(m.PosX, 21);
    EXPECT_DOUBLE_EQ(m.PosY, 41);
    EXPECT_FALSE(origin.has_value());
    // Shift: the first shifted move fixes the origin; mostly right moves x only.
    m = DragLayer(20, 40, frame, {100, 100}, {100, 100}, true, origin);
    ASSERT_TRUE(origin.has_value());
    // Against origin (100, 100), (130, 110) is farther in x, so only the x step counts: 30 px of
    // 1000 is 3, giving 23, and y stays at 40.
    m = DragLayer(m.PosX, m.PosY, frame, {130, 110}, {100, 100}, true, origin);
    EXPECT_DOUBLE_EQ(m.PosX, 23);
    EXPECT_DOUBLE_EQ(m.PosY, 40);
    // Re-evaluated against the same origin: now mostly down, y only.
    m = DragLayer(m.PosX, m.PosY, frame, {110, 160}, {130, 110}, true, origin);
    EXPECT_DOUBLE_EQ(m.PosX, 23);
    EXPECT_DOUBLE_EQ(m.PosY, 50);
    // Equal distances choose y.
    std::optional<QPoint> o2 = QPoint(0, 0);
    // 10 px each way from o2 is a tie, so y wins: 10 px of 500 is 2, taking 40 to 42.
    m = DragLayer(20, 40, frame, {10, 10}, {0, 0}, true, o2);
    EXPECT_DOUBLE_EQ(m.PosX, 20);
    EXPECT_DOUBLE_EQ(m.PosY, 42);
    // Positions are not limited to the frame.
    std::optional<QPoint> none;
    m = DragLayer(95, 40, frame, {200, 0}, {0, 0}, false, none);
    // 200 px of 1000 adds 20 to 95, giving 115 with no clamp at 100.
    EXPECT_DOUBLE_EQ(m.PosX, 115);
}

}  // namespace
}  // namespace corvane
