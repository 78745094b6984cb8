/*
 * Constructs the hidden widget, named and flagged never to appear on screen.
 */
#include "output/ui/silent_track.h"

namespace corvane {

TForm_WAVEFILE::TForm_WAVEFILE(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form_WAVEFILE"));
    setAttribute(Qt::WA_DontShowOnScreen);
}

}  // namespace corvane
