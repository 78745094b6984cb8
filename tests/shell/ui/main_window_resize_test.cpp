// The main window that grows: controls following the layout after a resize
// and when maximised, the job list showing more rows, the knobs keeping
// their share of their bars, a press on a bar's groove, and the preview on
// the whole screen and back.
#include "app/main_layout.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/window_test_util.h"

#include <QAccessible>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

class MainWindowResizeTest : public test::ShownMainWindow {
protected:
    void SetUp() override {
        ShownMainWindow::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    void ResizeTo(QSize size) {
        form.resize(size);
        QApplication::processEvents();
    }
    void AddJobs(int n) {
        for (int i = 0; i < n; ++i)
            jobs.JobList.push_back(test::PlainJob(home.path() + QStringLiteral("/clip%1.mp4").arg(i)));
        form.AfterAdd();
    }
    void Press(QPoint at) { QTest::mousePress(&form, Qt::LeftButton, {}, at); }
    void Release(QPoint at) { QTest::mouseRelease(&form, Qt::LeftButton, {}, at); }
};

// Every control sits where the layout for the window's size puts it.
void ExpectControlsAt(TForm1& form, const MainLayout& l) {
    const struct {
        QWidget* w;
        QRect place;
    } cases[] = {
        {form.mainMenuBar, l.menuBar},
        {form.ADD_Button, l.addButton},
        {form.DELETE_Button, l.removeButton},
        {form.clear_button, l.clearButton},
        {form.jobListView, l.jobList},
        {form.jobListScrollBar, l.jobListScrollBar},
        {form.openOutputFolderButton, l.openOutputFolderButton},
        {form.latestVersionButton, l.latestVersionButton},
        {form.settingButton, l.settingButton},
        {form.Display, l.preview},
        {form.Play_Button, l.play},
        {form.Pause_Button, l.play},
        {form.Stop_Button, l.stop},
        {form.snap_button, l.snapshot},
        {form.snot_button, l.snapshotMenu},
        {form.EFFECT_BUTTON, l.effects},
        {form.SOUND_button, l.sound},
        {form.Mute_button, l.sound},
        {form.JD_Button, l.seekKnob},
        {form.JD_WIDTH, l.seekFill},
        {form.AUDIO_JD, l.volumeKnob},
        {form.AUDIO_WIDTH, l.volumeFill},
        {form.ADD_TEXT_BUTTON, l.addText},
        {form.ADD_IMAGE_BUTTON, l.addImage},
        {form.ADD_SIGN_BUTTON, l.addSign},
        {form.RUN_Button, l.run},
    };
    for (const auto& c : cases) EXPECT_EQ(c.w->geometry(), c.place) << c.w->objectName().toStdString();
}

TEST_F(MainWindowResizeTest, ControlsFollowTheWindowAndComeBack) {
    const struct {
        const char* what;
        std::function<void()> act;
        QSize size;  // expected client size; empty: whatever the screen gives a maximised window
    } steps[] = {
        {"larger", [&] { ResizeTo({1237, 820}); }, {1237, 820}},
        {"wider only", [&] { ResizeTo({1400, 520}); }, {1400, 520}},
        {"maximised", [&] { form.showMaximized(); }, {}},
        {"back to normal", [&] { form.showNormal(); }, {1400, 520}},
        {"default again", [&] { ResizeTo({837, 520}); }, {837, 520}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const QSize before = form.size();
        s.act();
        if (s.size.isEmpty()) {
            // The test platform's screen may be smaller than the window; the
            // layout then keeps the smallest size and the rest is cut off.
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.isMaximized() && form.size() != before; }, 3000));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.size() == s.size; }, 3000))
                << form.width() << "x" << form.height();
        }
        QApplication::processEvents();
        const QSize size = form.size();
        EXPECT_EQ(form.layout().client, size.expandedTo(QSize(837, 520)));
        ExpectControlsAt(form, MainLayoutFor(size));
        // The preview's black panel is painted exactly where the preview is.
        const QImage window = form.grab().toImage();
        const QRect preview = form.layout().preview & form.rect();
        EXPECT_EQ(window.size(), size);
        for (const QPoint p : {preview.topLeft(), preview.bottomRight(), preview.center()})
            EXPECT_EQ(window.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();
    }
}

