/*
 * Drives the editor's timeline strip through the EditorTest fixture, checking that clicks, drags
 * and the key buttons move a cursor whose pixel, tick count and seek time agree with the text
 * layer's keys. Most tests open a clip with UseClip and Open, add one text layer, then act on the
 * strip and read the results back from the fixture's state, design and decoder. Other tests cover
 * zoom switches, playback driven by calling the timer handler directly, decode failure, the seek
 * knob, preview seeks measured against a separate FFDecoder, kept frames, a clip with no duration
 * and scrolling.
 */
#include "editor_fixture.h"

#include "editors/key_access.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace corvane::test {
namespace {

// A 2-s clip at seconds zoom: the strip is 120 pixels wide, 50 per second.
class TimelineTest : public EditorTest {
protected:
    // Loads the 2-s clip, opens the editor and adds one text layer, which Text(0) and Keys() then
    // read.
    void OpenWithLayer() {
        UseClip("h264_aac.mp4", 2000000);
        Open();
        Click(editor.ADD_TEXT_BUTTON);
    }
    // The text layer's key times in microseconds, in the order KeyTimes returns them.
    std::vector<int64_t> Keys() { return KeyTimes(*Text(0)); }
};

TEST_F(TimelineTest, AClickPlacesTheCursorAndAddKeyStoresItsTime) {
    OpenWithLayer();
    ASSERT_EQ(editor.TimeLine->width(), 120);
    // x 60 is 50 pixels past the 10-pixel margin: 50 ticks of 20 ms, so the seek target is 1 000
    // 000 µs and the clock reads one second.
    StripClick(60);
    EXPECT_EQ(state.CursorX, 60);
    EXPECT_EQ(state.CursorTicks, 50);
    EXPECT_EQ(state.SeekTarget, 1000000);
    EXPECT_EQ(editor.positionLabel->text(), QStringLiteral("00:00:01"));
    EXPECT_EQ(editor.TimeLine->value(), 1000);  // the slider's value: the cursor time in ms
    EXPECT_TRUE(editor.ADD_KEY->isEnabled());
    // Adding a key where the cursor stands selects it at once, which is why Add turns off and
    // Delete on.
    Click(editor.ADD_KEY);
    EXPECT_EQ(Keys(), std::vector<int64_t>{1000000});
    // The cursor is on the key now: Add is off, Delete on.
    EXPECT_FALSE(editor.ADD_KEY->isEnabled());
    EXPECT_TRUE(editor.DEL_KEY->isEnabled());
    EXPECT_EQ(Text(0)->State.KeyIndex, 0);
    EXPECT_EQ(editor.TimeLine->selectedKey(), 0);
}

TEST_F(TimelineTest, MinutesZoomGivesMinuteTicks) {
    UseClip("h264_aac.mp4", 100000000);  // the job claims 100 s
    state.Zoom = TimelineZoom::Minutes;
    editor.show();
    Settle();
    Click(editor.ADD_TEXT_BUTTON);
    // At minutes zoom each pixel is 60 ticks: about 100 s / 1.2 s gives 83 pixels plus two
    // 10-pixel margins, 103, and x 60 gives (60 − 10) × 60 = 3000 ticks, 60 s.
    EXPECT_EQ(editor.TimeLine->width(), 103);
    EXPECT_TRUE(editor.Min_BUTTON->isVisible());
    StripClick(60);
    EXPECT_EQ(state.CursorTicks, 3000);
    Click(editor.ADD_KEY);
    EXPECT_EQ(Keys(), std::vector<int64_t>{60000000});
    // Switching the zoom keeps the ticks and recomputes the pixel.
    Click(editor.Min_BUTTON);
    EXPECT_EQ(state.Zoom, TimelineZoom::Seconds);
    EXPECT_TRUE(editor.SEC_button->isVisible());
    EXPECT_FALSE(editor.Min_BUTTON->isVisible());
    // Seconds zoom is 50 pixels per second, so 100 s is 5000 pixels plus margins, and the kept
    // 3000 ticks land at 3000 + 10.
    EXPECT_EQ(editor.TimeLine->width(), 5020);
    EXPECT_EQ(state.CursorX, 3010);
    EXPECT_EQ(state.CursorTicks, 3000);
    Click(editor.SEC_button);
    // Back at minutes zoom the same 3000 ticks map to x 60 again.
    EXPECT_EQ(state.CursorX, 60);
    EXPECT_EQ(state.CursorTicks, 3000);
}

TEST_F(TimelineTest, PressingAKeySnapsItToItsPixel) {
    OpenWithLayer();
    // A key at 0.51 s: its mark is centred at x 35.5 -> X = round(25.5) = 26.
    AddKeyAt(*Text(0), 510000);
    editor.TimeLinePaint();
    // Pressing at x 36 moves the key to that pixel's time, (36 − 10) × 20 ms = 520 ms, instead of
    // leaving it at 510 ms.
    StripDrag(QPoint(36, 46), {});
    EXPECT_EQ(Keys(), std::vector<int64_t>{520000});
    EXPECT_EQ(state.CursorX, 36);
    EXPECT_EQ(Text(0)->State.KeyIndex, 0);
}

TEST_F(TimelineTest, TwoKeysOnOnePixelSelectTheLaterOne) {
    OpenWithLayer();
    Text(0)->State.Opacity = 100;
    AddKeyAt(*Text(0), 1000000);
    Text(0)->State.Opacity = 200;
    // 1 000 000 and 1 005 000 µs fall in one 20-ms tick, so both marks sit at x 60; the press
    // picks index 1, and with no key after it Next stays off.
    AddKeyAt(*Text(0), 1005000);
    StripClick(60);
    EXPECT_EQ(Text(0)->State.KeyIndex, 1);
    EXPECT_FALSE(editor.ADD_KEY->isEnabled());
    EXPECT_TRUE(editor.PRV_KEY->isEnabled());
    EXPECT_FALSE(editor.NEXT_KEY->isEnabled());
}

TEST_F(TimelineTest, DragAndShiftDragOfAKey) {
    struct Case {
        Qt::KeyboardModifiers mods;
        std::vector<int64_t> keys;
    } cases[] = {
        {Qt::NoModifier, {1600000}},
        {Qt::ShiftModifier, {1000000, 1600000}},
    };
    OpenWithLayer();
    // Keys are cleared per case so each starts from one key at 1 s carrying opacity 77 while the
    // live value is 255.
    for (const auto& c : cases) {
        while (Text(0)->KeyCount() > 0) DeleteKey(*Text(0), 0);
        Text(0)->State.Opacity = 77;
        AddKeyAt(*Text(0), 1000000);
        Text(0)->State.Opacity = 255;
        editor.TimeLinePaint();
        QTest::mouseMove(editor.TimeLine, QPoint(60, 46));  // hover the key
        QTest::mousePress(editor.TimeLine, Qt::LeftButton, c.mods, QPoint(60, 46));
        for (int x : {70, 80, 90}) DragMove(editor.TimeLine, QPoint(x, 46), c.mods);
        // From x 60 to 90 is 30 pixels, 600 ms later: a plain drag moves the key to 1.6 s, a Shift
        // drag leaves it and adds a copy there.
        QTest::mouseRelease(editor.TimeLine, Qt::LeftButton, c.mods, QPoint(90, 46));
        EXPECT_EQ(Keys(), c.keys);
        // The copy carries the pressed key's values.
        for (const auto& key : Text(0)->Keys) EXPECT_EQ(key->Opacity, 77);
        EXPECT_EQ(state.CursorX, 90);
    }
}

TEST_F(TimelineTest, DragLimitsAtTheEnds) {
    OpenWithLayer();
    AddKeyAt(*Text(0), 100000);  // X = 5
    editor.TimeLinePaint();
    QTest::mouseMove(editor.TimeLine, QPoint(15, 46));
    // The press lands on the key's mark at x 15 (10 + 5); a move to x 5 would put it before time 0
    // and is ignored, so the move to x 10 sets it to 0.
    QTest::mousePress(editor.TimeLine, Qt::LeftButton, Qt::NoModifier, QPoint(15, 46));
    DragMove(editor.TimeLine, QPoint(5, 46), Qt::NoModifier);  // would pass the start: ignored
    DragMove(editor.TimeLine, QPoint(10, 46), Qt::NoModifier);
    QTest::mouseRelease(editor.TimeLine, Qt::LeftButton, Qt::NoModifier, QPoint(10, 46));
    EXPECT_EQ(Keys(), std::vector<int64_t>{0});
    // The play head stays within [10, W - 11].
    const QPoint head(state.CursorX, 5);
    // Row y 5 grabs the play head; with W 120 its limit is 109, so the move to 112 is dropped and
    // the cursor stays at 105.
    QTest::mouseMove(editor.TimeLine, head);
    QTest::mousePress(editor.TimeLine, Qt::LeftButton, Qt::NoModifier, head);
    DragMove(editor.TimeLine, QPoint(105, 5), Qt::NoModifier);
    DragMove(editor.TimeLine, QPoint(112, 5), Qt::NoModifier);  // past 109: ignored
    QTest::mouseRelease(editor.TimeLine, Qt::LeftButton, Qt::NoModifier, QPoint(112, 5));
    EXPECT_EQ(state.CursorX, 105);
}

TEST_F(TimelineTest, AddKeyTakesTheTimeOfTheMarkPressed) {
    const struct {
        int x;
        int64_t key;
        const char* clock;
    } cases[] = {
        {12, 0, "00:00:00"},  // on the "0"
        {63, 1000000, "00:00:01"},
        {35, 500000, "00:00:00"},
    };
    // x 12 and x 63 lie a few pixels from the 0 and 1-second marks and the key takes the mark's
    // exact time, not the 40 ms or 1.06 s the pixel alone gives; x 35 is exactly 500 ms yet the
    // clock reads whole seconds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        OpenWithLayer();
        StripClick(c.x);
        EXPECT_EQ(editor.positionLabel->text(), QLatin1String(c.clock));
        Click(editor.ADD_KEY);
        EXPECT_EQ(Keys(), std::vector<int64_t>{c.key});
        // Hiding the window and clearing the design lets the next case open afresh with one new
        // layer.
        editor.hide();
        design.Clear();
    }
}

