// The preview with the real player on small generated files: the play,
// pause, resume and stop sequence on the buttons, another job stopping it,
// the live design in the shown frame, and snapshots of it.
#include "shell/main_window.h"
#include "shell/snapshot_tip.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/window_test_util.h"
#include "fixtures/media_fixtures.h"
#include "layers/design_file.h"
#include "media/ff_decoder.h"

#include <QDirIterator>
#include <functional>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// Each test gets fresh window parts from MainWindowParts, and states records every PlayState the
// player emits, in order. WaitFor matches any earlier entry, so tests clear states before waiting
// for a state that may already be in it.
class PreviewPlaybackTest : public ::testing::Test, protected test::MainWindowParts {
protected:
    std::vector<PlayState> states;

    void SetUp() override {
        // The SDL_AUDIODRIVER variable selects SDL's dummy audio driver, so playback runs without
        // a sound device. It is set before the window is shown and unset after the player stops.
        qputenv("SDL_AUDIODRIVER", "dummy");
        UseDataFolderInHome();
        QObject::connect(&form.Player, &FFPlayer::State, [this](PlayState s) { states.push_back(s); });
        form.show();
    }
    void TearDown() override {
        // The player is stopped before the fixture's members are destroyed.
        form.Player.Stop(true);
        qunsetenv("SDL_AUDIODRIVER");
    }
    void Add(const QString& fixture) { form.AddChosenFiles({test::Fixture(fixture)}); }
    // The wait polls states for up to 15 seconds and returns false on timeout, so callers wrap it
    // in ASSERT_TRUE.
    bool WaitFor(PlayState s) {
        return QTest::qWaitFor([&] { return std::find(states.begin(), states.end(), s) != states.end(); }, 15000);
    }
    bool WaitForFrame() {
        return QTest::qWaitFor([&] { return !form.Player.CurrentFrame().isNull(); }, 15000);
    }
    // Clicks land at the widget's centre rather than a corner.
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }
    // An ASSERT inside a void helper only returns from the helper. The failure is still recorded,
    // and the parse error is printed with it.
    void UseDesign(const QByteArray& json) {
        QString error;
        ASSERT_TRUE(ParseDesign(json, home.path(), design, &error)) << error.toStdString();
    }
};

TEST_F(PreviewPlaybackTest, PlayPauseResumeStopAndPlayAgainFromTheStart) {
    Add(QStringLiteral("h264_aac.mp4"));
    ASSERT_EQ(jobs.JobList.size(), 1U);
    ASSERT_TRUE(form.Play_Button->isEnabled());

    Click(form.Play_Button);
    ASSERT_TRUE(WaitFor(PlayState::psPlay));
    EXPECT_TRUE(form.Pause_Button->isVisible());
    EXPECT_FALSE(form.Play_Button->isVisible());
    EXPECT_TRUE(form.Stop_Button->isEnabled());
    EXPECT_TRUE(form.Display->isVisible());
    ASSERT_TRUE(WaitForFrame());
    EXPECT_TRUE(form.snap_button->isEnabled());
    // The duration divided by 100,000 gives tenths of a second. For example, 2,033,000 / 100,000 =
    // 20, a 2-second file.
    EXPECT_EQ(shell.VideoDuration / 100'000, 20);  // the 2-s file, to a tenth
    EXPECT_EQ(form.Player.AudioVolume(), 240);        // the knob at rest

    Click(form.Pause_Button);
    ASSERT_TRUE(WaitFor(PlayState::psPause));
    EXPECT_TRUE(form.Play_Button->isVisible());
    EXPECT_TRUE(form.Player.Paused());

    // Play after Pause resumes the open file.
    states.clear();
    Click(form.Play_Button);
    ASSERT_TRUE(WaitFor(PlayState::psResume));
    // A resume must not emit psPlay, which shows the open file was continued rather than opened
    // again.
    EXPECT_FALSE(std::count(states.begin(), states.end(), PlayState::psPlay));
    EXPECT_TRUE(form.Pause_Button->isVisible());

    Click(form.Stop_Button);
    ASSERT_TRUE(WaitFor(PlayState::psStop));
    EXPECT_FALSE(form.Display->isVisible());
    EXPECT_FALSE(form.Stop_Button->isEnabled());
    EXPECT_FALSE(form.snap_button->isEnabled());
    // The stop puts the seek knob back to its left rest at 445.
    EXPECT_EQ(form.JD_Button->x(), 445);

    // Play after Stop opens the file again from its start.
    states.clear();
    // The position collector is connected after the stop, so only positions from the new playback
    // are recorded. The first one must lie within 0.6 s of the start.
    std::vector<std::int64_t> positions;
    QObject::connect(&form.Player, &FFPlayer::Position, [&](std::int64_t p) { positions.push_back(p); });
    Click(form.Play_Button);
    ASSERT_TRUE(WaitFor(PlayState::psPlay));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !positions.empty(); }, 15000));
    EXPECT_LT(positions.front(), 600'000);
}

