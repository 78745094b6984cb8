#pragma once
// The state the three editor windows share, one instance owned by the
// program and handed to each editor by reference (the main window's preview
// reads the drag and seek part while no editor is open).
//
// Threads: main thread only. The layers it points into belong to the design
// and are changed under the design's mutex.

#include "editors/timeline_math.h"

#include <QImage>
#include <QRect>

#include <cstdint>

namespace corvane {

struct EditorState {
    int64_t VideoDuration = 0;  // microseconds; not positive when unknown
    int32_t CursorX = kTimelineMargin;
    int32_t CursorY = 3;
    double CursorTicks = 0;  // the time the canvas draws at, in ticks of 1/50 s
    QRect HeadRect = HeadRectFor(kTimelineMargin, 3);
    // One zoom for all editors; starts fitted to the clip and lasts while
    // the program runs.
    TimelineZoom Zoom = TimelineZoom::Fit;
    bool MouseIsDown = false;
    int32_t LastMouseX = 0;
    int32_t LastMouseY = 0;
    int64_t SeekTarget = 0;
    bool ResumeAfterDrag = false;
    // Set while a window writes a layer's or key's values into its controls;
    // the controls' change handlers then return at once.
    bool Updating = false;
    // The decoded frame with the layers drawn on it, as the canvas shows it.
    QImage FrameBitmap;
    // Scroll position of the timeline, kept between openings.
    int TimelineScroll = 0;

    // The cursor's time in microseconds.
    int64_t CursorMicros() const { return MicrosFromTicks(CursorTicks); }
    // Moves the cursor pixel and its hit area together.
    void SetCursorX(int x) {
        CursorX = x;
        HeadRect = HeadRectFor(CursorX, CursorY);
    }
};

// Sets Updating for its lifetime and puts back what it was.
class UpdatingScope {
public:
    explicit UpdatingScope(EditorState& state) : state_(state), old_(state.Updating) { state_.Updating = true; }
    ~UpdatingScope() { state_.Updating = old_; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

private:
    EditorState& state_;
    bool old_;
};

}  // namespace corvane
