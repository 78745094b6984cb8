#include "widgets/frame_view.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>

namespace corvane {

TFrameView::TFrameView(QWidget* parent, const char* objectName, const QString& accessibleName) : QWidget(parent) {
    setObjectName(QLatin1String(objectName));
    setAccessibleName(accessibleName);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TFrameView::setFrame(const QImage& frame) {
    {
        std::lock_guard lock(mutex_);
        frame_ = frame;
    }
    update();
}

void TFrameView::Present(const QImage& frame) {
    {
        std::lock_guard lock(mutex_);
        frame_ = frame;
    }
    // One queued repaint at a time; the paint takes whatever is newest then.
    if (!repaintQueued_.exchange(true, std::memory_order_acq_rel))
        QMetaObject::invokeMethod(this, [this] {
            repaintQueued_.store(false, std::memory_order_release);
            update();
        }, Qt::QueuedConnection);
}

QImage TFrameView::frame() const {
    std::lock_guard lock(mutex_);
    return frame_;
}

void TFrameView::paintEvent(QPaintEvent*) {
    const QImage shown = frame();
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (shown.isNull()) return;
    // Nearest neighbour: no smooth transform hint. A picture the player has
    // already fitted to the panel comes out at scale 1.
    p.drawImage(FitFrameInto(shown.size(), size()).target, shown);
}

void TFrameView::mousePressEvent(QMouseEvent* event) {
    emit pressed(event->position().toPoint(), event->button(), event->modifiers());
}
void TFrameView::mouseMoveEvent(QMouseEvent* event) {
    emit moved(event->position().toPoint(), event->buttons(), event->modifiers());
}
void TFrameView::mouseReleaseEvent(QMouseEvent* event) {
    emit released(event->position().toPoint(), event->button());
}

}  // namespace corvane
