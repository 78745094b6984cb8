#pragma once
// TLOGO_FLASH: the borderless logo window that fades in, holds for two
// seconds and fades out before the main window appears. A click or a key
// ends it at once: nobody should have to wait for a logo.

#include "app/splash_fade.h"

#include <QDialog>
#include <QLabel>
#include <QTimer>

namespace corvane {

class TLOGO_FLASH : public QDialog {
    Q_OBJECT
public:
    explicit TLOGO_FLASH(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QTimer Timer1;  // fade, 30 ms
    QTimer Timer2;  // hold, 2000 ms

    void FormShow();
    void Timer1Timer();
    void Timer2Timer();
    // A click or a key while it shows.
    void Skip();
    void FormClose();

    const SplashFade& fade() const { return fade_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();
    SplashFade fade_;
    bool cursorSet_ = false;
};

}  // namespace corvane
