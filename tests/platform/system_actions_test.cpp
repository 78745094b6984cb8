// Opening a folder where the desktop has no file manager on D-Bus: the
// desktop's default handler is tried next, and only when that fails too is
// the request refused.
#include "platform/system_actions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>

namespace corvane {
namespace {

TEST(SystemActionsTest, FoldersFallBackToTheDesktopHandler) {
    // With a session bus, a real file manager might answer and open windows.
    if (QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "a session bus is reachable here; the fallback needs a desktop without one";
    const struct {
        const char* what;
        bool handlerTakesIt;
        bool ok;
    } cases[] = {
        {"the default handler opens it", true, true},
        {"nothing opens it", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DBusSystemActions system;
        QStringList handed;
        system.DesktopHandler = [&](const QString& folder) {
            handed << folder;
            return c.handlerTakesIt;
        };
        EXPECT_EQ(system.OpenFolder(QStringLiteral("/tmp/out")), c.ok);
        EXPECT_EQ(system.LastError().isEmpty(), c.ok);
        EXPECT_EQ(handed, QStringList{QStringLiteral("/tmp/out")});

        handed.clear();
        bool answered = false, asyncOk = !c.ok;
        system.OpenFolderAsync(QStringLiteral("/tmp/out2"), [&](bool ok, const QString&) {
            answered = true;
            asyncOk = ok;
        });
        QElapsedTimer clock;
        clock.start();
        while (!answered && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(answered);
        EXPECT_EQ(asyncOk, c.ok);
        EXPECT_EQ(handed, QStringList{QStringLiteral("/tmp/out2")});
    }
    // Without a handler, the refusal stands as before.
    DBusSystemActions bare;
    EXPECT_FALSE(bare.OpenFolder(QStringLiteral("/tmp/out")));
    EXPECT_FALSE(bare.LastError().isEmpty());
}

}  // namespace
}  // namespace corvane
