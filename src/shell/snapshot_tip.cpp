/*
 * Builds a small always-on-top tips window that says a picture was saved and points to the output
 * folder; clicking its check box writes the "SnapTips" setting at once, and Ok closes the window
 * as accepted.
 */
#include "shell/snapshot_tip.h"

#include "widgets/skin.h"

namespace corvane {

TForm15::TForm15(ShellState& shell, QWidget* parent)
    : TSkinWindow(QStringLiteral("Form15"), QStringLiteral("Tips"), QSize(278, 128), parent), shell_(shell) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The background is made for the window's fixed 278 by 128 size, so it must follow any size
    // change.
    setBackground(skin::DialogBackground(size(), QString()));
    successLabel = new QLabel(QStringLiteral("Successful!"), this);
    successLabel->setObjectName(QStringLiteral("successLabel"));
    successLabel->setGeometry(14, 10, 250, 18);
    QFont bold = successLabel->font();
    bold.setBold(true);
    successLabel->setFont(bold);
    hintLabel = new QLabel(QStringLiteral("Please click the inverted triangle icon and choos "), this);
    hintLabel->setObjectName(QStringLiteral("hintLabel"));
    hintLabel->setGeometry(14, 32, 260, 18);
    hintFolderLabel = new QLabel(QStringLiteral("\"Open output folder\" to find your saved picture."), this);
    hintFolderLabel->setObjectName(QStringLiteral("hintFolderLabel"));
    hintFolderLabel->setGeometry(14, 50, 260, 18);
    showAgainCheck = new QCheckBox(QStringLiteral("Show this message everytime."), this);
    showAgainCheck->setObjectName(QStringLiteral("showAgainCheck"));
    // The whole caption must show, full stop included: the check box gets
    // the width left of the button.
    showAgainCheck->setGeometry(14, 94, 184, 22);
    // The box starts checked here; the stored SnapTips value is not read in this constructor.
    showAgainCheck->setChecked(true);
    okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(204, 92, 60, 26);
    // clicked, unlike toggled, comes only from the user, so the setChecked above writes nothing to
    // the setup.
    connect(showAgainCheck, &QCheckBox::clicked, this, [this] { RunHandler(this, [this] { CheckBox1Click(); }); });
    connect(okButton, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm15::CheckBox1Click() {
    // The state after the click is written, so each click stores the box as it now shows.
    shell_.Setup().WriteBool(kSetupSection, QStringLiteral("SnapTips"), showAgainCheck->isChecked());
}

void TForm15::Button1Click() { accept(); }

}  // namespace corvane
