#pragma once
// TDesignHistory: the undo history of one opening of an editor. Each step
// holds the whole design as JSON before and after it, which is exact and
// needs no per-action inverse. A step is recorded at a checkpoint (the end
// of a click, a drag or a key press) by comparing the design with the last
// recorded state, so a whole drag is one step whatever it moved on the way;
// typing into one field is merged into one step until the focus leaves it.
//
// Threads: main thread. The design's mutex is taken here; callers must not
// hold it.

#include <QByteArray>
#include <QUndoStack>

#include <functional>

namespace corvane {

struct Design;

class TDesignHistory {
public:
    // `restored` runs after the design was put back to an earlier or later
    // state, so that the window can show it.
    TDesignHistory(Design& design, std::function<void()> restored);

    // Forgets every step and takes the design as it is now as the opening
    // state.
    void Begin();
    // Records a step when the design differs from the last recorded state.
    // `field` is the text field being typed into, if any: successive steps
    // of the same field within one focus merge.
    void Checkpoint(const void* field = nullptr);
    // The field being typed into lost the focus: its next edit is a new step.
    void EndTyping() { ++typingRun_; }
    void Undo();
    void Redo();
    // Whether the design differs from the opening state.
    bool Changed();
    // Puts the design back to the opening state and forgets the steps.
    void RevertAll();

    QUndoStack& Stack() { return stack_; }

private:
    QByteArray Current() const;
    void Restore(const QByteArray& json);

    Design& design_;
    std::function<void()> restored_;
    QUndoStack stack_;
    QByteArray opening_;
    QByteArray last_;
    int typingRun_ = 0;
    bool restoring_ = false;
};

}  // namespace corvane
