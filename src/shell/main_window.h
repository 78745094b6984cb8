#pragma once
// TForm1: the main window. The left half holds the job list and its
// commands, the right half the preview stage with its transport and the
// watermark tools. Every control keeps its name; command states follow the
// situations of the job list (see ApplyCommandStates).

#include "app/add_report.h"
#include "app/job_adding.h"
#include "app/job_list.h"
#include "app/launch_request.h"
#include "app/main_layout.h"
#include "app/shell_state.h"
#include "layers/design.h"
#include "media/ff_player.h"
#include "output/run_log.h"
#include "shell/job_list_view.h"
#include "shell/preview_display.h"
#include "widgets/picture_button.h"
#include "widgets/skin.h"

#include <QAction>
#include <QActionGroup>
#include <QDateTime>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>

namespace corvane {

struct MediaRequirements;
class FFDecoder;
class SystemActions;
class TForm15;
class TOutPut_form;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 837;
    static constexpr int kClientHeight = 520;

    // shell, jobs, decoder and the live design outlive the window.
    TForm1(ShellState& shell, Jobs& jobs, FFDecoder& decoder, Design& design, QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up work of the window, in order: data folder, file drops, flags,
    // the media check, the snapshot format. False when the media check failed:
    // the message has been shown and the program must end.
    bool FormCreate(const MediaRequirements& needs);
    void FormShow();
    void FormCloseQuery();

    // Windows the main window opens; set by the program after creating them.
    QDialog* ABOUT_Form = nullptr;
    QDialog* INFO_form = nullptr;
    QDialog* ADD_TEXT_Form = nullptr;
    QDialog* ADD_IMAGE_FORM = nullptr;
    QDialog* ADD_SIGN_FORM = nullptr;
    QDialog* effect_form = nullptr;
    QDialog* option_form = nullptr;
    TForm15* Form15 = nullptr;  // the tip after a snapshot

    // What the options dialog offers the main window (set by the program):
    // choose After Done item k in its list, and its check-now action.
    std::function<void(int)> SetAfterDoneIndex;
    std::function<void(QObject* sender)> CheckNow;

    // The desktop: file manager requests, opening a URL (the help guide),
    // choosing a folder, the clock of snapshot names, whether a tray host
    // exists. The program and the tests set these; defaults are the real ones.
    SystemActions* systemActions = nullptr;
    std::function<bool(const QUrl&)> OpenUrl;
    std::function<QString(const QString& startFolder)> BrowseSnapshotFolder;
    std::function<QDateTime()> Now;
    std::function<bool()> TrayAvailable;

    // The preview player; its hook draws the live design into every frame.
    FFPlayer Player;

    // Controls, by their names.
    QMenuBar* mainMenuBar = nullptr;
    TQuenButton* ADD_Button = nullptr;
    TQuenButton* DELETE_Button = nullptr;
    TQuenButton* clear_button = nullptr;
    TJobListView* jobListView = nullptr;
    QScrollBar* jobListScrollBar = nullptr;
    TQuenButton* openOutputFolderButton = nullptr;  // Open Output Folder
    TQuenButton* latestVersionButton = nullptr;  // Check Latest Version
    TQuenButton* settingButton = nullptr;  // Setting
    TPreviewDisplay* Display = nullptr;
    QLabel* JD_WIDTH = nullptr;
    TQuenButton* JD_Button = nullptr;
    TQuenButton* Play_Button = nullptr;
    TQuenButton* Pause_Button = nullptr;
    TQuenButton* Stop_Button = nullptr;
    TQuenButton* snap_button = nullptr;
    TQuenButton* snot_button = nullptr;
    TQuenButton* EFFECT_BUTTON = nullptr;
    TQuenButton* SOUND_button = nullptr;
    TQuenButton* Mute_button = nullptr;
    QLabel* AUDIO_WIDTH = nullptr;
    TQuenButton* AUDIO_JD = nullptr;
    TQuenButton* ADD_TEXT_BUTTON = nullptr;
    TQuenButton* ADD_IMAGE_BUTTON = nullptr;
    TQuenButton* ADD_SIGN_BUTTON = nullptr;
    TQuenButton* RUN_Button = nullptr;
    QPlainTextEdit* logText = nullptr;
    QTimer Timer_close;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QVector<QIcon> Tray_icon;  // progress in tenths, 0..10

    // Menu bar.
    QMenu* fileMenu = nullptr;
    QAction* addFilesAction = nullptr;  // "Add Files"
    QAction* AddFolder1 = nullptr;
    QAction* FileInformation1 = nullptr;
    QAction* StartWatermarking1 = nullptr;
    QAction* designSeparator = nullptr;
    QAction* openDesignAction = nullptr;   // "Open Watermark..."
    QAction* saveDesignAction = nullptr;   // "Save Watermark As..."
    QAction* fileMenuSeparator = nullptr;
    QAction* Close2 = nullptr;
    QMenu* editMenu = nullptr;
    QAction* Remove1 = nullptr;
    QAction* Clear1 = nullptr;
    QAction* editMenuSeparator = nullptr;
    QAction* AddText1 = nullptr;
    QAction* AddImage1 = nullptr;
    QAction* AddShape1 = nullptr;
    QMenu* toolsMenu = nullptr;  // "Tools"
    QAction* Option1 = nullptr;
    QMenu* AfterDone1 = nullptr;
    QActionGroup* AfterDoneGroup = nullptr;
    QAction* NoActions1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* OpenDestinationFolder1 = nullptr;
    QAction* ExitandOpenDestinationFolder1 = nullptr;
    QAction* RestartComputer1 = nullptr;
    QAction* ShutDown1 = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* HelpContent1 = nullptr;
    QAction* Support1 = nullptr;
    QAction* ProductPage1 = nullptr;
    QAction* CheckforUpgrades1 = nullptr;
    QAction* About1 = nullptr;

    // Context menu of the job list, snapshot menu and tray menu.
    QMenu* jobListMenu = nullptr;
    QAction* Preview1 = nullptr;
    QAction* listMenuSeparator = nullptr;
    QAction* AddText2 = nullptr;
    QAction* AddImage2 = nullptr;
    QAction* AddShape2 = nullptr;
    QAction* Convertto1 = nullptr;
    QMenu* snap_menu = nullptr;
    QAction* Jpeg1 = nullptr;
    QAction* Bmp1 = nullptr;
    QAction* Selectoutputfolder1 = nullptr;
    QAction* Openoutputfolder1 = nullptr;
    QMenu* trayMenu = nullptr;
    QAction* OpenWindow1 = nullptr;
    QAction* Pause1 = nullptr;
    QAction* Exit2 = nullptr;

    // Commands of the window.
    void Close2Click();
    void About1Click();
    void Support1Click();
    void ProductPage1Click();
    void QuenButton3Click();
    void Timer_closeTimer();
    void TrayIcon1MouseDown();
    void TrayIcon1MouseUp(const QPoint& screenPos);
    void FFLogger1Log(const QString& line);
    void ADD_TEXT_BUTTONClick();
    void ADD_IMAGE_BUTTONClick();
    void ADD_SIGN_BUTTONClick();
    void EFFECT_BUTTONClick();
    void QuenButton1Click();
    void QuenButton2Click();
    void CheckforUpgrades1Click();
    void HelpContent1Click();
    // After Done item k (0..5) chosen in the menu / chosen in the options list.
    void AfterDoneItemClick(int k);
    void AfterDoneIndexChanged(int k);

    // Designs on disk. Both report a failure in a "Tips" box; opening
    // replaces the live design only when the whole file loaded.
    void OpenWatermarkClick();
    void SaveWatermarkAsClick();
    bool OpenDesignFile(const QString& path);
    bool SaveDesignFile(const QString& path);

    // Files and a design from the command line, this start's or a later one's.
    void OpenLaunchRequest(const LaunchRequest& request);

    // The preview.
    // The preview picture on the whole screen (a frameless window of its
    // own, still playing), or back in its place. Only while the panel shows:
    // it is hidden while the player is stopped.
    void ShowPreviewFullScreen(bool on);
    bool PreviewIsFullScreen() const;
    void Play_ButtonClick();
    void Pause_ButtonClick();
    void Stop_ButtonClick();
    void FFPlayerState(PlayState state);
    void FFPlayerFileOpen(std::int64_t durationUs);
    void FFPlayerPosition(std::int64_t positionUs);
    void FFPlayerVideoHook(QImage& frame, std::int64_t ptsUs);
    void JD_ButtonMouseDown(const QPoint& screenPos);
    void JD_ButtonMouseMove(const QPoint& screenPos);
    void JD_ButtonMouseUp();
    void AUDIO_JDMouseDown(const QPoint& screenPos);
    void AUDIO_JDMouseMove(const QPoint& screenPos);
    void AUDIO_JDMouseUp();
    // A press on a bar's groove beside its knob brings the knob's centre
    // there, as a drag to that place would; the press then drags on.
    void SeekGroovePress(const QPoint& screenPos, int x);
    void VolumeGroovePress(const QPoint& screenPos, int x);
    void SOUND_buttonClick();
    void Mute_buttonClick();
    void snap_buttonClick();
    void snot_buttonClick();
    void Jpeg1Click();
    void Bmp1Click();
    void Selectoutputfolder1Click();
    void Openoutputfolder1Click();
    // Opens the folder through the desktop, or says where it is.
    void OpenFolderOrSay(const QString& folder);
    // Opens the address with the desktop's handler (OpenUrl when set), or
    // says what could not be opened and where it is.
    void OpenUrlOrSay(const QUrl& url, const QString& what);

    // The job list: adding, selecting, removing, the information window.
    void ADD_ButtonClick();
    void AddFolder1Click();
    // The work after the dialog (or the drop) chose what to add.
    void AddChosenFiles(const QStringList& paths);
    void AddChosenFolder(const QString& folder);
    void DroppedFiles(const QStringList& paths);
    void PaintBox1MouseDown(QMouseEvent* event);
    void PaintBox1MouseUp(QMouseEvent* event);
    // Selects row index as a press on it does (the keyboard's Up and Down).
    void SelectRow(int index);
    void DELETE_ButtonClick();
    void Clear1Click();
    void FileInformation1Click();
    // Moves the list by one wheel step; delta as the wheel reports it.
    void ListWheel(int delta);
    // The file dialog of Add Video, set up with the video filters.
    QFileDialog* MakeAddFilesDialog();
    // Shows the reports of one add, then the state after every add.
    void ShowReports(const AddReport& report);
    void AfterAdd();
    // Stops the preview without waiting (selection changes, editors, a run).
    std::function<void()> StopPreview;

    // Where everything sits at the window's current size.
    const MainLayout& layout() const { return layout_; }

    ShellState& shell() { return shell_; }
    Design& design() { return design_; }
    bool firstShow() const { return firstShow_; }

    // ---- The run (main_window_run.cpp) ----
    // Each row shows, and reads out, what the run does with its file (task
    // k is job k; a list that changed since is left alone).
    void ShowRunStates(const std::vector<FileRecord>& files, int task);

    // RUN opens the output window modally; AttachOutputWindow sets these
    // hooks, so that the main window's own code never reaches into the
    // output module.
    QDialog* OutPut_form = nullptr;
    std::function<bool()> RunDesignIsEmpty;  // nothing to draw: ask before converting
    std::function<void()> PrepareRun;        // the options' thread priority on the encoder
    std::function<void()> RunPauseToggle;    // tray "Pause" / "Resume"
    std::function<bool()> RunExit;           // tray "Exit"; true when the program is to close
    std::function<void()> RunOpenWindow;     // brings the output window back
    void RUN_ButtonClick();
    void Pause1Click();
    void Exit2Click();
    void OpenWindow1Click();
    void TrayIcon1DblClick();
    // The run's total progress in the tray: picture 0..10 and hint.
    void ShowRunTray(int image, const QString& hint);
    // The tray item reads "Resume" while the run is paused, else "Pause".
    void ShowRunPaused(bool paused);
    // Background: the program goes to the tray when a tray host exists, else
    // an ordinary minimise, so that the window can always be reached again;
    // and comes back.
    void MinimiseToTray();
    void RestoreFromTray();
    // The After Done menu's choice, 0..5.
    int AfterDoneIndex() const;
    // Connects RUN, the menu items that start a run and the tray menu.
    void ConnectRun();
    // ---- end of the run ----

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void BuildControls();
    void ConnectPreview();
    void ConnectCommands();
    // Mnemonics, shortcuts, their tool tips and the Tab order.
    void SetUpKeyboard();
    // Space: Play or Pause, whichever shows.
    void PlayPauseKey();
    void OpenEditor(QDialog* editor);
    // Puts every control where the layout for the current size says, keeps
    // each knob's share of its bar, and paints the background anew.
    void ApplyLayout();
    void SetSeekKnob(int left);
    void SetVolumeKnob(int left);
    // The seek knob dragged to left: the picture follows with key frames.
    void DragSeekKnobTo(int left);
    void DragVolumeKnobTo(int left);

    // Runs one add: busy cursor, the loop, the reports, the state after it.
    void RunAdd(const std::function<void(AddReport&, const AddHooks&)>& loop);
    void SetJobCommands(bool on);

    ShellState& shell_;
    Jobs& jobs_;
    FFDecoder& decoder_;
    Design& design_;
    MainLayout layout_;
    bool dragSeeked_ = false;  // the current seek drag moved the picture
    // The knob a press on a groove drags until the release, if any.
    enum class GrooveDrag { None, Seek, Volume } grooveDrag_ = GrooveDrag::None;
    bool adding_ = false;
    QImage background_;
    bool firstShow_ = true;
};

// Connects the main window's RUN, tray menu and tray icon to the output
// window, and the run's tray display to the main window.
void AttachOutputWindow(TForm1& form, TOutPut_form& output);

}  // namespace corvane
