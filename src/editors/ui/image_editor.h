#pragma once
// TADD_IMAGE_FORM: The image watermark editor.

#include "app/ui/window_base.h"

namespace corvane {

class TADD_IMAGE_FORM : public TSkinWindow {
    Q_OBJECT
public:
    explicit TADD_IMAGE_FORM(QWidget* parent = nullptr);
};

}  // namespace corvane
