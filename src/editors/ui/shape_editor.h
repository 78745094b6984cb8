#pragma once
// TADD_SIGN_FORM: The shape watermark editor.

#include "app/ui/window_base.h"

namespace corvane {

class TADD_SIGN_FORM : public TSkinWindow {
    Q_OBJECT
public:
    explicit TADD_SIGN_FORM(QWidget* parent = nullptr);
};

}  // namespace corvane
