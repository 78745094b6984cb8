#pragma once
// TUpdata_form: downloads the files an update offers into the staging
// folder, showing which file of how many and its progress, then hands them
// to the program's own updater and ends the program. The transfer runs
// asynchronously; the window stays live and Cancel can stop it at any time.

#include "app/shell_state.h"
#include "widgets/picture_button.h"
#include "widgets/window_base.h"
#include "options/update_flow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class TUpdata_form : public TSkinWindow {
    Q_OBJECT
public:
    // Without a ShellState the window has no data folder and downloads
    // nothing.
    explicit TUpdata_form(QWidget* parent = nullptr);
    explicit TUpdata_form(const ShellState& shell, QWidget* parent = nullptr);
    ~TUpdata_form() override;

    // What to download next time the window is shown: the checked plan and
    // the server it was checked against.
    void Prepare(const UpdateServer& server, const QString& caFile, std::vector<PlannedDownload> plan);
    const std::vector<PlannedDownload>& plan() const { return plan_; }

    // Set by the program. IsBusy: a conversion is running or an editor is
    // open; the restart step waits until it is false. Terminate: ends the
    // program once the updater has started. StartUpdater: starts a program
    // by absolute path without a shell.
    std::function<bool()> IsBusy = [] { return false; };
    std::function<void()> Terminate;
    ProgramStarter StartUpdater = StartProgramDetached;
    // For tests: the transfer timeout and the size cap of one file.
    int TransferTimeoutMs = UpdateNetwork::kDefaultTransferTimeoutMs;
    qint64 MaxFileBytes = UpdateDownloader::kDefaultMaxFileBytes;

    QLabel* Label6 = nullptr;        // "Updating ..."
    QProgressBar* Gauge1 = nullptr;  // progress of the current file
    QLabel* Label1 = nullptr;        // "[i/n]"
    QLabel* tipLabel = nullptr;
    QPushButton* Button_OK = nullptr;  // hidden "Download Now"
    TQuenButton* CANCEL_BUTTON = nullptr;
    QTimer Timer1;                   // starts the download shortly after the window shows

    void Timer1Timer();
    void Button_OKClick();
    void CANCEL_BUTTONClick();

    // Escape and the close box ask like the Cancel button.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Build();
    void OnFileStarted(int index, int count);
    void OnProgress(qint64 received, qint64 total);
    void OnFinished(TransferStatus status);
    void WaitThenRestart();
    void Restart();
    void Stop();

    const ShellState* shell_ = nullptr;
    std::optional<UpdateServer> server_;
    QString caFile_;
    std::vector<PlannedDownload> plan_;
    std::unique_ptr<UpdateNetwork> network_;
    std::unique_ptr<UpdateDownloader> downloader_;
    QTimer idleTimer_;
    qint64 gaugeValue_ = 0;
    bool asking_ = false;
    bool cancelled_ = false;
    std::optional<TransferStatus> finishedWhileAsking_;
};

}  // namespace corvane
