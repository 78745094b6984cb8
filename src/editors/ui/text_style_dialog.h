#pragma once
// TTEXT_setup_Form: The text style dialog: typeface, size, colour, spacing, shadow, outline and
// arc text of the selected text layer. Stays above the editor.

#include "app/ui/window_base.h"

namespace corvane {

class TTEXT_setup_Form : public TSkinWindow {
    Q_OBJECT
public:
    explicit TTEXT_setup_Form(QWidget* parent = nullptr);
};

}  // namespace corvane
