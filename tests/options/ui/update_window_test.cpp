/*
 * Tests the update window without a server. A freshly built window shows its starting texts, a
 * hidden OK button, and accessible names for the gauge and cancel button. A second test shows that
 * Escape pressed before any byte arrives closes the window at once, asks nothing, and creates no
 * staging folder.
 */
#include "options/ui/update_window.h"

#include "options/ui/box_answerer.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(UpdateWindowTest, StartsEmptyAndNamesItsControls) {
    QTemporaryDir data;
    ShellState shell;
    shell.DataFolder = data.path() + QLatin1Char('/');
    TUpdata_form window(shell);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Update"));
    EXPECT_EQ(window.Label6->text(), QStringLiteral("Updating ..."));
    EXPECT_EQ(window.Label1->text(), QStringLiteral("[1/1]"));
    EXPECT_EQ(window.Gauge1->format(), QStringLiteral("0 %"));
    // The OK button stays hidden until it is needed.
    EXPECT_EQ(window.tipLabel->text(), QStringLiteral("Tip: After updated, program will be restart automatically."));
    EXPECT_TRUE(window.Button_OK->isHidden());
    // Screen readers see the gauge as a progress bar and the cancel control as a button, each
    // under these names.
    const struct {
        QWidget* widget;
        QAccessible::Role role;
        const char* name;
    } cases[] = {{window.Gauge1, QAccessible::ProgressBar, "Download progress"},
                 {window.CANCEL_BUTTON, QAccessible::Button, "Cancel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name), QLatin1String(c.name));
    }
}

TEST(UpdateWindowTest, EscapeBeforeAnyByteClosesWithoutAsking) {
    QTemporaryDir data;
    ShellState shell;
    shell.DataFolder = data.path() + QLatin1Char('/');
    testing::BoxAnswerer boxes;
    TUpdata_form window(shell);
    // Prepared with one file on port 9 of the local address. The download has not started yet when
    // Escape is pressed.
    window.Prepare(UpdateServer{QStringLiteral("127.0.0.1"), 9}, QString(),
                   {{QUrl(QStringLiteral("https://127.0.0.1:9/a")), QStringLiteral("a")}});
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    QTest::qWait(700);  // past the start timer: nothing starts after closing
    EXPECT_TRUE(boxes.seen.empty());
    // Closing early leaves no Update folder behind.
    EXPECT_FALSE(QFileInfo::exists(shell.DataFolder + QStringLiteral("Update")));
}

}  // namespace
}  // namespace corvane