TEST_F(TimelineTest, DeletingTheOnlyKeyLeavesAStaticLayer) {
    OpenWithLayer();
    StripClick(60);
    Click(editor.ADD_KEY);
    ASSERT_TRUE(editor.DEL_KEY->isEnabled());
    Click(editor.DEL_KEY);
    EXPECT_EQ(Text(0)->KeyCount(), 0);
    EXPECT_EQ(Text(0)->State.KeyIndex, -1);
    EXPECT_TRUE(editor.ADD_KEY->isEnabled());
    // Drawn at every time again, also before where the key was.
    StripClick(20);
    // x 20 is 200 ms, before the deleted key's 1 s; the canvas differing from the decoded frame
    // shows the layer is drawn there.
    EXPECT_NE(state.FrameBitmap, editor.DecodedFrame());
}

TEST_F(TimelineTest, OpacityAnimatedByTwoKeysAndNextPrevious) {
    OpenWithLayer();
    // A key, then the knob: on a key the knob writes into it.
    StripClick(20);
    // x 20 and x 100 are 200 ms and 1.8 s; each knob drag lands on the key just added and writes
    // 0, then 255, into it.
    Click(editor.ADD_KEY);
    KnobDrag(editor.Opacity_JD, -160);  // opacity 0
    StripClick(100);
    Click(editor.ADD_KEY);
    KnobDrag(editor.Opacity_JD, 160);  // 255
    ASSERT_EQ(Keys(), (std::vector<int64_t>{200000, 1800000}));
    EXPECT_EQ(Text(0)->Keys[0]->Opacity, 0);
    EXPECT_EQ(Text(0)->Keys[1]->Opacity, 255);
    // Half way the canvas draws the interpolated opacity; a knob move there
    // changes the label but not what is drawn.
    StripClick(60);
    // Half way between 0 and 255 is 127.5, drawn as 128; a knob move off a key changes only the
    // label.
    EXPECT_EQ(Text(0)->State.Opacity, 128);
    KnobDrag(editor.Opacity_JD, -20);
    EXPECT_EQ(Text(0)->State.Opacity, 128);
    EXPECT_NE(editor.opacityLabel->text(), QStringLiteral("50"));
    // Previous and next walk the keys.
    StripClick(20);
    EXPECT_EQ(Text(0)->State.KeyIndex, 0);
    Click(editor.NEXT_KEY);
    EXPECT_EQ(state.CursorX, 100);
    EXPECT_EQ(Text(0)->State.KeyIndex, 1);
    // The label shows the second key's 255 as 100.
    EXPECT_EQ(editor.opacityLabel->text(), QStringLiteral("100"));
    Click(editor.PRV_KEY);
    EXPECT_EQ(state.CursorX, 20);
    EXPECT_EQ(Text(0)->State.KeyIndex, 0);
}

