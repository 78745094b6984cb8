#include "options/ui/options_dialog.h"

#include "app/ui/skin.h"

namespace corvane {

Toption_form::Toption_form(QWidget* parent)
    : TSkinWindow(QStringLiteral("option_form"), QStringLiteral("Option"), QSize(444, 352), parent) {
    setBackground(skin::DialogBackground(size(), QString()));
}

void Toption_form::SetAfterDoneIndex(int k) {
    afterDoneIndex_ = k;
    emit afterDoneIndexChanged(k);
}

void Toption_form::Button_nowClick(QObject*) {}

}  // namespace corvane
