#pragma once
// Twatermark_browse: The stock picture gallery for image watermarks.

#include "app/ui/window_base.h"

namespace corvane {

class Twatermark_browse : public TSkinWindow {
    Q_OBJECT
public:
    explicit Twatermark_browse(QWidget* parent = nullptr);
};

}  // namespace corvane