TEST_F(TimelineTest, AnotherKindHidesTheKeysAndKeepsTheButtons) {
    OpenWithLayer();
    StripClick(60);
    Click(editor.ADD_KEY);
    {
        std::lock_guard lock(design.Mutex);
        // The sign layer is inserted ahead of the text layer, which Text(1) reads afterwards; the
        // design's mutex is held while the list changes.
        design.InsertLayer(std::make_unique<TSignLayer>(kShapeLine));
    }
    editor.layer_list->SyncRows(1);
    editor.layer_list->setCurrentRow(0);
    EXPECT_TRUE(editor.TimeLine->keyOffsets().empty());
    EXPECT_TRUE(editor.DEL_KEY->isEnabled());  // as they were
    // Delete while the sign layer is selected leaves the text layer's key in place.
    Click(editor.DEL_KEY);
    EXPECT_EQ(Text(1)->KeyCount(), 1);
}

TEST_F(TimelineTest, PlaybackMovesTheCursorAndLoopsAtTheEnd) {
    OpenWithLayer();
    Click(editor.Play_Button);
    EXPECT_TRUE(editor.Playing());
    EXPECT_TRUE(editor.Pause_Button->isVisible());
    int64_t last = -1;
    bool looped = false;
    // Each call is one timer tick; 60 ticks run past the 2-s end, so some position falls below the
    // one before it.
    for (int i = 0; i < 60; ++i) {
        editor.PLAY_TimerTimer();
        const int64_t p = decoder.FramePosition();
        if (p < last) looped = true;
        last = p;
        // The cursor maps 0 to 2 s onto pixels 10 to 110 and the knob onto 27 to 460, both by
        // integer division; p = 1 000 000 gives x 60 and knob 243.
        EXPECT_EQ(state.CursorX, (100 * p) / 2000000 + 10);
        EXPECT_EQ(editor.JD_Button->value(), (433 * p) / 2000000 + 27);
    }
    EXPECT_TRUE(looped);
    EXPECT_TRUE(editor.Playing());
    editor.speed_box->setCurrentIndex(4);
    // Speed index 4 gives a 125-ms timer interval.
    EXPECT_EQ(editor.PLAY_Timer.interval(), 125);
    Click(editor.Stop_Button);
    EXPECT_FALSE(editor.Playing());
    // Stop rewinds to the start: cursor at the margin, knob at its rest 26, one below its playing
    // origin.
    EXPECT_EQ(state.CursorX, 10);
    EXPECT_EQ(editor.JD_Button->value(), 26);
    EXPECT_EQ(decoder.FramePosition(), 0);
}

