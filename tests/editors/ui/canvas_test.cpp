// The editors' canvas at every window size, and snapping while a layer is
// dragged.
#include "editor_fixture.h"

#include "editors/canvas_handles.h"
#include "editors/canvas_math.h"
#include "layers/design_file.h"

#include <QLabel>
#include <QScrollArea>

namespace corvane::test {
namespace {

class CanvasTest : public EditorTest {
protected:
    void OpenWithText(double PosX, double PosY) {
        UseClip("h264_aac.mp4", 2000000);
        Open();
        Click(editor.ADD_TEXT_BUTTON);
        Settle();
        ASSERT_EQ(design.LayerList.size(), 1u);
        Text(0)->State.PosX = PosX;
        Text(0)->State.PosY = PosY;
        editor.RefreshCanvas();
        editor.Checkpoint();  // the history starts from here
    }
    ViewFit Fit() const { return FitFrame(state.FrameBitmap.size(), editor.display->size()); }
    // The canvas point showing frame point p.
    QPoint View(QPointF p) const {
        const ViewFit fit = Fit();
        return QPoint(qRound(fit.target.left() + p.x() * fit.scale), qRound(fit.target.top() + p.y() * fit.scale));
    }
    QPointF Middle(int layer) {
        editor.RefreshCanvas();
        const TRect b = Text(layer)->State.Bounds;
        return QPointF((b.Left + b.Right) / 2.0, (b.Top + b.Bottom) / 2.0);
    }
    // Drags on the canvas from `from` by `by` view pixels in a few moves.
    void CanvasDrag(QPoint from, QPoint by, Qt::KeyboardModifiers mods) {
        QTest::mouseMove(editor.display, from);
        QTest::mousePress(editor.display, Qt::LeftButton, mods, from);
        for (int i = 1; i <= 4; ++i) DragMove(editor.display, from + by * i / 4, mods);
        QTest::mouseRelease(editor.display, Qt::LeftButton, mods, from + by);
        Settle();
    }
};

TEST_F(CanvasTest, TheCanvasGrowsWithTheWindowAndTheDesignStaysInPercent) {
    OpenWithText(30, 40);
    // The window opens at its designed size and layout.
    EXPECT_EQ(editor.size(), QSize(896, 585));
    EXPECT_EQ(editor.display->geometry(), QRect(0, 24, 481, 361));
    EXPECT_EQ(editor.minimumSize(), QSize(896, 585));
    EXPECT_TRUE(editor.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const QSize knob = editor.Opacity_JD->size();
    const QSize ok = editor.okButton->size();
    const QByteArray before = DesignToJson(design, QString());

    struct Case {
        QSize window;
        QSize canvas;
    } cases[] = {
        {{896 + 481, 585 + 361}, {962, 722}},
        {{1366, 768}, {725, 544}},  // 768 - 224 = 544 high, 481 * 544 / 361 wide
        {{1920, 700}, {634, 476}},  // wide: the height limits
        {{896, 585}, {481, 361}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        editor.resize(c.window);
        Settle();
        EXPECT_EQ(editor.display->size(), c.canvas);
        EXPECT_EQ(editor.ScrollBox1->width(), c.window.width());
        EXPECT_EQ(editor.Opacity_JD->size(), knob);  // the panel keeps its size
        EXPECT_EQ(editor.okButton->size(), ok);
        EXPECT_TRUE(editor.rect().contains(editor.okButton->geometry()));
        EXPECT_EQ(DesignToJson(design, QString()), before);

        // The layer is where it shows: a press on it picks it, and a drag
        // of n view pixels moves it n / scale frame pixels, in percent.
        const double x0 = Text(0)->State.PosX;
        const QPoint at = View(Middle(0));
        design.CurrentLayer = -1;
        const int dx = 24;
        CanvasDrag(at, QPoint(dx, 0), Qt::AltModifier);
        EXPECT_EQ(design.CurrentLayer, 0);
        EXPECT_NEAR(Text(0)->State.PosX - x0, dx / Fit().scale / 320 * 100, 100.0 / 320);
        Text(0)->State.PosX = 30;
        Text(0)->State.PosY = 40;
    }
}

TEST_F(CanvasTest, ADraggedLayerSnapsToTheCentreAndToOtherLayersUnlessAltIsHeld) {
    OpenWithText(10, 20);
    Click(editor.ADD_TEXT_BUTTON);  // a second layer, on top
    Settle();
    ASSERT_EQ(design.LayerList.size(), 2u);
    Text(1)->State.PosX = 55;  // the other layer, its left edge at x 176
    Text(1)->State.PosY = 70;
    struct Case {
        const char* name;
        double startX;          // the dragged layer's PosX before
        double towardsX;        // frame x its middle is dragged towards (2 px short of or past the line)
        Qt::KeyboardModifiers mods;
        std::optional<double> snappedMiddle;  // where its middle lands, when it snaps
    } cases[] = {
        {"onto the frame's centre line", 10, 158, Qt::NoModifier, 160},
        {"past the centre line, back onto it", 10, 162.5, Qt::NoModifier, 160},
        {"Alt: no snapping", 10, 158, Qt::AltModifier, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Text(0)->State.PosX = c.startX;
        Text(0)->State.PosY = 20;
        const QPointF middle = Middle(0);
        const double dxFrame = c.towardsX - middle.x();
        const QPoint from = View(middle);
        const QPoint by(qRound(dxFrame * Fit().scale), 0);
        QTest::mouseMove(editor.display, from);
        QTest::mousePress(editor.display, Qt::LeftButton, c.mods, from);
        for (int i = 1; i <= 4; ++i) DragMove(editor.display, from + by * i / 4, c.mods);
        // A guide shows while it holds: a pixel of the guide colour on the
        // centre line, away from the layers.
        const QImage shown = editor.display->frame();
        const bool guide = shown.pixelColor(160, 200) == QColor(0, 200, 255);
        EXPECT_EQ(guide, c.snappedMiddle.has_value());
        QTest::mouseRelease(editor.display, Qt::LeftButton, c.mods, from + by);
        Settle();
        const QPointF after = Middle(0);
        if (c.snappedMiddle) EXPECT_NEAR(after.x(), *c.snappedMiddle, 0.5);
        else EXPECT_NEAR(after.x(), c.towardsX, 1.5);
        // The guide goes with the drag.
        EXPECT_NE(editor.display->frame().pixelColor(160, 200), QColor(0, 200, 255));
    }

    // Onto the other layer's left edge: the dragged layer's right edge
    // comes within 2 frame pixels of it.
    editor.RefreshCanvas();
    const double otherLeft = Text(1)->State.Bounds.Left;
    Text(0)->State.PosX = 10;
    Text(0)->State.PosY = 90;
    editor.RefreshCanvas();
    const TRect b = Text(0)->State.Bounds;
    const double dxFrame = otherLeft - 2 - b.Right;
    const QPoint from = View(Middle(0));
    CanvasDrag(from, QPoint(qRound(dxFrame * Fit().scale), 0), Qt::NoModifier);
    editor.RefreshCanvas();
    EXPECT_NEAR(Text(0)->State.Bounds.Right, otherLeft, 1);
}

// The handles of the selected text layer: a corner resizes it about the
// opposite corner, the knob above turns it, and each drag is one undo step.
TEST_F(CanvasTest, HandlesResizeAndTurnTheSelectedTextInOneStepEach) {
    OpenWithText(20, 40);
    Settle();
    editor.RefreshCanvas();
    const QByteArray opened = DesignToJson(design, QString());
    const TRect b = Text(0)->State.Bounds;
    const QRectF box(QPointF(b.Left, b.Top), QPointF(b.Right, b.Bottom));
    const double lift = kRotateLiftScreen / Fit().scale;
    const bool autoSize = Text(0)->State.AutoSize;
    const double sizeBefore = autoSize ? Text(0)->State.FontScale : Text(0)->State.FontSize;

    struct Case {
        const char* name;
        QPointF press;  // frame pixels
        QPointF to;
    } cases[] = {
        {"bottom-right corner outwards", box.bottomRight(), box.bottomRight() + QPointF(box.width() / 4, box.height() / 4)},
        {"the knob to the right of the middle", HandleCentre(box, CanvasHandle::Rotate, lift),
         QPointF(box.right() + 40, box.center().y())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDrag(View(c.press), View(c.to) - View(c.press), Qt::NoModifier);
        const QByteArray changed = DesignToJson(design, QString());
        EXPECT_NE(changed, opened);
        editor.UndoClick();
        EXPECT_EQ(DesignToJson(design, QString()), opened);
        editor.RedoClick();
        EXPECT_EQ(DesignToJson(design, QString()), changed);
        if (&c == cases) {
            // A quarter larger along the diagonal; the top-left corner stays.
            const double sizeAfter = autoSize ? Text(0)->State.FontScale : Text(0)->State.FontSize;
            EXPECT_NEAR(sizeAfter / sizeBefore, 1.25, 0.1);
            editor.RefreshCanvas();
            EXPECT_NEAR(Text(0)->State.Bounds.Left, b.Left, 2);
            EXPECT_NEAR(Text(0)->State.Bounds.Top, b.Top, 2);
            EXPECT_GT(Text(0)->State.Bounds.Right, b.Right);
            EXPECT_EQ(Text(0)->State.BaseAngle, 0);
        } else {
            // A quarter turn clockwise on screen is 270 degrees the layers' way;
            // the knob shows it.
            EXPECT_NEAR(Text(0)->State.BaseAngle, 270, 3);
            EXPECT_EQ(editor.rotateLabel->text(), QString::number(Text(0)->State.BaseAngle));
        }
        editor.UndoClick();
        EXPECT_EQ(DesignToJson(design, QString()), opened);
        editor.RefreshCanvas();
    }
}

}  // namespace
}  // namespace corvane::test
