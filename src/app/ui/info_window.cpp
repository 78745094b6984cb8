/*
 * Builds the video information window as a fixed-size dialog with only a title and a close button,
 * on the skin's dialog background.
 */
#include "app/ui/info_window.h"

#include "app/ui/skin.h"

namespace corvane {

TINFO_form::TINFO_form(QWidget* parent)
    : TSkinWindow(QStringLiteral("INFO_form"), QStringLiteral("Video Info"), QSize(444, 510), parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setBackground(skin::DialogBackground(size(), QString()));
}

}  // namespace corvane
