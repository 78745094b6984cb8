// The main window's commands: the editors and dialogs it opens, help, the
// output folder, After Done, the tray, designs on disk and files handed over
// on the command line.
#include "app/design_io.h"
#include "app/job_fields.h"
#include "app/output_folder.h"
#include "layers/design_file.h"
#include "platform/system_actions.h"
#include "shell/main_window.h"
#include "widgets/message_boxes.h"
#include "widgets/window_base.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <mutex>

namespace corvane {

void TForm1::ConnectCommands() {
    // Wires one sender's signal to a member handler of this window. Each handler is called through
    // RunHandler with this window rather than connected directly, so every command below passes
    // through that same wrapper.
    const auto on = [this](auto* sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler] { RunHandler(this, [this, handler] { (this->*handler)(); }); });
    };
    on(ADD_TEXT_BUTTON, &TQuenButton::clicked, &TForm1::ADD_TEXT_BUTTONClick);
    on(ADD_IMAGE_BUTTON, &TQuenButton::clicked, &TForm1::ADD_IMAGE_BUTTONClick);
    on(ADD_SIGN_BUTTON, &TQuenButton::clicked, &TForm1::ADD_SIGN_BUTTONClick);
    for (QAction* a : {AddText1, AddText2}) on(a, &QAction::triggered, &TForm1::ADD_TEXT_BUTTONClick);
    for (QAction* a : {AddImage1, AddImage2}) on(a, &QAction::triggered, &TForm1::ADD_IMAGE_BUTTONClick);
    for (QAction* a : {AddShape1, AddShape2}) on(a, &QAction::triggered, &TForm1::ADD_SIGN_BUTTONClick);
    on(EFFECT_BUTTON, &TQuenButton::clicked, &TForm1::EFFECT_BUTTONClick);
    on(settingButton, &TQuenButton::clicked, &TForm1::QuenButton1Click);
    on(Option1, &QAction::triggered, &TForm1::QuenButton1Click);
    on(openOutputFolderButton, &TQuenButton::clicked, &TForm1::QuenButton2Click);
    on(CheckforUpgrades1, &QAction::triggered, &TForm1::CheckforUpgrades1Click);
    on(HelpContent1, &QAction::triggered, &TForm1::HelpContent1Click);
    on(openDesignAction, &QAction::triggered, &TForm1::OpenWatermarkClick);
    on(saveDesignAction, &QAction::triggered, &TForm1::SaveWatermarkAsClick);
    // The six After Done items in menu order. Position k in this array is the k passed to
    // AfterDoneItemClick, so NoActions1 gives 0 and ShutDown1 gives 5.
    const QAction* afterDone[] = {NoActions1, Exit1, OpenDestinationFolder1, ExitandOpenDestinationFolder1,
                                  RestartComputer1, ShutDown1};
    for (int k = 0; k < 6; ++k)
        connect(afterDone[k], &QAction::triggered, this,
                [this, k] { RunHandler(this, [this, k] { AfterDoneItemClick(k); }); });
}

void TForm1::OpenEditor(QDialog* editor) {
    // Nothing opens while the program is closing or when that editor was never set.
    if (shell_.Closing || !editor) return;
    // The preview stops before the fields are filled and the window hides.
    if (StopPreview) StopPreview();
    {
        // Text fields show the selected job's values, played or not.
        const std::lock_guard<std::mutex> lock(design_.Mutex);
        // The fields come from the selected job, the current time and the shell's recipients, so
        // they reflect the moment the editor opens. They are replaced while design_.Mutex is held.
        design_.Fields = SelectedJobFieldValues(jobs_, QDateTime::currentDateTime(), shell_.Recipients);
    }
    // The main window stays hidden for as long as the modal editor runs, and shows again once exec
    // returns.
    hide();
    CentreOnScreen(editor);
    editor->exec();
    show();
}

void TForm1::ADD_TEXT_BUTTONClick() { OpenEditor(ADD_TEXT_Form); }
void TForm1::ADD_IMAGE_BUTTONClick() { OpenEditor(ADD_IMAGE_FORM); }
void TForm1::ADD_SIGN_BUTTONClick() { OpenEditor(ADD_SIGN_FORM); }

void TForm1::EFFECT_BUTTONClick() {
    // The preview keeps playing beside the dialog.
    if (!effect_form) return;
    CentreOnScreen(effect_form);
    effect_form->exec();
}

// The options dialog is modal but, unlike the editors, neither stops the preview nor hides the
// window.
void TForm1::QuenButton1Click() {
    if (!option_form) return;
    CentreOnScreen(option_form);
    option_form->exec();
}

