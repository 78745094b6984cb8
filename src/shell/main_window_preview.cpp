// The main window's preview: play, pause and stop, the player's events, the
// seek and volume knobs, mute, and snapshots with their menu.
#include "app/clock.h"
#include "app/output_folder.h"
#include "app/preview_knobs.h"
#include "app/snapshot.h"
#include "effects/effects.h"
#include "app/job_fields.h"
#include "layers/compose.h"
#include "platform/system_actions.h"
#include "shell/main_window.h"
#include "shell/snapshot_tip.h"
#include "widgets/message_boxes.h"
#include "widgets/window_base.h"

#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>

#include <cstdio>
#include <utility>

namespace corvane {

// Wires the player's signals to the window's handlers and routes every preview button and menu
// click through RunHandler. It also connects the drag signals of both knobs and sets up full
// screen. StopPreview, which the job commands call, is set here.
void TForm1::ConnectPreview() {
    connect(&Player, &FFPlayer::State, this, [this](PlayState s) { FFPlayerState(s); });
    connect(&Player, &FFPlayer::FileOpen, this, [this](std::int64_t d) { FFPlayerFileOpen(d); });
    connect(&Player, &FFPlayer::Position, this, [this](std::int64_t p) { FFPlayerPosition(p); });
    // Runs on the player's video thread; touches nothing of the window.
    Player.SetVideoHook([this](QImage& frame, std::int64_t pts) { FFPlayerVideoHook(frame, pts); });
    // Until this line runs StopPreview is empty, so the job commands skip stopping the player.
    StopPreview = [this] { Player.Stop(false); };

    // A generic lambda, so buttons' clicked signals and actions' triggered signals share one
    // helper; each handler is a member pointer called inside RunHandler.
    const auto click = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, [this, handler] { RunHandler(this, [this, handler] { (this->*handler)(); }); });
    };
    click(Play_Button, &TQuenButton::clicked, &TForm1::Play_ButtonClick);
    // The context menu's Preview item uses the same handler as the Play button.
    click(Preview1, &QAction::triggered, &TForm1::Play_ButtonClick);
    click(Pause_Button, &TQuenButton::clicked, &TForm1::Pause_ButtonClick);
    click(Stop_Button, &TQuenButton::clicked, &TForm1::Stop_ButtonClick);
    click(SOUND_button, &TQuenButton::clicked, &TForm1::SOUND_buttonClick);
    click(Mute_button, &TQuenButton::clicked, &TForm1::Mute_buttonClick);
    click(snap_button, &TQuenButton::clicked, &TForm1::snap_buttonClick);
    click(snot_button, &TQuenButton::clicked, &TForm1::snot_buttonClick);
    click(Jpeg1, &QAction::triggered, &TForm1::Jpeg1Click);
    click(Bmp1, &QAction::triggered, &TForm1::Bmp1Click);
    click(Selectoutputfolder1, &QAction::triggered, &TForm1::Selectoutputfolder1Click);
    click(Openoutputfolder1, &QAction::triggered, &TForm1::Openoutputfolder1Click);

    // Knob drags use screen coordinates, because widget-local positions would shift as the knob
    // moves under the cursor and the deltas would be wrong.
    const auto screenPos = [](QMouseEvent* e) { return e->globalPosition().toPoint(); };
    connect(JD_Button, &TQuenButton::mousePressed, this,
            [=, this](QMouseEvent* e) { JD_ButtonMouseDown(screenPos(e)); });
    connect(JD_Button, &TQuenButton::mouseMoved, this, [=, this](QMouseEvent* e) { JD_ButtonMouseMove(screenPos(e)); });
    connect(JD_Button, &TQuenButton::mouseReleased, this, [this](QMouseEvent*) { JD_ButtonMouseUp(); });
    connect(AUDIO_JD, &TQuenButton::mousePressed, this, [=, this](QMouseEvent* e) { AUDIO_JDMouseDown(screenPos(e)); });
    connect(AUDIO_JD, &TQuenButton::mouseMoved, this, [=, this](QMouseEvent* e) { AUDIO_JDMouseMove(screenPos(e)); });
    connect(AUDIO_JD, &TQuenButton::mouseReleased, this, [this](QMouseEvent*) { AUDIO_JDMouseUp(); });

    // The picture on the whole screen and back: a double click on it, F11
    // in the window, and Esc or F11 in the full-screen view.
    Display->setAccessibleDescription(QStringLiteral("Double-click or F11: full screen"));
    // A double click toggles in both directions: into full screen from the window, and back from
    // the full-screen view.
    connect(Display, &TPreviewDisplay::doubleClicked, this, [this] { ShowPreviewFullScreen(!PreviewIsFullScreen()); });
    connect(Display, &TPreviewDisplay::leaveFullScreen, this, [this] { ShowPreviewFullScreen(false); });
    // The player fits its pictures to the shown size, whatever makes it change.
    connect(Display, &TPreviewDisplay::resized, this, [this](QSize shown) { Player.SetScreenSize(shown); });
    auto* fullScreen = new QShortcut(QKeySequence(Qt::Key_F11), this);
    fullScreen->setObjectName(QStringLiteral("fullScreenShortcut"));
    // While the view has not become the active window yet, F11 still reaches
    // the main window: the key toggles, wherever it lands.
    connect(fullScreen, &QShortcut::activated, this, [this] { ShowPreviewFullScreen(!PreviewIsFullScreen()); });
}

