#include "app/ui/preview_display.h"

#include <QMetaObject>
#include <QPainter>

namespace corvane {

TPreviewDisplay::TPreviewDisplay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Preview"));
}

void TPreviewDisplay::Present(const QImage& picture) {
    {
        std::lock_guard lock(mutex_);
        picture_ = picture;
    }
    // One queued repaint at a time; the paint takes whatever is newest then.
    if (!repaintQueued_.exchange(true, std::memory_order_acq_rel))
        QMetaObject::invokeMethod(this, [this] {
            repaintQueued_.store(false, std::memory_order_release);
            update();
        }, Qt::QueuedConnection);
}

void TPreviewDisplay::Clear() {
    {
        std::lock_guard lock(mutex_);
        picture_ = QImage();
    }
    update();
}

QImage TPreviewDisplay::picture() const {
    std::lock_guard lock(mutex_);
    return picture_;
}

void TPreviewDisplay::paintEvent(QPaintEvent*) {
    const QImage shown = picture();
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (shown.isNull()) return;
    // The player fits the frame to the panel; centre whatever size came.
    const QPoint at((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    p.drawImage(at, shown);
}

}  // namespace corvane