void TForm1::CheckforUpgrades1Click() {
    // The options' check-now action receives the menu item as its sender. Without CheckNow the
    // command does nothing.
    if (CheckNow) CheckNow(CheckforUpgrades1);
}

// If the local guide file cannot be opened, the user is told its path.
void TForm1::HelpContent1Click() { OpenUrlOrSay(QUrl::fromLocalFile(HelpGuidePath(shell_)), QStringLiteral("The user guide")); }

void TForm1::OpenUrlOrSay(const QUrl& url, const QString& what) {
    // When OpenUrl is set, it decides instead of QDesktopServices.
    const bool opened = OpenUrl ? OpenUrl(url) : QDesktopServices::openUrl(url);
    if (opened) return;
    // A local file is shown as a native path, and any other address as its full text.
    const QString where = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    ShowTips(this, what + QStringLiteral(" could not be opened. It is:\n") + where);
}

void TForm1::QuenButton2Click() {
    // Without system actions the button does nothing, and no message is shown.
    if (!systemActions) return;
    // The request says whether to select a file in the file manager or just open a folder.
    const FolderRequest request = OutputFolderRequest(shell_);
    if (request.SelectFile) {
        // Without a file manager that selects files, its folder at least.
        if (!systemActions->ShowItemInFileManager(request.Path))
            OpenFolderOrSay(QFileInfo(request.Path).absolutePath());
        // Returning here keeps the folder from also being opened below.
        return;
    }
    OpenFolderOrSay(request.Path);
}

void TForm1::OpenFolderOrSay(const QString& folder) {
    // Only a failed OpenFolder is reported. A missing systemActions returns silently.
    if (!systemActions || systemActions->OpenFolder(folder)) return;
    // Nothing on this desktop opens folders: say where it is instead of
    // passing on the desktop's error.
    ShowTips(this, QStringLiteral("The folder could not be opened. It is:\n") + QDir::toNativeSeparators(folder));
}

void TForm1::AfterDoneItemClick(int k) {
    // The menu choice is handed to the options list. With no SetAfterDoneIndex set, it is dropped.
    if (SetAfterDoneIndex) SetAfterDoneIndex(k);
}

void TForm1::AfterDoneIndexChanged(int k) {
    const QList<QAction*> items = AfterDoneGroup->actions();
    // An index outside the group's actions leaves the current check unchanged.
    if (k >= 0 && k < items.size()) items[k]->setChecked(true);
}

void TForm1::TrayIcon1MouseDown() { RestoreFromTray(); }

void TForm1::TrayIcon1MouseUp(const QPoint& screenPos) {
    // The window comes to the front before the tray menu pops up at the click point.
    BringToFront(this);
    trayMenu->popup(screenPos);
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The window's own minimise goes into the tray when there is one.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible()) {
        const bool tray = TrayAvailable ? TrayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
        // The zero-delay timer runs MinimiseToTray after this state-change event has finished,
        // instead of from inside it.
        if (tray) QTimer::singleShot(0, this, [this] { MinimiseToTray(); });
    }
}

void TForm1::OpenWatermarkClick() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Watermark"), QString(),
                                                      QStringLiteral("Watermark designs (*.json);;All files (*)"));
    // A cancelled dialog gives an empty path, so nothing is opened.
    if (!path.isEmpty()) OpenDesignFile(path);
}

void TForm1::SaveWatermarkAsClick() {
    QFileDialog dialog(this, QStringLiteral("Save Watermark As"), QString(),
                       QStringLiteral("Watermark designs (*.json)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets .json.
    dialog.setDefaultSuffix(QStringLiteral("json"));
    // Cancelling, or accepting with nothing selected, saves nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveDesignFile(dialog.selectedFiles().constFirst());
}

bool TForm1::OpenDesignFile(const QString& path) {
    QString error;
    if (OpenDesignInto(path, design_, &error)) return true;
    // The loader's error text follows the message.
    ShowTips(this, QStringLiteral("The watermark could not be opened; the current one is kept.\n\n") + error);
    return false;
}

bool TForm1::SaveDesignFile(const QString& path) {
    QString error;
    // The namespace qualifier calls the free save function. Without it, this member of the same
    // name would call itself.
    if (corvane::SaveDesignFile(path, design_, &error)) return true;
    ShowTips(this, QStringLiteral("The watermark could not be saved.\n\n") + error);
    return false;
}

void TForm1::OpenLaunchRequest(const LaunchRequest& request) {
    // The design opens first, then the videos, and each part is optional. A failed design load
    // shows its tip, but the videos are still added as if dropped.
    if (!request.DesignFile.isEmpty()) OpenDesignFile(request.DesignFile);
    if (!request.Videos.isEmpty()) DroppedFiles(request.Videos);
}

}  // namespace corvane