TEST_F(TimelineTest, AFileThatStopsDecodingStopsPlayback) {
    OpenWithLayer();
    Click(editor.Play_Button);
    decoder.Close();  // every decode fails from now on
    BoxCatcher catcher;
    // One tick with a failing decode stops playback, shows Play again and raises exactly one
    // message box.
    editor.PLAY_TimerTimer();
    EXPECT_FALSE(editor.Playing());
    EXPECT_TRUE(editor.Play_Button->isVisible());
    EXPECT_EQ(catcher.texts, QStringList{QStringLiteral("Open File Error!")});
}

TEST_F(TimelineTest, AStripDragPausesPlaybackAndResumesOnRelease) {
    OpenWithLayer();
    Click(editor.Play_Button);
    const QPoint head(state.CursorX, 5);
    QTest::mouseMove(editor.TimeLine, head);
    QTest::mousePress(editor.TimeLine, Qt::LeftButton, Qt::NoModifier, head);
    // Dragging the head while playing pauses and sets ResumeAfterDrag; the release clears it and
    // plays on.
    DragMove(editor.TimeLine, QPoint(40, 5), Qt::NoModifier);
    EXPECT_FALSE(editor.Playing());
    EXPECT_TRUE(state.ResumeAfterDrag);
    QTest::mouseRelease(editor.TimeLine, Qt::LeftButton, Qt::NoModifier, QPoint(40, 5));
    EXPECT_TRUE(editor.Playing());
    EXPECT_FALSE(state.ResumeAfterDrag);
}

