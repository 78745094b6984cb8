#include "widgets/undo_history.h"

#include "widgets/picture_button.h"
#include "widgets/skin.h"
#include "widgets/window_base.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QUndoCommand>

namespace corvane {

namespace {

// Steps of typing carry this id so that QUndoStack offers them for merging.
constexpr int kTypingStep = 1;

class StateStep : public QUndoCommand {
public:
    StateStep(QByteArray before, QByteArray after, const void* field, int typingRun,
              std::function<void(const QByteArray&)> apply)
        : before_(std::move(before)),
          after_(std::move(after)),
          field_(field),
          typingRun_(typingRun),
          apply_(std::move(apply)) {}

    int id() const override { return field_ ? kTypingStep : -1; }

    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const StateStep*>(other);
        if (next->field_ != field_ || next->typingRun_ != typingRun_) return false;
        after_ = next->after_;
        // Typed and taken back in the field: no step is left.
        if (after_ == before_) setObsolete(true);
        return true;
    }

    void undo() override { apply_(before_); }

    void redo() override {
        // The first redo is the push: the state already is the new one.
        if (pushed_) apply_(after_);
        pushed_ = true;
    }

private:
    QByteArray before_;
    QByteArray after_;
    const void* field_;
    int typingRun_;
    std::function<void(const QByteArray&)> apply_;
    bool pushed_ = false;
};

// The line a field edits: itself, or the line inside a number box.
QLineEdit* FieldLine(const QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(const_cast<QWidget*>(field))) return line;
    if (qobject_cast<const QAbstractSpinBox*>(field)) return field->findChild<QLineEdit*>();
    return nullptr;
}

bool IsRedoKey(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier)) ||
           (key->key() == Qt::Key_Y && mods == Qt::ControlModifier);
}

bool IsUndoKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Z && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Forgets a field's own typing steps; its text stays.
void ForgetOwnSteps(QWidget* field) {
    if (auto* text = qobject_cast<QPlainTextEdit*>(field)) {
        text->document()->clearUndoRedoStacks();
    } else if (QLineEdit* line = FieldLine(field)) {
        // Setting the text clears the line's undo.
        const QSignalBlocker block(line);
        const int cursor = line->cursorPosition();
        line->setText(line->text());
        line->setCursorPosition(cursor);
    }
}

// Lets the undo keys through to the window's shortcuts while the focused
// field has nothing of its own to undo, and ends a field's own steps when
// it loses the focus.
class UndoKeyFilter : public QObject {
public:
    explicit UndoKeyFilter(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::FocusOut) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !IsTextField(widget) || widget->window() != window_) return false;
        if (type == QEvent::FocusOut) {
            // A menu or another window taking the focus for a moment does
            // not end the typing.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) ForgetOwnSteps(widget);
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool undo = IsUndoKey(key);
        const bool redo = IsRedoKey(key);
        if (!undo && !redo) return false;
        // Left unaccepted, the key goes on to the window's shortcut.
        return !FieldHasOwnStep(widget, redo);
    }

private:
    QWidget* window_;
};

}  // namespace

TUndoHistory::TUndoHistory(std::function<QByteArray()> capture, std::function<void(const QByteArray&)> apply,
                           std::function<void()> restored)
    : capture_(std::move(capture)), apply_(std::move(apply)), restored_(std::move(restored)) {}

void TUndoHistory::Restore(const QByteArray& state) {
    restoring_ = true;
    apply_(state);
    last_ = state;
    if (restored_) restored_();
    restoring_ = false;
}

void TUndoHistory::Begin() {
    stack_.clear();
    opening_ = Current();
    last_ = opening_;
    ++typingRun_;
}

void TUndoHistory::Checkpoint(const void* field) {
    if (restoring_) return;
    QByteArray now = Current();
    if (now == last_) return;
    QByteArray before = std::exchange(last_, now);
    stack_.push(new StateStep(std::move(before), std::move(now), field, typingRun_,
                              [this](const QByteArray& state) { Restore(state); }));
}

void TUndoHistory::Undo() {
    Checkpoint();
    stack_.undo();
}

void TUndoHistory::Redo() {
    Checkpoint();
    stack_.redo();
}

bool TUndoHistory::Changed() { return Current() != opening_; }

void TUndoHistory::RevertAll() {
    if (Changed()) Restore(opening_);
    stack_.clear();
    last_ = opening_;
}

bool IsTextField(const QWidget* w) {
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

bool FieldHasOwnStep(const QWidget* field, bool redo) {
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(field))
        return redo ? text->document()->isRedoAvailable() : text->document()->isUndoAvailable();
    if (const QLineEdit* line = FieldLine(field)) {
        if (line->isReadOnly()) return false;
        return redo ? line->isRedoAvailable() : line->isUndoAvailable();
    }
    return false;
}

void InstallUndoKeys(QWidget* window, std::function<void()> undo, std::function<void()> redo) {
    qApp->installEventFilter(new UndoKeyFilter(window));
    auto shortcut = [window](const QKeySequence& keys, const std::function<void()>& run) {
        auto* s = new QShortcut(keys, window);
        QObject::connect(s, &QShortcut::activated, window, [window, run] {
            // A step of the window's history is newer than anything the
            // field with the focus could still redo: the field forgets it,
            // so that the keys keep taking steps in the order they were made.
            QWidget* focus = QApplication::focusWidget();
            if (focus && focus->window() == window && IsTextField(focus)) ForgetOwnSteps(focus);
            RunHandler(window, run);
        });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), undo);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), redo);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), redo);
}

std::pair<TQuenButton*, TQuenButton*> MakeUndoButtons(QWidget* parent, QRect undoAt, QRect redoAt, QUndoStack& stack,
                                                      std::function<void()> undo, std::function<void()> redo) {
    auto* undoButton = new TQuenButton(parent, "undoButton", undoAt, QStringLiteral("Undo"), skin::Glyph::None,
                                       skin::Tone::Dialog, QStringLiteral("Undo"));
    auto* redoButton = new TQuenButton(parent, "redoButton", redoAt, QStringLiteral("Redo"), skin::Glyph::None,
                                       skin::Tone::Dialog, QStringLiteral("Redo"));
    undoButton->setToolTip(QStringLiteral("Undo (Ctrl+Z)"));
    redoButton->setToolTip(QStringLiteral("Redo (Ctrl+Shift+Z, Ctrl+Y)"));
    undoButton->setEnabled(stack.canUndo());
    redoButton->setEnabled(stack.canRedo());
    QObject::connect(&stack, &QUndoStack::canUndoChanged, undoButton, &QWidget::setEnabled);
    QObject::connect(&stack, &QUndoStack::canRedoChanged, redoButton, &QWidget::setEnabled);
    QObject::connect(undoButton, &TQuenButton::clicked, parent, [parent, undo] { RunHandler(parent, undo); });
    QObject::connect(redoButton, &TQuenButton::clicked, parent, [parent, redo] { RunHandler(parent, redo); });
    return {undoButton, redoButton};
}

}  // namespace corvane
