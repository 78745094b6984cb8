// Undo, redo and Cancel in the editors: each user action is one step that
// puts the design back exactly, and Cancel or Esc return to the design as
// the window opened.
#include "editor_fixture.h"

#include "editors/canvas_math.h"
#include "layers/design_file.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>

#include <functional>

namespace corvane::test {
namespace {

// Serialises the design to JSON bytes so each check compares the whole design exactly; before
// holds the bytes taken ahead of the action under test.
class UndoTest : public EditorTest {
protected:
    // The design before the action under test.
    QByteArray before;

    // A byte comparison of this output catches any field that undo failed to restore.
    QByteArray Json() { return DesignToJson(design, QString()); }

    // Opens the editor with two text layers, the top one selected.
    void OpenWithLayers() {
        UseClip("h264_aac.mp4", 2000000);
        Open();
        // The window is made active before keys are sent, since Keys() targets the window for its
        // shortcuts.
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        Click(editor.ADD_TEXT_BUTTON);
        // Two Add clicks give two layers; the assert ends a case early if either add failed.
        Click(editor.ADD_TEXT_BUTTON);
        Settle();
        ASSERT_EQ(design.LayerList.size(), 2u);
    }

    // Clicks go to the window itself, then events settle.
    void Keys(int key, Qt::KeyboardModifiers mods) {
        QTest::keyClick(&editor, key, mods);
        Settle();
    }
    void Undo() { Keys(Qt::Key_Z, Qt::ControlModifier); }

    // Centre of the layer's bounds mapped into widget pixels through the frame's fit: bounds 100
    // to 300 across at scale 0.5 with target left 20 give x 20 + 200 × 0.5 = 120.
    QPoint CanvasPointOf(int layer) {
        // Refreshing first makes the frame size and bounds read below current.
        editor.RefreshCanvas();
        const TRect b = Text(layer)->State.Bounds;
        const ViewFit fit = FitFrame(state.FrameBitmap.size());
        return QPoint(static_cast<int>(fit.target.left() + (b.Left + b.Right) / 2 * fit.scale),
                      static_cast<int>(fit.target.top() + (b.Top + b.Bottom) / 2 * fit.scale));
    }
};

// Answers every question with Ok or Cancel, keeping its text.
class Answerer {
public:
    // Polls every 5 ms; the timer still fires inside a modal box's own event loop, so it records
    // the text and presses Ok or Cancel while the key click that opened the box is blocked.
    explicit Answerer(bool ok) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, ok] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
            }
        });
        timer_.start();
    }
    QStringList texts;

private:
    QTimer timer_;
};

