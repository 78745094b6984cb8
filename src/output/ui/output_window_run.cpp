// The output window's run: activation reset, Run, Pause, Cancel, closing,
// Background, the progress display, task ends, completion and After Done.
#include "output/ui/output_window.h"

#include "app/run_settings.h"
#include "media/ff_encoder.h"
#include "output/design_hook.h"
#include "output/recipients.h"
#include "platform/terminal_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace corvane {

namespace {

const QString kStopQuestion = QStringLiteral("Are you sure to stop converting?");
const QString kStopNote = QStringLiteral("Unfinished-conversion file in some formats cannot be played properly.");

// The system's answer in words for the user. A D-Bus error ("org.freedesktop.
// DBus.Error.ServiceUnknown: The name … was not provided …") names the
// machinery, not the reason; the reasons a restart or shut-down meets are
// few. Other answers are already plain and are kept.
QString PlainSystemReason(const QString& error) {
    static const QRegularExpression dbusError(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+: "));
    if (!dbusError.match(error).hasMatch()) return error;
    const QString name = error.left(error.indexOf(QLatin1Char(':')));
    if (name.endsWith(QLatin1String(".ServiceUnknown")) || name.endsWith(QLatin1String(".NameHasNoOwner")) ||
        name.endsWith(QLatin1String(".UnknownMethod")) || name.endsWith(QLatin1String(".UnknownObject")))
        return QStringLiteral("this system offers no way to do it from here");
    if (name.endsWith(QLatin1String(".NoReply")) || name.endsWith(QLatin1String(".Timeout")) ||
        name.endsWith(QLatin1String(".TimedOut")))
        return QStringLiteral("the system did not answer");
    if (name.contains(QLatin1String("Auth")) || name.endsWith(QLatin1String(".AccessDenied")))
        return QStringLiteral("this user is not allowed to do that");
    return QStringLiteral("the system refused");
}

QString AfterDoneFailureText(int index, const QString& error, const QString& folder) {
    QString what;
    switch (index) {
    case kAfterDoneRestartComputer:
        what = QStringLiteral("The computer could not be restarted");
        break;
    case kAfterDoneShutDown:
        what = QStringLiteral("The computer could not be shut down");
        break;
    default:
        // The desktop's own words (a D-Bus error name, say) mean nothing to
        // the user; where the folder is does.
        return QStringLiteral("The destination folder could not be opened. It is:\n") + folder;
    }
    // The system's own words stay on the terminal for whoever looks into it.
    std::fprintf(stderr, "corvane: %s: %s\n", qPrintable(what), qPrintable(TerminalSafe(error)));
    return what + QStringLiteral(":\n") + PlainSystemReason(error);
}

}  // namespace

void TOutPut_form::SetLogSink(LogSink* sink) {
    run_.SetLogSink(sink);
    encoder_.SetLogSink(sink);
}

void TOutPut_form::showEvent(QShowEvent* event) {
    TSkinWindow::showEvent(event);
    if (!windowPrimed_) QTimer::singleShot(0, this, [this] { RunHandler(this, [this] { FormActivate(); }); });
}

void TOutPut_form::FormActivate() {
    if (windowPrimed_ || !isVisible()) return;
    QApplication::processEvents();
    windowPrimed_ = true;
    afterDoneIndex_ = AfterDoneIndex ? AfterDoneIndex() : static_cast<int>(kAfterDoneOpenDestinationFolder);
    ShowRecipientCount();
    run_.Prime(static_cast<int>(jobs_.JobList.size()) * CopiesPerJob(shell_.Recipients));
    FileStates->clear();
    ShowDisplay();
    ShowRunning(false);
    back_button->setEnabled(false);
    filling_ = true;
    RadioButton2->setChecked(true);
    filling_ = false;
    profile_.OutputTo = Destination::NewFolder;
    SetProfileControlsEnabled(true);
    QStringList hint = VbrHintLines();
    VBR_CHECK->setToolTip(hint.join(QLatin1Char('\n')));
    VBR_CHECK->setToolTipDuration(5000);
}

void TOutPut_form::ShowDisplay() {
    const RunDisplay& d = run_.Display();
    Gauge->setValue(d.Gauge);
    Main_Gauge->setValue(d.Main_Gauge);
    // Several files at once: all of them on the clip line, and a line each
    // in its tip and description.
    const std::vector<RunningFile>& running = run_.RunningFiles();
    QString clipLine = d.Label20;
    QStringList fileLines;
    if (running.size() > 1) {
        clipLine = RunningFilesLine(running, encoder_.TaskCount());
        for (const RunningFile& f : running)
            fileLines << ClipLine(f.Task, encoder_.TaskCount(), f.OutputFile) + QStringLiteral("  ") +
                             QString::number(f.Percent) + QStringLiteral(" %");
    }
    Label20->setText(clipLine);
    Label20->setToolTip(fileLines.join(QLatin1Char('\n')));
    Label20->setAccessibleDescription(fileLines.join(QLatin1Char('\n')));
    Label19->setText(d.Clock.Label19);
    Label16->setText(d.Clock.Label16);
    Label20->setAccessibleName(clipLine);
    Label19->setAccessibleName(QStringLiteral("Remaining time: ") + d.Clock.Label19);
    if (run_.state() == BatchRun::State::Running || run_.state() == BatchRun::State::Paused ||
        run_.state() == BatchRun::State::Finished)
        emit trayProgress(d.TrayImage, d.TrayHint);
}

void TOutPut_form::ShowRunning(bool running) {
    run_button->setVisible(!running);
    pause->setVisible(running);
    (running ? pause : run_button)->setDefault(true);
    emit pausedChanged(!running && run_.state() == BatchRun::State::Paused);
}

void TOutPut_form::ShowMessage(const RunMessage& message) {
    if (message.Text.isEmpty()) return;
    ++openBoxes_;
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("RunMessage"));
    box.setText(message.Text);
    box.setStandardButtons(QMessageBox::Ok);
    switch (message.Style) {
    case RunMessageStyle::Tips:
        box.setWindowTitle(QStringLiteral("Tips"));
        box.setIcon(QMessageBox::Information);
        break;
    case RunMessageStyle::Plain:
        box.setWindowTitle(QApplication::applicationDisplayName());
        break;
    case RunMessageStyle::Warning:
        box.setWindowTitle(QApplication::applicationDisplayName());
        box.setIcon(QMessageBox::Warning);
        break;
    }
    box.exec();
    --openBoxes_;
}

