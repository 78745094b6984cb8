#pragma once
// TPreviewDisplay: the black panel the preview plays into. The player hands
// it finished pictures (already fitted to the panel) on its own thread; the
// panel keeps only the newest one and paints it on the main thread. Without
// a picture it is black.

#include "media/ff_player.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <mutex>

namespace corvane {

class TPreviewDisplay : public QWidget, public PlayerFrameSink {
    Q_OBJECT
public:
    explicit TPreviewDisplay(QWidget* parent = nullptr);

    // Any thread: keeps the picture and asks for a repaint. Pictures that
    // arrive faster than the window paints replace each other.
    void Present(const QImage& picture) override;
    // Main thread: back to black.
    void Clear() override;

    // The picture that the next paint shows (null when black).
    QImage picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable std::mutex mutex_;
    QImage picture_;
    std::atomic<bool> repaintQueued_{false};
};

}  // namespace corvane