// Each case opens afresh; the action must change the design, Undo must bring back before byte for
// byte, and both redo shortcuts must return the changed design.
TEST_F(UndoTest, EachActionIsOneStepThatUndoAndRedoRestoreExactly) {
    struct Case {
        const char* action;
        std::function<void()> run;
    } cases[] = {
        {"a canvas drag through several moves",
         [this] {
             const QPoint from = CanvasPointOf(0);
             QTest::mouseMove(editor.display, from);
             QTest::mousePress(editor.display, Qt::LeftButton, Qt::NoModifier, from);
             // Several moves within one press must still make a single step.
             for (int dx : {8, 16, 30}) DragMove(editor.display, from + QPoint(dx, dx / 2), Qt::NoModifier);
             QTest::mouseRelease(editor.display, Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 15));
         }},
        {"an opacity knob drag", [this] { KnobDrag(editor.Opacity_JD, -80); }},
        {"a style check box",
         [this] { Click(editor.fadeInCheck); }},
        {"a key added",
         [this] {
             StripClick(60);
             Click(editor.ADD_KEY);
         }},
        {"a key deleted",
         [this] {
             StripClick(60);
             Click(editor.ADD_KEY);
             Settle();
             // The added key is its own step, so before is taken again here and the case measures
             // the deletion alone.
             before = Json();
             Click(editor.DEL_KEY);
         }},
        {"a layer deleted", [this] { Click(editor.deleteButton); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        OpenWithLayers();
        before = Json();
        c.run();
        Settle();
        const QByteArray after = Json();
        ASSERT_NE(after, before);

        Undo();
        EXPECT_EQ(Json(), before);
        Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(Json(), after);
        // Undoing again and pressing Ctrl+Y checks the second redo shortcut against the same
        // state.
        Undo();
        Keys(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Json(), after);
        // The list and the canvas follow the restored design.
        EXPECT_EQ(editor.layer_list->count(), static_cast<int>(design.LayerList.size()));
        editor.hide();
        design.Clear();
    }
}

TEST_F(UndoTest, UndoGoesBackStepByStepToTheOpeningAndNoFurther) {
    OpenWithLayers();
    const QByteArray opened = Json();
    // The comma expression clicks, settles and then reads the JSON, so one is the design after the
    // fade-in click.
    const QByteArray one = (Click(editor.fadeInCheck), Settle(), Json());
    Click(editor.deleteButton);
    Settle();
    Undo();
    EXPECT_EQ(Json(), one);
    Undo();
    EXPECT_EQ(Json(), opened);
    // The two layers were added in this opening: undo takes them away too,
    // and stops at the empty design the window opened on.
    Undo();
    Undo();
    // The fifth undo has no step left and must leave the empty design as it is.
    Undo();
    EXPECT_TRUE(design.LayerList.empty());
    EXPECT_EQ(editor.layer_list->count(), 0);
}

TEST_F(UndoTest, TypingInOneFieldIsOneStepUntilItLosesTheFocus) {
    OpenWithLayers();
    const QByteArray opened = Json();
    editor.positionX->setFocus();
    editor.positionX->selectAll();
    for (char key : {'1', '2'}) {  // each key's step is recorded before the next
        QTest::keyClick(editor.positionX, key);
        Settle();
    }
    const QByteArray typed = Json();
    ASSERT_NE(typed, opened);
    // Moving the focus away and back closes the first typing step, so the 3 starts a second one.
    editor.positionY->setFocus();  // the X field loses the focus
    editor.positionX->setFocus();
    editor.positionX->selectAll();
    QTest::keyClicks(editor.positionX, QStringLiteral("3"));
    Settle();
    ASSERT_NE(Json(), typed);
    // The undo keys reach the window, not the box's own undo.
    editor.layer_list->setFocus();
    // The first undo takes back the 3 only, the second both the 1 and the 2.
    Undo();
    EXPECT_EQ(Json(), typed);
    Undo();
    EXPECT_EQ(Json(), opened);
}

TEST_F(UndoTest, CancelAndEscRestoreTheOpeningDesign) {
    // A design that was there before the window opened stays as it was.
    UseClip("h264_aac.mp4", 2000000);
    // Added before Open, so this layer belongs to the opening design that every way of closing
    // must keep.
    design.InsertLayer(std::make_unique<TTextLayer>(QStringList{QStringLiteral("kept")}));
    const QByteArray opening = Json();

    enum class Way { CancelButton, EscConfirmed, EscRefused, EscUnchanged };
    const struct {
        const char* name;
        Way way;
        bool change;
        bool closes;
        bool asks;
    } cases[] = {
        {"Cancel", Way::CancelButton, true, true, false},
        {"Esc, answered Ok", Way::EscConfirmed, true, true, true},
        {"Esc, answered Cancel", Way::EscRefused, true, false, true},
        {"Esc without changes", Way::EscUnchanged, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        if (c.change) {
            Click(editor.ADD_TEXT_BUTTON);
            Click(editor.fadeInCheck);
            Settle();
            ASSERT_NE(Json(), opening);
        }
        const QByteArray changed = Json();
        QStringList asked;
        if (c.way == Way::CancelButton) {
            Click(editor.cancelButton);
        } else {
            // Answers Ok unless the case refuses; with no changes no box appears and texts stays
            // empty.
            Answerer answerer(c.way != Way::EscRefused);
            QTest::keyClick(&editor, Qt::Key_Escape);
            asked = answerer.texts;
        }
        Settle();
        EXPECT_EQ(asked.size(), c.asks ? 1 : 0);
        EXPECT_EQ(editor.isVisible(), !c.closes);
        // Closing restores the opening design; a refused Esc leaves the changed design and the
        // window open.
        EXPECT_EQ(Json(), c.closes ? opening : changed);
        editor.hide();
        // Resets the design to the opening bytes so the next case starts from the same layer.
        ASSERT_TRUE(ParseDesign(opening, QString(), design, nullptr));
    }
}

TEST_F(UndoTest, OkKeepsTheChangesAndTheNextOpeningStartsAFreshHistory) {
    OpenWithLayers();
    const QByteArray edited = Json();
    Click(editor.okButton);
    Settle();
    EXPECT_EQ(Json(), edited);
    Open();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // The earlier opening's history is gone, so Undo changes nothing.
    Undo();
    EXPECT_EQ(Json(), edited);
    EXPECT_EQ(editor.cancelButton->accessibleName(), QStringLiteral("Cancel"));
    // Cancel and Ok must not overlap on screen.
    EXPECT_FALSE(editor.cancelButton->geometry().intersects(editor.okButton->geometry()));
}

TEST_F(UndoTest, TheUndoAndRedoButtonsAreEnabledOnlyWithAStepToTake) {
    UseClip("h264_aac.mp4", 2000000);
    Open();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    EXPECT_TRUE(editor.undoButton->toolTip().contains(QStringLiteral("Ctrl+Z")));
    EXPECT_TRUE(editor.redoButton->toolTip().contains(QStringLiteral("Ctrl+Shift+Z")));
    const QByteArray opened = Json();
    const struct {
        const char* after;
        std::function<void()> run;
        bool undoOn, redoOn;
    } steps[] = {
        {"opening", [] {}, false, false},
        {"a layer added", [&] { Click(editor.ADD_TEXT_BUTTON); }, true, false},
        {"Undo clicked", [&] { Click(editor.undoButton); }, false, true},
        {"Redo clicked", [&] { Click(editor.redoButton); }, true, false},
        {"undone by the keys", [&] { Undo(); }, false, true},
        {"a new change", [&] { Click(editor.ADD_TEXT_BUTTON); }, true, false},
    };
    // Steps run in order on one window, each leaving the state the next expects; a new change
    // after an undo drops the redo step.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.after);
        s.run();
        Settle();
        EXPECT_EQ(editor.undoButton->isEnabled(), s.undoOn);
        EXPECT_EQ(editor.redoButton->isEnabled(), s.redoOn);
    }
    // After add, undo, redo, undo and add, one layer remains, and one undo returns to the opened
    // design.
    Click(editor.undoButton);
    Settle();
    EXPECT_EQ(Json(), opened);
}

// Ctrl+Z in a box takes back the box's own typing first, as any text box
// does; once the box has nothing of its own left, the keys take the
// window's steps, and Ctrl+Y does them again in the same order. One fresh
// window per box.
struct BoxCase {
    const char* box;
    // Picks the box under test from a given editor, so each instance reaches the field of its own
    // fixture's window.
    QWidget* (*field)(TADD_TEXT_Form&);
    const char* typed;
};
const BoxCase kBoxCases[] = {
    {"TextBox", [](TADD_TEXT_Form& e) -> QWidget* { return e.Memo1; }, "xy"},
    {"NumberBox", [](TADD_TEXT_Form& e) -> QWidget* { return e.positionX; }, "7"},
};

// Each BoxCase runs the test below in its own fixture instance.
class UndoInABoxTest : public UndoTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(UndoInABoxTest, CtrlZUndoesTheBoxsTypingThenTheDesign) {
    OpenWithLayers();
    const QByteArray opened = Json();
    Click(editor.fadeInCheck);
    Settle();
    const QByteArray clicked = Json();
    QWidget* field = GetParam().field(editor);
    field->setFocus();
    // A spin box has its text selected so the typing replaces it.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
    QTest::keyClicks(field, QString::fromLatin1(GetParam().typed));
    Settle();
    ASSERT_NE(Json(), clicked);
    ASSERT_TRUE(FieldHasOwnStep(field, false));
    // Ctrl+Z is sent while the box still reports its own step, at most four times, so a box that
    // never runs out cannot loop forever.
    for (int i = 0; i < 4 && FieldHasOwnStep(field, false); ++i) {
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        Settle();
    }
    EXPECT_EQ(Json(), clicked);
    EXPECT_TRUE(field->hasFocus());
    // The typing taken back left no step behind: the next key is the click's.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    Settle();
    // With the box out of steps, the next Ctrl+Z undoes the fade-in click.
    EXPECT_EQ(Json(), opened);
    EXPECT_FALSE(editor.fadeInCheck->isChecked());
    // Ctrl+Y then redoes that click.
    QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Json(), clicked);
}