// Full screen has no separate flag: it is exactly the state where Display is a top-level window.
bool TForm1::PreviewIsFullScreen() const { return Display->isWindow(); }

void TForm1::ShowPreviewFullScreen(bool on) {
    // Asking for the state already in effect does nothing.
    if (on == PreviewIsFullScreen()) return;
    if (on) {
        // There is no full screen while no picture is shown.
        if (!Display->isVisible()) return;
        // The main window's screen is taken before reparenting, so the view opens on the screen
        // the window is on.
        QScreen* where = screen();
        // Its own frameless window: the same sink, so the player goes on
        // presenting into it without noticing.
        Display->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
        Display->setWindowTitle(windowTitle() + QStringLiteral(" - Preview"));
        Display->setFocusPolicy(Qt::StrongFocus);
        // Without a known screen, placement is left to the window system.
        if (where) Display->setGeometry(where->geometry());
        Display->showFullScreen();
        Display->activateWindow();
        Display->setFocus(Qt::OtherFocusReason);
    } else {
        // setParent hides a widget, so its visibility is saved before the call and restored
        // afterwards.
        const bool shown = Display->isVisible();
        Display->setParent(this, Qt::Widget);
        Display->setFocusPolicy(Qt::NoFocus);
        // Returns the view to its place in the window layout.
        Display->setGeometry(layout_.preview);
        // Back under the knobs and buttons that overlap nothing of it, but
        // in the stacking order it had: first among the stage's children.
        Display->stackUnder(JD_WIDTH);
        Display->setVisible(shown);
        // Hands the keyboard back to the main window.
        activateWindow();
    }
    // A hidden panel hears of its new size only when shown again.
    Player.SetScreenSize(Display->PixelSize());
}

// Runs on the video thread and changes the frame in place before it is shown.
void TForm1::FFPlayerVideoHook(QImage& frame, std::int64_t ptsUs) {
    // Layers under the design's lock, then the effects unless they are busy
    // elsewhere (the frame is then shown without them).
    ComposeFrame(design_, frame, ptsUs, PlayerEffects());
}

void TForm1::Play_ButtonClick() {
    // Does nothing unless a valid job is selected.
    if (jobs_.CurrentJob < 0 || jobs_.CurrentJob >= static_cast<int>(jobs_.JobList.size())) return;
    const TList_item& job = jobs_.JobList[static_cast<std::size_t>(jobs_.CurrentJob)];
    // If the same file is still open with at least one stream, playback resumes where it stopped;
    // otherwise the file is opened again from the start.
    if (Player.FileName() == job.FileName && (Player.CurrentVideoStream() >= 0 || Player.CurrentAudioStream() >= 0)) {
        Player.Resume();
    } else {
        Player.Stop(true);
        Player.SetScreenSize(QSize(0, 0));
        // If the file cannot be opened, a tip is shown and the volume is not set.
        if (!Player.Open(job.FileName, Display, Display->PixelSize())) {
            ShowTips(this, QStringLiteral("Can not play \"%1\".").arg(job.DisplayName));
            return;
        }
        // The aspect ratio comes from the job's size, for example 1920/1080 = 1.78; a zero height
        // gives 0 instead of dividing by zero.
        Player.SetAspectRatio(job.Height != 0 ? static_cast<float>(job.Width) / static_cast<float>(job.Height) : 0.0F);
        // Text fields show this job's values (the editors draw with them too).
        const std::lock_guard<std::mutex> lock(design_.Mutex);
        design_.Fields = PreviewFieldValues(job, jobs_.CurrentJob + 1, QDateTime::currentDateTime(), shell_.Recipients);
    }
    // The volume is applied from the knob's current x on both paths, so a resumed file picks up
    // knob changes made while it was paused.
    Player.SetAudioVolume(VolumeForKnob(AUDIO_JD->x(), layout_.volumeBar));
    Player.SetVideoHookBitsPixel(32);
}

