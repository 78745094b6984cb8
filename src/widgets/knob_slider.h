#pragma once
// TKnobSlider: a knob dragged horizontally along a printed track, the one
// knob of the editors and the effect dialog. Its value is the knob's left
// edge in the window's coordinates. It owns only how the knob looks and how
// the pointer, the keys and the wheel move it: every move is a request
// (moveRequested) between knobPressed and knobReleased, and the window
// answers with setValue, so the knob never shows a value the window did not
// take. A press on the groove asks for the knob under the pointer first.
// A screen reader sees a slider with the value.
//
// Threads: main thread only.

#include "widgets/knob_track.h"

#include <QAbstractSlider>
#include <QImage>
#include <QRect>
#include <QSize>

namespace corvane {

// What differs between knobs beside their track.
struct KnobStyle {
    // The least value the knob shows: the track's start, or one pixel
    // before it (the editors' seek knob rests there while nothing plays).
    bool restBeforeTrack = false;
    // The track is drawn in the accent colour from its start to the knob.
    bool filledToKnob = false;
    // Page Up and Page Down move by this many pixels; arrows and wheel
    // notches by one; Home and End go to the track's ends.
    int pageStep = 10;
    QSize knobSize{13, 14};
};

class TKnobSlider : public QAbstractSlider {
    Q_OBJECT
public:
    // The widget spans the track plus the knob, its top at `top`.
    TKnobSlider(QWidget* parent, const char* objectName, const QString& accessibleName, KnobTrack track, int top,
                KnobStyle style);
    const KnobTrack& track() const { return track_; }
    bool dragging() const { return dragging_; }

signals:
    void knobPressed();
    // A new left edge: for a drag, strictly inside the track widened by one;
    // for a press on the groove, a key or the wheel, within the track and
    // different from the value.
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
    // A move from the keyboard or the wheel: a press, the step, a release.
    void StepBy(int dx);
    KnobTrack track_;
    KnobStyle style_;
    QImage knob_;
    bool dragging_ = false;
    int lastScreenX_ = 0;
};

// The filled part of a position track: a flat bar in the accent colour
// whose width the window sets as the knob moves.
QWidget* MakeTrackFill(QWidget* parent, const char* objectName, QRect geometry);

}  // namespace corvane
