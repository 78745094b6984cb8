/*
 * Builds a dialog that edits a recipient list as plain text, one recipient a line, with a live
 * count under it. Every change to the text reparses the whole text through ParseRecipientList and
 * rewrites the count label. Load replaces the text with a file's recipients, and that change
 * recounts too; a read failure puts the error into the same label instead. Recipients() gives the
 * parsed list on demand, and a caller can set ChooseFile to supply the path in place of the
 * desktop's open dialog.
 */
#include "output/ui/recipients_dialog.h"

#include "output/recipients.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane {

// Zero and negative counts both read "No recipients", 1 takes the singular, and 12 gives "12
// recipients".
QString RecipientCountText(int count) {
    if (count <= 0) return QStringLiteral("No recipients");
    return count == 1 ? QStringLiteral("1 recipient") : QStringLiteral("%1 recipients").arg(count);
}

RecipientsDialog::RecipientsDialog(const QStringList& recipients, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RecipientsDialog"));
    setWindowTitle(QStringLiteral("Recipients"));
    auto* root = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("One copy of every file for each recipient, one recipient a line:"), this);
    hint->setWordWrap(true);
    List = new QPlainTextEdit(recipients.join(QLatin1Char('\n')), this);
    List->setObjectName(QStringLiteral("RecipientList"));
    List->setAccessibleName(QStringLiteral("Recipients"));
    List->setAccessibleDescription(QStringLiteral("One recipient a line"));
    List->setLineWrapMode(QPlainTextEdit::NoWrap);
    hint->setBuddy(List);
    Count = new QLabel(this);
    Count->setObjectName(QStringLiteral("RecipientCount"));
    Count->setTextFormat(Qt::PlainText);

    // autoDefault is off, so Enter does not press Load or Clear; the accessible name drops the
    // ellipsis, so "Load…" is announced as "Load".
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(QString(caption).remove(QStringLiteral("…")));
        b->setAutoDefault(false);
        return b;
    };
    LoadButton = button("LoadRecipients", QStringLiteral("Load…"));
    LoadButton->setToolTip(QStringLiteral("A text file, one recipient a line, or a CSV file (its first column)"));
    ClearButton = button("ClearRecipients", QStringLiteral("Clear"));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OkButton = box->button(QDialogButtonBox::Ok);
    OkButton->setAccessibleName(QStringLiteral("OK"));
    CancelButton = box->button(QDialogButtonBox::Cancel);
    CancelButton->setAccessibleName(QStringLiteral("Cancel"));

    auto* tools = new QHBoxLayout;
    tools->addWidget(LoadButton);
    tools->addWidget(ClearButton);
    tools->addWidget(Count, 1);
    root->addWidget(hint);
    root->addWidget(List, 1);
    root->addLayout(tools);
    root->addWidget(box);
    resize(420, 360);

    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Clear and a successful Load both change the text, so they recount through this connection as
    // well.
    connect(List, &QPlainTextEdit::textChanged, this, &RecipientsDialog::ShowCount);
    connect(ClearButton, &QPushButton::clicked, this, [this] { List->clear(); });
    connect(LoadButton, &QPushButton::clicked, this, [this] {
        const QString path = ChooseFile ? ChooseFile()
                                        : QFileDialog::getOpenFileName(this, QStringLiteral("Load Recipients"), QString(),
                                                                       QStringLiteral("Recipient lists (*.txt *.csv);;All files (*)"));
        if (!path.isEmpty()) Load(path);
    });
    // The starting text was set before the connection existed, so it is counted once here.
    ShowCount();
}

QStringList RecipientsDialog::Recipients() const { return ParseRecipientList(List->toPlainText(), false); }

bool RecipientsDialog::Load(const QString& path) {
    QString error;
    const std::optional<QStringList> recipients = ReadRecipientFile(path, &error);
    if (!recipients) {
        // The error stays in the label until the next text change recounts; the list is left
        // untouched.
        Count->setText(error);
        Count->setAccessibleName(error);
        return false;
    }
    List->setPlainText(recipients->join(QLatin1Char('\n')));
    return true;
}

void RecipientsDialog::ShowCount() {
    // The text is reparsed on each call, so the count is of the entries Recipients() returns, not
    // of the raw lines.
    const QString text = RecipientCountText(static_cast<int>(Recipients().size()));
    Count->setText(text);
    Count->setAccessibleName(text);
}

}  // namespace corvane