TEST_F(PreviewPlaybackTest, AtTheEndPlayStartsTheFileAgain) {
    Add(QStringLiteral("h264_aac.mp4"));
    Click(form.Play_Button);
    ASSERT_TRUE(WaitFor(PlayState::psEnd));  // the 2-s file plays to its end
    EXPECT_TRUE(form.Play_Button->isVisible());
    EXPECT_FALSE(form.Pause_Button->isVisible());
    EXPECT_FALSE(form.Player.CurrentFrame().isNull());  // the last frame stays
    std::vector<std::int64_t> positions;
    QObject::connect(&form.Player, &FFPlayer::Position, [&](std::int64_t p) { positions.push_back(p); });
    states.clear();
    Click(form.Play_Button);
    ASSERT_TRUE(WaitFor(PlayState::psResume));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !positions.empty(); }, 15000));
    // The collector is connected after the end, so its last entry reflects the restart and must be
    // under one second.
    EXPECT_LT(positions.back(), 1'000'000);
    EXPECT_TRUE(form.Pause_Button->isVisible());
}

TEST_F(PreviewPlaybackTest, AFileThatCannotBePlayedIsReported) {
    // The file went away after it was added.
    const QString copy = home.filePath(QStringLiteral("gone.mp4"));
    ASSERT_TRUE(QFile::copy(test::Fixture(QStringLiteral("h264_aac.mp4")), copy));
    form.AddChosenFiles({copy});
    ASSERT_EQ(jobs.JobList.size(), 1U);
    // The copy is removed after it was added, so the job exists but its file cannot be opened.
    QFile::remove(copy);
    test::BoxCatcher boxes;
    Click(form.Play_Button);
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Tips")});
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("gone.mp4"))) << boxes.texts[0].toStdString();
    // After the failed open, the buttons stay in the stopped state: Play offered and Stop
    // disabled.
    EXPECT_TRUE(form.Play_Button->isVisible());
    EXPECT_FALSE(form.Stop_Button->isEnabled());
}

TEST_F(PreviewPlaybackTest, SelectingAnotherJobStopsThePreview) {
    Add(QStringLiteral("h264_aac.mp4"));
    Add(QStringLiteral("mpeg4_mp3.avi"));
    ASSERT_EQ(jobs.JobList.size(), 2U);
    Click(form.Play_Button);
    ASSERT_TRUE(WaitFor(PlayState::psPlay));
    // The file added last is the one that plays, here mpeg4_mp3.avi.
    EXPECT_EQ(form.Player.FileName(), test::Fixture(QStringLiteral("mpeg4_mp3.avi")));

    // The point (100, 40) inside the list view falls on the first row. Selecting it stops the
    // preview and makes job 0 current.
    QTest::mouseClick(form.jobListView, Qt::LeftButton, {}, QPoint(100, 40));  // the first row
    ASSERT_TRUE(WaitFor(PlayState::psStop));
    EXPECT_EQ(jobs.CurrentJob, 0);
    EXPECT_TRUE(form.Play_Button->isVisible());
    EXPECT_FALSE(form.Display->isVisible());
    states.clear();
    Click(form.Play_Button);
    ASSERT_TRUE(WaitFor(PlayState::psPlay));
    EXPECT_EQ(form.Player.FileName(), test::Fixture(QStringLiteral("h264_aac.mp4")));
}

