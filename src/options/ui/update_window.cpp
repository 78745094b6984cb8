/*
 * Runs the update download window. Prepare stores the server, CA file and download plan; showing
 * the window resets the labels and gauge and starts Timer1, whose single shot calls Button_OKClick
 * to build a fresh network and downloader. The downloader's fileStarted, progress and finished
 * signals drive the labels and gauge. A successful finish waits until IsBusy reports no work, then
 * hands the staged files to the updater and ends the program; any other finish shows a tip and
 * closes. Cancel asks first once bytes have arrived, and a finish that arrives during that
 * question is held and replayed.
 */
#include "options/ui/update_window.h"

#include "widgets/message_boxes.h"
#include "widgets/skin.h"

#include <QApplication>
#include <QFileInfo>

#include <cmath>

namespace corvane {

namespace {

// The gauge runs 0..1000 rather than 0..100, so the bar moves in tenths of a percent while the
// text shows whole percents.
constexpr int kGaugeSteps = 1000;
const QString kUpdatingText = QStringLiteral("Updating ...");
const QString kWaitingText = QStringLiteral("Waiting for the conversion to finish and the editors to close ...");

// Rounds to the nearest whole percent: 1536 of 4096 is 37.5, which lround makes 38, giving "38 %".
// A maximum of 0 or less gives "0 %".
QString PercentText(qint64 value, qint64 maximum) {
    const long percent = maximum > 0 ? std::lround(static_cast<double>(value) / static_cast<double>(maximum) * 100.0)
                                     : 0;
    return QStringLiteral("%1 %").arg(percent);
}

}  // namespace

TUpdata_form::TUpdata_form(QWidget* parent)
    : TSkinWindow(QStringLiteral("Updata_form"), QStringLiteral("Update"), QSize(420, 180), parent) {
    Build();
}

// Without a shell, Button_OKClick finds no data folder and closes with the no-network tip.
TUpdata_form::TUpdata_form(const ShellState& shell, QWidget* parent) : TUpdata_form(parent) { shell_ = &shell; }

TUpdata_form::~TUpdata_form() {
    // The downloader removes its partial file; it must go before the network.
    downloader_.reset();
    network_.reset();
}

void TUpdata_form::Build() {
    setBackground(skin::DialogBackground(size(), QString()));

    Label6 = new QLabel(kUpdatingText, this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setGeometry(24, 36, 290, 20);

    Label1 = new QLabel(QStringLiteral("[1/1]"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(316, 36, 80, 20);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setAccessibleName(QStringLiteral("File"));

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(24, 62, 372, 22);
    Gauge1->setRange(0, kGaugeSteps);
    Gauge1->setValue(0);
    Gauge1->setFormat(QStringLiteral("0 %"));
    Gauge1->setAccessibleName(QStringLiteral("Download progress"));

    tipLabel = new QLabel(QStringLiteral("Tip: After updated, program will be restart automatically."), this);
    tipLabel->setObjectName(QStringLiteral("tipLabel"));
    tipLabel->setGeometry(24, 96, 372, 20);
    QPalette pal = tipLabel->palette();
    pal.setColor(QPalette::WindowText, skin::palette::kMutedText);
    tipLabel->setPalette(pal);

    Button_OK = new QPushButton(QStringLiteral("Download Now"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setGeometry(24, 138, 100, 28);
    // Kept hidden: Timer1 calls Button_OKClick once the window shows, and hideEvent re-enables the
    // button for the next showing.
    Button_OK->hide();
    connect(Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });

    CANCEL_BUTTON = new TQuenButton(this);
    CANCEL_BUTTON->setObjectName(QStringLiteral("CANCEL_BUTTON"));
    CANCEL_BUTTON->setPicture(
        skin::ButtonStrip({{80, 28}, QStringLiteral("Cancel"), skin::Glyph::None, skin::Tone::Dialog}));
    CANCEL_BUTTON->move(316, 138);
    CANCEL_BUTTON->setAccessibleName(QStringLiteral("Cancel"));
    connect(CANCEL_BUTTON, &TQuenButton::clicked, this, &TUpdata_form::CANCEL_BUTTONClick);

    // Timer1 starts the download 500 ms after showing; idleTimer_ rechecks IsBusy every 500 ms
    // while the restart waits.
    Timer1.setInterval(500);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TUpdata_form::Timer1Timer);
    idleTimer_.setInterval(500);
    idleTimer_.setSingleShot(true);
    connect(&idleTimer_, &QTimer::timeout, this, &TUpdata_form::WaitThenRestart);
}

// Must run before the window is shown; the stored values are only read when Button_OKClick starts
// the download.
void TUpdata_form::Prepare(const UpdateServer& server, const QString& caFile, std::vector<PlannedDownload> plan) {
    server_ = server;
    caFile_ = caFile;
    plan_ = std::move(plan);
}

// Each showing starts over: cancelled_ is cleared, so a cancel from an earlier showing does not
// block this one.
void TUpdata_form::showEvent(QShowEvent* event) {
    TSkinWindow::showEvent(event);
    Label6->setText(kUpdatingText);
    Label1->setText(QStringLiteral("[1/%1]").arg(plan_.size()));
    Gauge1->setRange(0, kGaugeSteps);
    Gauge1->setValue(0);
    Gauge1->setFormat(QStringLiteral("0 %"));
    gaugeValue_ = 0;
    cancelled_ = false;
    Timer1.start();
}

// Hiding by any route cancels a running download and sets cancelled_, which makes a pending
// WaitThenRestart or Restart stop.
void TUpdata_form::hideEvent(QHideEvent* event) {
    Timer1.stop();
    idleTimer_.stop();
    if (downloader_ && downloader_->running()) {
        cancelled_ = true;
        downloader_->Cancel();
    }
    Button_OK->setEnabled(true);
    TSkinWindow::hideEvent(event);
}

void TUpdata_form::Timer1Timer() {
    Timer1.stop();
    Button_OKClick();
}

// Clears any cancel and any held finish from an earlier attempt. A missing shell, an empty data
// folder, no server or an empty plan shows the no-network tip and closes.
void TUpdata_form::Button_OKClick() {
    Button_OK->setEnabled(false);
    cancelled_ = false;
    finishedWhileAsking_.reset();
    gaugeValue_ = 0;
    if (!shell_ || shell_->DataFolder.isEmpty() || !server_ || plan_.empty()) {
        ShowTips(this, QLatin1String(kMsgNoNetwork));
        return Stop();
    }
    // The downloader is constructed on a reference to the network, so it is released before the
    // network is replaced.
    downloader_.reset();
    network_ = std::make_unique<UpdateNetwork>(*server_, caFile_);
    network_->setTransferTimeoutMs(TransferTimeoutMs);
    downloader_ = std::make_unique<UpdateDownloader>(*network_);
    downloader_->setMaxFileBytes(MaxFileBytes);
    connect(downloader_.get(), &UpdateDownloader::fileStarted, this, &TUpdata_form::OnFileStarted);
    connect(downloader_.get(), &UpdateDownloader::progress, this, &TUpdata_form::OnProgress);
    connect(downloader_.get(), &UpdateDownloader::finished, this, &TUpdata_form::OnFinished);
    downloader_->Start(plan_, StagingFolder(shell_->DataFolder));
}

void TUpdata_form::OnFileStarted(int index, int count) {
    Label1->setText(QStringLiteral("[%1/%2]").arg(index + 1).arg(count));
    Gauge1->setRange(0, kGaugeSteps);
    Gauge1->setValue(0);
    Gauge1->setFormat(QStringLiteral("0 %"));
    gaugeValue_ = 0;
}

void TUpdata_form::OnProgress(qint64 received, qint64 total) {
    gaugeValue_ = received;
    if (total > 0) {
        Gauge1->setRange(0, kGaugeSteps);
        // Computed in qint64, so received times 1000 cannot overflow int; 300 of 1200 gives 250.
        // The min keeps an overshoot at full.
        Gauge1->setValue(static_cast<int>(std::min(received, total) * kGaugeSteps / total));
        Gauge1->setFormat(PercentText(received, total));
    } else {
        // No length given: a busy bar with the bytes so far.
        Gauge1->setRange(0, 0);
        Gauge1->setFormat(QStringLiteral("%1 KB").arg(received / 1024));
    }
}

void TUpdata_form::OnFinished(TransferStatus status) {
    // While Cancel's confirmation is open, the result is held; a No answer replays it, and a Yes
    // discards it.
    if (asking_) {
        finishedWhileAsking_ = status;
        return;
    }
    switch (status) {
        case TransferStatus::Ok:
            Gauge1->setRange(0, kGaugeSteps);
            Gauge1->setValue(kGaugeSteps);
            Gauge1->setFormat(QStringLiteral("100 %"));
            return WaitThenRestart();
        case TransferStatus::Cancelled: return Stop();
        case TransferStatus::NetworkFailure: ShowTips(this, QLatin1String(kMsgNoNetwork)); return Stop();
        case TransferStatus::TooLarge:
        case TransferStatus::LengthMismatch:
        case TransferStatus::WriteFailed: ShowTips(this, QLatin1String(kMsgDownloadError)); return Stop();
    }
}

void TUpdata_form::WaitThenRestart() {
    // A cancel or a hidden window ends the wait; an unset IsBusy counts as not busy.
    if (cancelled_ || !isVisible()) return;
    if (IsBusy && IsBusy()) {
        // A run or an editor holds work that ending the program would lose.
        Label6->setText(kWaitingText);
        idleTimer_.start();
        return;
    }
    Label6->setText(kUpdatingText);
    Restart();
}

void TUpdata_form::Restart() {
    ShowTips(this, QLatin1String(kMsgDownloadFinished));
    // Checked again after the tip, since the window may have been cancelled or hidden in the
    // meantime.
    if (cancelled_) return;
    FinishedDownload handover;
    handover.DataFolder = shell_->DataFolder;
    // An empty ProgramFolder falls back to the application directory, with a trailing slash added.
    handover.ProgramFolder = shell_->ProgramFolder.isEmpty() ? QApplication::applicationDirPath() + QLatin1Char('/')
                                                         : shell_->ProgramFolder;
    handover.ProgramFileName = QFileInfo(QApplication::applicationFilePath()).fileName();
    handover.Staged = downloader_ ? downloader_->staged() : QStringList();
    handover.Today = QDate::currentDate();
    bool started = false;
    RunHandler(this, [&] { started = HandOverToUpdater(handover, shell_->Setup(), StartUpdater); });
    // If the updater did not start, the program keeps running and the window closes; otherwise the
    // dialog is accepted and the program ends through Terminate, or quit when Terminate is unset.
    if (!started) {
        ShowPlainMessage(this, QLatin1String(kMsgRestartFailed));
        return Stop();
    }
    done(QDialog::Accepted);
    if (Terminate)
        Terminate();
    else
        QCoreApplication::quit();
}

// Ignored while its own question is open. The question is asked only while a download runs or the
// restart waits, and only after some bytes have arrived; otherwise the window cancels at once.
void TUpdata_form::CANCEL_BUTTONClick() {
    if (asking_) return;
    const bool going = (downloader_ && downloader_->running()) || idleTimer_.isActive();
    if (going && gaugeValue_ > 0) {
        asking_ = true;
        const bool leave = AskTips(this, QLatin1String(kMsgSureToExit));
        asking_ = false;
        if (!leave) {
            if (finishedWhileAsking_) {
                const TransferStatus status = *finishedWhileAsking_;
                finishedWhileAsking_.reset();
                OnFinished(status);
            }
            return;
        }
    }
    cancelled_ = true;
    finishedWhileAsking_.reset();
    idleTimer_.stop();
    Timer1.stop();
    if (downloader_ && downloader_->running()) downloader_->Cancel();
    Stop();
}

// Escape and the close box take the same path as the Cancel button, including the confirmation.
void TUpdata_form::reject() { CANCEL_BUTTONClick(); }

// Closes only when visible, so a repeated Stop after the window has gone does nothing.
void TUpdata_form::Stop() {
    if (isVisible()) done(QDialog::Rejected);
}

}  // namespace corvane
