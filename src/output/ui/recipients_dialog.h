#pragma once
// The recipient list of the next run, as the output window edits it: one
// recipient a line, loaded from a text or CSV file (recipients.h reads it),
// edited by hand, or cleared. A run with recipients makes one copy of every
// output per recipient.

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include <functional>

namespace corvane {

// "No recipients", "1 recipient", "12 recipients".
QString RecipientCountText(int count);

class RecipientsDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecipientsDialog(const QStringList& recipients, QWidget* parent = nullptr);

    // The list as it stands: the lines trimmed, blank lines and exact
    // repeats left out (ParseRecipientList).
    QStringList Recipients() const;

    // Asks for the file to load: its path, or empty when none was chosen.
    // By default the desktop's open dialog.
    std::function<QString()> ChooseFile;

    QPlainTextEdit* List = nullptr;
    QLabel* Count = nullptr;  // the count, or why a file could not be read
    QPushButton* LoadButton = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Replaces the list with the file's recipients; false, with the reason
    // shown, when it cannot be read (the list then stays as it was).
    bool Load(const QString& path);

private:
    void ShowCount();
};

}  // namespace corvane
