// The preview's controls driven with the mouse: the player's states on the
// buttons, the seek knob following positions and asking for seeks, the
// volume knob and mute.
#include "shell/main_window.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/window_test_util.h"
#include "media/ff_decoder.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

class PreviewControlsTest : public test::ShownMainWindow {
protected:
    void AddJob() {
        jobs.JobList.push_back(test::PlainJob(home.path() + QStringLiteral("/clip.mp4")));
        form.AfterAdd();
    }
    // Presses a knob, moves the pointer by steps of dx screen pixels (the
    // pointer goes on even where the knob stops), releases it.
    static void Press(QWidget* knob) { QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(3, 3)); }
    static void Move(QWidget* knob, const QList<int>& steps) {
        static QPoint pointer;
        for (int dx : steps) {
            if (pointer.isNull() || dx == 0) pointer = knob->mapToGlobal(QPoint(3, 3));
            pointer += QPoint(dx, 0);
            QMouseEvent move(QEvent::MouseMove, knob->mapFromGlobal(pointer), pointer, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(knob, &move);
        }
    }
    static void Release(QWidget* knob) { QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(3, 3)); }
    static void Drag(QWidget* knob, QList<int> steps) {
        Press(knob);
        steps.prepend(0);  // the pointer starts where it pressed
        Move(knob, steps);
        Release(knob);
    }
};

TEST_F(PreviewControlsTest, PlayerStatesDriveTheButtons) {
    AddJob();
    const struct {
        PlayState state;
        bool play, pause, stopEnabled, display, snapEnabled;
    } steps[] = {
        {PlayState::psPlay, false, true, true, true, true},
        {PlayState::psPause, true, false, true, true, true},
        {PlayState::psResume, false, true, true, true, true},
        {PlayState::psStep, true, false, true, true, true},
        {PlayState::psResume, false, true, true, true, true},
        // At the end the last frame stays and Play is offered to start again.
        {PlayState::psEnd, true, false, true, true, true},
        {PlayState::psStop, true, false, false, false, false},
    };
    form.FFPlayerFileOpen(10'000'000);
    form.FFPlayerPosition(5'000'000);
    for (const auto& s : steps) {
        SCOPED_TRACE(static_cast<int>(s.state));
        form.FFPlayerState(s.state);
        EXPECT_EQ(form.Play_Button->isVisible(), s.play);
        EXPECT_EQ(form.Pause_Button->isVisible(), s.pause);
        EXPECT_EQ(form.Stop_Button->isEnabled(), s.stopEnabled);
        EXPECT_EQ(form.Display->isVisible(), s.display);
        EXPECT_EQ(form.snap_button->isEnabled(), s.snapEnabled);
    }
    // A stop puts the knob back to the start and empties the fill.
    EXPECT_EQ(form.JD_Button->x(), 445);
    EXPECT_EQ(form.JD_WIDTH->width(), 0);
}

TEST_F(PreviewControlsTest, SeekKnobFollowsPositionsUnlessDragged) {
    const struct {
        std::int64_t duration, position;
        int left;
    } cases[] = {
        {10'000'000, 0, 445}, {10'000'000, 5'000'000, 630}, {10'000'000, 10'000'000, 814},
        {10'000'000, 12'000'000, 814}, {0, 5'000'000, 445}, {-1, 5'000'000, 445},
    };
    for (const auto& c : cases) {
        form.FFPlayerFileOpen(c.duration);
        form.FFPlayerPosition(c.position);
        EXPECT_EQ(form.JD_Button->x(), c.left) << c.position << " of " << c.duration;
        EXPECT_EQ(form.JD_WIDTH->geometry(), QRect(446, 357, std::max(0, c.left - 446), 14));
    }
    // While any knob is held, positions do not move the seek knob.
    form.FFPlayerFileOpen(10'000'000);
    form.FFPlayerPosition(0);
    shell.MouseIsDown = true;
    form.FFPlayerPosition(5'000'000);
    EXPECT_EQ(form.JD_Button->x(), 445);
}

