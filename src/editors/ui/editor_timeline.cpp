// The timeline, the seek knob and playback of the editor base window.

#include "app/clock.h"
#include "editors/key_access.h"
#include "editors/ui/editor_window.h"
#include "editors/ui/timeline_strip.h"
#include "media/ff_decoder.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariant>

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace corvane {

namespace {
// A seek past the last frame backs off from the end in 10-ms steps; this
// many steps at most, so that a file that decodes nowhere cannot hold the
// window for long.
constexpr int kMaxBackoffSteps = 300;
// Times are in microseconds, so 300 steps of 10000 reach back at most 3,000,000 µs, three seconds
// before the end.
constexpr int64_t kBackoffStep = 10000;
// Decode attempts of one playback tick (a failure, the loop back to the
// start at the end of the stream, and one more).
constexpr int kMaxTickAttempts = 3;
// How far ahead of the frame shown a seek decodes on instead of seeking.
constexpr int64_t kForwardDecodeWindow = 1000000;
}  // namespace

// Recomputes the strip's width for the zoom and syncs the slider's range and value. Under the
// design mutex it works out each key's pixel offset, selects the key under the cursor and enables
// the key buttons for that selection. Outside the lock it hands the offsets to the strip and shows
// the selected key's time.
void TEditorWindow::TimeLinePaint() {
    const int64_t D = state_.VideoDuration;
    const int W = TimelineWidth(D, state_.Zoom, ScrollBox1->viewport()->width());
    if (TimeLine->width() != W) {
        TimeLine->resize(W, TimeLine->height());
        // A fitted strip changes its scale with the view: the cursor keeps its time.
        if (state_.Zoom == TimelineZoom::Fit && DurationKnown(D))
            state_.SetCursorX(KeyOffset(state_.CursorMicros(), W, D) + kTimelineMargin);
    }
    {
        // The slider's range and value are in milliseconds, clamped into int. For example
        // 3,000,000,000 µs becomes 3,000,000. Blocking signals keeps these updates from firing the
        // slider's valueChanged handlers.
        const QSignalBlocker block(TimeLine);
        TimeLine->setRange(0, static_cast<int>(std::clamp<int64_t>(D / 1000, 0, INT32_MAX)));
        TimeLine->setValue(static_cast<int>(std::clamp<int64_t>(state_.CursorMicros() / 1000, 0, INT32_MAX)));
    }
    std::vector<int> offsets;
    int selected = -1;
    std::optional<int64_t> selectedTime;
    {
        std::lock_guard lock(design_.Mutex);
        if (TLayer* layer = OwnLayer()) {
            // Keys are sorted before their times are read, so offset index k, the selected index
            // and the layer's key k all name the same key.
            layer->SortKeys();
            // With no known duration the offsets stay empty and selected stays -1, so the layer's
            // selection is cleared and the buttons are set as if there were no keys.
            if (DurationKnown(D)) {
                const std::vector<int64_t> times = KeyTimes(*layer);
                for (int64_t t : times) offsets.push_back(KeyOffset(t, W, D));
                // The selection is derived from the cursor's position on every paint rather than
                // kept on its own, so moving the cursor onto or off a key mark selects or
                // deselects it.
                selected = KeyAtCursor(offsets, state_.CursorX);
                if (selected >= 0) selectedTime = times[static_cast<size_t>(selected)];
            }
            SetSelectedKey(*layer, selected);
            const KeyButtons b = KeyButtonsFor(selected, static_cast<int>(offsets.size()));
            ADD_KEY->setEnabled(b.add);
            DEL_KEY->setEnabled(b.del);
            NEXT_KEY->setEnabled(b.next);
            PRV_KEY->setEnabled(b.prev);
        }
    }
    TimeLine->setKeys(std::move(offsets), selected);
    ShowKeyTime(selectedTime);
}

void TEditorWindow::ShowKeyTime(std::optional<int64_t> time) {
    keyTimeBox->setEnabled(time.has_value());
    // While the user types a time for this same key, the text is theirs.
    if (time == keyTimeShown_ && keyTimeBox->hasFocus()) return;
    // A time the box refused stays on show, with its mark, until a different key or no key is
    // selected.
    if (time == keyTimeShown_ && keyTimeBox->property("refused").toBool()) return;
    // A new time replaces the text and clears any refusal mark left from the previous key.
    keyTimeShown_ = time;
    keyTimeBox->setText(time ? FormatKeyTime(*time) : QString());
    MarkKeyTime(QString());
}

void TEditorWindow::MarkKeyTime(const QString& problem) {
    const bool refused = !problem.isEmpty();
    // Nothing changes when both the refused flag and the message are already as asked, so the
    // style sheet is not set again needlessly. ShowKeyTime reads the "refused" property that this
    // sets.
    if (keyTimeBox->property("refused").toBool() == refused && keyTimeBox->accessibleDescription() == problem) return;
    keyTimeBox->setProperty("refused", refused);
    keyTimeBox->setStyleSheet(refused ? QStringLiteral("QLineEdit { border: 2px solid #d02020; background: #ffe8e8; }")
                                      : QString());
    keyTimeBox->setToolTip(refused ? problem : QStringLiteral("Time of the selected key (hh:mm:ss.mmm)"));
    keyTimeBox->setAccessibleDescription(problem);
}

// Accepts a parsed time up to and including the video's duration. A time past the end, or text
// that does not parse, only marks the box.
void TEditorWindow::KeyTimeEntered() {
    if (!keyTimeShown_) return;
    const QString text = keyTimeBox->text();
    // The time as shown, confirmed again: the key keeps its exact time.
    if (text.trimmed() == FormatKeyTime(*keyTimeShown_)) return MarkKeyTime(QString());
    const std::optional<int64_t> t = ParseKeyTime(text);
    if (!t) return MarkKeyTime(QStringLiteral("Type the time as hh:mm:ss.mmm"));
    if (*t > state_.VideoDuration)
        return MarkKeyTime(QStringLiteral("The video ends at %1").arg(FormatKeyTime(state_.VideoDuration)));
    {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayer();
        if (!layer) return;
        const int k = SelectedKey(*layer);
        if (k < 0) return;
        SetKeyTime(*layer, k, *t);
        // Re-sorting can change the edited key's index, which is why selection is then restored by
        // position rather than by index.
        layer->SortKeys();
    }
    MarkKeyTime(QString());
    // The cursor follows the key, so that it stays selected.
    MoveCursorToTime(*t);
}

// The box only takes focus when a key is selected and the double click lands on a key mark. The
// layer is checked under the lock and the marks come from the strip's last paint.
void TEditorWindow::TimeLineDoubleClick(QPoint p) {
    {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayer();
        if (!layer || SelectedKey(*layer) < 0) return;
    }
    if (KeyAtPoint(TimeLine->keyOffsets(), p.x(), p.y()) < 0) return;
    keyTimeBox->setFocus(Qt::OtherFocusReason);
    keyTimeBox->selectAll();
}

// Ignored while a mouse drag is in progress or when the duration is unknown.
void TEditorWindow::TimeLineStep(StripStep step) {
    const int64_t D = state_.VideoDuration;
    if (!DurationKnown(D) || state_.MouseIsDown) return;
    // One frame of the clip; 25 frames a second where the rate is unknown.
    int64_t frame = 40000;
    const VideoStreamInfo& video = decoder_.Video();
    if (decoder_.IsOpen() && video.frameRateNum > 0 && video.frameRateDen > 0)
        frame = std::max<int64_t>(1, static_cast<int64_t>(1000000) * video.frameRateDen / video.frameRateNum);
    MoveCursorToTime(SteppedTime(state_.CursorMicros(), step, frame, D));
}

void TEditorWindow::MoveCursorToTime(int64_t t) {
    const int64_t D = state_.VideoDuration;
    if (!DurationKnown(D)) return;
    OnEmptyTimelinePress();
    const int W = TimeLine->width();
    // The cursor is clamped to the strip between the two margins, whatever time is asked.
    state_.SetCursorX(std::clamp(KeyOffset(t, W, D) + kTimelineMargin, kTimelineMargin, W - kTimelineMargin));
    state_.CursorTicks = TicksAtPosition(t);
    ScrollToCursor();
    // The order matters: the cursor is placed and scrolled into view first, then the paint
    // reselects whatever key lies under it, and only then is the frame at t sought and shown.
    TimeLinePaint();
    SeekPreview(t);
    ShowSeekResult();
}

void TEditorWindow::SetStripCursor(StripCursor c) {
    // stripCursor_ is what the press and move handlers read to decide whether a drag moves the
    // head, a key or nothing.
    stripCursor_ = c;
    switch (c) {
    case StripCursor::Head:
        TimeLine->setCursor(Qt::SplitHCursor);
        break;
    case StripCursor::Key:
        TimeLine->setCursor(Qt::SizeHorCursor);
        break;
    case StripCursor::Default:
        TimeLine->setCursor(Qt::ArrowCursor);
        break;
    }
}

void TEditorWindow::TimeLineHover(QPoint p) {
    // The head's rectangle wins over a key mark beneath it. The key cursor appears only when the
    // window has its own layer.
    if (InsideInclusive(state_.HeadRect, p.x(), p.y())) return SetStripCursor(StripCursor::Head);
    SetStripCursor(StripCursor::Default);
    bool own;
    {
        std::lock_guard lock(design_.Mutex);
        own = OwnLayer() != nullptr;
    }
    if (own && KeyAtPoint(TimeLine->keyOffsets(), p.x(), p.y()) >= 0) SetStripCursor(StripCursor::Key);
}

void TEditorWindow::TimeLineMouseDown(QPoint p, Qt::KeyboardModifiers mods) {
    // Shift at press time asks for the first drag step to copy the key rather than move it.
    copyKeyOnDrag_ = mods.testFlag(Qt::ShiftModifier);
    state_.MouseIsDown = true;
    state_.LastMouseX = p.x();
    state_.LastMouseY = p.y();
    const int W = TimeLine->width();
    const int64_t D = state_.VideoDuration;
    const bool fit = state_.Zoom == TimelineZoom::Fit;
    int x = p.x();
    const bool onStrip = x >= kTimelineMargin && x <= W - kTimelineMargin;
    // A press in the margins is ignored unless it lands on a key mark.
    if (!onStrip && stripCursor_ != StripCursor::Key) return;
    // A key pressed on a fitted strip keeps its time and the cursor takes
    // it exactly; the fixed zooms set the key to its pixel's time.
    std::optional<int64_t> keyTime;
    if (stripCursor_ == StripCursor::Key) {
        TLayer* layer;
        {
            std::lock_guard lock(design_.Mutex);
            layer = OwnLayer();
        }
        if (!layer) return;
        const std::vector<int> offsets = TimeLine->keyOffsets();
        const int k = KeyAtPoint(offsets, x, p.y());
        if (k >= 0) {
            const int X = offsets[static_cast<size_t>(k)];
            // The cursor snaps to the pressed key's mark rather than the exact click point.
            x = X + kTimelineMargin;
            ShowKey(k);
            std::lock_guard lock(design_.Mutex);
            if (fit) {
                keyTime = KeyTimes(*layer)[static_cast<size_t>(k)];
            } else {
                SetKeyTime(*layer, k, KeyTimeOnGrid(X, state_.Zoom));
            }
        }
    } else {
        OnEmptyTimelinePress();
        // The cursor, the clock and a key added next all take the mark's time.
        const int mark = fit ? SnapToMark(x, RulerMarksFor(state_.Zoom, W, D).spacing) : SnapToMark(x);
        x = std::min(mark, W - kTimelineMargin);
    }
    state_.SetCursorX(x);
    // A pressed key on a fitted strip gives exact ticks from its time. Otherwise ticks come from
    // the pixel, so at fixed zooms the cursor, the key and the clock agree on the grid.
    state_.CursorTicks = keyTime ? TicksAtPosition(*keyTime) : TicksAtX(x, TicksPerPixel(state_.Zoom, W, D));
    TimeLinePaint();
    // When SeekTimeAtX gives no time, the cursor still moves but no frame is sought.
    if (const auto t = keyTime ? keyTime : SeekTimeAtX(x, W, D)) {
        SeekPreview(*t);
        ShowSeekResult();
    }
}

// Without a held button a move is only hover. Otherwise dx is measured from the previous event,
// not from the press.
void TEditorWindow::TimeLineMouseMove(QPoint p) {
    if (!state_.MouseIsDown) return TimeLineHover(p);
    const int dx = p.x() - state_.LastMouseX;
    const int W = TimeLine->width();
    const int64_t D = state_.VideoDuration;
    if (stripCursor_ == StripCursor::Head) {
        if (!HeadDragAllowed(state_.CursorX, dx, W)) return;
        state_.SetCursorX(state_.CursorX + dx);
        state_.CursorTicks = TicksAtX(state_.CursorX, TicksPerPixel(state_.Zoom, W, D));
        ScrollToCursor();
    } else if (stripCursor_ == StripCursor::Key) {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayer();
        if (!layer) return;
        const int k = SelectedKey(*layer);
        const std::vector<int64_t> times = KeyTimes(*layer);
        if (k < 0 || k >= static_cast<int>(times.size())) return;
        // The limit is checked against the dragged key's own mark, not the cursor.
        if (!KeyDragAllowed(KeyOffset(times[static_cast<size_t>(k)], W, D), dx, W)) return;
        state_.SetCursorX(state_.CursorX + dx);
        state_.CursorTicks = TicksAtX(state_.CursorX, TicksPerPixel(state_.Zoom, W, D));
        if (copyKeyOnDrag_) {
            // The copy holds State, which the press left at the pressed
            // key's values; the dragged key stays and the copy moves on.
            copyKeyOnDrag_ = false;
            AddKeyAt(*layer, state_.CursorMicros());
        } else {
            SetKeyTime(*layer, k, state_.CursorMicros());
        }
    } else {
        // A press that began on empty strip does not drag, and LastMouseX is left at the press
        // point.
        return;
    }
    if (stripCursor_ == StripCursor::Key) ScrollToCursor();
    state_.LastMouseX = p.x();
    state_.LastMouseY = p.y();
    TimeLinePaint();
    // The cursor may have moved, but a frame is only sought while the pointer itself is over the
    // strip.
    if (p.x() >= kTimelineMargin && p.x() <= W - kTimelineMargin) {
        if (const auto t = SeekTimeAtX(p.x(), W, D)) {
            SeekPreview(*t);
            ShowSeekResult();
        }
    }
}

void TEditorWindow::TimeLineMouseUp() {
    state_.MouseIsDown = false;
    // Resumes playback that SeekPreview paused during the drag.
    if (state_.ResumeAfterDrag) {
        state_.ResumeAfterDrag = false;
        PLAY_Timer.start();
    }
}

// TimeLinePaint takes design_.Mutex itself, so it runs between two locked sections. The second
// lock reads the selection that the paint just derived from the cursor, which sits on the new key.
void TEditorWindow::ADD_KEYClick() {
    {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayer();
        if (!layer) return;
        AddKeyAt(*layer, state_.CursorMicros());
    }
    TimeLinePaint();
    int k;
    {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayer();
        k = layer ? SelectedKey(*layer) : -1;
    }
    if (k != -1) {
        ShowKey(k);
        RefreshCanvas();
    }
}

void TEditorWindow::DEL_KEYClick() {
    {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayer();
        // Returns without repainting when there is no layer or DeleteKey refuses, for example with
        // no key selected (-1).
        if (!layer || !DeleteKey(*layer, SelectedKey(*layer))) return;
        SetSelectedKey(*layer, -1);
    }
    TimeLinePaint();
    RefreshCanvas();
}

void TEditorWindow::NEXT_KEYClick() { PressNeighbourKey(+1); }

void TEditorWindow::PRV_KEYClick() { PressNeighbourKey(-1); }

void TEditorWindow::PressNeighbourKey(int step) {
    int X;
    {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayer();
        if (!layer || !DurationKnown(state_.VideoDuration)) return;
        const std::vector<int64_t> times = KeyTimes(*layer);
        // With no key selected (-1), Next targets key 0 and Previous targets -2, which the range
        // check rejects.
        const int target = SelectedKey(*layer) + step;
        if (target < 0 || target >= static_cast<int>(times.size())) return;
        X = KeyOffset(times[static_cast<size_t>(target)], TimeLine->width(), state_.VideoDuration);
    }
    // The same as a press and release on that key's mark.
    SetStripCursor(StripCursor::Key);
    TimeLineMouseDown(QPoint(X + kTimelineMargin, kKeyRowCentre), Qt::NoModifier);
    TimeLineMouseUp();
    SetStripCursor(StripCursor::Default);
    ScrollToCursor();
    TimeLinePaint();
}

void TEditorWindow::Min_BUTTONClick() { SetZoom(TimelineZoom::Seconds); }

void TEditorWindow::SEC_buttonClick() { SetZoom(TimelineZoom::Minutes); }

void TEditorWindow::FitButtonClick() { SetZoom(TimelineZoom::Fit); }

void TEditorWindow::SetZoom(TimelineZoom zoom) {
    // Between the two fixed zooms the cursor's pixel is mapped directly. When either side is Fit,
    // the pixel is recomputed from the cursor's time at the new width.
    const TimelineZoom old = std::exchange(state_.Zoom, zoom);
    const int64_t D = state_.VideoDuration;
    if (old != TimelineZoom::Fit && zoom != TimelineZoom::Fit) {
        state_.SetCursorX(CursorXAfterZoom(state_.CursorX, zoom));
    } else if (DurationKnown(D)) {
        // To or from a fitted strip: the cursor keeps its time.
        const int W = TimelineWidth(D, zoom, ScrollBox1->viewport()->width());
        state_.SetCursorX(KeyOffset(state_.CursorMicros(), W, D) + kTimelineMargin);
    }
    ShowZoom();
    TimeLinePaint();
    // Reset after the paint, since a fitted strip fills the view.
    if (zoom == TimelineZoom::Fit) state_.TimelineScroll = 0;
}

void TEditorWindow::ScrollToCursor() {
    QScrollBar* bar = ScrollBox1->horizontalScrollBar();
    // QScrollBar clamps the value to its range, so the stored scroll is read back rather than
    // taken from the request.
    bar->setValue(ScrollForCursor(bar->value(), ScrollBox1->viewport()->width(), state_.CursorX, bar->maximum()));
    state_.TimelineScroll = bar->value();
}

void TEditorWindow::ShowKey(int k) {
    TLayer* layer;
    double PosX = 0, PosY = 0;
    int opacity = 0, base = 0;
    int64_t angle = 0;
    {
        std::lock_guard lock(design_.Mutex);
        layer = OwnLayer();
        if (!layer) return;
        bool found = false;
        // An index outside the record's keys leaves found false and nothing is shown.
        VisitRecord(*layer, [&](auto&, auto& keys) {
            if (k < 0 || static_cast<size_t>(k) >= keys.size()) return;
            const auto& key = *keys[static_cast<size_t>(k)];
            PosX = key.PosX;
            PosY = key.PosY;
            opacity = key.Opacity;
            base = key.BaseAngle;
            angle = key.Angle;
            found = true;
        });
        if (!found) return;
    }
    UpdatingScope updating(state_);
    ShowCommonValues(PosX, PosY, opacity, base, angle);
    ShowKeyValues(*layer, k);
}

// ---- seeking -----------------------------------------------------------------------

void TEditorWindow::SeekPreview(int64_t t) {
    // The target is recorded even when no decoder is open.
    state_.SeekTarget = t;
    if (PLAY_Timer.isActive()) {
        PLAY_Timer.stop();
        state_.ResumeAfterDrag = true;
    }
    // Cheapest first: decode on from the frame shown, then a kept frame, and only then a real seek
    // and decode.
    if (!decoder_.IsOpen()) return;
    if (DecodeForwardTo(t)) return;
    if (ShowKeptFrame(t)) return;
    bool ok = false;
    try {
        decoder_.Seek(t);
        ok = DecodeOne();
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) {
        KeepStretchAround(t);
        return;
    }
    // The seek failed, so frames are tried backwards from the end. With a 60 s video that is 59.99
    // s, then 59.98 s, and so on.
    int64_t s = state_.VideoDuration;
    // Stops as soon as the decoder reports a position of 0 or more, after 300 tries, or before
    // going below zero. Decode errors here are swallowed so the next step is tried.
    for (int step = 0; step < kMaxBackoffSteps && decoder_.FramePosition() < 0; ++step) {
        s -= kBackoffStep;
        if (s < 0) break;
        try {
            decoder_.Seek(s);
            DecodeOne();
        } catch (const std::exception&) {
        }
    }
}

bool TEditorWindow::DecodeForwardTo(int64_t t) {
    // A drag to the right asks for a time a little after the frame shown:
    // decoding on from it is cheaper than going back to the key frame.
    const VideoStreamInfo& video = decoder_.Video();
    if (video.frameRateNum <= 0 || video.frameRateDen <= 0) return false;
    const int64_t interval = static_cast<int64_t>(1000000) * video.frameRateDen / video.frameRateNum;
    const int64_t p0 = decoder_.FramePosition();
    // Only used when no kept stretch is active, a frame is on show, and t lies from the current
    // frame up to one second past it.
    if (keptPosition_ >= 0 || interval <= 0 || p0 < 0 || rawFrame_.isNull() || t < p0 || t - p0 > kForwardDecodeWindow) return false;
    bool decoded = false;
    try {
        // The frame on show at t is the last one that starts at or before it.
        while (decoder_.FramePosition() + interval <= t) {
            if (!decoder_.DecodeNextVideoFrame()) return false;
            decoded = true;
        }
    } catch (const std::exception&) {
        return false;
    }
    if (decoder_.FramePosition() < 0) return false;
    // If the right frame was already on show, true is returned without capturing again.
    if (decoded) CaptureFrame();
    return true;
}

void TEditorWindow::PlaceSeekKnob(int left) {
    JD_Button->setValue(left);
    // The fill runs from kSeekFillLeft to the knob and is never given a negative width.
    JD_WIDTH->resize(std::max(0, left - kSeekFillLeft), JD_WIDTH->height());
}

void TEditorWindow::ShowSeekResult() {
    RefreshCanvas();
    const int64_t p = ShownPosition();
    // With no frame position, the canvas is refreshed but the knob and the clock keep their old
    // values.
    if (p < 0) return;
    if (const auto L = SeekLeftForPosition(p, state_.VideoDuration)) PlaceSeekKnob(*L);
    positionLabel->setText(FormatClock(p));
}

void TEditorWindow::FollowPosition(int64_t p) {
    // Ticks always follow p, but the cursor's pixel only moves when CursorXAtPosition gives one.
    if (const auto x = CursorXAtPosition(p, TimeLine->width(), state_.VideoDuration)) state_.SetCursorX(*x);
    state_.CursorTicks = TicksAtPosition(p);
    ScrollToCursor();
    TimeLinePaint();
    positionLabel->setText(FormatClock(p));
    RefreshCanvas();
}

void TEditorWindow::SeekKnobMoved(int left) {
    PlaceSeekKnob(left);
    // The knob has already moved. An x with no time stops here, with no seek made.
    const auto t = SeekTimeAtLeft(left, state_.VideoDuration);
    if (!t) return;
    SeekPreview(*t);
    const int64_t p = ShownPosition();
    // The timeline follows the frame actually shown, which may differ from the time asked.
    if (p >= 0) FollowPosition(p);
}

// ---- playback ------------------------------------------------------------------------

void TEditorWindow::Play_ButtonClick() {
    if (!decoder_.IsOpen()) return;
    PLAY_Timer.start();
    Play_Button->hide();
    Pause_Button->show();
}

void TEditorWindow::Pause_ButtonClick() {
    PLAY_Timer.stop();
    Play_Button->show();
    Pause_Button->hide();
}

// The speed box's index is turned into the timer's period.
void TEditorWindow::speed_boxChange(int index) { PLAY_Timer.setInterval(PlaybackIntervalMs(index)); }

void TEditorWindow::PLAY_TimerTimer() {
    // Brings the decoder back to the frame on show before decoding on from it.
    ReturnDecoderToShownFrame();
    bool ok = false;
    // At the end of the stream the next attempt decodes from the start, so a loop takes two of the
    // three attempts.
    for (int attempt = 0; attempt < kMaxTickAttempts && !ok; ++attempt) {
        try {
            ok = decoder_.DecodeNextVideoFrame();
            // The end of the video: play on from the start.
            if (!ok && decoder_.EndOfStream()) decoder_.Seek(0);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (!ok) {
        // A file that stops decoding stops playback instead of spinning.
        Pause_ButtonClick();
        ShowOpenError();
        return;
    }
    CaptureFrame();
    // While the mouse is down the frame is still captured, but the knob and the timeline are left
    // to the drag.
    if (state_.MouseIsDown) return;
    const int64_t p = decoder_.FramePosition();
    if (const auto L = SeekLeftForPosition(p, state_.VideoDuration)) PlaceSeekKnob(*L);
    FollowPosition(p);
}

void TEditorWindow::Stop_ButtonClick() {
    // The knob goes to rest and playback stops even when no decoder is open.
    PlaceSeekKnob(kSeekRestLeft);
    PLAY_Timer.stop();
    Play_Button->show();
    Pause_Button->hide();
    if (!decoder_.IsOpen()) return;
    try {
        decoder_.Seek(0);
    } catch (const std::exception&) {
        return;
    }
    if (!DecodeOne()) return;
    Timer1.start();
    state_.SetCursorX(kTimelineMargin);
    state_.CursorTicks = 0;
    ScrollBox1->horizontalScrollBar()->setValue(0);
    state_.TimelineScroll = 0;
    TimeLinePaint();
    // FramePosition can be negative, so the clock shows no less than zero.
    positionLabel->setText(FormatClock(std::max<int64_t>(0, decoder_.FramePosition())));
    RefreshCanvas();
}

}  // namespace corvane
