#pragma once
// The program's message boxes, every one of them: "Tips" notes and
// questions, and the toolkit's plain box. Text always shows as plain text:
// some of it comes from outside (the update server, file names). Each box
// carries an object name, so that scripts and tests can find and answer it.
//
// Threads: main thread only; each call runs the box modally and returns
// when it is answered.

#include <QString>

class QWidget;

namespace corvane {

// Information titled "Tips" with an OK button.
void ShowTips(QWidget* parent, const QString& text, const char* objectName = "TipsBox");

// The buttons of a "Tips" question; the first of each pair is the yes.
enum class TipsAnswers { OkCancel, YesNo };
// A question titled "Tips"; true for OK (or Yes).
bool AskTips(QWidget* parent, const QString& text, TipsAnswers answers = TipsAnswers::OkCancel,
             const char* objectName = "TipsQuestion");

// A "Tips" question before something is dropped: Save, Discard or Cancel
// (Save is the default button, Esc is Cancel).
enum class SaveAnswer { Save, Discard, Cancel };
SaveAnswer AskSaveFirst(QWidget* parent, const QString& text, const char* objectName = "SaveQuestion");

// The toolkit's plain message box, titled with the program's name.
void ShowPlainMessage(QWidget* parent, const QString& text);

}  // namespace corvane