bool TOutPut_form::AskToStop(const QString& text) {
    ++openBoxes_;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("StopQuestion"));
    box.setDefaultButton(QMessageBox::No);
    const bool yes = box.exec() == QMessageBox::Yes;
    --openBoxes_;
    return yes;
}

void TOutPut_form::run_buttonClick() {
    // Building lets events run; a second press then waits for it.
    if (building_) return;
    if (ClearLog) ClearLog();
    if (encoder_.IsWorking()) {
        if (run_.state() == BatchRun::State::Paused) {
            run_.Resume();
            ShowRunning(true);
        }
        return;
    }
    BuildEnvironment env;
    env.HookNeeded = SetDesignHook(encoder_, design_);
    run_.SetSimultaneous(ReadRunSettings(shell_).Simultaneous);
    run_.SetRunLogFolder(shell_.DataFolder);
    run_.SetRecipients(shell_.Recipients);
    building_ = true;
    const QPointer<TOutPut_form> self(this);
    const TaskBuildResult built = run_.BuildTasks(jobs_.JobList, profile_, env, shell_.DataFolder);
    if (!self) return;
    building_ = false;
    // Cancelled or closed while the tasks were built: nothing starts.
    if (run_.state() == BatchRun::State::Stopped || !windowPrimed_) return;
    if (!built.Ok) {
        ShowMessage(built.Message);
        return;
    }
    // Text fields show each job's own name, number and frame times, and
    // each copy its recipient.
    SetJobFieldHooks(encoder_, design_, jobs_.JobList, QDateTime::currentDateTime(), env.HookNeeded,
                     run_.Recipients());
    Edit1->setText(profile_.Edit1);
    Gauge->setValue(0);
    SetProfileControlsEnabled(false);
    shell_.LastOutputFile.clear();
    AfterDoneContext context;
    context.OutputDIR = InitialOutputFolder(shell_.Setup(), shell_.DataFolder, shell_.ProgramFolder);
    afterDoneFolder_ = context.OutputDIR;
    context.CloseProgram = CloseProgram;
    run_.SetAfterDone(afterDoneIndex_, context, &system_);
    if (!run_.Start()) {
        ShowMessage({RunMessageStyle::Plain, QStringLiteral("Cannot do convert, Error: ") + encoder_.LastErrorMessage()});
        SetProfileControlsEnabled(true);
        return;
    }
    back_button->setEnabled(true);
    ShowRunning(true);
}

