/*
 * Draws the editor's timeline: a ruler scaled by the shared state's zoom and video duration,
 * diamond markers at the pixel offsets given to setKeys, and a red play head at the state's
 * cursor. The strip keeps no position of its own. Mouse presses, moves, releases and left double
 * clicks go out as signals with their point, and arrow, Home and End keys become stepRequested.
 * The owning window acts on these and updates the state before the next paint.
 */
#include "editors/ui/timeline_strip.h"

#include "editors/canvas_math.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <optional>

namespace corvane {

// The range stays 0..0, so the slider's own value never moves. Mouse tracking makes moved fire
// even with no button held.
TTimelineStrip::TTimelineStrip(QWidget* parent, const EditorState& state) : QAbstractSlider(parent), state_(state) {
    setObjectName(QStringLiteral("TimeLine"));
    setAccessibleName(QStringLiteral("Timeline"));
    setOrientation(Qt::Horizontal);
    setRange(0, 0);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(80);
}

// Offsets are x positions in widget pixels, and selected indexes into them. A value outside that
// range, such as -1, highlights no key.
void TTimelineStrip::setKeys(std::vector<int> offsets, int selected) {
    keys_ = std::move(offsets);
    selected_ = selected;
    update();
}

void TTimelineStrip::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect area = event->rect();
    p.fillRect(area, Qt::black);
    // With an unknown duration the strip stays plain black. WA_OpaquePaintEvent relies on the fill
    // above covering the whole exposed area.
    if (!DurationKnown(state_.VideoDuration)) return;
    const int W = width();
    const int H = height();
    const QColor dim(0, 70, 0), mid(0, 100, 0), bright(0, 200, 0);
    p.setFont(font());
    const QFontMetrics fm(font());
    // The ruler, one segment per numbered mark, only where painted. The
    // fixed zooms number every 50 pixels; Fit numbers steps a reader
    // counts in, as far apart as the clip's length allows.
    const RulerMarks marks = RulerMarksFor(state_.Zoom, W, state_.VideoDuration);
    const double s = marks.spacing;
    // Only marks touching the exposed rect are drawn, with one extra on each side so partly
    // visible segments are complete. With spacing 50 and an exposed left edge 120 pixels past the
    // margin, first is 2 - 1 = 1.
    const int first = std::max(0, static_cast<int>((area.left() - kTimelineMargin) / s) - 1);
    const int last = static_cast<int>((std::min(area.right(), W - kTimelineMargin) - kTimelineMargin) / s) + 1;
    // Maps mark k plus a fraction of a segment to a rounded pixel x. With spacing 50, at(2, 0.5)
    // is the margin plus 125.
    auto at = [&](int k, double fraction) { return kTimelineMargin + static_cast<int>(std::lround((k + fraction) * s)); };
    for (int k = first; k <= last; ++k) {
        const int c = at(k, 0);
        const int e = at(k + 1, 0);
        p.setPen(dim);
        // Ten short ticks per segment along the top, then a three-row band at rows 13 to 15 with
        // the bright line in the middle.
        for (int t = 0; t < 10; ++t) p.drawLine(at(k, t / 10.0), 0, at(k, t / 10.0), 13);
        p.drawLine(c, 13, e, 13);
        p.setPen(mid);
        p.drawLine(c, 15, e, 15);
        p.setPen(bright);
        p.drawLine(c, 14, e, 14);
        p.setPen(mid);
        p.drawLine(c, 46, e, 46);
        p.drawLine(c, 31, c, 61);
        // The lower scale has a tall tick at each mark, a medium one at the half and short ones at
        // the other tenths.
        for (int t : {1, 2, 3, 4, 6, 7, 8, 9}) p.drawLine(at(k, t / 10.0), 41, at(k, t / 10.0), 51);
        p.drawLine(at(k, 0.5), 36, at(k, 0.5), 56);
        const QString number = RulerLabel(state_.Zoom, marks, k);
        // The number of the mark at the very end stays inside the strip.
        const int left = k == 0 ? c : std::min(c - fm.horizontalAdvance(number) / 2,
                                               W - kTimelineMargin - 1 - fm.horizontalAdvance(number));
        p.setPen(bright);
        p.drawText(left, 18 + fm.ascent(), number);
    }
    // Blacking out the margins afterwards hides the segments that the extra marks drew past either
    // end.
    p.fillRect(QRect(0, 0, kTimelineMargin, H), Qt::black);
    p.fillRect(QRect(W - kTimelineMargin, 0, kTimelineMargin, H), Qt::black);
    p.setPen(mid);
    p.drawLine(kTimelineMargin, 0, kTimelineMargin, H);
    p.drawLine(W - kTimelineMargin - 1, 0, W - kTimelineMargin - 1, H);

    // Keys of the selected layer.
    p.setPen(QColor(180, 180, 180));
    for (size_t k = 0; k < keys_.size(); ++k) {
        const int X = keys_[k];
        // The selected key is white and the rest green. Each diamond is 16 pixels wide and centred
        // at its offset plus 10.
        p.setBrush(static_cast<int>(k) == selected_ ? QColor(Qt::white) : QColor(0, 255, 0));
        const QPolygon diamond({QPoint(X + 10, 38), QPoint(X + 18, 46), QPoint(X + 10, 54), QPoint(X + 2, 46)});
        p.drawPolygon(diamond);
    }

    // The play head.
    const int x = state_.CursorX;
    const int y = state_.CursorY;
    p.setPen(Qt::red);
    p.drawLine(x, y, x, H);
    p.setPen(QColor(180, 180, 180));
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 5, y - 3), QPoint(x, y + 10)}));
    p.setBrush(QColor(100, 100, 100));
    p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x - 5, y - 3), QPoint(x, y + 10)}));
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 90), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TTimelineStrip::mousePressEvent(QMouseEvent* event) {
    emit pressed(event->position().toPoint(), event->button(), event->modifiers());
}
void TTimelineStrip::mouseMoveEvent(QMouseEvent* event) { emit moved(event->position().toPoint(), event->buttons()); }
void TTimelineStrip::mouseReleaseEvent(QMouseEvent* event) {
    emit released(event->position().toPoint(), event->button());
}
void TTimelineStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    // The press of the double click has already been reported.
    if (event->button() == Qt::LeftButton) emit doubleClicked(event->position().toPoint());
}

void TTimelineStrip::keyPressEvent(QKeyEvent* event) {
    // The value follows the cursor: the window moves it, the slider's own
    // key handling never does.
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    // Keypad is masked out so keypad arrows also count. Any other modifier, such as Ctrl, leaves
    // the key to the base handler.
    const Qt::KeyboardModifiers others = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    std::optional<StripStep> step;
    if (others == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
            step = shift ? StripStep::BackSecond : StripStep::Back;
            break;
        case Qt::Key_Right:
            step = shift ? StripStep::ForwardSecond : StripStep::Forward;
            break;
        case Qt::Key_Home:
            step = StripStep::Start;
            break;
        case Qt::Key_End:
            step = StripStep::End;
            break;
        default:
            break;
        }
    }
    // Goes to QWidget rather than QAbstractSlider, so the slider's key stepping is skipped for
    // every key.
    if (!step) return QWidget::keyPressEvent(event);
    event->accept();
    emit stepRequested(*step);
}

}  // namespace corvane
