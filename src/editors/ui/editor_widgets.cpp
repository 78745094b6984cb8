/*
 * Supplies the editor's own widgets. A picture button is made reachable through accessibility by a
 * factory that gives it a press action. A knob slider turns drags, keys and the wheel into
 * requests instead of moving itself. A canvas paints a video frame to fit and forwards mouse
 * events. The timeline strip paints the ruler, key diamonds and play head from the shared
 * EditorState and the pixel offsets the window hands it. The widgets only signal input outward;
 * the owning window decides and writes values back.
 */
#include "editors/ui/editor_widgets.h"

#include "app/ui/skin.h"
#include "editors/canvas_math.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QWheelEvent>

#include <algorithm>

namespace corvane {

// ---- picture button ----------------------------------------------------

namespace {

// Exposes an editor button as an accessible button with its accessible name, always focusable,
// with a single press action.
class EditorButtonAccessible : public QAccessibleWidget {
public:
    explicit EditorButtonAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // The action goes through Click, which also ignores hidden buttons.
        if (name == pressAction() && widget()->isEnabled())
            static_cast<TEditorButton*>(widget())->Click();
    }
};

QAccessibleInterface* EditorAccessibleFactory(const QString& className, QObject* object) {
    // Matches on the qualified class name. Returning nullptr for anything else leaves those
    // objects to other factories.
    if (className == QLatin1String("corvane::TEditorButton") && object && object->isWidgetType())
        return new EditorButtonAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

void InstallEditorAccessibility() {
    // A function-local static is initialised once, so the factory is installed once however many
    // buttons are built.
    static const bool installed = [] {
        QAccessible::installFactory(EditorAccessibleFactory);
        return true;
    }();
    (void)installed;
}

TEditorButton::TEditorButton(QWidget* parent, const char* objectName, QRect geometry, const QString& caption,
                             const QString& accessibleName, skin::Glyph glyph, skin::Tone tone)
    : TQuenButton(parent) {
    InstallEditorAccessibility();
    setObjectName(QLatin1String(objectName));
    // The picture is drawn by the skin to the geometry's size, and the tooltip repeats the
    // accessible name.
    setPicture(skin::ButtonStrip({geometry.size(), caption, glyph, tone}));
    move(geometry.topLeft());
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
}

void TEditorButton::Click() {
    // Disabled or hidden buttons ignore both programmatic and accessibility presses.
    if (isEnabled() && isVisible()) emit clicked();
}

// ---- knob slider --------------------------------------------------------

TKnobSlider::TKnobSlider(QWidget* parent, const char* objectName, const QString& accessibleName, KnobTrack track,
                         int top, QSize knobSize)
    : QAbstractSlider(parent), track_(track), knobSize_(knobSize) {
    setObjectName(QLatin1String(objectName));
    setAccessibleName(accessibleName);
    setOrientation(Qt::Horizontal);
    // The value may rest one pixel left of the track (the seek knob's rest).
    setRange(track.from - 1, track.to);
    setSingleStep(1);
    setPageStep(10);
    setValue(track.from);
    setFocusPolicy(Qt::StrongFocus);
    // The widget spans the track plus one knob width. With from = 10, to = 210 and a 16-pixel
    // knob, x = 9 and the width is 217, so value v paints the knob at v - 9.
    setGeometry(track.from - 1, top, track.to - track.from + 1 + knobSize.width(), knobSize.height());
    // Only the top-left knob-sized frame of the skin strip is kept.
    knob_ = skin::ButtonStrip({knobSize, QString(), skin::Glyph::Knob, skin::Tone::Knob}).copy(0, 0, knobSize.width(),
                                                                                                 knobSize.height());
    connect(this, &QAbstractSlider::valueChanged, this, qOverload<>(&QWidget::update));
}

void TKnobSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), skin::palette::kStage);
    p.setPen(QPen(QColor(0x55, 0x5C, 0x66), 1));
    const int mid = height() / 2;
    p.drawLine(knobSize_.width() / 2, mid, width() - knobSize_.width() / 2, mid);
    p.setPen(QPen(skin::palette::kAccent, 2));
    // The accent line runs from the first knob centre to the current one.
    p.drawLine(knobSize_.width() / 2, mid, value() - minimum() + knobSize_.width() / 2, mid);
    p.drawImage(value() - minimum(), 0, knob_);
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 120), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TKnobSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press anywhere on the widget starts a drag without changing the value.
    dragging_ = true;
    lastScreenX_ = static_cast<int>(event->globalPosition().x());
    emit knobPressed();
}

void TKnobSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    // Screen x makes each step's delta independent of where the widget sits. The last x is updated
    // even when KnobDragTo refuses the move.
    const int x = static_cast<int>(event->globalPosition().x());
    const auto to = KnobDragTo(value(), x - lastScreenX_, track_);
    lastScreenX_ = x;
    if (to) emit moveRequested(*to);
}

void TKnobSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    emit knobReleased();
}

void TKnobSlider::keyPressEvent(QKeyEvent* event) {
    int dx = 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        dx = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        dx = 1;
        break;
    case Qt::Key_PageDown:
        dx = -pageStep();
        break;
    case Qt::Key_PageUp:
        dx = pageStep();
        break;
    case Qt::Key_Home:
        dx = track_.from - value();
        break;
    case Qt::Key_End:
        dx = track_.to - value();
        break;
    default:
        // Unlisted keys go to QWidget rather than QAbstractSlider, so the slider never changes its
        // own value from the keyboard.
        return QWidget::keyPressEvent(event);
    }
    StepBy(dx);
}