TEST_F(PreviewControlsTest, DraggingTheSeekKnobToTheRightLimit) {
    AddJob();
    form.FFPlayerFileOpen(10'000'000);
    // The knob follows the pointer's steps; a step that would leave the bar
    // is not taken, the next one is measured from where the pointer went.
    Press(form.JD_Button);
    Move(form.JD_Button, {0, 100, 100, 100, 50, 10, 5});
    EXPECT_EQ(form.JD_Button->x(), 810);
    Move(form.JD_Button, {5});  // a step past the end: the knob waits
    EXPECT_EQ(form.JD_Button->x(), 810);
    Move(form.JD_Button, {-1});  // each step moves the knob by the pointer's step
    EXPECT_EQ(form.JD_Button->x(), 809);
    Move(form.JD_Button, {5});
    EXPECT_TRUE(shell.MouseIsDown);
    EXPECT_EQ(form.JD_Button->x(), 814);
    EXPECT_EQ(form.JD_WIDTH->width(), 814 - 446);
    // 369/370 of the file, not its end: 369 x round(10 s / 370).
    EXPECT_EQ(shell.SeekTarget, 369 * 27027);
    Release(form.JD_Button);
    EXPECT_FALSE(shell.MouseIsDown);
    // Without an open file the knob goes back on release.
    EXPECT_EQ(form.Player.CurrentVideoStream(), -1);
    EXPECT_EQ(form.JD_Button->x(), 445);
}

TEST_F(PreviewControlsTest, VolumeKnobSnapsBackOnlyWithAnEmptyList) {
    const struct {
        bool withJob;
        int left, fill, volume;
    } cases[] = {{false, 812, 45, 240}, {true, 792, 20, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withJob);
        if (c.withJob) AddJob();
        Drag(form.AUDIO_JD, {-10, -10});
        EXPECT_EQ(form.AUDIO_JD->x(), c.left);
        EXPECT_EQ(form.AUDIO_WIDTH->width(), c.fill);
        EXPECT_EQ(form.Player.AudioVolume(), c.volume);
    }
    // Dragged past the left end the knob stops at 772 and the volume is 0.
    Drag(form.AUDIO_JD, {-15, -15, -15});
    EXPECT_EQ(form.AUDIO_JD->x(), 777);
    Drag(form.AUDIO_JD, {-5});
    EXPECT_EQ(form.AUDIO_JD->x(), 772);
    EXPECT_EQ(form.Player.AudioVolume(), 0);
}

TEST_F(PreviewControlsTest, MuteHidesTheVolumeKnobAndKeepsItsPlace) {
    // With an empty list the speaker does nothing.
    QTest::mouseClick(form.SOUND_button, Qt::LeftButton);
    EXPECT_TRUE(form.SOUND_button->isVisible());
    EXPECT_FALSE(form.Player.Mute());

    AddJob();
    Drag(form.AUDIO_JD, {-20});
    QTest::mouseClick(form.SOUND_button, Qt::LeftButton);
    EXPECT_TRUE(form.Player.Mute());
    EXPECT_FALSE(form.SOUND_button->isVisible());
    EXPECT_TRUE(form.Mute_button->isVisible());
    EXPECT_FALSE(form.AUDIO_JD->isVisible());
    EXPECT_FALSE(form.AUDIO_WIDTH->isVisible());

    QTest::mouseClick(form.Mute_button, Qt::LeftButton);
    EXPECT_FALSE(form.Player.Mute());
    EXPECT_TRUE(form.SOUND_button->isVisible());
    EXPECT_TRUE(form.AUDIO_JD->isVisible());
    EXPECT_EQ(form.AUDIO_JD->x(), 792);
}

TEST_F(PreviewControlsTest, PlayWithoutASelectedJobDoesNothing) {
    jobs.JobList.push_back(test::PlainJob(home.path() + QStringLiteral("/clip.mp4")));
    jobs.CurrentJob = -1;
    form.Play_ButtonClick();
    EXPECT_TRUE(form.Player.FileName().isEmpty());
}

}  // namespace
}  // namespace corvane
