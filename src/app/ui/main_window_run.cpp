// The main window's part of a conversion run: RUN opens the output window;
// the tray brings the program back. The run itself is the output window's.
#include "app/ui/main_window.h"
#include "app/ui/window_base.h"

#include <QApplication>

namespace corvane {

void TForm1::ConnectRun() {
    const auto run = [this] { RunHandler(this, [this] { RUN_ButtonClick(); }); };
    connect(RUN_Button, &TQuenButton::clicked, this, run);
    connect(StartWatermarking1, &QAction::triggered, this, run);
    connect(Convertto1, &QAction::triggered, this, run);
    connect(OpenWindow1, &QAction::triggered, this, [this] { OpenWindow1Click(); });
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) TrayIcon1DblClick();
    });
}

void TForm1::RUN_ButtonClick() {
    if (!OutPut_form) return;
    CentreOnScreen(OutPut_form);
    OutPut_form->exec();
}

void TForm1::OpenWindow1Click() {
    RestoreFromTray();
    QApplication::processEvents();
    if (OutPut_form && OutPut_form->isVisible()) BringToFront(OutPut_form);
    QApplication::processEvents();
}

void TForm1::TrayIcon1DblClick() { OpenWindow1Click(); }

void TForm1::MinimiseToTray() {
    const bool tray = TrayAvailable ? TrayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    if (!tray) {
        // Nowhere to put an icon: an ordinary minimise keeps the window in
        // the task bar, so it can always be brought back.
        if (!isMinimized()) showMinimized();
        return;
    }
    TrayIcon1->show();
    hide();
}

void TForm1::RestoreFromTray() {
    TrayIcon1->hide();
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    BringToFront(this);
}

}  // namespace corvane
