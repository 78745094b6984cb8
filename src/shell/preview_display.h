#pragma once
// TPreviewDisplay: the main window's black panel the preview plays into,
// the frame view as the player's picture sink. The player hands it finished
// pictures (already fitted to the panel) on its own thread.
//
// Threads: Present on the player's thread, Clear on the main thread.

#include "media/ff_player.h"
#include "widgets/frame_view.h"

namespace corvane {

class TPreviewDisplay : public TFrameView, public PlayerFrameSink {
public:
    explicit TPreviewDisplay(QWidget* parent = nullptr) : TFrameView(parent, "Display", QStringLiteral("Preview")) {}

    void Present(const QImage& picture) override { TFrameView::Present(picture); }
    // Back to black.
    void Clear() override { setFrame(QImage()); }
};

}  // namespace corvane
