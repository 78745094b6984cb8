#include "editors/ui/gallery.h"

#include "app/ui/skin.h"

namespace corvane {

Twatermark_browse::Twatermark_browse(QWidget* parent)
    : TSkinWindow(QStringLiteral("watermark_browse"), QStringLiteral("Browse"), QSize(656, 188), parent) {
    setBackground(skin::DialogBackground(size(), QString()));
}

}  // namespace corvane
