// The timeline as the keyboard and a fitted strip see it: the strip opens
// spread over its view whatever the clip's length, a key's time is typed,
// the arrows, Home and End move the cursor, and a layer that starts after
// the cursor shows where it will appear.
#include "editor_fixture.h"

#include "editors/key_access.h"
#include "layers/compose.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace corvane::test {
namespace {

class TimelineKeysTest : public EditorTest {
protected:
    // A text layer on a clip the job says lasts D, on a fitted strip.
    void OpenFitted(int64_t D) {
        state.Zoom = TimelineZoom::Fit;
        UseClip("h264_aac.mp4", D);
        Open();
        Click(editor.ADD_TEXT_BUTTON);
        Settle();
    }
    int KeyX(int64_t t) { return KeyOffset(t, editor.TimeLine->width(), state.VideoDuration) + kTimelineMargin; }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(editor.TimeLine, static_cast<Qt::Key>(key), mods);
        Settle();
    }
    // Types into the key time box and confirms with Return.
    void TypeKeyTime(const QString& text) {
        editor.keyTimeBox->setFocus();
        editor.keyTimeBox->selectAll();
        QTest::keyClick(editor.keyTimeBox, Qt::Key_Delete);
        QTest::keyClicks(editor.keyTimeBox, text);
        QTest::keyClick(editor.keyTimeBox, Qt::Key_Return);
        Settle();
    }
    bool Refused() { return editor.keyTimeBox->property("refused").toBool(); }
    // Ready for the next case's clip and layer.
    void CloseAndForget() {
        editor.hide();
        design.Clear();
        jobs.JobList.clear();
    }
};