void TOutPut_form::pauseClick() {
    if (run_.state() != BatchRun::State::Running) return;
    run_.Pause();
    ShowRunning(false);
}

void TOutPut_form::Pause1Click() {
    if (run_.state() == BatchRun::State::Running) {
        pauseClick();
    } else if (run_.state() == BatchRun::State::Paused) {
        run_.Resume();
        ShowRunning(true);
    }
}

void TOutPut_form::QuenButton2Click() {
    if (encoder_.IsWorking() &&
        !AskToStop(QStringLiteral("   ") + kStopQuestion + QStringLiteral("    \n   ") + kStopNote + QStringLiteral("   ")))
        return;
    run_.Stop();
    close();
}

bool TOutPut_form::FormCloseQuery() {
    // Only a stop the user confirmed closes at once: after a failed file
    // the other files are still converting.
    if (run_.UserStopped()) return true;
    if (encoder_.IsWorking() && !AskToStop(kStopQuestion + QLatin1Char('\n') + kStopNote)) return false;
    // Also ends a building in progress, so that no run starts once the
    // window is gone.
    if (encoder_.IsWorking() || building_) run_.Stop();
    return true;
}

void TOutPut_form::FormClose() {
    windowPrimed_ = false;
    Timer2.stop();
}

void TOutPut_form::closeEvent(QCloseEvent* event) {
    bool close = true;
    RunHandler(this, [this, &close] { close = FormCloseQuery(); });
    if (!close) {
        event->ignore();
        return;
    }
    FormClose();
    // Ends the modal loop and hides; the dialog's own close handling would
    // come back through reject().
    done(QDialog::Rejected);
    event->accept();
}

void TOutPut_form::reject() {
    // Esc and the window manager's close go through the same question.
    close();
}

void TOutPut_form::back_buttonClick() {
    if (MinimiseApplication) MinimiseApplication();
    else showMinimized();
}

void TOutPut_form::Restore() {
    if (RestoreApplication) RestoreApplication();
    BringToFront(this);
}

void TOutPut_form::OpenWindow1Click() {
    if (RestoreApplication) RestoreApplication();
    QApplication::processEvents();
    BringToFront(this);
    QApplication::processEvents();
}

bool TOutPut_form::Exit2Click() {
    if (encoder_.IsWorking()) {
        const bool wasRunning = run_.state() == BatchRun::State::Running;
        if (wasRunning) run_.Pause();
        if (!AskToStop(kStopQuestion + QLatin1Char('\n') + kStopNote)) {
            if (wasRunning) run_.Resume();
            return false;
        }
    }
    run_.Stop();
    close();
    return true;
}

void TOutPut_form::FileFinished(const QString& outputFile) {
    shell_.LastOutputFile = outputFile;
    const RunSettings settings = ReadRunSettings(shell_);
    // A missing or unplayable sound is no reason to bother anyone.
    if (settings.Sound) sound_.Play(settings.SoundFile);
}

