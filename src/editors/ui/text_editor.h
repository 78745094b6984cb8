#pragma once
// TADD_TEXT_Form: The text watermark editor: canvas, layer list, playback and timeline for
// text layers.

#include "app/ui/window_base.h"

namespace corvane {

class TADD_TEXT_Form : public TSkinWindow {
    Q_OBJECT
public:
    explicit TADD_TEXT_Form(QWidget* parent = nullptr);
};

}  // namespace corvane
