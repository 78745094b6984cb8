#include "shell/splash.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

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

TEST(SplashWindowTest, ClickOnThePictureSkipsToTheFadeOut) {
    TLOGO_FLASH splash;
    splash.show();
    splash.Timer1Timer();
    splash.Timer1Timer();
    QTest::mousePress(splash.Image1, Qt::LeftButton);
    EXPECT_EQ(Alpha(splash), 255);
    EXPECT_TRUE(splash.Timer2.isActive());
    EXPECT_FALSE(splash.Timer1.isActive());
    QTest::mouseRelease(splash.Image1, Qt::LeftButton);
    EXPECT_TRUE(splash.fade().fadingOut());
    EXPECT_TRUE(splash.Timer1.isActive());
    EXPECT_FALSE(splash.Timer2.isActive());
    splash.close();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace corvane
