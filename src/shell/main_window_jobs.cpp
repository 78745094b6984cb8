// The main window's job list commands: adding files (dialog, folder, drop),
// selecting, removing and clearing jobs, and the information window.
#include "app/list_geometry.h"
#include "media/ff_decoder.h"
#include "shell/main_window.h"
#include "widgets/message_boxes.h"
#include "widgets/window_base.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

namespace corvane {

// Enables or disables the effect and add-text, add-image and add-sign buttons together with their
// matching menu actions, so toolbar and menu always agree; it is passed true after a job is added
// or selected, and false once the list is empty or cleared.
void TForm1::SetJobCommands(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(EFFECT_BUTTON), static_cast<QWidget*>(ADD_TEXT_BUTTON),
                       static_cast<QWidget*>(ADD_IMAGE_BUTTON), static_cast<QWidget*>(ADD_SIGN_BUTTON)})
        w->setEnabled(on);
    for (QAction* a : {AddText1, AddImage1, AddShape1}) a->setEnabled(on);
}

// Builds the dialog without showing it; the caller owns the returned object, and ADD_ButtonClick
// holds it in a unique_ptr.
QFileDialog* TForm1::MakeAddFilesDialog() {
    auto* dialog = new QFileDialog(this);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    dialog->setNameFilters(VideoFileDialogFilters());
    // The initial filter is looked up by index in the same list given to setNameFilters, so
    // kInitialVideoFileFilter must stay within that list's size.
    dialog->selectNameFilter(VideoFileDialogFilters().at(kInitialVideoFileFilter));
    dialog->setSizeGripEnabled(true);
    return dialog;
}

void TForm1::ADD_ButtonClick() {
    // RunAdd pumps events while it adds, so this click can arrive in the middle of an add; it is
    // ignored then.
    if (adding_) return;
    QApplication::processEvents();
    std::unique_ptr<QFileDialog> dialog(MakeAddFilesDialog());
    // A cancelled dialog leaves the job list untouched.
    if (dialog->exec() != QDialog::Accepted) return;
    AddChosenFiles(dialog->selectedFiles());
}

void TForm1::AddFolder1Click() {
    if (adding_) return;
    QApplication::processEvents();
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Please Select Folder..."));
    // An empty path means the folder dialog was cancelled, and nothing is added.
    if (folder.isEmpty()) return;
    AddChosenFolder(folder);
}

// Runs one add loop and owns everything around it: the busy flag, the wait cursor, the hooks the
// loop calls back into, and afterwards the report tips and AfterAdd.
void TForm1::RunAdd(const std::function<void(AddReport&, const AddHooks&)>& loop) {
    if (adding_) return;
    // The flag is set before the first processEvents call, so any add, delete or clear that those
    // events deliver returns early.
    adding_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    AddReport report;
    AddHooks hooks;
    // Each call to letMessagesRun can deliver clicks and drops, which is why the adding_ checks
    // exist.
    hooks.letMessagesRun = [] { QApplication::processEvents(); };
    // Rows appear one by one while the loop is still running, because the scroll range and
    // painting are refreshed after each job.
    hooks.jobAdded = [this] {
        jobListView->UpdateScrollRange();
        jobListView->update();
    };
    hooks.beep = [] { QApplication::beep(); };
    // The loop runs synchronously and fills report; the cursor, the flag and the tips are handled
    // only after it returns.
    loop(report, hooks);
    QApplication::restoreOverrideCursor();
    adding_ = false;
    ShowReports(report);
    AfterAdd();
}

void TForm1::AddChosenFiles(const QStringList& paths) {
    // Capturing by reference is fine because RunAdd calls the lambda before this function returns.
    RunAdd([&](AddReport& report, const AddHooks& hooks) { AddFiles(jobs_, decoder_, paths, report, hooks); });
}

void TForm1::AddChosenFolder(const QString& folder) {
    RunAdd([&](AddReport& report, const AddHooks& hooks) { AddFolder(jobs_, decoder_, folder, report, hooks); });
}

// Drops take the same path as the file dialog, so they get the same busy guard and the same
// reports.
void TForm1::DroppedFiles(const QStringList& paths) { AddChosenFiles(paths); }

// Each kind of problem gets its own tip, in a fixed order; an empty message means none of that
// kind occurred, so a clean add shows no tip.
void TForm1::ShowReports(const AddReport& report) {
    const QString unrecognised = report.UnrecognisedMessage();
    if (!unrecognised.isEmpty()) ShowTips(this, unrecognised);
    const QString duplicates = report.DuplicateMessage();
    if (!duplicates.isEmpty()) ShowTips(this, duplicates);
    const QString unusable = report.UnusableNameMessage();
    if (!unusable.isEmpty()) ShowTips(this, unusable);
    const QString skipped = report.SkippedMessage();
    if (!skipped.isEmpty()) ShowTips(this, skipped);
}

void TForm1::AfterAdd() {
    // When the list is still empty after the add, only the view is refreshed and the buttons are
    // left as they were.
    const bool any = SelectLastJob(jobs_);
    jobListView->UpdateScrollRange();
    jobListView->update();
    if (!any) return;
    DELETE_Button->setEnabled(true);
    for (QAction* a : {Remove1, FileInformation1, Clear1}) a->setEnabled(true);
    clear_button->setEnabled(true);
    // The player gets its stopped look (Play shown, Pause hidden, Stop disabled), and any running
    // preview is stopped, since the selection has moved to the last job.
    Play_Button->setEnabled(true);
    Play_Button->show();
    Pause_Button->hide();
    Stop_Button->setEnabled(false);
    // StopPreview is empty until ConnectPreview sets it, so the call is skipped before then.
    if (StopPreview) StopPreview();
    SetJobCommands(true);
    RUN_Button->setEnabled(true);
    StartWatermarking1->setEnabled(true);
}