void TOutPut_form::ShowFileStates(int task) {
    // A failed or shortened file is told here, in the row and in the log:
    // an unattended run must never stand still on a box.
    const std::vector<FileRecord>& files = run_.Files();
    if (task < 0 || FileStates->count() != static_cast<int>(files.size())) {
        FileStates->clear();
        for (std::size_t i = 0; i < files.size(); ++i) FileStates->addItem(QString());
        task = -1;
    }
    for (int i = 0; i < FileStates->count(); ++i) {
        if (task >= 0 && i != task) continue;
        const FileRecord& f = files[static_cast<std::size_t>(i)];
        // A recipient's copy is told apart by whom it is for.
        const QString copy = f.Recipient.isEmpty() ? QString() : QStringLiteral(" for ") + f.Recipient;
        const QString text = QFileInfo(f.Source).fileName() + copy + QStringLiteral(": ") + FileStateText(f);
        QListWidgetItem* item = FileStates->item(i);
        item->setText(text);
        item->setToolTip(f.Source + copy + QLatin1Char('\n') + f.Output + QLatin1Char('\n') + FileStateText(f));
        item->setData(Qt::AccessibleTextRole, text);
    }
}

void TOutPut_form::ShowCompletion() {
    const std::vector<FileRecord>& files = run_.Files();
    const bool allDone = std::all_of(files.begin(), files.end(),
                                     [](const FileRecord& f) { return f.Outcome == FileOutcome::Done; });
    // With every file done the After Done action speaks for itself; anything
    // else is told once, here, at the end.
    if (afterDoneIndex_ != kAfterDoneNoActions && allDone) return;
    ++openBoxes_;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tips"),
                    QLatin1String(kRunFinishedMessage) + QLatin1Char('\n') + RunSummaryLine(files), QMessageBox::Ok,
                    this);
    box.setObjectName(QStringLiteral("RunMessage"));
    QPushButton* showLog = nullptr;
    if (!run_.RunLogFile().isEmpty()) {
        showLog = box.addButton(QStringLiteral("Show Log"), QMessageBox::ActionRole);
        showLog->setObjectName(QStringLiteral("ShowLog"));
        showLog->setAccessibleName(QStringLiteral("Show Log"));
    }
    box.exec();
    --openBoxes_;
    if (showLog && box.clickedButton() == showLog) ShowRunLog(run_.RunLogFile());
}

void TOutPut_form::ShowRunLog(const QString& path) {
    QFile file(path);
    const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : file.errorString();
    QDialog view(this);
    view.setObjectName(QStringLiteral("RunLogView"));
    view.setWindowTitle(QStringLiteral("Log - ") + QFileInfo(path).fileName());
    auto* layout = new QVBoxLayout(&view);
    auto* where = new QLabel(path, &view);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* lines = new QPlainTextEdit(text, &view);
    lines->setObjectName(QStringLiteral("RunLogText"));
    lines->setAccessibleName(QStringLiteral("Log"));
    lines->setReadOnly(true);
    lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines->moveCursor(QTextCursor::End);
    auto* close = new QPushButton(QStringLiteral("Close"), &view);
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, &view, &QDialog::accept);
    layout->addWidget(where);
    layout->addWidget(lines, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
    view.resize(620, 400);
    view.exec();
}

void TOutPut_form::RunEnded() {
    Main_Gauge->repaint();
    Gauge->repaint();
    ShowRunning(false);
    back_button->setEnabled(false);
    if (RestoreApplication) RestoreApplication();
    Timer2.start();
}

void TOutPut_form::AfterDoneAnswered(const AfterDoneResult& result) {
    if (result.Ok) return;
    const QString folder =
        shell_.LastOutputFile.isEmpty() ? afterDoneFolder_ : QFileInfo(shell_.LastOutputFile).absolutePath();
    ShowMessage({RunMessageStyle::Tips, AfterDoneFailureText(afterDoneIndex_, result.Error, QDir::toNativeSeparators(folder))});
}

void TOutPut_form::Timer2Timer() {
    // A warning about a failed file is still open: the end waits for it.
    if (openBoxes_ > 0) {
        Timer2.start(50);
        return;
    }
    Timer2.setInterval(1);
    Restore();
    run_.Stop();
    ShowCompletion();
    close();
}

}  // namespace corvane
