#pragma once
// TUndoHistory: the undo history of one opening of a window. Each step
// holds the whole state the window edits, written out before and after
// it, which is exact and needs no per-action inverse. A step is recorded
// at a checkpoint (the end of a click, a drag or a key press) by comparing
// the state with the last recorded one, so a whole drag is one step
// whatever it moved on the way; typing into one field is merged into one
// step until the focus leaves it, and a step that ends where it began (typed
// and taken back in the field) is dropped.
//
// Also here: the undo keys and the Undo and Redo buttons, alike in every
// window that keeps such a history.
//
// Threads: main thread.

#include <QByteArray>
#include <QRect>
#include <QUndoStack>

#include <functional>
#include <utility>

class QWidget;

namespace corvane {

class TQuenButton;

class TUndoHistory {
public:
    // `capture` writes the state out and `apply` puts a written state back
    // (both take the locks they need); `restored` runs after the state was
    // put back to an earlier or later one, so that the window can show it.
    TUndoHistory(std::function<QByteArray()> capture, std::function<void(const QByteArray&)> apply,
                 std::function<void()> restored);

    // Forgets every step and takes the state as it is now as the opening
    // state.
    void Begin();
    // Records a step when the state differs from the last recorded one.
    // `field` is the text field being typed into, if any: successive steps
    // of the same field within one focus merge.
    void Checkpoint(const void* field = nullptr);
    // The field being typed into lost the focus: its next edit is a new step.
    void EndTyping() { ++typingRun_; }
    void Undo();
    void Redo();
    // Whether the state differs from the opening state.
    bool Changed();
    // Puts the state back to the opening state and forgets the steps.
    void RevertAll();

    QUndoStack& Stack() { return stack_; }

private:
    QByteArray Current() const { return capture_(); }
    void Restore(const QByteArray& state);

    std::function<QByteArray()> capture_;
    std::function<void(const QByteArray&)> apply_;
    std::function<void()> restored_;
    QUndoStack stack_;
    QByteArray opening_;
    QByteArray last_;
    int typingRun_ = 0;
    bool restoring_ = false;
};

// Whether `field` (a line, a number box or a text box) has typing of its
// own to take back, or with `redo` to do again.
bool FieldHasOwnStep(const QWidget* field, bool redo);
// Whether `w` is such a text field.
bool IsTextField(const QWidget* w);

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, anywhere in `window`. In a
// text field the keys take back the field's own typing first, as in any
// text box, and reach `undo` and `redo` once the field has nothing of its
// own left. A field's own steps end when it loses the focus; the window's
// history has them from then on.
void InstallUndoKeys(QWidget* window, std::function<void()> undo, std::function<void()> redo);

// The Undo and Redo buttons at `undoAt` and `redoAt`, their tool tips
// naming the keys, enabled only while the stack has a step to undo or
// redo. `undo` and `redo` run on a click.
std::pair<TQuenButton*, TQuenButton*> MakeUndoButtons(QWidget* parent, QRect undoAt, QRect redoAt, QUndoStack& stack,
                                                      std::function<void()> undo, std::function<void()> redo);

}  // namespace corvane
