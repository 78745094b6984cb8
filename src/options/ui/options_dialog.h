#pragma once
// Toption_form: The options dialog: after-done action, encoding priority, completion sound
// and update schedule.

#include "app/ui/window_base.h"

namespace corvane {

class Toption_form : public TSkinWindow {
    Q_OBJECT
public:
    explicit Toption_form(QWidget* parent = nullptr);
};

}  // namespace corvane
