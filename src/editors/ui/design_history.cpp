#include "editors/ui/design_history.h"

#include "layers/design.h"
#include "layers/design_file.h"

#include <QUndoCommand>

#include <algorithm>
#include <mutex>

namespace corvane {

namespace {

// Steps of typing carry this id so that QUndoStack offers them for merging.
constexpr int kTypingStep = 1;

class DesignStep : public QUndoCommand {
public:
    DesignStep(QByteArray before, QByteArray after, const void* field, int typingRun,
               std::function<void(const QByteArray&)> apply)
        : before_(std::move(before)),
          after_(std::move(after)),
          field_(field),
          typingRun_(typingRun),
          apply_(std::move(apply)) {}

    int id() const override { return field_ ? kTypingStep : -1; }

    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const DesignStep*>(other);
        if (next->field_ != field_ || next->typingRun_ != typingRun_) return false;
        after_ = next->after_;
        return true;
    }

    void undo() override { apply_(before_); }

    void redo() override {
        // The first redo is the push: the design already is in that state.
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

}  // namespace

TDesignHistory::TDesignHistory(Design& design, std::function<void()> restored)
    : design_(design), restored_(std::move(restored)) {}

QByteArray TDesignHistory::Current() const {
    std::lock_guard lock(design_.Mutex);
    return DesignToJson(design_, QString());
}

void TDesignHistory::Restore(const QByteArray& json) {
    restoring_ = true;
    {
        std::lock_guard lock(design_.Mutex);
        const int current = design_.CurrentLayer;
        QString error;
        // The JSON was written from this design a moment ago; it parses.
        if (ParseDesign(json, QString(), design_, &error)) {
            const int count = static_cast<int>(design_.LayerList.size());
            design_.CurrentLayer = count == 0 ? -1 : std::clamp(current, 0, count - 1);
        }
    }
    last_ = json;
    if (restored_) restored_();
    restoring_ = false;
}

void TDesignHistory::Begin() {
    stack_.clear();
    opening_ = Current();
    last_ = opening_;
    ++typingRun_;
}

void TDesignHistory::Checkpoint(const void* field) {
    if (restoring_) return;
    QByteArray now = Current();
    if (now == last_) return;
    QByteArray before = std::exchange(last_, now);
    stack_.push(new DesignStep(std::move(before), std::move(now), field, typingRun_,
                               [this](const QByteArray& json) { Restore(json); }));
}

void TDesignHistory::Undo() {
    Checkpoint();
    stack_.undo();
}

void TDesignHistory::Redo() {
    Checkpoint();
    stack_.redo();
}

bool TDesignHistory::Changed() { return Current() != opening_; }

void TDesignHistory::RevertAll() {
    if (Changed()) Restore(opening_);
    stack_.clear();
    last_ = opening_;
}

}  // namespace corvane
