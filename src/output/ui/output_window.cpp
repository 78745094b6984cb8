#include "output/ui/output_window.h"

#include "app/ui/skin.h"

namespace corvane {

TOutPut_form::TOutPut_form(QWidget* parent)
    : TSkinWindow(QStringLiteral("OutPut_form"), QStringLiteral("Output Process"), QSize(600, 470), parent) {
    setBackground(skin::DialogBackground(size(), QString()));
}

}  // namespace corvane
