#include "editors/key_access.h"
#include "editors/layer_rows.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// A design from kinds written top first, e.g. "tts": text, text, shape.
void Make(Design& d, const char* kinds) {
    for (const char* k = kinds; *k; ++k) {
        if (*k == 't') d.LayerList.push_back(std::make_unique<TTextLayer>(QStringList{QString(QChar(*k))}));
        else d.LayerList.push_back(std::make_unique<TSignLayer>(kShapeLine));
    }
}

TEST(LayerRows, DeleteFollowsTheRules) {
    struct Case {
        const char* kinds;
        int current;
        bool removed;
        size_t left;
        int after;
    } cases[] = {
        {"ttt", 0, true, 2, 0},   // the row below moves up into place
        {"ttt", 2, true, 2, 1},   // the last row: the new last one
        {"t", 0, true, 0, -1},    // the only row: nothing selected
        {"tts", 0, true, 2, 0},
        {"tst", 0, true, 2, -1},  // the row now there is a shape: none
        {"tst", 1, true, 2, 1},   // a shape row is deleted like any other
        {"tt", -1, false, 2, -1},
        {"tt", 2, false, 2, 2},
    };
    for (const auto& c : cases) {
        Design d;
        Make(d, c.kinds);
        d.CurrentLayer = c.current;
        EXPECT_EQ(DeleteCurrentLayer(d, kTextLayer), c.removed) << c.kinds << c.current;
        EXPECT_EQ(d.LayerList.size(), c.left);
        EXPECT_EQ(d.CurrentLayer, c.after) << c.kinds << c.current;
    }
}

TEST(LayerRows, MoveUpAndDown) {
    Design d;
    Make(d, "tts");
    TLayer* shape = d.LayerList[2].get();
    d.CurrentLayer = 2;
    EXPECT_TRUE(MoveCurrentLayerUp(d));
    EXPECT_EQ(d.LayerList[1].get(), shape);
    EXPECT_EQ(d.CurrentLayer, 1);
    EXPECT_TRUE(MoveCurrentLayerUp(d));
    EXPECT_FALSE(MoveCurrentLayerUp(d));  // row 0 stays
    EXPECT_EQ(d.LayerList[0].get(), shape);
    d.CurrentLayer = 2;
    EXPECT_FALSE(MoveCurrentLayerDown(d));  // the last row stays
    d.CurrentLayer = 0;
    EXPECT_TRUE(MoveCurrentLayerDown(d));
    EXPECT_EQ(d.LayerList[1].get(), shape);
    d.CurrentLayer = -1;
    EXPECT_FALSE(MoveCurrentLayerDown(d));
}

TEST(LayerRows, RowsAndEyeIcon) {
    EXPECT_EQ(LayerRowAt(0, 0, 3), 0);
    EXPECT_EQ(LayerRowAt(46, 0, 3), 1);
    EXPECT_EQ(LayerRowAt(100, 1, 3), -1);
    EXPECT_EQ(LayerRowAt(10, 2, 3), 2);
    EXPECT_TRUE(EyeIconHit({20, 46 + 20}));
    EXPECT_FALSE(EyeIconHit({8, 20}));
    EXPECT_FALSE(EyeIconHit({20, 35}));
    EXPECT_FALSE(EyeIconHit({40, 20}));
}

TEST(LayerRows, Labels) {
    TTextLayer empty{QStringList{}};
    EXPECT_EQ(LayerRowLabel(empty), QString());
    TTextLayer two{QStringList{QStringLiteral("first"), QStringLiteral("second")}};
    EXPECT_EQ(LayerRowLabel(two), QStringLiteral("first"));
    const char* names[] = {"Line segment", "Curve", "Rectangle", "Circle"};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(LayerRowLabel(TSignLayer(k)), QLatin1String(names[k]));
}

TEST(KeyAccess, AddMoveDeleteAndWriteKeys) {
    TTextLayer layer{QStringList{QStringLiteral("a")}};
    layer.State.Opacity = 10;
    AddKeyAt(layer, 2000000);
    layer.State.Opacity = 20;
    AddKeyAt(layer, 1000000);
    EXPECT_EQ(KeyTimes(layer), (std::vector<int64_t>{1000000, 2000000}));
    EXPECT_EQ(layer.Keys[0]->Opacity, 20);
    SetKeyTime(layer, 0, 3000000);
    SetKeyTime(layer, 5, 1);  // no such key
    layer.SortKeys();
    EXPECT_EQ(KeyTimes(layer), (std::vector<int64_t>{2000000, 3000000}));
    // Only a selected key takes the edited values.
    layer.State.Opacity = 99;
    WriteSelectedKey(layer, KeyField::Opacity);
    EXPECT_EQ(layer.Keys[0]->Opacity, 10);
    SetSelectedKey(layer, 1);
    WriteSelectedKey(layer, KeyField::Opacity);
    EXPECT_EQ(layer.Keys[1]->Opacity, 99);
    EXPECT_EQ(SelectedKey(layer), 1);
    // Deleting every key leaves a static layer, and no pointer at a freed key.
    EXPECT_TRUE(DeleteKey(layer, 1));
    EXPECT_TRUE(DeleteKey(layer, 0));
    EXPECT_FALSE(DeleteKey(layer, 0));
    EXPECT_EQ(layer.KeyCount(), 0);
    EXPECT_EQ(layer.LastKey, nullptr);
}

}  // namespace
}  // namespace corvane
