// What the three editor windows share, looked at as a user sees it: texts
// that must read whole, and keys that must not set off a control the user
// did not press.
#include "editor_fixture.h"

#include "editors/knob_math.h"
#include "editors/ui/image_editor.h"
#include "editors/ui/shape_editor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextLayout>
#include <QWheelEvent>

namespace corvane::test {
namespace {

class EditorWindowTest : public AllEditorsTest {
protected:
    static void Wheel(QWidget* w, int notches) {
        const QPoint at = w->rect().center();
        QWheelEvent wheel(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
    }

    // The lines a word-wrapping label breaks its text into at its width.
    static QStringList WrappedLines(const QLabel& label) {
        QTextLayout layout(label.text(), label.font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label.width());
            lines << label.text().mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    }
};

TEST_F(EditorWindowTest, AddHintReadsWholeInEveryEditor) {
    UseClip("h264_aac.mp4");
    const struct {
        const char* window;
        TEditorWindow* editor;
    } cases[] = {{"text", &editor}, {"image", &imageEditor}, {"shape", &shapeEditor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        c.editor->show();
        Settle();
        const QLabel& hint = *c.editor->addHint;
        EXPECT_EQ(hint.accessibleName(), QStringLiteral("Click the 'Add' button to start ->"));
        // Every line fits in the label's height, and the arrow stays in one piece.
        EXPECT_LE(hint.heightForWidth(hint.width()), hint.height());
        const QStringList lines = WrappedLines(hint);
        ASSERT_FALSE(lines.isEmpty());
        for (const QString& line : lines) EXPECT_FALSE(line.startsWith(QLatin1Char('>'))) << line.toStdString();
        EXPECT_TRUE(lines.last().endsWith(QLatin1Char('>'))) << lines.last().toStdString();
        c.editor->hide();
    }
}

// Return typed into a number box finishes the entry; it must not open the
// colour picker of a swatch elsewhere in the window.
TEST_F(EditorWindowTest, ReturnInANumberBoxOpensNoColourPicker) {
    UseClip("h264_aac.mp4");
    int picks = 0;
    const auto countPick = [&picks](const QColor&) {
        ++picks;
        return std::optional<QColor>();
    };
    dialog.PickColor = countPick;
    shapeEditor.PickColor = countPick;

    const struct {
        const char* box;
        QWidget* window;
        std::function<QWidget*()> field;
    } cases[] = {
        {"style dialog size", &dialog, [&] { return static_cast<QWidget*>(dialog.fontsizeBox->lineEdit()); }},
        {"style dialog shadow offset", &dialog, [&] { return static_cast<QWidget*>(dialog.shadowOffsetBox); }},
        {"shape line width", &shapeEditor, [&] { return static_cast<QWidget*>(shapeEditor.LINE_WIDTH); }},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        picks = 0;
        c.window->show();
        Settle();
        QWidget* field = c.field();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        Settle();
        EXPECT_EQ(picks, 0);
        c.window->hide();
    }
}

// The wheel on a knob moves it as the arrow keys do: the layer and the
// number beside the knob follow the knob.
TEST_F(EditorWindowTest, TheWheelOnAKnobSetsTheLayer) {
    Open();
    Click(editor.ADD_TEXT_BUTTON);
    const struct {
        const char* knob;
        TKnobSlider* slider;
        QLabel* label;
        int notches;
        int left;
        QString shown;
        std::function<int()> field;
        int value;
    } cases[] = {
        {"opacity", editor.Opacity_JD, editor.opacityLabel, -3, 708, "98", [&] { return int(Text(0)->State.Opacity); },
         250},
        {"rotate", editor.Rotate_JD, editor.rotateLabel, 3, 554, "7", [&] { return Text(0)->State.BaseAngle; }, 7},
        {"tile gap", editor.TITLE_JD, editor.tileGapLabel, 3, 642, "4", [&] { return Text(0)->State.TileGap; }, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.knob);
        Wheel(c.slider, c.notches);
        Settle();
        EXPECT_EQ(c.slider->value(), c.left);
        EXPECT_EQ(c.label->text(), c.shown);
        EXPECT_EQ(c.field(), c.value);
    }
}

// A press on a knob's groove puts the knob there at once; the layer, the
// number beside it and the preview follow as for a drag.
TEST_F(EditorWindowTest, APressOnAKnobsGrooveMovesTheKnobThere) {
    UseClip("h264_aac.mp4", 2000000);
    Open();
    Click(editor.ADD_TEXT_BUTTON);
    const struct {
        const char* knob;
        TKnobSlider* slider;
        std::function<void(int left)> check;
    } cases[] = {
        {"opacity", editor.Opacity_JD,
         [&](int left) {
             EXPECT_EQ(int(Text(0)->State.Opacity), OpacityAtLeft(left));
             EXPECT_EQ(editor.opacityLabel->text(), QString::number(OpacityPercent(OpacityAtLeft(left))));
         }},
        {"seek", editor.JD_Button,
         [&](int left) {
             EXPECT_EQ(state.SeekTarget, SeekTimeAtLeft(left, 2000000));
             EXPECT_GT(state.SeekTarget, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.knob);
        // Away from where the knob stands: the other half of the groove.
        const int knobX = c.slider->value() - c.slider->minimum();
        const int x = knobX > c.slider->width() / 2 ? c.slider->width() / 4 : c.slider->width() * 3 / 4;
        const int left = c.slider->minimum() + x - 6;
        QTest::mouseClick(c.slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, 7));
        Settle();
        EXPECT_EQ(c.slider->value(), left);
        c.check(left);
    }
}

}  // namespace
}  // namespace corvane::test
