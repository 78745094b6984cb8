#pragma once
// TQuenButton: the picture push button of every window. It owns its strip
// picture (four cells: normal, hover, pressed, disabled), an optional
// caption written over it, the fade between the normal and the hover cell
// while the pointer enters and leaves, and what assistive technology sees
// of it: a push button whose press action clicks it, or, for the main
// window's knobs, a slider with a value.
//
// Threads: main thread only, as every widget.

#include "widgets/quen_fade.h"
#include "widgets/skin.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace corvane {

class TQuenButton : public QWidget {
    Q_OBJECT
public:
    explicit TQuenButton(QWidget* parent = nullptr);
    // A button drawn by the skin: placed at geometry, one strip cell the
    // size of it. Screen readers call it by accessibleName, or by its
    // caption when that is empty; a name given also becomes its tool tip.
    TQuenButton(QWidget* parent, const char* objectName, QRect geometry, const QString& caption, skin::Glyph glyph,
                skin::Tone tone, const QString& accessibleName = {});

    // The strip: four equal cells side by side. A picture with a positive
    // size resizes the control to one cell and turns Ani on.
    void setPicture(const QImage& strip);
    const QImage& Picture() const { return picture_; }

    bool Ani = false;

    void setMYText(const QString& text);
    void setMYTextColor(const QColor& color);
    void setMYTextSize(int size);
    void setMYTextLeft_Space(int px);
    void setMYTextTop_Space(int px);
    const QString& MYText() const { return text_; }
    QColor MYTextColor() const { return textColor_; }
    int MYTextSize() const { return textSize_; }

    // What the control shows now (its face before the caption), for tests
    // and for windows that grab it.
    const QImage& face() const { return face_; }
    const QuenFade& fade() const { return fade_; }
    // One fade step, as the 10-ms timer runs it.
    void FadeTimerTick();

    // What assistive technology sees. A button by default (pressing it
    // through accessibility clicks it); a knob is a slider with a value in
    // minimum..maximum and a text for it (e.g. a time).
    void setAccessibleSlider(int minimum, int maximum);
    void setAccessibleValue(int value, const QString& text = {});
    bool accessibleSlider() const { return slider_; }
    int accessibleValue() const { return value_; }
    int accessibleMinimum() const { return minimum_; }
    int accessibleMaximum() const { return maximum_; }
    const QString& accessibleValueText() const { return valueText_; }
    // A press through accessibility: clicked, when the button is enabled
    // and shown.
    void AccessiblePress();

signals:
    void clicked();
    void mousePressed(QMouseEvent* event);
    void mouseMoved(QMouseEvent* event);
    void mouseReleased(QMouseEvent* event);
    void mouseEntered();
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Tab reaches a button (not a knob); Space or Enter presses it, and a
    // ring shows where the focus is.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QImage Cell(QuenCell cell) const;
    void ShowCell(QuenCell cell);
    void Invalidate();

    QImage picture_;
    QImage face_;
    QString text_;
    QColor textColor_ = Qt::black;
    int textSize_ = 18;
    int textLeft_ = 0;
    int textTop_ = 0;
    QuenFade fade_;
    QTimer timer_;
    bool slider_ = false;
    int minimum_ = 0, maximum_ = 0, value_ = 0;
    QString valueText_;
};

}  // namespace corvane