// Each instance is named after its box field.
INSTANTIATE_TEST_SUITE_P(Boxes, UndoInABoxTest, ::testing::ValuesIn(kBoxCases),
                         [](const auto& param) { return std::string(param.param.box); });

TEST_F(UndoTest, EnterIsOkUnlessTheControlTakesItItself) {
    const struct {
        const char* where;
        std::function<QWidget*()> focus;
        bool closes;
    } cases[] = {
        {"a check box", [this] { return static_cast<QWidget*>(editor.fadeInCheck); }, true},
        {"the timeline", [this] { return static_cast<QWidget*>(editor.TimeLine); }, true},
        {"the text box, which takes a new line", [this] { return static_cast<QWidget*>(editor.Memo1); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        OpenWithLayers();
        const QByteArray edited = Json();
        QWidget* w = c.focus();
        w->setFocus();
        // Return on a check box or the timeline acts as Ok and closes with the changes; the text
        // box keeps it as a new line and the window stays.
        QTest::keyClick(w, Qt::Key_Return);
        Settle();
        EXPECT_EQ(editor.isVisible(), !c.closes);
        if (c.closes) {
            EXPECT_EQ(Json(), edited);  // Ok keeps the changes
        }
        editor.hide();
        design.Clear();
    }
}

}  // namespace
}  // namespace corvane::test
