/*
 * Checks the four-cell picture button against a strip of flat colours. Setting a picture sizes the
 * control to one cell and turns fading on. Entering fades from the normal cell toward the hover
 * cell, one hand-driven timer tick at a time. Pressing and releasing jump straight to their cells,
 * and disabling pins the disabled cell. A button without a picture still paints its caption and
 * signals entry and leave. The fixture's parent widget owns the button, and SetUp loads a strip of
 * 20 x 10 cells before each test.
 */
#include "widgets/picture_button.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// A strip whose four cells are flat colours, so every face tells which cell
// (or which blend) it shows.
QImage Strip(int cellW, int h) {
    // The strip is four cells wide, with cell k spanning x from k*cellW to (k+1)*cellW-1. For
    // cellW 20 the cells are 0..19 normal, 20..39 hover, 40..59 pressed and 60..79 disabled, as
    // the tests' expected colours show.
    QImage s(cellW * 4, h, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(10, 20, 30), qRgb(250, 200, 130), qRgb(0, 0, 255), qRgb(90, 90, 90)};
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < cellW; ++x) s.setPixel(k * cellW + x, y, colours[k]);
    return s;
}

// The alpha byte is masked off so only RGB is compared, and one pixel is enough because every cell
// is a single flat colour.
QRgb FaceColour(const TQuenButton& b) { return b.face().pixel(0, 0) & 0xFFFFFF; }

class QuenButtonTest : public ::testing::Test {
protected:
    QWidget parent;
    // Qt's parent-child ownership deletes the button along with the fixture's parent member, so no
    // delete is needed.
    TQuenButton* button = new TQuenButton(&parent);
    void SetUp() override {
        parent.resize(200, 100);
        button->setPicture(Strip(20, 10));
    }
    void Enter() {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(button, &e);
    }
    void Leave() {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(button, &e);
    }
};

TEST_F(QuenButtonTest, PictureSizesTheControlAndTurnsAniOn) {
    TQuenButton fresh;
    EXPECT_EQ(fresh.size(), QSize(105, 105));
    EXPECT_FALSE(fresh.Ani);
    EXPECT_EQ(button->size(), QSize(20, 10));
    EXPECT_TRUE(button->Ani);
    EXPECT_EQ(FaceColour(*button), qRgb(10, 20, 30) & 0xFFFFFF);
}

TEST_F(QuenButtonTest, HoverFadesThroughBlendLevelsToTheHoverCell) {
    Enter();
    ASSERT_TRUE(button->fade().timerOn());
    const QImage normal = Strip(20, 10).copy(0, 0, 20, 10);
    const QImage hover = Strip(20, 10).copy(20, 0, 20, 10);
    // Tick n draws the normal cell blended toward hover at level 10*(n-1), giving levels 0, 10,
    // ... 250. The 26th frame (level 250) is not compared with a blend, because the button then
    // shows the plain hover cell.
    for (int level = 0; level <= 250; level += 10) {
        button->FadeTimerTick();
        QImage expected = normal.copy();
        QuenBlend(expected, hover, level);
        if (level < 250) {
            ASSERT_EQ(FaceColour(*button), expected.pixel(0, 0) & 0xFFFFFF) << level;
        }
    }
    // The 26th tick ends on the plain hover cell.
    EXPECT_EQ(FaceColour(*button), qRgb(250, 200, 130) & 0xFFFFFF);
    EXPECT_FALSE(button->fade().timerOn());
    Leave();
    // A fade-out from full draws 26 frames, 255 down to 5, before the normal cell returns, so 26
    // ticks bring it back.
    for (int i = 0; i < 26; ++i) button->FadeTimerTick();
    EXPECT_EQ(FaceColour(*button), qRgb(10, 20, 30) & 0xFFFFFF);
}

TEST_F(QuenButtonTest, PressShowsPressedAndReleaseShowsHoverWithoutFade) {
    QSignalSpy clicks(button, &TQuenButton::clicked);
    Enter();
    button->FadeTimerTick();
    // The press comes one tick into the fade, which it stops at level 255; that is why the release
    // can show hover without fading.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(FaceColour(*button), qRgb(0, 0, 255) & 0xFFFFFF);
    EXPECT_FALSE(button->fade().timerOn());
    EXPECT_EQ(button->fade().level(), 255);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(FaceColour(*button), qRgb(250, 200, 130) & 0xFFFFFF);
    EXPECT_FALSE(button->fade().timerOn());
    EXPECT_EQ(clicks.count(), 1);
    // Released outside: no click.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // (50, 50) lies outside the 20 x 10 button, so this release emits no clicked.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(QuenButtonTest, DisabledShowsItsCellAndNeitherFadesNorChanges) {
    button->setEnabled(false);
    EXPECT_EQ(FaceColour(*button), qRgb(90, 90, 90) & 0xFFFFFF);
    Enter();
    EXPECT_FALSE(button->fade().timerOn());
    EXPECT_EQ(FaceColour(*button), qRgb(90, 90, 90) & 0xFFFFFF);
    Leave();
    EXPECT_EQ(FaceColour(*button), qRgb(90, 90, 90) & 0xFFFFFF);
    button->setEnabled(true);
    EXPECT_EQ(FaceColour(*button), qRgb(10, 20, 30) & 0xFFFFFF);
}

TEST_F(QuenButtonTest, WithoutAniTheHoverCellShowsAtOnce) {
    // Ani is a plain public field, so clearing it after setPicture makes enter and leave swap
    // cells at once.
    button->Ani = false;
    Enter();
    EXPECT_FALSE(button->fade().timerOn());
    EXPECT_EQ(FaceColour(*button), qRgb(250, 200, 130) & 0xFFFFFF);
    Leave();
    EXPECT_EQ(FaceColour(*button), qRgb(10, 20, 30) & 0xFFFFFF);
}

TEST(QuenButtonNoPictureTest, PaintsOnlyItsCaptionAndStillSignalsEnterAndLeave) {
    QWidget parent;
    parent.resize(120, 120);
    auto* b = new TQuenButton(&parent);
    b->setMYText(QStringLiteral("Go"));
    b->setMYTextColor(Qt::red);
    QSignalSpy entered(b, &TQuenButton::mouseEntered), left(b, &TQuenButton::mouseLeft);
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(b, &e);
    QEvent l(QEvent::Leave);
    QCoreApplication::sendEvent(b, &l);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
    EXPECT_TRUE(b->face().isNull());
    const QImage shot = b->grab().toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qRed(shot.pixel(x, y)) > 150 && qGreen(shot.pixel(x, y)) < 100) ++red;
    EXPECT_GT(red, 10);  // the caption is there, centred in 105 x 105
    // Opposite corners match because no picture is drawn behind the caption.
    EXPECT_EQ(shot.pixel(2, 2), shot.pixel(100, 100));
}

}  // namespace
}  // namespace corvane
