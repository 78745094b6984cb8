#include "editors/ui/image_editor.h"

#include "app/ui/skin.h"

namespace corvane {

TADD_IMAGE_FORM::TADD_IMAGE_FORM(QWidget* parent)
    : TSkinWindow(QStringLiteral("ADD_IMAGE_FORM"), QStringLiteral("Image Watermark"), QSize(896, 585), parent) {
    setBackground(skin::DialogBackground(size(), QString()));
}

}  // namespace corvane
