#pragma once
// TPreviewDisplay: the main window's black panel the preview plays into,
// the frame view as the player's picture sink. The player hands it finished
// pictures (already fitted to the panel's size in device pixels) on its own
// thread. It reads
// as an image named "Preview"; a double click on it, and Esc or F11 while
// it fills the screen, ask the main window to change its place.
//
// Threads: Present on the player's thread, Clear on the main thread.

#include "media/ff_player.h"
#include "widgets/frame_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

namespace corvane {

class TPreviewDisplay : public TFrameView, public PlayerFrameSink {
    Q_OBJECT
public:
    explicit TPreviewDisplay(QWidget* parent = nullptr) : TFrameView(parent, "Display", QStringLiteral("Preview")) {}

    void Present(const QImage& picture) override { TFrameView::Present(picture); }
    // The size the player makes its pictures at: the panel in device
    // pixels, so that a scaled screen shows them one to one, not enlarged.
    QSize PixelSize() const { return (QSizeF(size()) * devicePixelRatioF()).toSize(); }
    // Back to black.
    void Clear() override { setFrame(QImage()); }

signals:
    void doubleClicked();
    // Esc or F11 while the panel is a full-screen window, or that window
    // being closed.
    void leaveFullScreen();
    void resized(QSize pixels);  // PixelSize() after a resize

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) emit doubleClicked();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (isWindow() && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F11)) {
            emit leaveFullScreen();
            return;
        }
        TFrameView::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // Closing the full-screen window puts the picture back, never away.
        if (isWindow()) {
            event->ignore();
            emit leaveFullScreen();
            return;
        }
        TFrameView::closeEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        TFrameView::resizeEvent(event);
        emit resized(PixelSize());
    }
};

}  // namespace corvane