void TForm1::Pause_ButtonClick() { Player.Pause(); }

void TForm1::Stop_ButtonClick() { Player.Stop(false); }

void TForm1::FFPlayerState(PlayState state) {
    switch (state) {
    // While playing, Pause takes Play's place, and Stop and snapshots become available.
    case PlayState::psPlay:
    case PlayState::psResume:
        Pause_Button->show();
        Play_Button->hide();
        Stop_Button->setEnabled(true);
        Display->show();
        snap_button->setEnabled(true);
        break;
    // Pause and step show Play again but leave Stop and the snapshot button enabled, so a paused
    // frame can still be saved.
    case PlayState::psPause:
    case PlayState::psStep:
    // At the end the last frame stays and Play starts the file again, so
    // Play is what the user must see there.
    case PlayState::psEnd:
        Pause_Button->hide();
        Play_Button->show();
        break;
    case PlayState::psStop:
        // Leaving full screen comes first, so the view is back in the window before it is hidden
        // and cleared.
        ShowPreviewFullScreen(false);
        Display->hide();
        Display->Clear();
        Play_Button->setEnabled(true);
        Play_Button->show();
        Pause_Button->hide();
        Stop_Button->setEnabled(false);
        snap_button->setEnabled(false);
        SetSeekKnob(layout_.seekBar.knobLeft);
        break;
    }
}

// The duration is kept for converting between knob positions and times.
void TForm1::FFPlayerFileOpen(std::int64_t durationUs) { shell_.VideoDuration = durationUs; }

void TForm1::FFPlayerPosition(std::int64_t positionUs) {
    // While any knob is held (both knobs share MouseIsDown), playback positions do not move the
    // seek knob, so it cannot jump away from the cursor.
    if (shell_.MouseIsDown) return;
    SetSeekKnob(SeekKnobLeftFor(positionUs, shell_.VideoDuration, layout_.seekBar));
}

void TForm1::SetSeekKnob(int left) {
    const KnobBar& bar = layout_.seekBar;
    JD_Button->move(left, JD_Button->y());
    // The fill runs from fillLeft to the knob and never goes below zero width; with fillLeft 10
    // and left 8 the width is 0.
    JD_WIDTH->setGeometry(bar.fillLeft, JD_WIDTH->y(), std::max(0, left - bar.fillLeft), JD_WIDTH->height());
    // For screen readers: the time the knob stands for, in seconds.
    const std::int64_t duration = std::max<std::int64_t>(shell_.VideoDuration, 0);
    const std::int64_t at = SeekTargetFor(left, duration, bar);
    // Microseconds are truncated to whole seconds: 90,500,000 becomes 90.
    JD_Button->setAccessibleSlider(0, static_cast<int>(duration / 1'000'000));
    JD_Button->setAccessibleValue(static_cast<int>(at / 1'000'000), FormatClock(at));
}

void TForm1::SetVolumeKnob(int left) {
    const KnobBar& bar = layout_.volumeBar;
    AUDIO_JD->move(left, AUDIO_JD->y());
    AUDIO_WIDTH->setGeometry(bar.fillLeft, AUDIO_WIDTH->y(), std::max(0, left - bar.fillLeft), AUDIO_WIDTH->height());
    // The percentage is relative to kVolumeAtRest, so a knob at that volume reads 100%.
    const int percent = VolumeForKnob(left, bar) * 100 / kVolumeAtRest;
    AUDIO_JD->setAccessibleValue(percent, QString::number(percent) + QLatin1Char('%'));
}

void TForm1::JD_ButtonMouseDown(const QPoint& screenPos) {
    shell_.MouseIsDown = true;
    shell_.LastMouseX = screenPos.x();
    // The flag is cleared so that a press with no movement does not seek on release.
    dragSeeked_ = false;
}

void TForm1::JD_ButtonMouseMove(const QPoint& screenPos) {
    if (!shell_.MouseIsDown) return;
    const KnobBar& bar = layout_.seekBar;
    // The knob moves by the cursor's screen-x change since the last event, bounded between
    // knobLeft - 1 and End(); LastMouseX then moves on, so each event adds only its own step.
    const int left = DraggedLeft(JD_Button->x(), screenPos.x() - shell_.LastMouseX, bar.knobLeft - 1, bar.End());
    shell_.LastMouseX = screenPos.x();
    DragSeekKnobTo(left);
}