void TForm1::PaintBox1MouseDown(QMouseEvent* event) {
    // The row is worked out from the click's y and the list's scroll position; a click below the
    // last row selects nothing.
    const int index = RowAt(event->position().toPoint().y(), jobListView->scrollPos());
    // Focus goes to the scroll bar only when it can be used, and it does so before the bounds
    // check, so even a click below the rows moves focus.
    if (jobListScrollBar->isVisible() && jobListScrollBar->isEnabled()) jobListScrollBar->setFocus();
    if (index >= static_cast<int>(jobs_.JobList.size())) return;
    SelectRow(index);
}

void TForm1::SelectRow(int index) {
    // If SelectJob reports no selection, the buttons and the view are left unchanged.
    if (!SelectJob(jobs_, index)) return;
    DELETE_Button->setEnabled(true);
    Remove1->setEnabled(true);
    Play_Button->setEnabled(true);
    Play_Button->show();
    Pause_Button->hide();
    Stop_Button->setEnabled(false);
    Play_Button->update();
    // The picture of the previous job is hidden until the newly selected job is played.
    Display->hide();
    if (StopPreview) StopPreview();
    SetJobCommands(true);
    jobListView->update();
}

void TForm1::PaintBox1MouseUp(QMouseEvent* event) {
    // A release over the link of the selected row opens the information window, whichever mouse
    // button was released.
    if (jobs_.CurrentJob != -1 && jobListView->overLink()) FileInformation1Click();
    const QPoint pos = event->position().toPoint();
    // The context menu appears only over a real row; each of its items mirrors the current state
    // of the matching toolbar button.
    if (event->button() == Qt::RightButton &&
        RowAt(pos.y(), jobListView->scrollPos()) < static_cast<int>(jobs_.JobList.size())) {
        // Preview is offered only while Play is visible, meaning nothing is playing.
        Preview1->setEnabled(Play_Button->isVisible());
        AddText2->setEnabled(ADD_TEXT_BUTTON->isEnabled());
        AddImage2->setEnabled(ADD_IMAGE_BUTTON->isEnabled());
        AddShape2->setEnabled(ADD_SIGN_BUTTON->isEnabled());
        Convertto1->setEnabled(RUN_Button->isEnabled());
        jobListMenu->popup(jobListView->mapToGlobal(pos));
    }
}

void TForm1::DELETE_ButtonClick() {
    // Nothing is removed while an add runs or when no job is selected (CurrentJob is -1).
    if (adding_ || jobs_.CurrentJob < 0) return;
    RemoveCurrentJob(jobs_);
    jobListView->UpdateScrollRange();
    jobListView->update();
    if (StopPreview) StopPreview();
    // While jobs remain, the job commands stay enabled.
    if (!jobs_.JobList.empty()) return;
    // The last job is gone: every command that needs a job is disabled, including Play and Stop.
    for (QWidget* w : {static_cast<QWidget*>(clear_button), static_cast<QWidget*>(RUN_Button),
                       static_cast<QWidget*>(DELETE_Button), static_cast<QWidget*>(Play_Button),
                       static_cast<QWidget*>(Stop_Button)})
        w->setEnabled(false);
    for (QAction* a : {Clear1, StartWatermarking1, FileInformation1, Remove1}) a->setEnabled(false);
    Display->hide();
    Pause_Button->hide();
    SetJobCommands(false);
}

void TForm1::Clear1Click() {
    if (adding_) return;
    ClearJobs(jobs_);
    jobListView->UpdateScrollRange();
    jobListView->update();
    for (QWidget* w : {static_cast<QWidget*>(DELETE_Button), static_cast<QWidget*>(RUN_Button),
                       static_cast<QWidget*>(clear_button)})
        w->setEnabled(false);
    for (QAction* a : {Remove1, FileInformation1, StartWatermarking1, Clear1}) a->setEnabled(false);
    if (StopPreview) StopPreview();
    Display->hide();
    // Unlike removing the last job, clearing leaves Play enabled (it then
    // does nothing with an empty list).
    Play_Button->setEnabled(true);
    Play_Button->show();
    Pause_Button->hide();
    Stop_Button->setEnabled(false);
    SetJobCommands(false);
}

void TForm1::FileInformation1Click() {
    // Needs a selected job and an existing information window; the window runs modally.
    if (jobs_.CurrentJob == -1 || !INFO_form) return;
    CentreOnScreen(INFO_form);
    INFO_form->exec();
}

void TForm1::ListWheel(int delta) {
    // WheelScrollChange converts the wheel angle into a scroll-bar change; QScrollBar clamps the
    // new value to its range, and the list is repainted because it draws from the scroll position.
    jobListScrollBar->setValue(jobListScrollBar->value() + WheelScrollChange(delta));
    jobListView->update();
}

void TForm1::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A zero vertical delta, such as from a horizontal wheel, does not scroll, but the event is
    // still accepted.
    if (delta != 0) ListWheel(delta);
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A wheel over the scroll bar goes through the same handler and is consumed, so the bar does
    // not also scroll by its own step.
    if (watched == jobListScrollBar && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted; anything else cannot be dropped.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    QStringList paths;
    // Only local files are kept; other URLs are dropped without a message.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    // The drop is accepted even when no local file was in it, but nothing is added in that case.
    if (!paths.isEmpty()) DroppedFiles(paths);
}

}  // namespace corvane