TEST_F(TimelineTest, SeekKnobFollowsThePointer) {
    OpenWithLayer();
    KnobDrag(editor.JD_Button, 200);
    const int L = editor.JD_Button->value();
    EXPECT_EQ(L, 226);  // from its rest at 26
    EXPECT_EQ(editor.JD_WIDTH->width(), L - 28);
    // (226 − 27) × 4619 = 919 181 µs.
    EXPECT_EQ(state.SeekTarget, (L - 27) * 4619);  // round(2 000 000 / 433)
    // The cursor follows the decoded frame's position, not the seek target.
    EXPECT_EQ(state.CursorX, (100 * decoder.FramePosition()) / 2000000 + 10);
}

TEST_F(TimelineTest, SeekingAheadShowsTheSameFrameAsAnExactSeek) {
    OpenWithLayer();
    FFDecoder reference;
    reference.Open(jobs.JobList.back().FileName);
    struct Case {
        int64_t t;
    } cases[] = {{1000000}, {1000000}, {1030000}, {1040000}, {1500000}, {1200000}, {1999000}, {0}};
    // Times repeat, jump back and reach 1 999 000 and 0; each preview must match a reference
    // decoder that seeks and then decodes one frame.
    for (const auto& c : cases) {
        editor.SeekPreview(c.t);
        reference.Seek(c.t);
        ASSERT_TRUE(reference.DecodeNextVideoFrame());
        EXPECT_EQ(decoder.FramePosition(), reference.FramePosition()) << c.t;
        EXPECT_EQ(editor.DecodedFrame(), reference.CopyFrameImage()) << c.t;
    }
}

