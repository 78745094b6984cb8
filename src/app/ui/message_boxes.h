#pragma once
// The program's own message boxes. Text always shows as plain text: some of
// it comes from outside (the update server, file names).

#include <QString>

class QWidget;

namespace corvane {

// Information titled "Tips" with an OK button.
void ShowTips(QWidget* parent, const QString& text);
// A question titled "Tips" with OK and Cancel; true for OK.
bool AskTips(QWidget* parent, const QString& text);
// The toolkit's plain message box, titled with the program's name.
void ShowPlainMessage(QWidget* parent, const QString& text);

}  // namespace corvane