void TKnobSlider::wheelEvent(QWheelEvent* event) {
    // The slider's own wheel handling would move the knob without the window
    // hearing of it; one notch is one pixel, as an arrow key.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) return event->ignore();
    StepBy(notches);
}

void TKnobSlider::StepBy(int dx) {
    // Clamped to the track. The press and release around the request give the window the same
    // sequence as a mouse drag, and no request is sent when already at the end.
    const int target = std::clamp(value() + dx, track_.from, track_.to);
    emit knobPressed();
    if (target != value()) emit moveRequested(target);
    emit knobReleased();
}

// ---- canvas ---------------------------------------------------------------

TDesignCanvas::TDesignCanvas(QWidget* parent, const char* objectName) : QWidget(parent) {
    setObjectName(QLatin1String(objectName));
    setAccessibleName(QStringLiteral("Canvas"));
    setFixedSize(kCanvasSize);
    setMouseTracking(true);
    // Opaque painting holds because paintEvent fills the whole rectangle before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDesignCanvas::setFrame(const QImage& frame) {
    frame_ = frame;
    update();
}

void TDesignCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (frame_.isNull()) return;
    // Nearest-neighbour: no smooth transform hint.
    p.drawImage(FitFrame(frame_.size(), size()).target, frame_);
}

void TDesignCanvas::mousePressEvent(QMouseEvent* event) {
    emit pressed(event->position().toPoint(), event->button(), event->modifiers());
}
void TDesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    emit moved(event->position().toPoint(), event->buttons(), event->modifiers());
}
void TDesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
    emit released(event->position().toPoint(), event->button());
}

// ---- timeline strip ---------------------------------------------------------

TTimelineStrip::TTimelineStrip(QWidget* parent, const EditorState& state) : QAbstractSlider(parent), state_(state) {
    setObjectName(QStringLiteral("TimeLine"));
    setAccessibleName(QStringLiteral("Timeline"));
    setOrientation(Qt::Horizontal);
    // Empty until the window's TimeLinePaint sets the range in milliseconds.
    setRange(0, 0);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(80);
}

void TTimelineStrip::setKeys(std::vector<int> offsets, int selected) {
    keys_ = std::move(offsets);
    // Keeps the offsets by move. selected is an index into them, or -1 for none.
    selected_ = selected;
    update();
}

void TTimelineStrip::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect area = event->rect();
    p.fillRect(area, Qt::black);
    if (!DurationKnown(state_.VideoDuration)) return;
    const int W = width();
    const int H = height();
    const QColor dim(0, 70, 0), mid(0, 100, 0), bright(0, 200, 0);
    p.setFont(font());
    const QFontMetrics fm(font());
    // The ruler, one 50-pixel segment per second or minute, only where painted.
    const int first = std::max(0, (area.left() - kTimelineMargin) / kPixelsPerMark - 1);
    const int last = (std::min(area.right(), W - kTimelineMargin) - kTimelineMargin) / kPixelsPerMark + 1;
    for (int k = first; k <= last; ++k) {
        const int c = kTimelineMargin + kPixelsPerMark * k;
        p.setPen(dim);
        for (int t = 0; t < 50; t += 5) p.drawLine(c + t, 0, c + t, 13);
        p.drawLine(c, 13, c + 50, 13);
        p.setPen(mid);
        p.drawLine(c, 15, c + 50, 15);
        p.setPen(bright);
        p.drawLine(c, 14, c + 50, 14);
        p.setPen(mid);
        p.drawLine(c, 46, c + 50, 46);
        p.drawLine(c, 31, c, 61);
        for (int t : {5, 10, 15, 20, 30, 35, 40, 45}) p.drawLine(c + t, 41, c + t, 51);
        p.drawLine(c + 25, 36, c + 25, 56);
        const QString number = QString::number(k);
        // Segment 0's number starts at its tick so it is not pushed into the left margin. The
        // others are centred on theirs.
        const int left = k == 0 ? c : c - fm.horizontalAdvance(number) / 2;
        p.setPen(bright);
        p.drawText(left, 18 + fm.ascent(), number);
    }
    // The margins are blacked out after the ruler, covering segments and numbers that spill into
    // them.
    p.fillRect(QRect(0, 0, kTimelineMargin, H), Qt::black);
    p.fillRect(QRect(W - kTimelineMargin, 0, kTimelineMargin, H), Qt::black);
    p.setPen(mid);
    p.drawLine(kTimelineMargin, 0, kTimelineMargin, H);
    p.drawLine(W - kTimelineMargin - 1, 0, W - kTimelineMargin - 1, H);

    // Keys of the selected layer.
    p.setPen(QColor(180, 180, 180));
    for (size_t k = 0; k < keys_.size(); ++k) {
        const int X = keys_[k];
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
void TTimelineStrip::keyPressEvent(QKeyEvent* event) {
    // The value follows the cursor; keys do not move it behind the window's back.
    QWidget::keyPressEvent(event);
}

}  // namespace corvane
