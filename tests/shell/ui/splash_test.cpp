/*
 * Checks the splash window's fade by calling its timer handlers directly instead of waiting on
 * real time. Timer1 steps the opacity, first up in steps of 15 and then, after Timer2's 2 s hold,
 * down in steps of 10, and the window closes once the fade out ends. A wait cursor is set while
 * the splash is shown and removed at the end. A click on the logo or any key ends the splash at
 * once, at any point in its fade.
 */
#include "shell/splash.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// Turns the window's 0–1 opacity into a 0–255 level, rounded: an opacity of 0.5 gives 128.
int Alpha(const TLOGO_FLASH& w) { return qRound(w.windowOpacity() * 255.0); }

TEST(SplashWindowTest, TimersDriveTheWindowOpacity) {
    TLOGO_FLASH splash;
    EXPECT_EQ(splash.size(), QSize(420, 160));
    EXPECT_EQ(splash.Timer1.interval(), 30);
    EXPECT_EQ(splash.Timer2.interval(), 2000);
    EXPECT_FALSE(splash.Timer1.isActive());
    EXPECT_EQ(Alpha(splash), 0);
    splash.show();
    EXPECT_TRUE(splash.Timer1.isActive());
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
              Qt::WaitCursor);
    // The first tick gives 0, so 18 ticks (0, 15, … 255) end the fade in; the 19th stops Timer1
    // and starts the hold on Timer2.
    for (int expected = 0; expected <= 255; expected += 15) {
        splash.Timer1Timer();
        ASSERT_EQ(Alpha(splash), expected);
    }
    splash.Timer1Timer();
    EXPECT_FALSE(splash.Timer1.isActive());
    EXPECT_TRUE(splash.Timer2.isActive());
    splash.Timer2Timer();
    EXPECT_TRUE(splash.Timer1.isActive());
    for (int expected = 255; expected >= 5; expected -= 10) {
        ASSERT_TRUE(splash.isVisible());
        splash.Timer1Timer();
        ASSERT_EQ(Alpha(splash), expected);
    }
    EXPECT_FALSE(splash.isVisible());  // closed when the level went below zero
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A click on the logo or any key ends the splash at once, wherever the
// splash is in its fade.
TEST(SplashWindowTest, AClickOrAKeyEndsItAtOnce) {
    const struct {
        const char* what;
        int fadeTicks;  // up to 18 fade in; 19 holds
        bool key;
    } cases[] = {
        {"click while fading in", 2, false},
        {"key while fading in", 2, true},
        {"click while holding", 19, false},
        {"key while holding", 19, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLOGO_FLASH splash;
        splash.show();
        // Two ticks stop mid fade in; 19 ticks leave Timer2 holding, so every case ends the splash
        // while Timer1 or Timer2 is still running.
        for (int i = 0; i < c.fadeTicks; ++i) splash.Timer1Timer();
        ASSERT_TRUE(splash.isVisible());
        if (c.key) QTest::keyClick(&splash, Qt::Key_Space);
        else QTest::mousePress(splash.Image1, Qt::LeftButton);
        EXPECT_FALSE(splash.isVisible());
        EXPECT_FALSE(splash.Timer1.isActive());
        EXPECT_FALSE(splash.Timer2.isActive());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

}  // namespace
}  // namespace corvane