// After a press the window keeps the stretch around it while idle; a second
// press inside that stretch shows the kept copy of its exact frame without
// decoding, and playback then goes on from the frame after the one shown.
TEST_F(TimelineTest, APressNearAVisitedTimeShowsItsKeptFrameAndPlaybackGoesOnFromIt) {
    UseClip("long_gop.mp4");
    Open();
    FFDecoder straight;
    straight.Open(jobs.JobList.back().FileName);
    std::vector<int64_t> positions;
    while (straight.DecodeNextVideoFrame()) positions.push_back(straight.FramePosition());
    // The clip needs more than 140 frames so the visited stretch and the frame after it exist.
    ASSERT_GT(positions.size(), 140u);
    // Index of the frame on show at t: the last decoded position not after t, or 0 when t precedes
    // them all.
    auto onShow = [&](int64_t t) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < positions.size(); ++i)
            if (positions[i] <= t) at = i;
        return at;
    };

    const int64_t visit = 3900000;  // late in a GOP that starts at 0
    editor.SeekPreview(visit);
    const int64_t decoded = decoder.FramePosition();
    EXPECT_EQ(decoded, positions[onShow(visit)]);
    // Keeping starts right after the seek and finishes later; waiting up to 60 s for it lets the
    // kept copies be read complete.
    EXPECT_TRUE(editor.KeepingFrames());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.KeepingFrames(); }, 60000));

    struct Case {
        const char* what;
        int64_t t;
    };
    // The last one is far from the decoder's own frame, so that playing on
    // shows whether the decoder followed the canvas.
    const Case cases[] = {
        {"the visited time itself", visit},
        {"ten seconds back is before the start", 20000},
        {"just after the next key frame", 4050000},
        {"in the middle of the GOP", 2010000},
    };
    const QSize size = editor.DecodedFrame().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The kept store must hold a picture of the frame's size that starts where the frame on
        // show at t starts.
        const RecentFrames::Found kept = editor.KeptFrames().At(c.t, size);
        ASSERT_FALSE(kept.picture.isNull());
        EXPECT_EQ(kept.startUs, positions[onShow(c.t)]);
        editor.SeekPreview(c.t);
        EXPECT_TRUE(editor.DecodedFrame() == kept.picture);
        EXPECT_EQ(decoder.FramePosition(), decoded);  // nothing was decoded
    }
    // Playing on decodes the frame after the one on the canvas.
    editor.PLAY_TimerTimer();
    // The last case, 2 010 000 µs, is far from the decoder's frame near 3.9 s, so decoding
    // positions[next] proves the decoder was moved to the shown frame.
    const std::size_t next = onShow(cases[3].t) + 1;
    EXPECT_EQ(decoder.FramePosition(), positions[next]);
    EXPECT_TRUE(editor.DecodedFrame() == decoder.CopyFrameImage());
}

TEST_F(TimelineTest, UnknownDurationSkipsEveryStepThatDividesByIt) {
    UseClip("h264_aac.mp4", -1);  // the probe found no duration
    Open();
    Click(editor.ADD_TEXT_BUTTON);
    // With no duration the strip is only its two 10-pixel margins.
    EXPECT_EQ(editor.TimeLine->width(), 20);
    StripClick(15);
    KnobDrag(editor.JD_Button, 100);
    Click(editor.ADD_KEY);  // at time 0
    EXPECT_EQ(Keys(), std::vector<int64_t>{0});
    Click(editor.Play_Button);
    for (int i = 0; i < 60; ++i) editor.PLAY_TimerTimer();  // loops through the 2-s clip
    EXPECT_TRUE(editor.Playing());
    // No duration maps time to pixels, so the cursor stays at the margin while ticks still
    // advance; grab paints the strip once.
    EXPECT_EQ(state.CursorX, 10);
    EXPECT_GT(state.CursorTicks, 0);
    editor.TimeLine->grab();
}

TEST_F(TimelineTest, ScrollBringsTheCursorBackIntoView) {
    UseClip("h264_aac.mp4", 100000000);  // 5020 pixels at seconds zoom
    Open();
    Click(editor.ADD_TEXT_BUTTON);
    QScrollBar* bar = editor.ScrollBox1->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 1000);
    state.SetCursorX(2000);
    editor.ScrollToCursor();
    // The bar is set 30 pixels left of the cursor: 2000 gives 1970, and going back to 500 gives
    // 470.
    EXPECT_EQ(bar->value(), 1970);
    state.SetCursorX(500);
    editor.ScrollToCursor();
    EXPECT_EQ(bar->value(), 470);
}

}  // namespace
}  // namespace corvane::test
