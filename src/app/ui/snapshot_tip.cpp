/*
 * Builds the small tip shown after a snapshot, with fixed positions for its labels, check box and
 * OK button. Clicking the check box stores its new state straight into the setup file under
 * SnapTips; OK only closes the dialog through accept.
 */
#include "app/ui/snapshot_tip.h"

#include "app/ui/skin.h"

namespace corvane {

TForm15::TForm15(ShellState& shell, QWidget* parent)
    : TSkinWindow(QStringLiteral("Form15"), QStringLiteral("Tips"), QSize(278, 128), parent), shell_(shell) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setBackground(skin::DialogBackground(size(), QString()));
    Label1 = new QLabel(QStringLiteral("Successful!"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(14, 10, 250, 18);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = new QLabel(QStringLiteral("Please click the inverted triangle icon and choos "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(14, 32, 260, 18);
    Label3 = new QLabel(QStringLiteral("\"Open output folder\" to find your saved picture."), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(14, 50, 260, 18);
    CheckBox1 = new QCheckBox(QStringLiteral("Show this message everytime."), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // The whole caption must show, full stop included: the check box gets
    // the width left of the button.
    CheckBox1->setGeometry(14, 94, 184, 22);
    // The box starts ticked, and the setting is written only when the user clicks it, so opening
    // and closing the tip changes nothing stored.
    CheckBox1->setChecked(true);
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(204, 92, 60, 26);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { RunHandler(this, [this] { CheckBox1Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm15::CheckBox1Click() {
    // This is written on every click, not on OK, so the choice holds even when the tip is closed
    // some other way.
    shell_.Setup().WriteBool(kSetupSection, QStringLiteral("SnapTips"), CheckBox1->isChecked());
}

void TForm15::Button1Click() { accept(); }

}  // namespace corvane
