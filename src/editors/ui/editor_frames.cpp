// Kept frames of the editor base window: a press on the timeline near a
// time visited lately shows its exact frame from a small kept copy instead
// of decoding the way from the key frame again (up to ten seconds of video
// on a long-GOP file).
#include "editors/ui/editor_window.h"

#include "media/ff_decoder.h"

#include <exception>

namespace corvane {

namespace {
// How long one idle step of the keeping reader may run: short enough that
// a press or a paint waits little for it.
constexpr std::chrono::milliseconds kFillStep{12};
}  // namespace

void TEditorWindow::OpenFrameKeeping(const QString& path) {
    CloseFrameKeeping();
    // Kept at the canvas's own size: a press shows them no softer than a
    // decoded frame looks there.
    recentFrames_.SetKeepSize(display->size());
    filler_.Open(path);
}

void TEditorWindow::CloseFrameKeeping() {
    fillTimer_.stop();
    filler_.Close();
    recentFrames_.Clear();
    keptPosition_ = -1;
}

bool TEditorWindow::ShowKeptFrame(int64_t t) {
    const VideoStreamInfo& video = decoder_.Video();
    const QSize size = rawFrame_.isNull() ? QSize(video.width, video.height) : rawFrame_.size();
    RecentFrames::Found kept = recentFrames_.At(t, size);
    if (kept.picture.isNull()) return false;
    rawFrame_ = std::move(kept.picture);
    keptPosition_ = kept.startUs;
    KeepStretchAround(t);
    return true;
}

void TEditorWindow::KeepStretchAround(int64_t t) {
    filler_.Visit(t);
    if (filler_.Busy() && !fillTimer_.isActive()) fillTimer_.start();
}

void TEditorWindow::FillStep() {
    // Playback and a held mouse come first; the stretch is kept later.
    if (PLAY_Timer.isActive() || state_.MouseIsDown) return;
    if (!filler_.Step(kFillStep)) fillTimer_.stop();
}

int64_t TEditorWindow::ShownPosition() const { return keptPosition_ >= 0 ? keptPosition_ : decoder_.FramePosition(); }

void TEditorWindow::ReturnDecoderToShownFrame() {
    if (keptPosition_ < 0) return;
    const VideoStreamInfo& video = decoder_.Video();
    const int64_t interval = video.frameRateNum > 0 && video.frameRateDen > 0
                                 ? int64_t{1000000} * video.frameRateDen / video.frameRateNum
                                 : 40000;
    const int64_t next = keptPosition_ + interval;
    keptPosition_ = -1;
    try {
        decoder_.Seek(next);
    } catch (const std::exception&) {
    }
}

}  // namespace corvane
