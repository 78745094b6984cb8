// The main window's part of a conversion run: RUN with its question, the
// tray while the run goes on, and the tray menu's Pause, Exit and Open
// Window. The run itself is the output window's; AttachOutputWindow wires
// the two together.
#include "shell/main_window.h"

#include "output/ui/output_window.h"
#include "widgets/message_boxes.h"
#include "widgets/window_base.h"

#include <QAccessible>
#include <QApplication>

namespace corvane {

void TForm1::ConnectRun() {
    connect(RUN_Button, &TQuenButton::clicked, this, [this] { RunHandler(this, [this] { RUN_ButtonClick(); }); });
    connect(StartWatermarking1, &QAction::triggered, this,
            [this] { RunHandler(this, [this] { RUN_ButtonClick(); }); });
    connect(Convertto1, &QAction::triggered, this, [this] { RunHandler(this, [this] { RUN_ButtonClick(); }); });
    connect(Pause1, &QAction::triggered, this, [this] { Pause1Click(); });
    connect(Exit2, &QAction::triggered, this, [this] { Exit2Click(); });
    connect(OpenWindow1, &QAction::triggered, this, [this] { OpenWindow1Click(); });
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) TrayIcon1DblClick();
    });
}

void TForm1::RUN_ButtonClick() {
    if (!OutPut_form) return;
    if (RunDesignIsEmpty && RunDesignIsEmpty()) {
        const QString question =
            QStringLiteral("No any changes, if you just would like to convert video format, please click \"Ok\".\n"
                           "If you would like to add watermark to your video, please click \"Cancel\" to back to "
                           "main interface.");
        if (!AskTips(this, question, TipsAnswers::OkCancel, "NoChangesQuestion")) return;
    }
    if (StopPreview) StopPreview();
    if (PrepareRun) PrepareRun();
    CentreOnScreen(OutPut_form);
    OutPut_form->exec();
}

void TForm1::Pause1Click() {
    if (RunPauseToggle) RunPauseToggle();
}

void TForm1::Exit2Click() {
    // Without a run there is nothing to ask: the program just ends.
    if (RunExit && !RunExit()) return;
    close();
}

void TForm1::OpenWindow1Click() {
    RestoreFromTray();
    QApplication::processEvents();
    if (RunOpenWindow) RunOpenWindow();
    QApplication::processEvents();
}

void TForm1::TrayIcon1DblClick() { OpenWindow1Click(); }

void TForm1::ShowRunTray(int image, const QString& hint) {
    if (image >= 0 && image < Tray_icon.size()) TrayIcon1->setIcon(Tray_icon.at(image));
    TrayIcon1->setToolTip(hint);
}

void TForm1::ShowRunPaused(bool paused) {
    Pause1->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
}

void TForm1::MinimiseToTray() {
    const bool tray = TrayAvailable ? TrayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    if (tray) {
        TrayIcon1->show();
        // The main window leaves the task bar; the output window, shown
        // modally, is minimised (hiding it would end its modal loop).
        hide();
    } else if (!isMinimized()) {
        // Nowhere to put an icon: an ordinary minimise keeps the window in
        // the task bar, so it can always be brought back.
        showMinimized();
    }
    if (OutPut_form && OutPut_form->isVisible()) OutPut_form->showMinimized();
}

void TForm1::RestoreFromTray() {
    TrayIcon1->hide();
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    // show, not showNormal: a maximised window comes back maximised.
    if (!isVisible()) show();
    BringToFront(this);
    if (OutPut_form && OutPut_form->isMinimized()) OutPut_form->showNormal();
}

int TForm1::AfterDoneIndex() const {
    const QList<QAction*> items = AfterDoneGroup->actions();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->isChecked()) return i;
    return 0;
}

void TForm1::ShowRunStates(const std::vector<FileRecord>& files, int task) {
    if (files.size() != jobs_.JobList.size()) return;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (task >= 0 && static_cast<int>(i) != task) continue;
        QString state = FileStateText(files[i]);
        if (state == jobs_.JobList[i].RunState) continue;
        jobs_.JobList[i].RunState = std::move(state);
        if (QAccessible::isActive()) {
            QAccessibleEvent changed(jobListView, QAccessible::NameChanged);
            changed.setChild(static_cast<int>(i));
            QAccessible::updateAccessibility(&changed);
        }
    }
    jobListView->update();
}

void AttachOutputWindow(TForm1& form, TOutPut_form& output) {
    TOutPut_form* run = &output;
    form.OutPut_form = run;
    form.RunDesignIsEmpty = [run] { return run->DesignIsEmpty(); };
    form.PrepareRun = [run] { run->ApplyThreadPriority(); };
    form.RunPauseToggle = [run] { RunHandler(run, [run] { run->Pause1Click(); }); };
    form.RunExit = [run] {
        bool exit = false;
        RunHandler(run, [run, &exit] { exit = run->Exit2Click(); });
        return exit;
    };
    form.RunOpenWindow = [run] { run->OpenWindow1Click(); };
    output.AfterDoneIndex = [&form] { return form.AfterDoneIndex(); };
    output.CloseProgram = [&form] { form.Timer_close.start(); };
    output.RestoreApplication = [&form] { form.RestoreFromTray(); };
    output.MinimiseApplication = [&form] { form.MinimiseToTray(); };
    output.ClearLog = [&form] { form.logText->clear(); };
    QObject::connect(run, &TOutPut_form::trayProgress, &form, &TForm1::ShowRunTray);
    QObject::connect(run, &TOutPut_form::pausedChanged, &form, &TForm1::ShowRunPaused);
    QObject::connect(&run->run(), &BatchRun::fileStateChanged, &form,
                     [&form, run](int task) { form.ShowRunStates(run->run().Files(), task); });
}

}  // namespace corvane
