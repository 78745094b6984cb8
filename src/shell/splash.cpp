/*
 * Shows a borderless logo window whose opacity and two timers are driven by a SplashFade state
 * object. Showing the window and each timer tick advance that object; Apply then copies its alpha
 * onto the window, starts or stops each timer to match it, and closes the window once it reports
 * closed. While the window shows, a wait cursor is set and an application-wide event filter turns
 * any key press, or a mouse press on the window or its logo, into an immediate close. Every close
 * ends in done, which removes the filter, stops both timers and restores the cursor.
 */
#include "shell/splash.h"

#include "widgets/skin.h"

#include <QApplication>
#include <QMouseEvent>

namespace corvane {

TLOGO_FLASH::TLOGO_FLASH(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LOGO_FLASH"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(420, 160);
    // The window starts fully transparent, so nothing flashes before the first Apply sets the
    // fade's alpha.
    setWindowOpacity(0.0);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 420, 160);
    Image1->setPixmap(QPixmap::fromImage(skin::SplashLogo()));
    // The label covers the whole window, so presses on it must be filtered here or they would
    // never reach Skip.
    Image1->installEventFilter(this);
    Image1->setAccessibleName(QStringLiteral("Logo"));
    Timer1.setInterval(SplashFade::kFadeIntervalMs);
    Timer2.setInterval(SplashFade::kHoldIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &TLOGO_FLASH::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TLOGO_FLASH::Timer2Timer);
}

void TLOGO_FLASH::Apply() {
    // Alpha is on a 0..255 scale: 128 gives an opacity of about 0.5.
    setWindowOpacity(fade_.alpha() / 255.0);
    // A timer is only toggled when its state differs from what the fade wants, because calling
    // start() on a running QTimer would restart its interval.
    if (fade_.fadeTimerOn() != Timer1.isActive()) fade_.fadeTimerOn() ? Timer1.start() : Timer1.stop();
    if (fade_.holdTimerOn() != Timer2.isActive()) fade_.holdTimerOn() ? Timer2.start() : Timer2.stop();
    if (fade_.closed()) close();
}

void TLOGO_FLASH::FormShow() {
    // This guard keeps a second show from pushing a second override cursor, which would then need
    // two restores.
    if (!cursorSet_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet_ = true;
    }
    // A splash window seldom gets the keyboard focus: keys are caught
    // wherever they go while it shows.
    qApp->installEventFilter(this);
    QApplication::processEvents();
    fade_.Start();
    Apply();
}

void TLOGO_FLASH::Timer1Timer() {
    fade_.FadeTick();
    Apply();
}

void TLOGO_FLASH::Timer2Timer() {
    fade_.HoldTick();
    Apply();
}

// A further key or click that arrives after the window has closed does nothing.
void TLOGO_FLASH::Skip() {
    if (isVisible()) close();
}

void TLOGO_FLASH::FormClose() {
    qApp->removeEventFilter(this);
    Timer1.stop();
    Timer2.stop();
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
}

void TLOGO_FLASH::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TLOGO_FLASH::done(int result) {
    FormClose();
    QDialog::done(result);
}

bool TLOGO_FLASH::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
        // The filter sits on qApp, so key presses are taken wherever they go, but mouse presses
        // only on this window or its logo. Returning true swallows the event.
        if (watched == this || watched == Image1 || event->type() == QEvent::KeyPress) {
            Skip();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace corvane
