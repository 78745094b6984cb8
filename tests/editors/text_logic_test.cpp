/*
 * Tests the text editor's helpers: the state a new text layer takes from a style, the font-size
 * box's parsing and key filter, the alignment grid in percent of the frame, the auto-size ratios
 * and the typeface list. The auto-size test draws a real text layer into two frames to check that
 * the ratios scale with frame width.
 */
#include "editors/text_logic.h"

#include "layers/text_layer.h"

#include <QImage>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(TextLogic, NewLayerTakesTheStyleAndItsRanges) {
    NewTextStyle style;
    style.Color = 0x00FF00;
    style.FontName = QStringLiteral("DejaVu Sans");
    style.FontSizeText = QStringLiteral("36");
    style.LineSpacing = 12.5;  // ties to even: 12
    style.OutlineFillColor = 0x123456;
    struct Case {
        int rx, ry;
        double x, y;
    } cases[] = {{0, 0, 10, 30}, {39, 39, 49, 69}, {40, 41, 10, 31}, {-1, -40, 49, 30}};
    // The position is 10 + rx and 30 + ry, each offset taken modulo 40 and kept non-negative: rx
    // 40 wraps back to 10, rx -1 gives 49, and ry -40 gives 30.
    for (const auto& c : cases) {
        const TMyTEXT_LAYER s = NewTextLayerState(style, c.rx, c.ry);
        EXPECT_EQ(s.PosX, c.x);
        EXPECT_EQ(s.PosY, c.y);
    }
    const TMyTEXT_LAYER s = NewTextLayerState(style, 5, 5);
    EXPECT_EQ(s.Color, 0x00FF00);
    EXPECT_EQ(s.FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(s.FontSize, 36);
    EXPECT_EQ(s.LineSpacing, 12);
    EXPECT_EQ(s.OutlineFillColor, 0x123456);
    EXPECT_EQ(s.Opacity, 255);
    EXPECT_TRUE(s.AlignLeft);
    EXPECT_EQ(s.ArcStart, 180);
    EXPECT_EQ(s.ArcEnd, -179);
    EXPECT_EQ(s.BandLength, 200.0);
    EXPECT_EQ(s.ScrollSpeed, 50.0);
    EXPECT_EQ(s.KeyIndex, -1);
    // A size text that is not a whole number falls back to 18.
    style.FontSizeText = QStringLiteral("big");
    EXPECT_EQ(NewTextLayerState(style, 0, 0).FontSize, 18);
}

TEST(TextLogic, FontSizeText) {
    EXPECT_EQ(FontSizeFromText(QStringLiteral("12"), 20), 12);
    EXPECT_EQ(FontSizeFromText(QString(), 20), 20);
    // Only text that is wholly a number counts, so the trailing letter in "12a" makes the fallback
    // of 20 apply.
    EXPECT_EQ(FontSizeFromText(QStringLiteral("12a"), 20), 20);
}

TEST(TextLogic, SizeBoxKeys) {
    struct Case {
        int key;
        const char* text;
        bool accepted;
    } cases[] = {
        {Qt::Key_5, "5", true},      {Qt::Key_A, "a", false},        {Qt::Key_Minus, "-", false},
        {Qt::Key_Space, " ", false}, {Qt::Key_Backspace, "\b", true}, {Qt::Key_Delete, "", true},
        {Qt::Key_Left, "", true},    {Qt::Key_Right, "", true},       {Qt::Key_Home, "", true},
    };
    // Digits and the editing and arrow keys pass; letters, the minus sign and space are refused,
    // so no negative or spaced size can be typed.
    for (const auto& c : cases) EXPECT_EQ(SizeBoxAcceptsKey(c.key, QString::fromLatin1(c.text)), c.accepted) << c.key;
}

