// Folder and file requests on a session bus of the test's own: a file
// manager there gets them; without one, the desktop's default handler is
// tried next, and only when that fails too is the request refused.
#include "platform/system_actions.h"

#include "fixtures/private_bus.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QUrl>

namespace corvane {
namespace {

using test::FakeService;

constexpr char kFileManager[] = "org.freedesktop.FileManager1";
constexpr char kFileManagerPath[] = "/org/freedesktop/FileManager1";

using SystemActionsBusTest = test::PrivateBusTest;

// Runs an asynchronous request to its answer.
std::pair<bool, QString> Answered(const std::function<void(SystemActions::Answer)>& request) {
    bool answered = false, ok = false;
    QString error;
    request([&](bool taken, const QString& why) {
        answered = true;
        ok = taken;
        error = why;
    });
    EXPECT_TRUE(test::WaitUntil([&] { return answered; }));
    return {ok, error};
}

TEST_F(SystemActionsBusTest, TheFileManagerGetsFoldersAndFiles) {
    FakeService fileManager(bus.address, QLatin1String(kFileManager), QLatin1String(kFileManagerPath));
    ASSERT_TRUE(fileManager.registered);
    DBusSystemActions system(connection);
    QStringList handed;
    system.DesktopHandler = [&](const QString& folder) {
        handed << folder;
        return true;
    };
    system.DesktopHandlerAsync = [&](const QString& folder, std::function<void(bool)> taken) {
        handed << folder;
        taken(true);
    };
    const QString folder = QStringLiteral("/tmp/out put");
    const QString file = QStringLiteral("/tmp/out put/clip #1.mp4");
    const struct {
        const char* what;
        std::function<bool()> request;
        const char* member;
        QString uri;
    } cases[] = {
        {"a folder", [&] { return system.OpenFolder(folder); }, "ShowFolders", folder},
        {"a folder, not waiting",
         [&] { return Answered([&](auto answer) { system.OpenFolderAsync(folder, answer); }).first; }, "ShowFolders",
         folder},
        {"a file", [&] { return system.ShowItemInFileManager(file); }, "ShowItems", file},
        {"a file, not waiting",
         [&] { return Answered([&](auto answer) { system.ShowItemInFileManagerAsync(file, answer); }).first; },
         "ShowItems", file},
    };
    int calls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.request());
        ASSERT_TRUE(fileManager.WaitForCalls(++calls));
        const FakeService::Call call = fileManager.Calls().last();
        EXPECT_EQ(call.member, QLatin1String(c.member));
        ASSERT_EQ(call.args.size(), 2);
        // A file: URI, spaces and "#" escaped, so that the file manager
        // finds the very file.
        EXPECT_EQ(call.args[0].toStringList(), QStringList{QUrl::fromLocalFile(c.uri).toString()});
        EXPECT_EQ(call.args[1].toString(), QString());
    }
    EXPECT_TRUE(handed.isEmpty());
}

TEST_F(SystemActionsBusTest, FoldersFallBackToTheDesktopHandler) {
    const struct {
        const char* what;
        bool hasHandler;
        bool handlerTakesIt;
        bool ok;
    } cases[] = {
        {"the default handler opens it", true, true, true},
        {"the default handler refuses it", true, false, false},
        {"no default handler", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DBusSystemActions system(connection);
        QStringList handed;
        system.DesktopHandler = nullptr;
        system.DesktopHandlerAsync = nullptr;
        if (c.hasHandler) {
            system.DesktopHandler = [&](const QString& folder) {
                handed << folder;
                return c.handlerTakesIt;
            };
            // Answers later, as the real one does.
            system.DesktopHandlerAsync = [&](const QString& folder, std::function<void(bool)> taken) {
                handed << folder;
                QTimer::singleShot(10, [taken, ok = c.handlerTakesIt] { taken(ok); });
            };
        }
        const QStringList expectedHanded =
            c.hasHandler ? QStringList{QStringLiteral("/tmp/out")} : QStringList{};

        EXPECT_EQ(system.OpenFolder(QStringLiteral("/tmp/out")), c.ok);
        // The reason is kept for the log: neither the file manager nor the
        // portal is on this bus.
        EXPECT_EQ(system.LastError().isEmpty(), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(system.LastError().contains(QLatin1String("ServiceUnknown"))) << system.LastError().toStdString();
        }
        EXPECT_EQ(handed, expectedHanded);

        handed.clear();
        const auto [ok, error] = Answered([&](auto answer) { system.OpenFolderAsync(QStringLiteral("/tmp/out"), answer); });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(error.isEmpty(), c.ok);
        EXPECT_EQ(handed, expectedHanded);
    }
}

// A file the file manager cannot show is refused at once: the caller opens
// its folder instead, through the fallbacks above.
TEST_F(SystemActionsBusTest, AFileWithoutAFileManagerIsRefused) {
    DBusSystemActions system(connection);
    QStringList handed;
    system.DesktopHandler = [&](const QString& folder) {
        handed << folder;
        return true;
    };
    EXPECT_FALSE(system.ShowItemInFileManager(QStringLiteral("/tmp/out/clip.mp4")));
    EXPECT_FALSE(Answered([&](auto answer) {
                     system.ShowItemInFileManagerAsync(QStringLiteral("/tmp/out/clip.mp4"), answer);
                 }).first);
    EXPECT_TRUE(handed.isEmpty());
}

}  // namespace
}  // namespace corvane
