#pragma once
// Teffect_form: the effect dialog. Two previews of the selected video (as
// decoded, and after the effects), a play/pause/stop bar with a position
// knob, nine effect buttons choosing what the value knob edits, Reset and
// Reset All, the mirror and flip toggles, Undo and Redo (one step per
// change, a whole knob drag one step), and Ok and Cancel (Cancel puts back
// the values the dialog opened with). Every change goes into the
// design's effect values at once, so the preview player and conversions
// use it.
//
// Threads: main thread. The effect values are read and written under the
// design's mutex.

#include "app/job_list.h"
#include "layers/design.h"
#include "widgets/frame_view.h"
#include "widgets/knob_slider.h"
#include "widgets/picture_button.h"
#include "widgets/undo_history.h"
#include "widgets/window_base.h"

#include <QImage>
#include <QTimer>

#include <array>
#include <functional>

class QLabel;

namespace corvane {

class EffectProcessor;
class FFDecoder;

class Teffect_form : public TSkinWindow {
    Q_OBJECT
public:
    Teffect_form(Design& design, Jobs& jobs, FFDecoder& decoder, EffectProcessor& effects, QWidget* parent = nullptr);
    ~Teffect_form() override;

    // A "Tips" message box; tests replace it.
    std::function<void(const QString& text)> ShowTip;

    int SelectedEffect() const { return selectedEffect_; }
    EffectValues SavedSettings() const { return saved_; }
    int64_t VideoDuration() const { return duration_; }
    bool Playing() const { return PLAY_Timer.isActive(); }
    const QImage& PreviewFrame() const { return previewFrame_; }

    // Handlers.
    void FormActivate();
    void EffectButtonClick(int effect);
    void PositionKnobMoved(int left);
    void ValueKnobMoved(int left);
    void PLAY_TimerTimer();
    void Play_ButtonClick();
    void Pause_ButtonClick();
    void Stop_ButtonClick();
    void RESET_BUTTONClick();
    void RESETALL_BUTTONClick();
    void MirrorClick(bool on);
    void FlipClick(bool on);
    void OK_BUTTONClick();
    void CANCEL_BUTTONClick();
    void UndoClick();
    void RedoClick();
    TUndoHistory& History() { return history_; }

    TFrameView* Image32 = nullptr;  // as decoded
    TFrameView* Image = nullptr;    // after the effects
    TKnobSlider* JD_Button = nullptr;
    QWidget* JD_WIDTH = nullptr;
    TQuenButton* Play_Button = nullptr;
    TQuenButton* Pause_Button = nullptr;
    TQuenButton* Stop_Button = nullptr;
    std::array<TQuenButton*, 9> effectButtons{};
    TKnobSlider* EJD_BUTTON = nullptr;
    QLabel* valueLabel = nullptr;
    TQuenButton* RESET_BUTTON = nullptr;
    TQuenButton* RESETALL_BUTTON = nullptr;
    TQuenButton* OK_BUTTON = nullptr;
    TQuenButton* CANCEL_BUTTON = nullptr;
    TQuenButton* undoButton = nullptr;
    TQuenButton* redoButton = nullptr;
    TQuenButton* Image_sp1 = nullptr;  // mirror off
    TQuenButton* Image_sp2 = nullptr;  // mirror on
    TQuenButton* Image_cz1 = nullptr;  // flip off
    TQuenButton* Image_cz2 = nullptr;  // flip on
    QTimer PLAY_Timer;
    QTimer Timer2;

protected:
    void showEvent(QShowEvent* event) override;
    void LayoutGrown() override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Build();
    void PaintBackground();
    void Connect();
    EffectValues Settings() const;
    bool DecodeOne();
    // The decoder's current picture into the previews, with the effects on the right.
    void TakeFrameAndShow();
    void ShowPreviews();
    void PlacePositionKnob(int left);
    void ShowMirrorFlip(const EffectValues& v);
    void PauseForDrag();
    void KnobReleased();
    void CheckOldFilmClip();
    // The settings as they are now into the knob, its number, the toggles
    // and the preview (after an undo or a redo).
    void ShowSettings();
    // Records the change just made as one step, unless a knob is held.
    void Checkpoint();

    Design& design_;
    Jobs& jobs_;
    FFDecoder& decoder_;
    EffectProcessor& effects_;
    int selectedEffect_ = 0;
    EffectValues saved_;
    int64_t duration_ = 0;
    QImage previewFrame_;
    bool dragging_ = false;
    bool resumeAfterDrag_ = false;
    TUndoHistory history_;
};

}  // namespace corvane