// Into the tray and back: a maximised window comes back maximised, a
// resized one at its size.
TEST_F(MainWindowResizeTest, TheTrayKeepsTheWindowsSize) {
    form.TrayAvailable = [] { return true; };
    const struct {
        const char* what;
        std::function<void()> set;
        bool maximised;
    } cases[] = {
        {"resized", [&] { ResizeTo({1100, 650}); }, false},
        {"maximised", [&] { form.showMaximized(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.isMaximized() == c.maximised; }, 3000));
        QApplication::processEvents();
        const QSize size = form.size();
        form.MinimiseToTray();
        EXPECT_FALSE(form.isVisible());
        form.RestoreFromTray();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.isMaximized() == c.maximised && form.size() == size; }, 3000))
            << form.width() << "x" << form.height();
        form.TrayIcon1->hide();
    }
}

TEST_F(MainWindowResizeTest, ATallerListShowsMoreRowsBeforeItScrolls) {
    AddJobs(6);
    EXPECT_TRUE(form.jobListScrollBar->isVisible());  // six rows do not fit in 408 pixels
    ResizeTo({837, 520 + 81 * 2});
    EXPECT_EQ(form.jobListView->height(), 408 + 162);
    EXPECT_FALSE(form.jobListScrollBar->isVisible());
    const QImage list = form.jobListView->RenderList();
    EXPECT_EQ(list.height(), 570);
    // The sixth row is drawn: its background differs from the empty area's.
    EXPECT_NE(list.pixelColor(200, 5 * 81 + 40), list.pixelColor(200, 569));
    AddJobs(2);
    EXPECT_TRUE(form.jobListScrollBar->isVisible());
    EXPECT_EQ(form.jobListScrollBar->maximum(), 8 * 81 - 570);
    ResizeTo({837, 520});
    EXPECT_EQ(form.jobListScrollBar->maximum(), 8 * 81 - 408);
}

// The knobs' arithmetic is a share of the bar: the same position gives the
// same share of a longer bar, and a resize keeps each knob's share.
TEST_F(MainWindowResizeTest, KnobsKeepTheirShareOfTheBar) {
    AddJobs(1);
    form.FFPlayerFileOpen(10'000'000);
    const struct {
        int width;
        std::int64_t position;
        int seekLeft;
    } cases[] = {
        {837, 5'000'000, 630},   {1207, 5'000'000, 815}, {1577, 5'000'000, 1000},
        {837, 2'500'000, 537},   {1207, 2'500'000, 630}, {1207, 10'000'000, 1184},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ResizeTo({c.width, 520});
        form.FFPlayerPosition(c.position);
        EXPECT_EQ(form.JD_Button->x(), c.seekLeft);
        EXPECT_EQ(form.JD_WIDTH->width(), c.seekLeft - 446);
    }
    // A resize moves the knob with its share, before the next position comes.
    ResizeTo({1207, 520});
    form.FFPlayerPosition(5'000'000);
    ResizeTo({837, 520});
    EXPECT_EQ(form.JD_Button->x(), 630);
    // The volume knob keeps its place on its bar, which moves with the edge.
    form.VolumeGroovePress(QPoint(), 790);
    form.AUDIO_JDMouseUp();
    ASSERT_EQ(form.AUDIO_JD->x(), 785);
    ResizeTo({1237, 600});
    EXPECT_EQ(form.AUDIO_JD->geometry(), QRect(785 + 400, 383 + 80, 10, 10));
    EXPECT_EQ(form.AUDIO_WIDTH->geometry(), QRect(772 + 400, 384 + 80, 13, 10));
    EXPECT_EQ(form.Player.AudioVolume(), 13 * 6);
}

