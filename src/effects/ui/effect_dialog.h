#pragma once
// Teffect_form: The effect dialog: whole-frame video effects on a live before-and-after
// preview.

#include "app/ui/window_base.h"

namespace corvane {

class Teffect_form : public TSkinWindow {
    Q_OBJECT
public:
    explicit Teffect_form(QWidget* parent = nullptr);
};

}  // namespace corvane
