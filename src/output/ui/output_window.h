#pragma once
// TOutPut_form ("Output Process"): the output profile's controls and, once
// Run is pressed, the progress of the conversion run with Run/Pause, Cancel
// and Background. The window only reads its controls into an OutputProfile
// and shows what the output module decides: ComboBox_formatChange rebuilds
// the lists, BatchRun builds and runs the tasks, after_done ends the run.
//
// The main window opens it modally (RUN) and lends it the tray: the
// window's signals carry the tray picture, hint and Pause caption; the
// program's shell wires both ways, since only it knows the main window.

#include "app/job_list.h"
#include "app/shell_state.h"
#include "widgets/window_base.h"
#include "output/batch_run.h"
#include "output/output_profile.h"
#include "platform/sound_player.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace corvane {

struct Design;
class FFEncoder;
class LogSink;
class SilentWaveGenerator;
class SystemActions;

// The hint of the VBR box, one line per entry, an empty entry for an empty
// line.
const QStringList& VbrHintLines();

class TOutPut_form : public TSkinWindow {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 640;
    static constexpr int kClientHeight = 580;

    // Everything given must outlive the window. The design is the live one
    // the editors change; the encoder is the program's run encoder.
    TOutPut_form(ShellState& shell, Jobs& jobs, Design& design, FFEncoder& encoder, SilentWaveGenerator& silentTracks,
                 SystemActions& system, QWidget* parent = nullptr);
    ~TOutPut_form() override;

    // The log whose lines are shown when the encoder refuses an output.
    void SetLogSink(LogSink* sink);

    // The After Done choice (0..5); by default "Open Destination Folder".
    std::function<int()> AfterDoneIndex;
    // After Done "Exit": ends the program (the main window's delayed close).
    std::function<void()> CloseProgram;
    // The folder dialog of the browse button: the chosen folder, or empty.
    std::function<QString(const QString& start)> ChooseFolder;
    // Brings the application back from the tray (or from minimised).
    std::function<void()> RestoreApplication;
    // Puts the application into the tray, or minimises it where no tray
    // exists.
    std::function<void()> MinimiseApplication;
    // Empties the main window's log before a run builds its tasks.
    std::function<void()> ClearLog;
    // The file dialog of the recipient list's Load button; by default the
    // desktop's.
    std::function<QString()> ChooseRecipientFile;

    // Profile controls.
    QComboBox* ComboBox_format = nullptr;
    QComboBox* Video_Encoder = nullptr;
    QComboBox* cboFrameSize = nullptr;
    QComboBox* VideoBitrate = nullptr;
    QCheckBox* VBR_CHECK = nullptr;
    QComboBox* Quality = nullptr;  // "Quality:" beside VBR
    QComboBox* grpFrameRate = nullptr;
    QComboBox* grpAspectRatio = nullptr;
    QComboBox* Norm = nullptr;
    QComboBox* grpAudioChannels = nullptr;
    QComboBox* AudioBitrate = nullptr;
    QComboBox* Audio_Encoder = nullptr;
    QComboBox* Audio_SampleRate = nullptr;
    QComboBox* AudioVolume = nullptr;
    QCheckBox* text_check = nullptr;
    QRadioButton* RadioButton1 = nullptr;  // "Original Folder(s)"
    QRadioButton* RadioButton2 = nullptr;  // "To New Folder"
    QLineEdit* Edit1 = nullptr;            // destination folder
    QPushButton* browse_button = nullptr;

    // Progress.
    QProgressBar* Gauge = nullptr;       // "Current Progress:"
    QProgressBar* Main_Gauge = nullptr;  // "Total Progress:"
    QLabel* Label20 = nullptr;           // clip line
    QLabel* Label19 = nullptr;           // remaining time
    QLabel* Label16 = nullptr;           // elapsed time (never shown; feeds the tray hint)
    QListWidget* FileStates = nullptr;   // each file of the run and what became of it
    QPushButton* run_button = nullptr;
    QPushButton* pause = nullptr;
    QPushButton* QuenButton2 = nullptr;  // Cancel
    QPushButton* back_button = nullptr;  // Background
    QPushButton* recipients_button = nullptr;  // "Recipients…": the list of the run's recipients
    QLabel* RecipientCount = nullptr;          // "12 recipients"; empty without a list
    QTimer Timer2;                       // completion

    // Handlers.
    void FormActivate();
    void ComboBox_formatChange();
    void VBR_CHECKClick();
    void DestinationClick();
    void browse_buttonClick();
    void run_buttonClick();
    void pauseClick();
    void QuenButton2Click();
    void back_buttonClick();
    void recipients_buttonClick();
    // False keeps the window open.
    bool FormCloseQuery();
    void FormClose();
    void Timer2Timer();
    // The tray menu's items while this window runs: Pause/Resume, and Exit
    // (true when the program is to close).
    void Pause1Click();
    bool Exit2Click();
    // "Open Window" and a double click on the tray icon.
    void OpenWindow1Click();

    // The design has nothing to draw: RUN asks whether to convert anyway.
    bool DesignIsEmpty() const;
    // The thread priority of the options (ThreadMode) on the run encoder.
    void ApplyThreadPriority();

    const OutputProfile& profile() const { return profile_; }
    BatchRun& run() { return run_; }
    bool WindowPrimed() const { return windowPrimed_; }

signals:
    // The tray picture (0..10) and hint of the run's total progress.
    void trayProgress(int image, const QString& hint);
    // The run paused or went on: the tray item reads "Resume" or "Pause".
    void pausedChanged(bool paused);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void ShowProfile();
    void ReadList(QComboBox* box, ChoiceList& list);
    void SetProfileControlsEnabled(bool on);
    // Quality and the video bit rate only where they mean something for the
    // format and encoder (QualityApplies, VideoBitrateApplies).
    void ShowListRules();
    void ShowListRules(bool on);
    void ShowDisplay();
    void ShowRunning(bool running);
    void RunEnded();
    void FileFinished(const QString& outputFile);
    // The list's line of task k (-1: every line) from the run's records.
    void ShowFileStates(int task);
    // The end of the run: the summary line with "Show Log", unless every
    // file was converted and an After Done action follows.
    void ShowCompletion();
    void ShowRunLog(const QString& path);
    void ShowRecipientCount();
    void AfterDoneAnswered(const AfterDoneResult& result);
    void ShowMessage(const RunMessage& message);
    bool AskToStop(const QString& text);
    void Restore();

    ShellState& shell_;
    Jobs& jobs_;
    Design& design_;
    FFEncoder& encoder_;
    SystemActions& system_;
    BatchRun run_;
    SoundPlayer sound_;
    OutputProfile profile_;
    bool windowPrimed_ = false;
    bool building_ = false;
    bool filling_ = false;  // the lists are being filled from the profile
    int openBoxes_ = 0;     // message boxes shown by the run, still open
    int afterDoneIndex_ = 2;
    QString afterDoneFolder_;  // the folder After Done opens
};

}  // namespace corvane