// A press on a bar beside its knob brings the knob's centre there and asks
// for that time (or sets that volume); the press drags on from there.
TEST_F(MainWindowResizeTest, APressOnTheGrooveMovesTheKnobThere) {
    AddJobs(1);
    const struct {
        QSize size;
        int pressX;
        int seekLeft;
        std::int64_t target;
    } seeks[] = {
        {{837, 520}, 636, 630, 185 * 27027},
        {{837, 520}, 827, 814, 369 * 27027},  // the bar's last pixel
        {{1207, 700}, 821, 815, 370 * 13514},  // half of the longer bar: half of the file
    };
    for (const auto& c : seeks) {
        SCOPED_TRACE(c.pressX);
        ResizeTo(c.size);
        form.FFPlayerFileOpen(10'000'000);
        const int y = form.layout().seekKnob.center().y();
        Press({c.pressX, y});
        EXPECT_TRUE(shell.MouseIsDown);
        EXPECT_EQ(form.JD_Button->x(), c.seekLeft);
        EXPECT_EQ(shell.SeekTarget, c.target);
        // The press drags on: the pointer moving left takes the knob along.
        QMouseEvent move(QEvent::MouseMove, QPointF(c.pressX - 10, y), form.mapToGlobal(QPointF(c.pressX - 10, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &move);
        EXPECT_EQ(form.JD_Button->x(), c.seekLeft - 10);
        Release({c.pressX - 10, y});
        EXPECT_FALSE(shell.MouseIsDown);
        // Without an open file the knob goes back on release, as after a drag.
        EXPECT_EQ(form.JD_Button->x(), form.layout().seekBar.knobLeft);
    }
    ResizeTo({837, 520});
    const struct {
        int pressX, left, volume;
    } volumes[] = {{790, 785, 78}, {775, 772, 0}, {821, 811, 234}};
    for (const auto& c : volumes) {
        SCOPED_TRACE(c.pressX);
        Press({c.pressX, 388});
        EXPECT_EQ(form.AUDIO_JD->x(), c.left);
        EXPECT_EQ(form.AUDIO_WIDTH->width(), c.left - 772);
        EXPECT_EQ(form.Player.AudioVolume(), c.volume);
        Release({c.pressX, 388});
        EXPECT_EQ(form.AUDIO_JD->x(), c.left);  // a list with a job keeps the volume
    }
    // Presses off the bars move nothing.
    for (const QPoint at : {QPoint(630, 350), QPoint(630, 372), QPoint(760, 388)}) {
        Press(at);
        Release(at);
        EXPECT_EQ(form.JD_Button->x(), 445) << at.x() << "," << at.y();
        EXPECT_EQ(form.AUDIO_JD->x(), 811) << at.x() << "," << at.y();
    }
}

TEST_F(MainWindowResizeTest, ThePreviewGoesFullScreenAndBack) {
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ResizeTo({1000, 600});
    const QRect place = form.layout().preview;
    const auto enterByKey = [&] {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_F11);
    };
    const auto dblClick = [&] { QTest::mouseDClick(form.Display, Qt::LeftButton, {}, QPoint(50, 50)); };
    const auto escape = [&] { QTest::keyClick(form.Display, Qt::Key_Escape); };
    const auto f11 = [&] { QTest::keyClick(form.Display, Qt::Key_F11); };
    const auto close = [&] { form.Display->close(); };
    const struct {
        const char* how;
        std::function<void()> enter, leave;
    } cases[] = {
        {"F11, Esc", enterByKey, escape},
        {"F11, F11", enterByKey, f11},
        {"double-click, double-click", dblClick, dblClick},
        {"double-click, closing the view", dblClick, close},
        {"F11, the window closing", enterByKey, [&] { form.close(); }},
        {"F11, the player stopping", enterByKey, [&] { form.FFPlayerState(PlayState::psStop); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        form.show();
        form.Display->show();
        c.enter();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.PreviewIsFullScreen(); }, 3000));
        EXPECT_TRUE(form.Display->isWindow());
        EXPECT_TRUE(form.Display->windowState() & Qt::WindowFullScreen);
        EXPECT_TRUE(form.Display->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(form.Display->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.Display->size() == form.screen()->geometry().size(); }, 3000));
        EXPECT_EQ(form.Player.ScreenSize(), form.Display->size());
        // Still the image named "Preview" for a screen reader.
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(form.Display);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->role(), QAccessible::Graphic);
        EXPECT_EQ(shown->text(QAccessible::Name), QStringLiteral("Preview"));
        c.leave();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.PreviewIsFullScreen(); }, 3000));
        EXPECT_EQ(form.Display->parentWidget(), &form);
        EXPECT_EQ(form.Display->geometry(), place);
        EXPECT_EQ(form.Player.ScreenSize(), place.size());
        EXPECT_EQ(form.Display->focusPolicy(), Qt::NoFocus);  // not a Tab stop in the window
    }
    // Nothing to enlarge while the panel is hidden (nothing plays).
    EXPECT_FALSE(form.Display->isVisible());
    QTest::keyClick(&form, Qt::Key_F11);
    EXPECT_FALSE(form.PreviewIsFullScreen());
}

}  // namespace
}  // namespace corvane
