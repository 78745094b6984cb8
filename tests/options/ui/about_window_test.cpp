/*
 * Checks the About window: its title, fixed size, version text and captions, that the support and
 * homepage labels take their text from the settings in the data folder, and that its Ok button
 * hides it.
 */
#include "options/ui/about_window.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(AboutWindowTest, ShowsVersionAndTheMakersAddresses) {
    QTemporaryDir dir;
    ShellState shell;
    // Settings are read from this temporary folder, so the first window sees only defaults and the
    // writes below reach no other test.
    shell.DataFolder = dir.path() + QDir::separator();
    {
        // Built in its own scope so this window is gone before the settings change; the second
        // window is built after the writes and must show the new text.
        TABOUT_Form about(shell);
        EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
        EXPECT_EQ(about.size(), QSize(408, 233));
        EXPECT_EQ(about.ver->text(), QStringLiteral("5.3"));
        EXPECT_EQ(about.ver->text().toDouble(), 5.3);  // the update check reads it as a number
        EXPECT_EQ(about.Label1->text(), QStringLiteral("Version: "));
        EXPECT_EQ(about.Label2->text(), QStringLiteral("Support:"));
        EXPECT_EQ(about.Label3->text(), QStringLiteral("HomePage:"));
        EXPECT_EQ(about.Label5->text(), QStringLiteral("support@corvane.example"));
        EXPECT_EQ(about.Label4->cursor().shape(), Qt::PointingHandCursor);
    }
    // The addresses are settings.
    shell.Setup().WriteString(kSetupSection, QStringLiteral("SupportMail"), QStringLiteral("help@example.org"));
    shell.Setup().WriteString(kSetupSection, QStringLiteral("ProductPage"), QStringLiteral("https://example.org/c"));
    // The values written above replace the defaults the first window showed.
    TABOUT_Form about(shell);
    EXPECT_EQ(about.Label5->text(), QStringLiteral("help@example.org"));
    EXPECT_EQ(about.Label4->text(), QStringLiteral("https://example.org/c"));
}

TEST(AboutWindowTest, OkClosesTheWindow) {
    ShellState shell;
    TABOUT_Form about(shell);
    about.show();
    ASSERT_TRUE(about.isVisible());
    // The click lands at (5, 5) inside the button; the window is only checked to be hidden, not
    // destroyed.
    QTest::mouseClick(about.ok_BUTTON, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(about.isVisible());
}

}  // namespace
}  // namespace corvane
