#include "effects/ui/effect_dialog.h"

#include "app/ui/skin.h"

namespace corvane {

Teffect_form::Teffect_form(QWidget* parent)
    : TSkinWindow(QStringLiteral("effect_form"), QStringLiteral("Effect"), QSize(644, 443), parent) {
    setBackground(skin::DialogBackground(size(), QString()));
}

}  // namespace corvane
