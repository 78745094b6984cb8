#pragma once
// Toption_form: The options dialog: after-done action, encoding priority, completion sound
// and update schedule.

#include "app/ui/window_base.h"

namespace corvane {

class Toption_form : public TSkinWindow {
    Q_OBJECT
public:
    explicit Toption_form(QWidget* parent = nullptr);

    // Chooses item k of the After Done list; afterDoneIndexChanged follows.
    void SetAfterDoneIndex(int k);
    int AfterDoneIndex() const { return afterDoneIndex_; }

    // Checks for a newer version now; sender is the control that asked.
    void Button_nowClick(QObject* sender);

signals:
    void afterDoneIndexChanged(int k);

private:
    int afterDoneIndex_ = 2;
};

}  // namespace corvane