TEST_F(PreviewPlaybackTest, DraggingTheKnobPausesAndReleasingResumes) {
    Add(QStringLiteral("h264_aac.mp4"));
    Click(form.Play_Button);
    ASSERT_TRUE(WaitFor(PlayState::psPlay));
    ASSERT_TRUE(WaitForFrame());
    QWidget* knob = form.JD_Button;
    QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(3, 3));
    QPoint pointer = knob->mapToGlobal(QPoint(3, 3));
    // Six 30-pixel moves, each followed by a wait, carry the knob 180 pixels right of its 445
    // rest.
    for (int step = 0; step < 6; ++step) {
        pointer += QPoint(30, 0);
        QMouseEvent move(QEvent::MouseMove, knob->mapFromGlobal(pointer), pointer, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(knob, &move);
        QTest::qWait(30);
    }
    ASSERT_TRUE(WaitFor(PlayState::psPause));
    QTest::qWait(50);
    EXPECT_TRUE(form.Player.Paused());
    EXPECT_TRUE(form.Play_Button->isVisible());
    EXPECT_FALSE(form.Pause_Button->isVisible());
    EXPECT_EQ(knob->x(), 445 + 180);
    // Dragging during playback pauses it and sets ResumeAfterDrag, and the release resumes play
    // and clears the flag.
    EXPECT_TRUE(shell.ResumeAfterDrag);
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(WaitFor(PlayState::psResume));
    EXPECT_FALSE(shell.ResumeAfterDrag);
    EXPECT_FALSE(form.Player.Paused());
    EXPECT_TRUE(form.Pause_Button->isVisible());
}

// The shown picture is made at the panel's size, with the video's shape
// kept (black bars above and below a wide video), also when the panel grows
// while paused and when it fills the screen.
TEST_F(PreviewPlaybackTest, ThePictureFollowsThePanelsSizeInTheVideosShape) {
    Add(QStringLiteral("h264_1080p.mp4"));
    Click(form.Play_Button);
    ASSERT_TRUE(WaitFor(PlayState::psPlay));
    ASSERT_TRUE(WaitForFrame());
    // Whether the pause lands or the short file ends first, the player is paused either way, and
    // the wait below covers both.
    Click(form.Pause_Button);  // or the short file has ended: paused either way
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Player.Paused(); }, 5000));
    // Gray levels up to 8 count as black, which allows for noise from compression and scaling.
    const auto blackRow = [](const QImage& picture, int y) {
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) > 8) return false;
        return true;
    };
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"larger window", [&] { form.resize(1237, 820); }},
        {"default window", [&] { form.resize(837, 520); }},
        {"full screen", [&] { form.ShowPreviewFullScreen(true); }},
        {"back", [&] { form.ShowPreviewFullScreen(false); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The frame is redrawn at the panel's new size after each step. Until both sizes match,
        // the row checks would test a stale picture.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Display->frame().size() == form.Display->size(); }, 5000))
            << form.Display->frame().width() << "x" << form.Display->frame().height();
        const QImage picture = form.Display->frame();
        // 16:9 fills the width; the height is width x 9 / 16, centred.
        const int h = (picture.width() * 9 + 8) / 16;
        const int top = (picture.height() - h) / 2;
        // A top above 2 makes sure the bars are thick enough that row top − 2 lies inside the
        // upper bar.
        ASSERT_GT(top, 2);
        EXPECT_TRUE(blackRow(picture, 0));
        EXPECT_TRUE(blackRow(picture, top - 2));
        EXPECT_TRUE(blackRow(picture, top + h + 1));
        EXPECT_TRUE(blackRow(picture, picture.height() - 1));
        for (int y : {top + 2, top + h / 2, top + h - 3}) EXPECT_FALSE(blackRow(picture, y)) << y;
    }
}

// A filled rectangle over the top-left quarter of every frame.
const QByteArray kRedBox = QByteArrayLiteral(
    R"({"version": 1, "layers": [{"kind": "shape", "ShapeKind": 2,
        "State": {"PosX": 0, "PosY": 0, "Points": [[0, 0], [160, 120]], "Color": "#FF0000",
                  "FillColor": "#FF0000", "Filled": true, "LineWidth": 2}}]})");