void TForm1::DragSeekKnobTo(int left) {
    SetSeekKnob(left);
    shell_.SeekTarget = SeekTargetFor(left, shell_.VideoDuration, layout_.seekBar);
    // Playback is paused for the drag and resumed on release, but only if it was playing when the
    // drag began.
    if (!Player.Paused()) {
        Player.Pause();
        shell_.ResumeAfterDrag = true;
    }
    // While the knob moves a key frame near the target is enough; the exact
    // frame follows on release.
    Player.Seek(shell_.SeekTarget, FFPlayer::SeekMode::KeyFrame);
    // Marks that this drag seeked, so the release knows to follow with an exact seek.
    dragSeeked_ = true;
}

void TForm1::JD_ButtonMouseUp() {
    shell_.MouseIsDown = false;
    const bool hasStream = Player.CurrentVideoStream() >= 0 || Player.CurrentAudioStream() >= 0;
    // The exact seek happens only when the drag actually moved and a stream is open.
    if (dragSeeked_ && hasStream) Player.Seek(shell_.SeekTarget, FFPlayer::SeekMode::Exact);
    dragSeeked_ = false;
    if (shell_.ResumeAfterDrag) {
        Player.Resume();
        shell_.ResumeAfterDrag = false;
    }
    // With nothing open, the knob snaps back to the start of the bar.
    if (!hasStream) SetSeekKnob(layout_.seekBar.knobLeft);
}

void TForm1::AUDIO_JDMouseDown(const QPoint& screenPos) {
    shell_.MouseIsDown = true;
    shell_.LastMouseX = screenPos.x();
}

void TForm1::AUDIO_JDMouseMove(const QPoint& screenPos) {
    if (!shell_.MouseIsDown) return;
    const KnobBar& bar = layout_.volumeBar;
    const int left = DraggedLeft(AUDIO_JD->x(), screenPos.x() - shell_.LastMouseX, bar.knobLeft - 1, bar.End());
    shell_.LastMouseX = screenPos.x();
    DragVolumeKnobTo(left);
}

void TForm1::DragVolumeKnobTo(int left) {
    SetVolumeKnob(left);
    // Volume changes are applied live while the knob moves.
    Player.SetAudioVolume(VolumeForKnob(left, layout_.volumeBar));
}

// A press in the groove acts as a press on the knob followed by a jump to the press point, so
// further moves drag from there.
void TForm1::SeekGroovePress(const QPoint& screenPos, int x) {
    JD_ButtonMouseDown(screenPos);
    DragSeekKnobTo(layout_.seekBar.LeftForPress(x, JD_Button->width()));
}

void TForm1::VolumeGroovePress(const QPoint& screenPos, int x) {
    AUDIO_JDMouseDown(screenPos);
    DragVolumeKnobTo(layout_.volumeBar.LeftForPress(x, AUDIO_JD->width()));
}

