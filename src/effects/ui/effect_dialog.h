#pragma once
// Teffect_form: the effect dialog. Two previews of the selected video (as
// decoded, and after the effects), a play/pause/stop bar with a position
// knob, nine effect buttons choosing what the value knob edits, Reset and
// Reset All, the mirror and flip toggles, and Ok and Cancel (Cancel puts
// back the values the dialog opened with). Every change goes into the
// design's effect values at once, so the preview player and conversions
// use it.
//
// Threads: main thread. The effect values are read and written under the
// design's mutex.

#include "app/job_list.h"
#include "app/ui/quen_button.h"
#include "app/ui/window_base.h"
#include "layers/design.h"

#include <QAbstractSlider>
#include <QImage>
#include <QTimer>

#include <array>
#include <functional>

class QLabel;

namespace corvane {

class EffectProcessor;
class FFDecoder;

// A picture push button of the dialog, a push button to screen readers.
class TEffectButton : public TQuenButton {
    Q_OBJECT
public:
    TEffectButton(QWidget* parent, const char* objectName, QRect geometry, const QString& caption,
                  const QString& accessibleName, int glyph = 0);
};

// A knob dragged along a horizontal track: its value is the knob's left
// edge in the dialog's coordinates. A drag asks for each new left edge that
// lies strictly between `low` and `high`; the arrow keys ask for one pixel.
class TEffectKnob : public QAbstractSlider {
    Q_OBJECT
public:
    TEffectKnob(QWidget* parent, const char* objectName, const QString& accessibleName, int low, int high, int top);

signals:
    void knobPressed();
    void moveRequested(int left);
    void knobReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // A move from the keyboard or the wheel, as a press, one drag step and a
    // release.
    void StepTo(int left);
    int low_, high_;
    bool dragging_ = false;
    int lastScreenX_ = 0;
    QImage knob_;
};

// A picture view: the frame fitted, centred, nearest neighbour, on black.
class TFrameView : public QWidget {
    Q_OBJECT
public:
    TFrameView(QWidget* parent, const char* objectName, const QString& accessibleName, QRect where);
    void setFrame(const QImage& frame);
    const QImage& frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frame_;
};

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

    TFrameView* Image32 = nullptr;  // as decoded
    TFrameView* Image = nullptr;    // after the effects
    TEffectKnob* JD_Button = nullptr;
    QWidget* JD_WIDTH = nullptr;
    TEffectButton* Play_Button = nullptr;
    TEffectButton* Pause_Button = nullptr;
    TEffectButton* Stop_Button = nullptr;
    std::array<TEffectButton*, 9> effectButtons{};
    TEffectKnob* EJD_BUTTON = nullptr;
    QLabel* valueLabel = nullptr;
    TEffectButton* RESET_BUTTON = nullptr;
    TEffectButton* RESETALL_BUTTON = nullptr;
    TEffectButton* OK_BUTTON = nullptr;
    TEffectButton* CANCEL_BUTTON = nullptr;
    TEffectButton* Image_sp1 = nullptr;  // mirror off
    TEffectButton* Image_sp2 = nullptr;  // mirror on
    TEffectButton* Image_cz1 = nullptr;  // flip off
    TEffectButton* Image_cz2 = nullptr;  // flip on
    QTimer PLAY_Timer;
    QTimer Timer2;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Build();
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
};

}  // namespace corvane