TEST_F(TimelineKeysTest, TheStripOpensFittedToShortAndLongClips) {
    const struct {
        const char* clip;
        int64_t D;
    } cases[] = {{"a 4-second clip", 4000000}, {"a 10-minute clip", 600000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        OpenFitted(c.D);
        const int W = editor.TimeLine->width();
        EXPECT_EQ(W, editor.ScrollBox1->viewport()->width());
        EXPECT_GT(W, 800);
        EXPECT_EQ(editor.ScrollBox1->horizontalScrollBar()->maximum(), 0);
        // The 0 mark is time 0 for the key added there, the strip's end the clip's end.
        StripClick(kTimelineMargin + 3);
        EXPECT_EQ(state.CursorMicros(), 0);
        Click(editor.ADD_KEY);
        EXPECT_EQ(KeyTimes(*Text(0)), std::vector<int64_t>{0});
        StripClick(W - kTimelineMargin);
        EXPECT_EQ(state.CursorMicros(), c.D);
        // The fixed zooms and back: the cursor keeps its time.
        Click(editor.Min_BUTTON);
        EXPECT_EQ(state.Zoom, TimelineZoom::Seconds);
        EXPECT_EQ(editor.TimeLine->width(), TimelineWidth(c.D, TimelineZoom::Seconds));
        Click(editor.fitButton);
        EXPECT_EQ(state.Zoom, TimelineZoom::Fit);
        EXPECT_EQ(editor.TimeLine->width(), W);
        EXPECT_EQ(state.CursorMicros(), c.D);
        EXPECT_EQ(state.CursorX, W - kTimelineMargin);
        CloseAndForget();
    }
}

TEST_F(TimelineKeysTest, APressOnAFittedKeyKeepsItsTimeAndADoubleClickOpensItsTime) {
    OpenFitted(2000000);
    AddKeyAt(*Text(0), 1000400);
    editor.TimeLinePaint();
    EXPECT_FALSE(editor.keyTimeBox->isEnabled());
    const QPoint key(KeyX(1000400), kKeyRowCentre);
    StripDrag(key, {});
    EXPECT_EQ(KeyTimes(*Text(0)), std::vector<int64_t>{1000400});  // not moved onto a pixel's time
    EXPECT_EQ(state.CursorMicros(), 1000400);
    EXPECT_TRUE(editor.keyTimeBox->isEnabled());
    EXPECT_EQ(editor.keyTimeBox->text(), QStringLiteral("00:00:01.000"));
    QTest::mouseDClick(editor.TimeLine, Qt::LeftButton, Qt::NoModifier, key);
    Settle();
    EXPECT_TRUE(editor.keyTimeBox->hasFocus());
    EXPECT_EQ(editor.keyTimeBox->selectedText(), QStringLiteral("00:00:01.000"));
    // Confirming the time as shown keeps the key's exact time.
    QTest::keyClick(editor.keyTimeBox, Qt::Key_Return);
    Settle();
    EXPECT_EQ(KeyTimes(*Text(0)), std::vector<int64_t>{1000400});
}

TEST_F(TimelineKeysTest, ATypedKeyTimeMovesTheKeyOrIsRefusedInPlace) {
    const struct {
        const char* typed;
        std::optional<int64_t> moved;  // nullopt: refused
    } cases[] = {
        {"00:00:01.500", 1500000},
        {"0.25", 250000},
        {"00:00:02.000", 2000000},  // the very end
        {"00:00:02.001", std::nullopt},  // past the end of the clip
        {"1:xx", std::nullopt},
        {"00:00:61", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        OpenFitted(2000000);
        AddKeyAt(*Text(0), 1000000);
        StripDrag(QPoint(KeyX(1000000), kKeyRowCentre), {});
        ASSERT_TRUE(editor.keyTimeBox->isEnabled());
        BoxCatcher boxes;
        TypeKeyTime(QString::fromLatin1(c.typed));
        // Return in the box is the box's: the window stays, asking nothing.
        EXPECT_TRUE(editor.isVisible());
        EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_EQ(Refused(), !c.moved);
        EXPECT_EQ(editor.keyTimeBox->accessibleDescription().isEmpty(), c.moved.has_value());
        EXPECT_EQ(KeyTimes(*Text(0)), std::vector<int64_t>{c.moved.value_or(1000000)});
        if (c.moved) {
            // The cursor follows, so the key stays selected and shown.
            EXPECT_EQ(state.CursorMicros(), *c.moved);
            EXPECT_EQ(Text(0)->State.KeyIndex, 0);
            EXPECT_EQ(editor.keyTimeBox->text(), FormatKeyTime(*c.moved));
        } else {
            EXPECT_EQ(editor.keyTimeBox->text(), QString::fromLatin1(c.typed));
            // Correcting the text takes the mark away.
            QTest::keyClicks(editor.keyTimeBox, QStringLiteral("0"));
            EXPECT_FALSE(Refused());
        }
        CloseAndForget();
    }
}

TEST_F(TimelineKeysTest, ATimeTypedButNotConfirmedIsDroppedByCancel) {
    OpenFitted(2000000);
    AddKeyAt(*Text(0), 1000000);
    StripDrag(QPoint(KeyX(1000000), kKeyRowCentre), {});
    editor.History().Begin();
    editor.keyTimeBox->setFocus();
    editor.keyTimeBox->selectAll();
    QTest::keyClicks(editor.keyTimeBox, QStringLiteral("00:00:00.500"));
    Click(editor.cancelButton);
    Settle();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(KeyTimes(*Text(0)), std::vector<int64_t>{1000000});
}

TEST_F(TimelineKeysTest, ArrowsHomeAndEndStepTheCursorWhenTheStripHasTheFocus) {
    OpenFitted(2000000);
    AddKeyAt(*Text(0), 1000000);
    editor.TimeLinePaint();
    const VideoStreamInfo& video = decoder.Video();
    ASSERT_GT(video.frameRateNum, 0);
    const int64_t frame = int64_t{1000000} * video.frameRateDen / video.frameRateNum;
    editor.TimeLine->setFocus();
    const struct {
        const char* keys;
        int key;
        Qt::KeyboardModifiers mods;
        int64_t at;
        bool onKey;
    } steps[] = {
        {"End", Qt::Key_End, Qt::NoModifier, 2000000, false},
        {"Home", Qt::Key_Home, Qt::NoModifier, 0, false},
        {"Left at the start", Qt::Key_Left, Qt::NoModifier, 0, false},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, 1000000, true},
        {"Right", Qt::Key_Right, Qt::NoModifier, 1000000 + frame, false},
        {"Left", Qt::Key_Left, Qt::NoModifier, 1000000, true},
        {"Shift+Right twice", Qt::Key_Right, Qt::ShiftModifier, 2000000, false},
        {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, 1000000, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.keys);
        if (QString::fromLatin1(s.keys).endsWith(QStringLiteral("twice"))) Key(s.key, s.mods);
        Key(s.key, s.mods);
        EXPECT_EQ(state.CursorMicros(), s.at);
        EXPECT_EQ(state.SeekTarget, s.at);
        // Landing on a key's time selects it, as a press on it does.
        EXPECT_EQ(editor.DEL_KEY->isEnabled(), s.onKey);
        EXPECT_EQ(editor.TimeLine->value(), static_cast<int>(s.at / 1000));
    }
    // Elsewhere the keys are not the strip's.
    editor.positionX->setFocus();
    const int64_t before = state.CursorMicros();
    QTest::keyClick(editor.positionX, Qt::Key_Home);
    Settle();
    EXPECT_EQ(state.CursorMicros(), before);
}

TEST_F(TimelineKeysTest, ALayerThatStartsLaterIsOutlinedOnTheCanvasOnly) {
    OpenFitted(2000000);
    AddKeyAt(*Text(0), 1000000);
    const auto composed = [&](int64_t t) {
        QImage frame = editor.DecodedFrame().copy();
        std::lock_guard lock(design.Mutex);
        DrawLayers(design, frame, t, false);
        return frame;
    };
    const struct {
        const char* at;
        int key;
        int64_t t;
        bool hint;
    } cases[] = {
        {"before the first key", Qt::Key_Home, 0, true},
        {"on the first key", Qt::Key_Right, 1000000, false},
    };
    editor.TimeLine->setFocus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        Key(c.key, c.key == Qt::Key_Right ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(state.CursorMicros(), c.t);
        EXPECT_EQ(state.FrameBitmap != composed(c.t), c.hint);
    }
    // The output before the first key has neither the layer nor the hint.
    QImage output = editor.DecodedFrame().copy();
    ComposeFrame(design, output, 0);
    EXPECT_EQ(output, editor.DecodedFrame());
    // A layer hidden in the list gives no hint.
    Text(0)->Visible = false;
    Key(Qt::Key_Home);
    EXPECT_EQ(state.FrameBitmap, composed(0));
}

}  // namespace
}  // namespace corvane::test
