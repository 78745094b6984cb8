#pragma once
// TOutPut_form: The output profile and the progress of a conversion run.

#include "app/ui/window_base.h"

namespace corvane {

class TOutPut_form : public TSkinWindow {
    Q_OBJECT
public:
    explicit TOutPut_form(QWidget* parent = nullptr);
};

}  // namespace corvane