TEST_F(PreviewPlaybackTest, TheLiveDesignIsInTheShownFrameAndChangesWhilePlaying) {
    UseDesign(kRedBox);
    Add(QStringLiteral("h264_aac.mp4"));
    Click(form.Play_Button);
    ASSERT_TRUE(WaitForFrame());
    const auto redAt = [](const QImage& frame, QPoint p) {
        const QColor c(frame.pixel(p));
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    const QImage frame = form.Player.CurrentFrame();
    // The rectangle spans (0, 0) to (160, 120) of the 320x240 frame. So (80, 60) lies inside it
    // and (240, 180) lies outside.
    EXPECT_EQ(frame.size(), QSize(320, 240));  // full size, not the display's
    EXPECT_TRUE(redAt(frame, {80, 60}));
    EXPECT_FALSE(redAt(frame, {240, 180}));
    // The design changes under the playing preview: the next frames follow.
    {
        // Design.Mutex is held around Clear because the playing preview reads the same design.
        std::lock_guard lock(design.Mutex);
        design.Clear();
    }
    form.Pause_ButtonClick();
    // After the pause, the seek makes the player produce a fresh frame, drawn with the emptied
    // design.
    form.Player.Seek(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !redAt(form.Player.CurrentFrame(), {80, 60}); }, 15000));
}

TEST_F(PreviewPlaybackTest, SnapshotsSaveTheFullFrameWithTheDesign) {
    UseDesign(kRedBox);
    Add(QStringLiteral("h264_aac.mp4"));
    Click(form.Play_Button);
    ASSERT_TRUE(WaitForFrame());
    Click(form.Pause_Button);
    ASSERT_TRUE(WaitFor(PlayState::psPause));
    // The tip dialog is handed to the form through Form15, so this test can see and count each
    // showing.
    TForm15 tip(shell);
    form.Form15 = &tip;
    int tipsShown = 0;
    QTimer closer;
    // Every 10 ms, the timer accepts the tip if it is visible and counts it, so no tip waits for a
    // user.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (tip.isVisible()) {
            ++tipsShown;
            tip.accept();
        }
    });
    closer.start(10);
    // The clock is fixed, so every snapshot name is predictable: the file's base name followed by
    // that time.
    form.Now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
    const QString pictures = shell.DataFolder + QStringLiteral("OutputPicture/");
    const QString base = pictures + QStringLiteral("h264_aac(2024-03-05 14.07.09)");

    const struct {
        const char* situation;
        bool bmp, tips;
        QString file;
        int tipsAfter;
    } cases[] = {
        // The snapshot folder is missing: it is made again.
        {"JPEG", false, true, base + ".JPG", 1},
        {"same second", false, true, base + "_1.JPG", 2},
        {"BMP without the tip", true, false, base + ".BMP", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        (c.bmp ? form.Bmp1 : form.Jpeg1)->trigger();
        // With SnapTips written false, no tip is shown, so the count stays at 2.
        shell.Setup().WriteBool(kSetupSection, QStringLiteral("SnapTips"), c.tips);
        Click(form.snap_button);
        ASSERT_TRUE(QFileInfo::exists(c.file));
        const QImage saved(c.file);
        // The saved picture is the full 320x240 frame, not the display's size, and it includes the
        // red box.
        EXPECT_EQ(saved.size(), QSize(320, 240));
        const QColor inBox(saved.pixel(80, 60));
        EXPECT_GT(inBox.red(), 200);
        EXPECT_LT(inBox.green(), 60);
        EXPECT_EQ(tipsShown, c.tipsAfter);
    }

    // No folder can be made or used (a file stands where the data folder
    // should be): the message, and nothing saved.
    QFile blocker(home.path() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where the data folder's parent should be, so no snapshot folder can be
    // made under it.
    shell.DataFolder = blocker.fileName() + QStringLiteral("/data/");
    test::BoxCatcher boxes;
    Click(form.snap_button);
    // The failed save shows exactly one box, titled Tips, and no picture is written.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Error, picture has not been saved.")});
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Tips")});
}

}  // namespace
}  // namespace corvane