void TForm1::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QPoint screenPos = event->globalPosition().toPoint();
    // grooveDrag_ records which groove was pressed, so later moves and the release reach that
    // knob's handlers; the seek groove is checked first.
    grooveDrag_ = GrooveDrag::None;
    if (event->button() == Qt::LeftButton) {
        if (JD_Button->isVisible() && layout_.seekGroove.contains(at)) {
            grooveDrag_ = GrooveDrag::Seek;
            SeekGroovePress(screenPos, at.x());
            return;
        }
        if (AUDIO_JD->isVisible() && layout_.volumeGroove.contains(at)) {
            grooveDrag_ = GrooveDrag::Volume;
            VolumeGroovePress(screenPos, at.x());
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void TForm1::mouseMoveEvent(QMouseEvent* event) {
    const QPoint screenPos = event->globalPosition().toPoint();
    if (grooveDrag_ == GrooveDrag::Seek) JD_ButtonMouseMove(screenPos);
    else if (grooveDrag_ == GrooveDrag::Volume) AUDIO_JDMouseMove(screenPos);
    else QWidget::mouseMoveEvent(event);
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
    // The state is reset before dispatch, so it is None whichever handler runs.
    const GrooveDrag drag = std::exchange(grooveDrag_, GrooveDrag::None);
    if (drag == GrooveDrag::Seek) JD_ButtonMouseUp();
    else if (drag == GrooveDrag::Volume) AUDIO_JDMouseUp();
    else QWidget::mouseReleaseEvent(event);
}

void TForm1::AUDIO_JDMouseUp() {
    shell_.MouseIsDown = false;
    // With jobs in the list, release only ends the drag; with an empty list, the knob and fill
    // return to full and the player gets that volume.
    if (!jobs_.JobList.empty()) return;
    const KnobBar& bar = layout_.volumeBar;
    SetVolumeKnob(bar.End());
    AUDIO_WIDTH->setGeometry(layout_.volumeFill);
    Player.SetAudioVolume(VolumeForKnob(bar.End(), bar));
}

void TForm1::SOUND_buttonClick() {
    // Does nothing with an empty list. Otherwise sound is muted: the mute button becomes a Tab
    // stop and takes focus if the sound button had it, so keyboard users keep their place.
    if (jobs_.JobList.empty()) return;
    const bool focused = SOUND_button->hasFocus();
    SOUND_button->hide();
    Mute_button->show();
    Mute_button->setFocusPolicy(Qt::TabFocus);
    if (focused) Mute_button->setFocus(Qt::TabFocusReason);
    Player.SetMute(true);
    AUDIO_JD->hide();
    AUDIO_WIDTH->hide();
}

void TForm1::Mute_buttonClick() {
    // Turns sound back on, passing focus back and showing the volume knob again; does nothing with
    // an empty list.
    if (jobs_.JobList.empty()) return;
    const bool focused = Mute_button->hasFocus();
    SOUND_button->show();
    Mute_button->hide();
    if (focused) SOUND_button->setFocus(Qt::TabFocusReason);
    AUDIO_JD->show();
    AUDIO_WIDTH->show();
    Player.SetMute(false);
}

void TForm1::snap_buttonClick() {
    const QImage frame = Player.CurrentFrame();
    // Saves nothing when the player has no frame.
    if (frame.isNull() || frame.width() == 0) return;
    QString displayName;
    // Without a valid selection the snapshot is saved with an empty name.
    if (jobs_.CurrentJob >= 0 && jobs_.CurrentJob < static_cast<int>(jobs_.JobList.size()))
        displayName = jobs_.JobList[static_cast<std::size_t>(jobs_.CurrentJob)].DisplayName;
    // Now, when set, replaces the system clock; the checked menu item chooses JPEG or BMP.
    const SnapshotOutcome out =
        SaveSnapshot(frame, SnapshotFolder(shell_), displayName, Now ? Now() : QDateTime::currentDateTime(),
                     Jpeg1->isChecked() ? SnapFormat::Jpeg : SnapFormat::Bmp);
    if (!out.Saved) {
        // The detail goes to stderr, while the user sees only a general message.
        if (!out.Error.isEmpty()) std::fprintf(stderr, "corvane: snapshot: %s\n", qPrintable(out.Error));
        ShowTips(this, QStringLiteral("Error, picture has not been saved."));
        return;
    }
    // The tip window appears only when the SnapTips setting is on, which is the default when the
    // setting is absent.
    if (Form15 && shell_.Setup().ReadBool(kSetupSection, QStringLiteral("SnapTips"), true)) {
        CentreOnScreen(Form15);
        Form15->exec();
    }
}

void TForm1::snot_buttonClick() {
    // The menu opens 28 pixels below the top of the snot button.
    snap_menu->popup(mapToGlobal(QPoint(snot_button->x(), snot_button->y() + 28)));
}

void TForm1::Jpeg1Click() {
    // The two format items are kept exclusive by hand, and the choice is stored under Snap.
    Jpeg1->setChecked(true);
    Bmp1->setChecked(false);
    shell_.Setup().WriteString(kSetupSection, QStringLiteral("Snap"), QStringLiteral("JPEG"));
}

void TForm1::Bmp1Click() {
    Bmp1->setChecked(true);
    Jpeg1->setChecked(false);
    shell_.Setup().WriteString(kSetupSection, QStringLiteral("Snap"), QStringLiteral("BMP"));
}

void TForm1::Selectoutputfolder1Click() {
    const QString start = StoredSnapshotFolder(shell_);
    // BrowseSnapshotFolder replaces the folder dialog when it is set; both start at the stored
    // folder.
    const QString chosen = BrowseSnapshotFolder ? BrowseSnapshotFolder(start)
                                                : QFileDialog::getExistingDirectory(this, QString(), start);
    // A cancelled choice writes the previous folder back, so the setting stays as it was.
    shell_.Setup().WriteString(kSetupSection, QStringLiteral("SnapDIR"), chosen.isEmpty() ? start : chosen);
}

void TForm1::Openoutputfolder1Click() {
    OpenFolderOrSay(SnapshotFolder(shell_));
}

}  // namespace corvane
