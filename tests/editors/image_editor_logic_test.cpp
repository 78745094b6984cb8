/*
 * Checks the image editor's pure helpers: the size knob's pixel-to-scale mapping and its lock,
 * fitting a picture into a square, the alignment grid, the auto-size fraction and the defaults of
 * a new image layer state. No widgets are created; each helper is called with plain numbers and
 * its result is compared.
 */
#include "editors/image_editor_logic.h"

#include "layers/image_layer.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ImageEditorLogic, SizeKnobScale) {
    struct Case {
        int L, scale;
    } cases[] = {{669, 0}, {690, 100}, {711, 200}, {700, 148}, {710, 195}};
    // The knob spans 669 .. 711, which is 42 pixels for 0 .. 200, rounded to nearest. For example,
    // 700 gives 31 × 200 / 42 ≈ 147.6, so 148.
    for (const auto& c : cases) EXPECT_EQ(ScaleAtLeft(c.L), c.scale) << c.L;
    EXPECT_EQ(LeftForScale(100), 690);
    EXPECT_EQ(LeftForScale(200), 711);
    EXPECT_EQ(LeftForScale(0), 669);
}

TEST(ImageEditorLogic, SizeKnobsWithAndWithoutTheLock) {
    struct Case {
        const char* name;
        int dragged, other, dx;
        bool locked;
        std::optional<int> draggedTo, otherTo;
    } cases[] = {
        {"locked: both move by the same amount", 690, 700, 10, true, 700, 710},
        {"unlocked: only the dragged one", 690, 700, 10, false, 700, std::nullopt},
        {"locked: the other stops at its end", 700, 711, 5, true, 705, std::nullopt},
        {"locked: the dragged one stops at its end", 711, 700, 1, true, std::nullopt, 701},
        {"to the left end", 670, 690, -1, false, 669, std::nullopt},
        {"past the left end", 669, 690, -1, false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each knob moves by dx on its own. A knob whose new left would leave 669 .. 711 comes
        // back empty while the other still moves. When unlocked, the other stays empty.
        const SizeKnobMove m = DragSizeKnobs(c.dragged, c.other, c.dx, c.locked);
        EXPECT_EQ(m.dragged, c.draggedTo) << c.name;
        EXPECT_EQ(m.other, c.otherTo) << c.name;
    }
}

TEST(ImageEditorLogic, FitInSquare) {
    struct Case {
        QSize picture;
        int box;
        QRect placed;
    } cases[] = {
        {{300, 100}, 120, QRect(0, 40, 120, 40)},  // wide: 40 pixels down
        {{100, 300}, 120, QRect(40, 0, 40, 120)},
        {{159, 158}, 120, QRect(0, 0, 120, 119)},
        {{200, 100}, 66, QRect(0, 16, 66, 33)},  // a gallery thumbnail at y 4 + 16 = 20
        {{66, 66}, 66, QRect(0, 0, 66, 66)},
        {{10, 10}, 66, QRect(0, 0, 66, 66)},  // small pictures grow to the box
        {{0, 10}, 66, QRect()},
    };
    // The picture keeps its aspect and is scaled to fill the box even when it is smaller. It is
    // centred with integer halves, so 33 tall in 66 gives y 16. A zero side gives an empty rect.
    for (const auto& c : cases) EXPECT_EQ(FitInSquare(c.picture, c.box), c.placed) << c.picture.width() << "x" << c.picture.height();
}

TEST(ImageEditorLogic, AlignmentGrid) {
    struct Case {
        int column, row;
        int x, y;
    } cases[] = {{0, 0, 5, 5}, {1, 1, 42, 43}, {2, 2, 84, 86}, {1, 0, 42, 5}, {0, 2, 5, 86}};
    for (const auto& c : cases) {
        EXPECT_EQ(AlignImageX(c.column, 1280, 200), c.x);
        EXPECT_EQ(AlignImageY(c.row, 720, 100), c.y);
    }
    EXPECT_EQ(AlignImageX(1, 0, 200), std::nullopt);
}

TEST(ImageEditorLogic, AutoSizeFractionCarriesToAnotherFrame) {
    const double fraction = SizeFraction(160, 640);
    EXPECT_DOUBLE_EQ(fraction, 0.25);
    TMyImage_LAYER s = NewImageLayerState(0, 0);
    s.AutoSize = true;
    s.WidthFraction = fraction;
    // A fraction of 160 / 640 applied to a 1920 frame gives 480 wide. Because 200 × 100 keeps 2:1,
    // the height is 240.
    const DrawnSize drawn = ImageDrawnSize(s, 200, 100, 1920);
    EXPECT_EQ(drawn.width, 480);
    EXPECT_EQ(drawn.height, 240);  // the picture's own aspect
    EXPECT_EQ(SizeFraction(160, 0), 0.0);
}

TEST(ImageEditorLogic, NewLayerValues) {
    const TMyImage_LAYER s = NewImageLayerState(19, 0);
    EXPECT_EQ(s.PosX, 59);
    EXPECT_EQ(s.PosY, 40);
    EXPECT_EQ(s.ScaleW, 100);
    EXPECT_EQ(s.ScaleH, 100);
    EXPECT_EQ(s.Opacity, 255);
    EXPECT_EQ(s.BlendMode, 0);
    EXPECT_FALSE(s.Tile || s.AutoSize);
    EXPECT_EQ(s.WidthFraction, 0);
}

}  // namespace
}  // namespace corvane
