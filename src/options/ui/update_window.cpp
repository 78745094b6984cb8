#include "options/ui/update_window.h"

#include "app/ui/skin.h"

namespace corvane {

TUpdata_form::TUpdata_form(QWidget* parent)
    : TSkinWindow(QStringLiteral("Updata_form"), QStringLiteral("Update"), QSize(420, 180), parent) {
    setBackground(skin::DialogBackground(size(), QString()));
}

}  // namespace corvane
