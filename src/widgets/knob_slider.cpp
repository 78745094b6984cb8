/*
 * Paints a knob over a groove and turns the pointer, keys and wheel into moveRequested signals
 * bracketed by knobPressed and knobReleased, leaving setValue to the listener. Widget x and value
 * map as x = value - minimum: the knob image is drawn at that offset, and a press at x stands for
 * minimum + x. Drags apply screen-x deltas through KnobDragTo; keys and the wheel go through
 * StepBy, which clamps to the track.
 */
#include "widgets/knob_slider.h"

#include "widgets/skin.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace corvane {

TKnobSlider::TKnobSlider(QWidget* parent, const char* objectName, const QString& accessibleName, KnobTrack track,
                         int top, KnobStyle style)
    : QAbstractSlider(parent), track_(track), style_(style) {
    setObjectName(QLatin1String(objectName));
    setAccessibleName(accessibleName);
    setOrientation(Qt::Horizontal);
    // With restBeforeTrack, a track of 10..110 gives a range of 9..110.
    const int lowest = style.restBeforeTrack ? track.from - 1 : track.from;
    setRange(lowest, track.to);
    setSingleStep(1);
    setPageStep(style.pageStep);
    setValue(track.from);
    setFocusPolicy(Qt::StrongFocus);
    const QSize knob = style.knobSize;
    // For a track of 10..110 and a 13-pixel knob, the width is 101 + 13 = 114, so the knob still
    // fits when it sits at the highest value.
    setGeometry(lowest, top, track.to - track.from + 1 + knob.width(), knob.height());
    knob_ = skin::ButtonStrip({knob, QString(), skin::Glyph::Knob, skin::Tone::Knob})
                .copy(0, 0, knob.width(), knob.height());
    // The knob only moves when the listener calls setValue, so every value change has to repaint.
    connect(this, &QAbstractSlider::valueChanged, this, qOverload<>(&QWidget::update));
}

void TKnobSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), skin::palette::kStage);
    const int half = style_.knobSize.width() / 2;
    const int mid = height() / 2;
    p.setPen(QPen(QColor(0x55, 0x5C, 0x66), 1));
    p.drawLine(half, mid, width() - half, mid);
    if (style_.filledToKnob) {
        p.setPen(QPen(skin::palette::kAccent, 2));
        // The filled line runs from the groove's start to the knob's centre.
        p.drawLine(half, mid, value() - minimum() + half, mid);
    }
    p.drawImage(value() - minimum(), 0, isEnabled() ? knob_ : knob_.convertToFormat(QImage::Format_Grayscale8));
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 120), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TKnobSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    lastScreenX_ = qRound(event->globalPosition().x());
    emit knobPressed();
    // A press on the groove beside the knob brings the knob's centre there
    // at once; the press then drags on from that place.
    const int x = qRound(event->position().x());
    const int knobLeft = value() - minimum();
    if (x < knobLeft || x >= knobLeft + style_.knobSize.width()) {
        // The press puts the knob's centre under the pointer: with minimum 10, a 13-pixel knob and
        // a press at x = 50, the target is 10 + 50 - 6 = 54. The clamp uses track_.from rather
        // than minimum, so the rest position is never requested.
        const int target = std::clamp(minimum() + x - style_.knobSize.width() / 2, track_.from, track_.to);
        if (target != value()) emit moveRequested(target);
    }
}

void TKnobSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const int x = qRound(event->globalPosition().x());
    // The delta is added to the current value, and lastScreenX_ advances even when KnobDragTo
    // refuses the move. With value 110 on a track ending at 110, dx = +3 gives 113, which is
    // refused, and that motion is dropped.
    const auto to = KnobDragTo(value(), x - lastScreenX_, track_);
    lastScreenX_ = x;
    if (to) emit moveRequested(*to);
}

void TKnobSlider::mouseReleaseEvent(QMouseEvent* event) {
    // Releases of other buttons, and releases with no press on this knob, are ignored.
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    emit knobReleased();
}

void TKnobSlider::keyPressEvent(QKeyEvent* event) {
    // The slider's own key handling would move the knob without the window
    // hearing of it: the knob would show a value that is not set.
    int dx = 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        dx = -singleStep();
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        dx = singleStep();
        break;
    case Qt::Key_PageDown:
        dx = -pageStep();
        break;
    case Qt::Key_PageUp:
        dx = pageStep();
        break;
    case Qt::Key_Home:
        // Home and End compute the exact delta that reaches the track's end.
        dx = track_.from - value();
        break;
    case Qt::Key_End:
        dx = track_.to - value();
        break;
    default:
        // Other keys bypass QAbstractSlider's handler, so it can never move the value itself.
        return QWidget::keyPressEvent(event);
    }
    StepBy(dx);
}

void TKnobSlider::wheelEvent(QWheelEvent* event) {
    // As for the keys: one notch is one step, told to the window.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) return event->ignore();
    StepBy(notches * singleStep());
}

void TKnobSlider::StepBy(int dx) {
    // The press and release are always sent, even when the clamped target equals the value and no
    // move is asked for.
    const int target = std::clamp(value() + dx, track_.from, track_.to);
    emit knobPressed();
    if (target != value()) emit moveRequested(target);
    emit knobReleased();
}

QWidget* MakeTrackFill(QWidget* parent, const char* objectName, QRect geometry) {
    auto* fill = new QWidget(parent);
    fill->setObjectName(QLatin1String(objectName));
    // The widget fills itself with the palette's Window colour, so setting that colour to the
    // accent paints a solid bar.
    fill->setAutoFillBackground(true);
    QPalette palette = fill->palette();
    palette.setColor(QPalette::Window, skin::palette::kAccent);
    fill->setPalette(palette);
    fill->setGeometry(geometry);
    return fill;
}

}  // namespace corvane
