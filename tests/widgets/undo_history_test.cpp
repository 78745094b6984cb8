// The undo history of a window over a small state (a number): steps,
// merging of typing, dropped empty steps, the buttons' enabled state, and
// the undo keys in a text field against the window's history.
#include "widgets/picture_button.h"
#include "widgets/undo_history.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

struct Counter {
    int value = 0;
    int restored = 0;
    TUndoHistory history{[this] { return QByteArray::number(value); },
                         [this](const QByteArray& s) { value = s.toInt(); }, [this] { ++restored; }};
};

TEST(UndoHistory, StepsUndoAndRedoExactlyAndStopAtTheOpening) {
    Counter c;
    c.value = 5;
    c.history.Begin();
    c.history.Checkpoint();  // nothing changed: no step
    EXPECT_FALSE(c.history.Stack().canUndo());
    for (int v : {6, 7, 9}) {
        c.value = v;
        c.history.Checkpoint();
    }
    EXPECT_EQ(c.history.Stack().count(), 3);
    c.history.Undo();
    EXPECT_EQ(c.value, 7);
    c.history.Undo();
    c.history.Undo();
    c.history.Undo();  // nothing further back
    EXPECT_EQ(c.value, 5);
    EXPECT_FALSE(c.history.Changed());
    c.history.Redo();
    EXPECT_EQ(c.value, 6);
    EXPECT_EQ(c.restored, 4);
    // A change not yet recorded is recorded before the undo takes it back.
    c.value = 20;
    c.history.Undo();
    EXPECT_EQ(c.value, 6);
    EXPECT_FALSE(c.history.Stack().canRedo() && c.value == 20);
    c.history.RevertAll();
    EXPECT_EQ(c.value, 5);
    EXPECT_FALSE(c.history.Stack().canUndo());
}

TEST(UndoHistory, TypingMergesPerFieldAndFocusAndATakenBackStepIsDropped) {
    Counter c;
    c.history.Begin();
    int field = 0;
    for (int v : {1, 12, 123}) {
        c.value = v;
        c.history.Checkpoint(&field);
    }
    EXPECT_EQ(c.history.Stack().count(), 1);
    c.history.EndTyping();
    c.value = 1234;
    c.history.Checkpoint(&field);
    EXPECT_EQ(c.history.Stack().count(), 2);
    // Typed back to where the step began: the step goes.
    c.value = 123;
    c.history.Checkpoint(&field);
    EXPECT_EQ(c.history.Stack().count(), 1);
    c.history.Undo();
    EXPECT_EQ(c.value, 0);
}

TEST(UndoHistory, ButtonsAreEnabledOnlyWithAStepToTake) {
    QWidget window;
    Counter c;
    int undos = 0, redos = 0;
    auto [undo, redo] = MakeUndoButtons(&window, QRect(0, 0, 60, 22), QRect(64, 0, 60, 22), c.history.Stack(),
                                        [&] { ++undos, c.history.Undo(); }, [&] { ++redos, c.history.Redo(); });
    EXPECT_EQ(undo->accessibleName(), QStringLiteral("Undo"));
    EXPECT_EQ(redo->accessibleName(), QStringLiteral("Redo"));
    EXPECT_TRUE(undo->toolTip().contains(QStringLiteral("Ctrl+Z")));
    EXPECT_TRUE(redo->toolTip().contains(QStringLiteral("Ctrl+Y")));
    c.history.Begin();
    const struct {
        const char* after;
        std::function<void()> run;
        bool undoOn, redoOn;
    } cases[] = {
        {"opening", [] {}, false, false},
        {"a change", [&] { c.value = 3, c.history.Checkpoint(); }, true, false},
        {"undo", [&] { undo->AccessiblePress(); }, false, true},
        {"redo", [&] { redo->AccessiblePress(); }, true, false},
        {"a fresh opening", [&] { c.history.Begin(); }, false, false},
    };
    window.show();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.after);
        k.run();
        EXPECT_EQ(undo->isEnabled(), k.undoOn);
        EXPECT_EQ(redo->isEnabled(), k.redoOn);
    }
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(redos, 1);
}

// A window whose state is a line's text, a number box and a text box, with
// a step recorded after each key; the undo keys go to a field's own typing
// first and to the window's history once the field has none left.
TEST(UndoHistory, UndoKeysInAFieldTakeItsOwnTypingFirst) {
    QDialog window;
    auto* line = new QLineEdit(&window);
    auto* spin = new QSpinBox(&window);
    auto* text = new QPlainTextEdit(&window);
    auto* other = new QLineEdit(&window);
    spin->setRange(0, 100000);
    spin->move(0, 30);
    text->setGeometry(0, 60, 200, 60);
    other->move(0, 130);
    int flag = 0;  // a change made by a click, before the typing
    auto capture = [&] {
        return (line->text() + QLatin1Char('|') + spin->text() + QLatin1Char('|') + text->toPlainText() +
                QLatin1Char('|') + QString::number(flag))
            .toUtf8();
    };
    auto apply = [&](const QByteArray& s) {
        const QStringList parts = QString::fromUtf8(s).split(QLatin1Char('|'));
        line->setText(parts[0]);
        spin->setValue(parts[1].toInt());
        text->setPlainText(parts[2]);
        flag = parts[3].toInt();
    };
    TUndoHistory history(capture, apply, {});
    InstallUndoKeys(&window, [&] { history.Undo(); }, [&] { history.Redo(); });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    history.Begin();

    const struct {
        const char* field;
        QWidget* widget;
        std::function<QString()> shown;
    } cases[] = {
        {"line", line, [&] { return line->text(); }},
        {"number box", spin, [&] { return spin->text(); }},
        {"text box", text, [&] { return text->toPlainText(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const QString opened = c.shown();
        flag += 1;
        history.Checkpoint();  // the click's step
        c.widget->setFocus();
        QTest::keyClicks(c.widget, QStringLiteral("42"));
        history.Checkpoint(c.widget);
        ASSERT_NE(c.shown(), opened);
        // The field's own undo takes the typing back; its step goes with it.
        const QString typed = c.shown();
        QTest::keyClick(c.widget, Qt::Key_Z, Qt::ControlModifier);
        history.Checkpoint(c.widget);
        EXPECT_NE(c.shown(), typed);
        for (int i = 0; i < 3 && FieldHasOwnStep(c.widget, false); ++i) {
            QTest::keyClick(c.widget, Qt::Key_Z, Qt::ControlModifier);
            history.Checkpoint(c.widget);
        }
        EXPECT_EQ(c.shown(), opened);
        const int flagBefore = flag;
        // Nothing of its own left: the window's history takes the click back.
        QTest::keyClick(c.widget, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(flag, flagBefore - 1);
        EXPECT_EQ(c.shown(), opened);
        // And Ctrl+Y does it again, the field having nothing to redo.
        QTest::keyClick(c.widget, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(flag, flagBefore);
        other->setFocus();
    }

    // Typing that survives a change of focus is the window's step: back in
    // the field, the keys reach the history at once.
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("ab"));
    history.Checkpoint(line);
    other->setFocus();
    history.EndTyping();
    line->setFocus();
    EXPECT_FALSE(FieldHasOwnStep(line, false));
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(line->text(), QString());
}

}  // namespace
}  // namespace corvane
