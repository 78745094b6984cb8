#pragma once
// TUpdata_form: The update download window.

#include "app/ui/window_base.h"

namespace corvane {

class TUpdata_form : public TSkinWindow {
    Q_OBJECT
public:
    explicit TUpdata_form(QWidget* parent = nullptr);
};

}  // namespace corvane
