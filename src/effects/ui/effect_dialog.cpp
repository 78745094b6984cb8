/*
 * Shows the effect dialog: the current job's frame on the left, the same frame through the shared
 * effect processor on the right, and knobs, play controls and undo below. The settings live in
 * design_.EffectSettings and are read and written only under design_.Mutex. Each edit writes them
 * and then calls ShowPreviews, which runs PreviewEffects on the last decoded frame. history_
 * snapshots the settings as raw bytes at each Checkpoint and restores them through ShowSettings.
 * FormActivate prepares each opening and stores saved_, which Cancel writes back; Ok and the title
 * bar keep the edits.
 */
#include "effects/ui/effect_dialog.h"

#include "app/probe.h"
#include "effects/effect_dialog_logic.h"
#include "effects/effects.h"
#include "media/ff_decoder.h"
#include "widgets/message_boxes.h"
#include "widgets/reading_order.h"
#include "widgets/skin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <tuple>

namespace corvane {

namespace {

// Tries of the playback tick before a file that stops decoding is given up.
constexpr int kPlaybackTries = 3;

}  // namespace

// ---- the dialog ----------------------------------------------------------------------

Teffect_form::Teffect_form(Design& design, Jobs& jobs, FFDecoder& decoder, EffectProcessor& effects, QWidget* parent)
    : TSkinWindow(QStringLiteral("effect_form"), QStringLiteral("Effect"), QSize(644, 443), parent),
      design_(design),
      jobs_(jobs),
      decoder_(decoder),
      effects_(effects),
      history_(
          [this] {
              // A history state is the raw bytes of the EffectValues.
              const EffectValues v = Settings();
              return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
          },
          [this](const QByteArray& state) {
              EffectValues v;
              // A state of the wrong size is ignored, and the settings stay unchanged.
              if (state.size() != sizeof v) return;
              std::memcpy(&v, state.constData(), sizeof v);
              // The write takes the design's lock like every other settings change; the third
              // function then brings the controls in line.
              std::lock_guard lock(design_.Mutex);
              design_.EffectSettings = v;
          },
          [this] { ShowSettings(); }) {
    ShowTip = [this](const QString& text) { ShowTips(this, text); };
    // The playback tick: one frame every 30 ms, about 33 per second.
    PLAY_Timer.setInterval(30);
    Timer2.setInterval(500);
    // Timer2 fires once, 500 ms after a failed open, to show the error and close the dialog.
    Timer2.setSingleShot(true);
    Build();
    Connect();
    // The clip is looked for once, after start-up has shown the main window.
    QMetaObject::invokeMethod(this, [this] { CheckOldFilmClip(); }, Qt::QueuedConnection);
}

Teffect_form::~Teffect_form() = default;

void Teffect_form::Build() {
    Image32 = new TFrameView(this, "Image32", QStringLiteral("Original picture"));
    Image32->setGeometry(0, 0, 322, 240);
    Image = new TFrameView(this, "Image", QStringLiteral("Picture with effects"));
    Image->setGeometry(324, 0, 320, 240);
    JD_Button = new TKnobSlider(this, "JD_Button", QStringLiteral("Position"),
                                KnobTrack{kPositionKnobFrom, kPositionKnobTo}, 246, KnobStyle{});
    // The position knob starts at its rest place, with the fill line under it at width 0.
    JD_Button->setValue(kPositionRestLeft);
    JD_WIDTH = MakeTrackFill(this, "JD_WIDTH", QRect(kPositionFillLeft, 252, 0, 2));

    const QRect playRect(10, 266, 26, 24);
    Play_Button = new TQuenButton(this, "Play_Button", playRect, QString(), skin::Glyph::Play, skin::Tone::Stage,
                                  QStringLiteral("Play"));
    // Play and Pause share one rectangle, and the click handlers hide one whenever they show the
    // other.
    Pause_Button = new TQuenButton(this, "Pause_Button", playRect, QString(), skin::Glyph::Pause, skin::Tone::Stage,
                                   QStringLiteral("Pause"));
    Pause_Button->hide();
    Stop_Button = new TQuenButton(this, "Stop_Button", QRect(40, 266, 26, 24), QString(), skin::Glyph::Stop,
                                  skin::Tone::Stage, QStringLiteral("Stop"));

    for (int i = 0; i < kDialogEffectCount; ++i) {
        const QString name = QLatin1String(DialogEffectName(i));
        const QString object = QStringLiteral("QuenButton%1").arg(i);
        // Effect button i sits at x = 4 + 71 * i and is 69 pixels wide, so button 3 starts at 217.
        effectButtons[static_cast<size_t>(i)] =
            new TQuenButton(this, object.toLatin1().constData(), QRect(4 + 71 * i, 298, 69, 26), name,
                            skin::Glyph::None, skin::Tone::Dialog, name);
    }
    EJD_BUTTON = new TKnobSlider(this, "EJD_BUTTON", QStringLiteral("Effect value"),
                                 KnobTrack{kValueKnobFrom, kValueKnobTo}, 340, KnobStyle{});
    // The value knob starts at effect 0's zero place; FormActivate sets it again from the
    // settings.
    EJD_BUTTON->setValue(EffectZeroLeft(0));
    valueLabel = new QLabel(QStringLiteral("0"), this);
    valueLabel->setObjectName(QStringLiteral("Label1"));
    valueLabel->setGeometry(550, 338, 60, 18);
    valueLabel->setAccessibleName(QStringLiteral("Effect value"));
    QPalette onStage = valueLabel->palette();
    onStage.setColor(QPalette::WindowText, skin::palette::kStageText);
    valueLabel->setPalette(onStage);

    Image_sp1 = new TQuenButton(this, "Image_sp1", QRect(10, 372, 100, 26), QStringLiteral("Mirror"), skin::Glyph::None,
                                skin::Tone::Dialog, QStringLiteral("Mirror"));
    // Mirror and Flip each have a plain and a ticked button in one rectangle. ShowMirrorFlip shows
    // the one that matches the setting, and clicking it sets the opposite state.
    Image_sp2 = new TQuenButton(this, "Image_sp2", QRect(10, 372, 100, 26), QStringLiteral("Mirror \u2713"),
                                skin::Glyph::None, skin::Tone::Dialog, QStringLiteral("Mirror on"));
    Image_cz1 = new TQuenButton(this, "Image_cz1", QRect(116, 372, 100, 26), QStringLiteral("Flip"), skin::Glyph::None,
                                skin::Tone::Dialog, QStringLiteral("Flip"));
    Image_cz2 = new TQuenButton(this, "Image_cz2", QRect(116, 372, 100, 26), QStringLiteral("Flip \u2713"),
                                skin::Glyph::None, skin::Tone::Dialog, QStringLiteral("Flip on"));
    Image_sp2->hide();
    Image_cz2->hide();

    RESET_BUTTON = new TQuenButton(this, "RESET_BUTTON", QRect(248, 410, 80, 26), QStringLiteral("Reset"),
                                   skin::Glyph::None, skin::Tone::Dialog, QStringLiteral("Reset"));
    RESETALL_BUTTON = new TQuenButton(this, "RESETALL_BUTTON", QRect(334, 410, 90, 26), QStringLiteral("Reset All"),
                                      skin::Glyph::None, skin::Tone::Dialog, QStringLiteral("Reset All"));
    OK_BUTTON = new TQuenButton(this, "OK_BUTTON", QRect(470, 410, 80, 26), QStringLiteral("Ok"), skin::Glyph::None,
                                skin::Tone::Dialog, QStringLiteral("Ok"));
    CANCEL_BUTTON = new TQuenButton(this, "CANCEL_BUTTON", QRect(558, 410, 80, 26), QStringLiteral("Cancel"),
                                    skin::Glyph::None, skin::Tone::Dialog, QStringLiteral("Cancel"));
    // The undo and redo buttons are bound to history_'s stack.
    std::tie(undoButton, redoButton) =
        MakeUndoButtons(this, QRect(10, 410, 70, 26), QRect(86, 410, 70, 26), history_.Stack(),
                        [this] { UndoClick(); }, [this] { RedoClick(); });

    // The two previews grow with the window; the bars below keep their size
    // and stretch across.
    AllowGrowth(QRect(0, 0, 644, 240));
    PaintBackground();
}

// Called after the window has grown, so the background is repainted for the new size.
void Teffect_form::LayoutGrown() { PaintBackground(); }

void Teffect_form::PaintBackground() {
    QImage back = skin::DialogBackground(size(), QString());
    QPainter p(&back);
    // The stage colour covers the previews and the position bar across the grown width, and the
    // preview area is then painted black over it.
    p.fillRect(Grown(QRect(0, 0, 644, 240)).united(Grown(QRect(0, 240, 644, 52), GrowRule::FillWindowWidth)),
               skin::palette::kStage);
    p.fillRect(Grown(QRect(0, 0, 644, 240)), Qt::black);
    // The value bar gets its own stage band behind the value knob and label.
    p.fillRect(Grown(QRect(0, 334, 644, 26), GrowRule::FillWindowWidth), skin::palette::kStage);
    p.setPen(skin::palette::kStageText);
    p.drawText(Grown(QRect(40, 336, 64, 22)), Qt::AlignVCenter, QStringLiteral("Value:"));
    p.end();
    setBackground(back);
    SetReadingTabOrder(this, {});
}

void Teffect_form::Connect() {
    // Each click that changed the settings is one step.
    auto on = [this](TQuenButton* b, std::function<void()> handler) {
        // Each of these clicks runs its handler and then records a history step, but only while
        // the dialog is visible; Checkpoint itself also skips while a knob is held.
        connect(b, &TQuenButton::clicked, this, [this, handler] {
            RunHandler(this, handler);
            if (isVisible()) Checkpoint();
        });
    };
    on(Play_Button, [this] { Play_ButtonClick(); });
    on(Pause_Button, [this] { Pause_ButtonClick(); });
    on(Stop_Button, [this] { Stop_ButtonClick(); });
    for (int i = 0; i < kDialogEffectCount; ++i)
        on(effectButtons[static_cast<size_t>(i)], [this, i] { EffectButtonClick(i); });
    on(RESET_BUTTON, [this] { RESET_BUTTONClick(); });
    on(RESETALL_BUTTON, [this] { RESETALL_BUTTONClick(); });
    on(Image_sp1, [this] { MirrorClick(true); });
    on(Image_sp2, [this] { MirrorClick(false); });
    on(Image_cz1, [this] { FlipClick(true); });
    on(Image_cz2, [this] { FlipClick(false); });
    // Ok and Cancel close the dialog and record no step.
    connect(OK_BUTTON, &TQuenButton::clicked, this, [this] { RunHandler(this, [&] { OK_BUTTONClick(); }); });
    connect(CANCEL_BUTTON, &TQuenButton::clicked, this, [this] { RunHandler(this, [&] { CANCEL_BUTTONClick(); }); });
    InstallUndoKeys(this, [this] { UndoClick(); }, [this] { RedoClick(); });
    for (TKnobSlider* knob : {JD_Button, EJD_BUTTON}) {
        // dragging_ lasts from press to release and holds back history steps, undo, redo and
        // Enter, so a whole drag becomes one step at release.
        connect(knob, &TKnobSlider::knobPressed, this, [this] { dragging_ = true; });
        connect(knob, &TKnobSlider::knobReleased, this, [this] { KnobReleased(); });
    }
    connect(JD_Button, &TKnobSlider::moveRequested, this,
            [this](int L) { RunHandler(this, [&] { PositionKnobMoved(L); }); });
    connect(EJD_BUTTON, &TKnobSlider::moveRequested, this,
            [this](int L) { RunHandler(this, [&] { ValueKnobMoved(L); }); });
    connect(&PLAY_Timer, &QTimer::timeout, this, [this] { RunHandler(this, [&] { PLAY_TimerTimer(); }); });
    connect(&Timer2, &QTimer::timeout, this, [this] {
        // Started only by a failed open in FormActivate.
        if (ShowTip) ShowTip(QStringLiteral("Open File Error!"));
        close();
    });
}

void Teffect_form::CheckOldFilmClip() {
    // Opens the clip anew even if Run has already tried, so the result tells whether the clip can
    // be opened now.
    if (effects_.OpenOldFilmClip()) return;
    // Old Film then goes without the film grain; the dialog itself works.
    if (ShowTip) ShowTip(QStringLiteral("Can not find required files, please reinstall!"));
}

EffectValues Teffect_form::Settings() const {
    // A copy taken under the lock, so callers can use it without holding design_.Mutex.
    std::lock_guard lock(design_.Mutex);
    return design_.EffectSettings;
}

// ---- opening -----------------------------------------------------------------------

void Teffect_form::showEvent(QShowEvent* event) {
    TSkinWindow::showEvent(event);
    // Shows sent by the window system do not reset the dialog. Only a show by the application
    // queues FormActivate, which runs after the show has finished.
    if (event->spontaneous()) return;
    QMetaObject::invokeMethod(this, [this] { RunHandler(this, [&] { FormActivate(); }); }, Qt::QueuedConnection);
}

void Teffect_form::FormActivate() {
    // The dialog may have been hidden again before the queued call ran.
    if (!isVisible()) return;
    // Each opening starts the grain clip from its first frame.
    effects_.RewindOldFilmClip();
    PlacePositionKnob(kPositionRestLeft);
    selectedEffect_ = 0;
    // Selecting effect 0 also sets the value knob and label from the current settings.
    EffectButtonClick(0);
    // The settings as opened, which Cancel writes back.
    saved_ = Settings();
    // The history of this opening starts from the settings as opened.
    history_.Begin();
    ShowMirrorFlip(saved_);
    Play_Button->show();
    Pause_Button->hide();

    const TList_item* job = CurrentJobRecord(jobs_);
    // Without a job the duration is 0, which leaves the position knob with no times.
    duration_ = job ? job->Duration : 0;
    previewFrame_ = QImage();
    // With no job, a file that does not open, or no first frame, the decoder is closed and Timer2
    // closes the dialog 500 ms later with an error tip.
    if (!job || !OpenAtStart(decoder_, job->FileName) || !DecodeOne()) {
        decoder_.Close();
        Timer2.start();
        return;
    }
    ShowPreviews();
}

// On any failure, including a decoder exception, previewFrame_ keeps the frame it had.
bool Teffect_form::DecodeOne() {
    try {
        if (!decoder_.IsOpen() || !decoder_.DecodeNextVideoFrame()) return false;
    } catch (const std::exception&) {
        return false;
    }
    QImage frame = decoder_.CopyFrameImage();
    if (frame.isNull()) return false;
    previewFrame_ = std::move(frame);
    return true;
}

void Teffect_form::ShowPreviews() {
    Image32->setFrame(previewFrame_);
    // Without a frame the right preview is cleared instead of processed.
    if (previewFrame_.isNull()) {
        Image->setFrame(QImage());
        return;
    }
    // Each call runs the shared processor, so the scratches and the clip move on with every
    // refresh.
    Image->setFrame(effects_.PreviewEffects(previewFrame_, Settings()));
}

void Teffect_form::PlacePositionKnob(int left) {
    JD_Button->setValue(left);
    // The fill runs from kPositionFillLeft to the knob and never goes below zero width.
    JD_WIDTH->resize(std::max(0, left - kPositionFillLeft), JD_WIDTH->height());
}

// ---- knobs -------------------------------------------------------------------------

void Teffect_form::PauseForDrag() {
    // Stops playback only if it is running, and remembers to resume it when the knob is let go.
    if (!PLAY_Timer.isActive()) return;
    PLAY_Timer.stop();
    resumeAfterDrag_ = true;
}

void Teffect_form::KnobReleased() {
    // Cleared before Checkpoint, which skips while dragging_ is set.
    dragging_ = false;
    // A drag, a press on the groove, a key or a wheel notch: one step.
    Checkpoint();
    if (resumeAfterDrag_) {
        resumeAfterDrag_ = false;
        PLAY_Timer.start();
    }
}

void Teffect_form::PositionKnobMoved(int left) {
    // Positions outside the track are ignored.
    if (!DialogKnobInTrack(left)) return;
    PlacePositionKnob(left);
    PauseForDrag();
    // Without a known duration there is no time for a knob position.
    const auto t = DialogSeekTime(left, duration_);
    // With no time for the knob or with a closed decoder, the knob moves but the picture stays.
    if (!t || !decoder_.IsOpen()) return;
    bool ok = false;
    try {
        decoder_.Seek(*t);
        ok = DecodeOne();
    } catch (const std::exception&) {
        ok = false;
    }
    // Past the last frame: back off from the end until a frame comes, never
    // before the start.
    for (int step = 0; !ok; ++step) {
        // Each step asks BackOffTime for an earlier time; when it gives none, the loop ends and
        // previewFrame_ keeps the last frame that decoded.
        const auto back = BackOffTime(duration_, step);
        if (!back) break;
        try {
            decoder_.Seek(*back);
            ok = DecodeOne();
        } catch (const std::exception&) {
            ok = false;
        }
    }
    ShowPreviews();
}

void Teffect_form::ValueKnobMoved(int left) {
    if (!ValueKnobInTrack(left)) return;
    EJD_BUTTON->setValue(left);
    PauseForDrag();
    // EffectValueAtLeft turns the knob position into the effect's value, which is written under
    // the design's lock.
    const int value = EffectValueAtLeft(selectedEffect_, left);
    {
        std::lock_guard lock(design_.Mutex);
        EffectSetting(design_.EffectSettings, selectedEffect_) = value;
    }
    valueLabel->setText(QString::number(value));
    if (selectedEffect_ == static_cast<int>(DialogEffect::OldFilm))
        effects_.RebuildScratchLines(value, previewFrame_.isNull() ? 0 : previewFrame_.width());
    ShowPreviews();
}

// ---- playback ------------------------------------------------------------------------

void Teffect_form::PLAY_TimerTimer() {
    // While another thread is processing a frame the tick is skipped, since ShowPreviews would
    // otherwise wait for the processor's lock on the UI thread.
    if (effects_.EffectBusy()) return;
    bool ok = false;
    // Up to three tries: a decode that fails at the end of the file rewinds to 0 and tries again,
    // and any other failure ends the loop at once.
    for (int attempt = 0; attempt < kPlaybackTries && !ok; ++attempt) {
        ok = DecodeOne();
        if (ok) break;
        bool atEnd = true;
        try {
            atEnd = decoder_.EndOfStream();
            if (atEnd) decoder_.Seek(0);
        } catch (const std::exception&) {
            atEnd = false;
        }
        if (!atEnd) break;
        // Lets the UI handle pending events between tries.
        QCoreApplication::processEvents();
    }
    if (!ok) {
        // A file that stops decoding stops playback instead of spinning.
        Pause_ButtonClick();
        if (ShowTip) ShowTip(QStringLiteral("Open File Error!"));
        return;
    }
    // While a knob is held the frame is decoded, but neither the knob nor the previews are
    // updated.
    if (dragging_) return;
    // When DialogKnobForPosition gives no place, for example with an unknown duration, the knob
    // stays where it is.
    if (const auto left = DialogKnobForPosition(decoder_.FramePosition(), duration_)) PlacePositionKnob(*left);
    ShowPreviews();
}

void Teffect_form::Play_ButtonClick() {
    PLAY_Timer.start();
    Play_Button->hide();
    Pause_Button->show();
}

void Teffect_form::Pause_ButtonClick() {
    PLAY_Timer.stop();
    Pause_Button->hide();
    Play_Button->show();
}

void Teffect_form::Stop_ButtonClick() {
    // Pause_ButtonClick does the stopping, and the first frame is shown only if both the seek and
    // the decode succeed.
    PlacePositionKnob(kPositionRestLeft);
    Pause_ButtonClick();
    if (!decoder_.IsOpen()) return;
    try {
        decoder_.Seek(0);
    } catch (const std::exception&) {
        return;
    }
    if (DecodeOne()) ShowPreviews();
}

// ---- effects -------------------------------------------------------------------------

void Teffect_form::EffectButtonClick(int effect) {
    // Out-of-range indexes are clamped to the first or last effect.
    selectedEffect_ = std::clamp(effect, 0, kDialogEffectCount - 1);
    const int value = EffectSetting(Settings(), selectedEffect_);
    EJD_BUTTON->setValue(EffectLeftForValue(selectedEffect_, value));
    EJD_BUTTON->setAccessibleDescription(QLatin1String(DialogEffectName(selectedEffect_)));
    valueLabel->setText(QString::number(value));
    for (int i = 0; i < kDialogEffectCount; ++i)
        effectButtons[static_cast<size_t>(i)]->setEnabled(i != selectedEffect_);
}

void Teffect_form::RESET_BUTTONClick() {
    {
        std::lock_guard lock(design_.Mutex);
        // Only the selected effect is zeroed.
        EffectSetting(design_.EffectSettings, selectedEffect_) = 0;
    }
    EJD_BUTTON->setValue(EffectZeroLeft(selectedEffect_));
    valueLabel->setText(QStringLiteral("0"));
    ShowPreviews();
}

void Teffect_form::RESETALL_BUTTONClick() {
    {
        std::lock_guard lock(design_.Mutex);
        // Every value goes back to 0, Mirror and Flip included, so their buttons are reset too.
        design_.EffectSettings = EffectValues{};
    }
    EJD_BUTTON->setValue(EffectZeroLeft(selectedEffect_));
    valueLabel->setText(QStringLiteral("0"));
    ShowMirrorFlip(EffectValues{});
    ShowPreviews();
}

void Teffect_form::ShowMirrorFlip(const EffectValues& v) {
    Image_sp1->setVisible(v.Mirror == 0);
    Image_sp2->setVisible(v.Mirror != 0);
    Image_cz1->setVisible(v.Flip == 0);
    Image_cz2->setVisible(v.Flip != 0);
}

void Teffect_form::MirrorClick(bool on) {
    EffectValues v;
    {
        // The copy is taken under the same lock as the write, so the buttons show exactly the
        // state just set.
        std::lock_guard lock(design_.Mutex);
        design_.EffectSettings.Mirror = on ? 1 : 0;
        v = design_.EffectSettings;
    }
    ShowMirrorFlip(v);
    ShowPreviews();
}

void Teffect_form::FlipClick(bool on) {
    EffectValues v;
    {
        std::lock_guard lock(design_.Mutex);
        design_.EffectSettings.Flip = on ? 1 : 0;
        v = design_.EffectSettings;
    }
    ShowMirrorFlip(v);
    ShowPreviews();
}

// ---- undo ----------------------------------------------------------------------------

void Teffect_form::Checkpoint() {
    // No step is recorded mid-drag; KnobReleased records it instead.
    if (dragging_) return;
    history_.Checkpoint();
}

void Teffect_form::UndoClick() {
    // Undo and redo wait until the knob is released, so the settings do not change under a drag.
    if (dragging_) return;
    history_.Undo();
}

void Teffect_form::RedoClick() {
    if (dragging_) return;
    history_.Redo();
}

// Runs after history_ restores a state, bringing the knob, label, Mirror and Flip buttons and
// previews in line with the restored settings.
void Teffect_form::ShowSettings() {
    const EffectValues v = Settings();
    const int value = EffectSetting(v, selectedEffect_);
    EJD_BUTTON->setValue(EffectLeftForValue(selectedEffect_, value));
    valueLabel->setText(QString::number(value));
    // With Old Film selected, its lines are rebuilt to the restored count.
    if (selectedEffect_ == static_cast<int>(DialogEffect::OldFilm))
        effects_.RebuildScratchLines(value, previewFrame_.isNull() ? 0 : previewFrame_.width());
    ShowMirrorFlip(v);
    ShowPreviews();
}

// ---- closing -------------------------------------------------------------------------

void Teffect_form::OK_BUTTONClick() { accept(); }

void Teffect_form::CANCEL_BUTTONClick() {
    {
        std::lock_guard lock(design_.Mutex);
        design_.EffectSettings = saved_;
    }
    // Calls the base reject directly, because the overridden reject calls back into this function.
    TSkinWindow::reject();
}

// Esc is the Cancel button of the dialog.
void Teffect_form::reject() { CANCEL_BUTTONClick(); }

// Enter that no control kept for itself is Ok.
void Teffect_form::keyPressEvent(QKeyEvent* event) {
    // Return and Enter count only with no modifier other than the keypad's, so Shift+Enter and
    // similar keys go to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        // The key is accepted but does nothing while a knob is held.
        if (!dragging_) OK_BUTTON->AccessiblePress();
        return;
    }
    TSkinWindow::keyPressEvent(event);
}

void Teffect_form::closeEvent(QCloseEvent* event) {
    PLAY_Timer.stop();
    Timer2.stop();
    // Closed by the title bar: the settings stay as edited.
    event->accept();
    // A dialog that is already hidden is not finished a second time.
    if (isVisible()) done(QDialog::Accepted);
}

}  // namespace corvane
