#pragma once
// TFrameView: a panel that shows one video frame fitted into it (aspect
// kept, nearest neighbour, centred) with black around it, and black alone
// without a frame. It owns only the frame it shows; mouse presses, moves
// and releases go out in panel pixels for windows that edit on it.
//
// Threads: setFrame and painting on the main thread; Present from any
// thread (a player's), which keeps only the newest picture and asks the
// main thread for one repaint at a time.

#include "widgets/frame_fit.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <mutex>

namespace corvane {

class TFrameView : public QWidget {
    Q_OBJECT
public:
    TFrameView(QWidget* parent, const char* objectName, const QString& accessibleName);

    // Main thread: shows the frame (a null one: black).
    void setFrame(const QImage& frame);
    // Any thread: the same, with the repaint queued to the main thread;
    // frames that come faster than the window paints replace each other.
    void Present(const QImage& frame);
    // The frame the next paint shows.
    QImage frame() const;

signals:
    void pressed(QPoint view, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void moved(QPoint view, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
    void released(QPoint view, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    mutable std::mutex mutex_;
    QImage frame_;
    std::atomic<bool> repaintQueued_{false};
};

}  // namespace corvane
