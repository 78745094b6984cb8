/*
 * Builds every box through one helper, Run, which makes a modal QMessageBox on the stack, shows
 * the text as plain selectable text and returns the button code that exec reports. The public
 * functions choose the icon, the title and the buttons, and map that code onto their own answer
 * types.
 */
#include "widgets/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace corvane {

namespace {

int Run(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, const char* objectName = nullptr,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
    QMessageBox box(icon, title, text, buttons, parent);
    // NoButton leaves the choice of default button to QMessageBox.
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    if (objectName) box.setObjectName(QLatin1String(objectName));
    // Plain text keeps markup in outside text from being interpreted.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box.exec();
}

}  // namespace

void ShowTips(QWidget* parent, const QString& text, const char* objectName) {
    Run(parent, QMessageBox::Information, QStringLiteral("Tips"), text, QMessageBox::Ok, objectName);
}

bool AskTips(QWidget* parent, const QString& text, TipsAnswers answers, const char* objectName) {
    const bool yesNo = answers == TipsAnswers::YesNo;
    const QMessageBox::StandardButton yes = yesNo ? QMessageBox::Yes : QMessageBox::Ok;
    const QMessageBox::StandardButton no = yesNo ? QMessageBox::No : QMessageBox::Cancel;
    // The result is compared with the chosen yes button, so No, Cancel, Esc and closing the box
    // all give false.
    return Run(parent, QMessageBox::Question, QStringLiteral("Tips"), text, yes | no, objectName) == yes;
}

SaveAnswer AskSaveFirst(QWidget* parent, const QString& text, const char* objectName) {
    switch (Run(parent, QMessageBox::Question, QStringLiteral("Tips"), text,
                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, objectName, QMessageBox::Save)) {
    case QMessageBox::Save: return SaveAnswer::Save;
    case QMessageBox::Discard: return SaveAnswer::Discard;
    default: return SaveAnswer::Cancel;  // Cancel, Esc, the window's close button
    }
}

void ShowPlainMessage(QWidget* parent, const QString& text) {
    // No object name is passed, so this box keeps QMessageBox's own name.
    Run(parent, QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

}  // namespace corvane
