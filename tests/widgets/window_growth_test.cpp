// Where the children of a growing window go: the stage scales uniformly to
// the room it has, the rest keeps its size and moves out of the way.
#include "widgets/window_growth.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The editors' layout: a 481 x 361 canvas at (0, 24) in 896 x 585.
const GrowthPlan kEditor{{896, 585}, QRect(0, 24, 481, 361)};
// The effect dialog's: two previews side by side across the top of 644 x 443.
const GrowthPlan kEffect{{644, 443}, QRect(0, 0, 644, 240)};

TEST(WindowGrowth, TheStageTakesTheRoomTheOtherPartsLeave) {
    struct Case {
        const char* name;
        const GrowthPlan& plan;
        QSize window;
        double scale;
    } cases[] = {
        {"designed size", kEditor, {896, 585}, 1},
        {"smaller than designed", kEditor, {700, 400}, 1},
        {"twice the canvas both ways", kEditor, {896 + 481, 585 + 361}, 2},
        {"wide: the height limits", kEditor, {3000, 585 + 361}, 2},
        {"tall: the width limits", kEditor, {896 + 481, 3000}, 2},
        {"only wider: nothing to grow into", kEditor, {1920, 585}, 1},
        {"1366 x 768", kEditor, {1366, 768}, (768.0 - 224) / 361},
        {"effect dialog, twice", kEffect, {1288, 443 + 240}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(StageScale(c.plan, c.window), c.scale);
    }
}

TEST(WindowGrowth, ChildrenMoveOutOfTheStagesWayKeepingTheirSize) {
    const QSize twice(896 + 481, 585 + 361);  // scale 2: the canvas grows by 481 x 361
    struct Case {
        const char* name;
        const GrowthPlan& plan;
        QSize window;
        QRect designed;
        GrowRule rule;
        QRect expected;
    } cases[] = {
        {"the canvas", kEditor, twice, QRect(0, 24, 481, 361), GrowRule::Keep, QRect(0, 24, 962, 722)},
        {"a caption right of it", kEditor, twice, QRect(497, 148, 54, 18), GrowRule::Keep, QRect(978, 148, 54, 18)},
        {"a button under it", kEditor, twice, QRect(221, 415, 26, 24), GrowRule::Keep, QRect(221, 776, 26, 24)},
        {"a button right and below", kEditor, twice, QRect(748, 410, 44, 24), GrowRule::Keep,
         QRect(1229, 771, 44, 24)},
        {"the timeline across the window", kEditor, twice, QRect(0, 468, 896, 92), GrowRule::FillWindowWidth,
         QRect(0, 829, 1377, 92)},
        {"a bar as wide as the canvas", kEditor, twice, QRect(0, 385, 481, 56), GrowRule::FillStageWidth,
         QRect(0, 746, 962, 56)},
        {"the layer list as tall as the canvas grew", kEditor, twice, QRect(744, 54, 144, 351),
         GrowRule::FillStageHeight, QRect(1225, 54, 144, 712)},
        {"a right-hand strip reaching the window's edge", kEditor, {2000, 946}, QRect(508, 444, 388, 22),
         GrowRule::FillWindowWidth, QRect(989, 805, 2000 - 989, 22)},
        {"designed size leaves everything", kEditor, {896, 585}, QRect(0, 468, 896, 92), GrowRule::FillWindowWidth,
         QRect(0, 468, 896, 92)},
        // Inside the stage edges scale, so neighbours keep their gap.
        {"left preview", kEffect, {1288, 683}, QRect(0, 0, 322, 240), GrowRule::Keep, QRect(0, 0, 644, 480)},
        {"right preview", kEffect, {1288, 683}, QRect(324, 0, 320, 240), GrowRule::Keep, QRect(648, 0, 640, 480)},
        {"the Ok button", kEffect, {1288, 683}, QRect(470, 410, 80, 26), GrowRule::Keep, QRect(470, 650, 80, 26)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GrownRect(c.plan, c.window, c.designed, c.rule), c.expected);
    }
    EXPECT_EQ(GrownStage(kEditor, twice), QRect(0, 24, 962, 722));
}

}  // namespace
}  // namespace corvane
