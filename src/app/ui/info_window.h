#pragma once
// TINFO_form: The read-only video information window of the selected job.

#include "app/ui/window_base.h"

namespace corvane {

class TINFO_form : public TSkinWindow {
    Q_OBJECT
public:
    explicit TINFO_form(QWidget* parent = nullptr);
};

}  // namespace corvane
