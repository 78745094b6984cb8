#include "editors/ui/shape_editor.h"

#include "app/ui/skin.h"

namespace corvane {

TADD_SIGN_FORM::TADD_SIGN_FORM(QWidget* parent)
    : TSkinWindow(QStringLiteral("ADD_SIGN_FORM"), QStringLiteral("Shape"), QSize(896, 585), parent) {
    setBackground(skin::DialogBackground(size(), QString()));
}

}  // namespace corvane
