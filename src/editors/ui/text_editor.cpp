#include "editors/ui/text_editor.h"

#include "app/ui/skin.h"

namespace corvane {

TADD_TEXT_Form::TADD_TEXT_Form(QWidget* parent)
    : TSkinWindow(QStringLiteral("ADD_TEXT_Form"), QStringLiteral("Text Watermark"), QSize(896, 585), parent) {
    setBackground(skin::DialogBackground(size(), QString()));
}

}  // namespace corvane
