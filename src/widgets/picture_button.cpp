/*
 * Draws a button from a four-cell strip. It shows one cell, or, while the pointer enters or
 * leaves, a blend of the normal and hover cells worked out on each tick of a timer-driven
 * QuenFade. face_ holds what paints: Invalidate resets it to the normal or disabled cell, and
 * every caption setter calls Invalidate. Mouse clicks, Space or Enter, and accessibility presses
 * all end in clicked. An accessibility factory, installed once by the first button built, gives
 * each button an interface that reports a pressable button or a read-only slider, depending on
 * slider_.
 */
#include "widgets/picture_button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace corvane {

namespace {

// Role, value interface and actions are looked up through accessibleSlider on every query, so a
// later setAccessibleSlider changes what assistive technology sees.
class QuenButtonAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit QuenButtonAccessible(TQuenButton* button)
        : QAccessibleWidget(button, button->accessibleSlider() ? QAccessible::Slider : QAccessible::Button) {}

    TQuenButton* button() const { return static_cast<TQuenButton*>(object()); }

    QAccessible::Role role() const override {
        return button()->accessibleSlider() ? QAccessible::Slider : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value && button()->accessibleSlider()) {
            // The value text wins when it is set; otherwise the plain number is read out.
            return button()->accessibleValueText().isEmpty() ? QString::number(button()->accessibleValue())
                                                             : button()->accessibleValueText();
        }
        // Without an accessible name, the caption serves as the name.
        if (t == QAccessible::Name && button()->accessibleName().isEmpty()) return button()->MYText();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface && button()->accessibleSlider())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QStringList actionNames() const override {
        if (button()->accessibleSlider()) return QAccessibleWidget::actionNames();
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && !button()->accessibleSlider()) {
            button()->AccessiblePress();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    // The knobs are moved with the mouse; their value is for reading.
    QVariant currentValue() const override { return button()->accessibleValue(); }
    // Writes are ignored, so assistive technology cannot move a knob.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return button()->accessibleMaximum(); }
    QVariant minimumValue() const override { return button()->accessibleMinimum(); }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface* PictureButtonFactory(const QString& className, QObject* object) {
    // The class name is matched with its namespace. Returning nullptr leaves every other class to
    // other factories.
    if (className == QLatin1String("corvane::TQuenButton") && object && object->isWidgetType())
        return new QuenButtonAccessible(static_cast<TQuenButton*>(object));
    return nullptr;
}

void InstallPictureButtonAccessibility() {
    // A function-local static is initialised once, so the factory is installed once however many
    // buttons are built.
    static const bool installed = [] {
        QAccessible::installFactory(&PictureButtonFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace

TQuenButton::TQuenButton(QWidget* parent) : QWidget(parent) {
    resize(105, 105);
    timer_.setInterval(QuenFade::kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &TQuenButton::FadeTimerTick);
    // Enter and leave events still arrive without tracking; move events come only while a button
    // is held.
    setMouseTracking(false);
    // Reached with Tab, not taken by a click: a press must not pull the
    // focus out of a text field.
    setFocusPolicy(Qt::TabFocus);
    InstallPictureButtonAccessibility();
}

TQuenButton::TQuenButton(QWidget* parent, const char* objectName, QRect geometry, const QString& caption,
                         skin::Glyph glyph, skin::Tone tone, const QString& accessibleName)
    : TQuenButton(parent) {
    setObjectName(QLatin1String(objectName));
    setPicture(skin::ButtonStrip({geometry.size(), caption, glyph, tone}));
    move(geometry.topLeft());
    // The caption stands in as the name when none is given, and only an explicit name becomes a
    // tool tip.
    setAccessibleName(accessibleName.isEmpty() ? caption : accessibleName);
    if (!accessibleName.isEmpty()) setToolTip(accessibleName);
}

void TQuenButton::setAccessibleSlider(int minimum, int maximum) {
    // The knobs are dragged; a stop in the Tab order would do nothing.
    setFocusPolicy(Qt::NoFocus);
    slider_ = true;
    minimum_ = minimum;
    maximum_ = maximum;
}

void TQuenButton::setAccessibleValue(int value, const QString& text) {
    // An unchanged value and text send no event.
    if (value == value_ && text == valueText_) return;
    value_ = value;
    valueText_ = text;
    // Only sliders announce value changes, and only while accessibility is active.
    if (slider_ && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
}

void TQuenButton::AccessiblePress() {
    if (isEnabled() && isVisible()) emit clicked();
}

void TQuenButton::setPicture(const QImage& strip) {
    // Converting once means every copied cell and every blend share one pixel format.
    picture_ = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture_.width() > 0 && picture_.height() > 0) {
        // A 420x105 strip gives a 105x105 control.
        resize(picture_.width() / 4, picture_.height());
        Ani = true;
    }
    Invalidate();
}

QImage TQuenButton::Cell(QuenCell cell) const {
    // Without a picture, every cell is a null image, so paint draws only the caption and the focus
    // ring.
    if (picture_.isNull()) return {};
    return picture_.copy(QuenCellRect(picture_.width(), picture_.height(), cell));
}

void TQuenButton::ShowCell(QuenCell cell) {
    face_ = Cell(cell);
    update();
}

void TQuenButton::Invalidate() {
    ShowCell(isEnabled() ? QuenCell::Normal : QuenCell::Disabled);
}

// The comma operator runs both the assignment and Invalidate, so each caption setter also resets
// the face.
void TQuenButton::setMYText(const QString& text) { text_ = text, Invalidate(); }
void TQuenButton::setMYTextColor(const QColor& color) { textColor_ = color, Invalidate(); }
void TQuenButton::setMYTextSize(int size) { textSize_ = size, Invalidate(); }
void TQuenButton::setMYTextLeft_Space(int px) { textLeft_ = px, Invalidate(); }
void TQuenButton::setMYTextTop_Space(int px) { textTop_ = px, Invalidate(); }

void TQuenButton::FadeTimerTick() {
    const QuenFade::Frame f = fade_.Tick();
    if (f.blend && !picture_.isNull()) {
        // Each tick blends into a fresh copy of the normal cell, so levels never build up on one
        // another.
        QImage work = Cell(QuenCell::Normal);
        QuenBlend(work, Cell(QuenCell::Hover), f.level);
        face_ = work;
    }
    // A plain cell from the fade replaces any blended face.
    if (f.plainCell) face_ = Cell(f.cell);
    if (!fade_.timerOn()) timer_.stop();
    update();
}

void TQuenButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!face_.isNull()) p.drawImage(0, 0, face_);
    if (hasFocus()) {
        // The keyboard's place, visible on light and dark faces alike.
        p.setPen(QPen(QColor(0x2f, 0x6f, 0xed), 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.drawRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
    }
    if (text_.isEmpty()) return;
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(textSize_);
    p.setFont(font);
    p.setPen(textColor_);
    const QFontMetrics fm(font);
    // The caption is centred, then offset: width 105, text 40 wide and offset 0 give x = 52 + 0 -
    // 20 = 32. y is a top, so the ascent is added to reach the baseline.
    const int tw = fm.horizontalAdvance(text_);
    const int th = fm.height();
    const int x = width() / 2 + textLeft_ - tw / 2;
    const int y = height() / 2 + textTop_ - th / 2;
    p.drawText(x, y + fm.ascent(), text_);
}

namespace {

bool PressKey(const QKeyEvent* key) {
    // The keypad modifier is masked out, so keypad Enter counts and any other modifier does not.
    return (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

bool TQuenButton::event(QEvent* event) {
    // A focused button keeps its press keys even where the window uses them
    // as shortcuts (Space for the player).
    if (event->type() == QEvent::ShortcutOverride && PressKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void TQuenButton::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is ignored, so holding Space clicks only once.
    if (PressKey(event) && !event->isAutoRepeat()) {
        AccessiblePress();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TQuenButton::focusInEvent(QFocusEvent* event) {
    // The repaint draws or erases the focus ring.
    update();
    QWidget::focusInEvent(event);
}

void TQuenButton::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void TQuenButton::enterEvent(QEnterEvent* event) {
    // Animated buttons start the fade; others jump to the hover cell. A disabled button keeps its
    // face, but the signal is still emitted.
    if (Ani && isEnabled()) {
        fade_.Enter();
        timer_.start();
    } else if (isEnabled()) {
        ShowCell(QuenCell::Hover);
    }
    QWidget::enterEvent(event);
    emit mouseEntered();
}

void TQuenButton::leaveEvent(QEvent* event) {
    if (Ani && isEnabled()) {
        fade_.Leave();
        timer_.start();
    } else if (isEnabled()) {
        ShowCell(QuenCell::Normal);
    }
    QWidget::leaveEvent(event);
    emit mouseLeft();
}

void TQuenButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A press stops any running fade and shows the pressed cell at once.
        timer_.stop();
        fade_.Press();
        ShowCell(QuenCell::Pressed);
    }
    emit mousePressed(event);
}

void TQuenButton::mouseMoveEvent(QMouseEvent* event) { emit mouseMoved(event); }

void TQuenButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        timer_.stop();
        fade_.Release();
        ShowCell(QuenCell::Hover);
    }
    // As with ordinary controls, the click comes before the release event.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    emit mouseReleased(event);
}

void TQuenButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            // Disabling during a fade stops the timer first, so no later tick can replace the
            // disabled cell that Invalidate shows.
            timer_.stop();
            fade_.Release();
        }
        Invalidate();
    }
    QWidget::changeEvent(event);
}

}  // namespace corvane