TEST(TextLogic, AlignmentGrid) {
    // Centred X puts the 300-pixel text at (1280 - 300) / 2 = 490 of 1280, which is 38.3 % and
    // rounds to 38.
    const QSize frame(1280, 720);
    // Font size 40, text 300 x 48 with line height 48.
    EXPECT_EQ(AlignTextX(1, frame, 40, 300), 38);
    EXPECT_EQ(AlignTextY(1, frame, 40, 48, 48), 53);
    EXPECT_EQ(AlignTextX(0, frame, 40, 300), 2);   // 40 / 1280 * 50 = 1.56
    EXPECT_EQ(AlignTextX(2, frame, 40, 300), 75);  // (1280 - 300 - 20) / 1280 = 75 %
    EXPECT_EQ(AlignTextY(0, frame, 40, 48, 48), 6);
    EXPECT_EQ(AlignTextY(2, frame, 40, 48, 48), 97);  // (672 + 24) / 720 = 96.7 %
    // Without a frame size there is nothing to divide by, so both return no value.
    EXPECT_FALSE(AlignTextX(1, QSize(), 40, 300).has_value());
    EXPECT_FALSE(AlignTextY(1, QSize(), 40, 48, 48).has_value());
}

TEST(TextLogic, AutoSizeRatiosCarryToOtherVideos) {
    TTextLayer layer({QStringLiteral("Wide")});
    layer.State = NewTextLayerState({}, 0, 0);
    layer.State.FontSize = 32;
    layer.State.LineSpacing = 24;
    // The font ratio is 32 / 640 = 0.05 of the frame width, and the spacing ratio is 24 / 480 =
    // 0.05 of the frame height.
    ASSERT_TRUE(DeriveAutoSizeRatios(layer.State, QSize(640, 480)));
    EXPECT_DOUBLE_EQ(layer.State.FontScale, 0.05);
    EXPECT_DOUBLE_EQ(layer.State.SpacingScale, 0.05);
    layer.State.AutoSize = true;
    // A 1920-pixel-wide frame gets a 96-pixel font: the drawn line grows by
    // the same factor as on a frame three times as wide.
    QImage small(640, 360, QImage::Format_RGB32), big(1920, 1080, QImage::Format_RGB32);
    small.fill(Qt::black);
    big.fill(Qt::black);
    layer.Draw(small, true, 0);
    const int smallHeight = layer.State.LineHeight;
    layer.Draw(big, true, 0);
    // LineHeight is read after each Draw, and the 3-pixel slack allows for rounding.
    EXPECT_NEAR(layer.State.LineHeight, 3 * smallHeight, 3);
    // Without a frame nothing is derived.
    TMyTEXT_LAYER s;
    s.FontScale = 0.5;
    // A failed derivation leaves the earlier ratio untouched.
    EXPECT_FALSE(DeriveAutoSizeRatios(s, QSize()));
    EXPECT_EQ(s.FontScale, 0.5);
}

TEST(TextLogic, TypefaceListAlwaysHasArial) {
    // Arial comes first, the rest sort without regard to case, duplicates fold into one, and an
    // empty list still yields Arial.
    EXPECT_EQ(TypefaceList({QStringLiteral("Zed"), QStringLiteral("liberation Sans"), QStringLiteral("DejaVu Sans")}),
              (QStringList{QStringLiteral("Arial"), QStringLiteral("DejaVu Sans"), QStringLiteral("liberation Sans"),
                           QStringLiteral("Zed")}));
    EXPECT_EQ(TypefaceList({QStringLiteral("Arial"), QStringLiteral("Arial")}), QStringList{QStringLiteral("Arial")});
    EXPECT_EQ(TypefaceList({}), QStringList{QStringLiteral("Arial")});
}

TEST(TextLogic, ScrollNotice) {
    // The notice is compared character for character, line break included.
    EXPECT_EQ(ScrollNoticeText(),
              QStringLiteral("After activated the \"Scrolling\" function, you will can not\nuse \"Tile\" and "
                             "\"Distorted Text\" function."));
}

}  // namespace
}  // namespace corvane
