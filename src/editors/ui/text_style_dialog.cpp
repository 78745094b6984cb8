#include "editors/ui/text_style_dialog.h"

#include "app/ui/skin.h"

namespace corvane {

TTEXT_setup_Form::TTEXT_setup_Form(QWidget* parent)
    : TSkinWindow(QStringLiteral("TEXT_setup_Form"), QStringLiteral("Font"), QSize(338, 407), parent) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setBackground(skin::DialogBackground(size(), QString()));
}

}  // namespace corvane
