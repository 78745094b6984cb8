// The desktop notice on a session bus of the test's own: a notification
// service there shows it; without one (or with one that refuses) the tray
// is asked; without a tray nothing is shown, and no D-Bus words reach the
// user either way.
#include "platform/desktop_notice.h"

#include "fixtures/private_bus.h"

#include <gtest/gtest.h>

#include <optional>

namespace corvane {
namespace {

using test::FakeService;

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
const QString kTitle = QStringLiteral("Corvane");
const QString kSummary = QStringLiteral("3 converted, 1 incomplete, 1 failed");

// A notification server as the desktop's: Notify answers an id, and it
// tells its name when asked.
QDBusMessage ServerAnswer(const QDBusMessage& call) {
    if (call.member() == QLatin1String("Notify")) return call.createReply(QVariant::fromValue(7u));
    if (call.member() == QLatin1String("GetServerInformation"))
        return call.createReply(QVariantList{QStringLiteral("fake"), QStringLiteral("corvane-tests"),
                                             QStringLiteral("1"), QStringLiteral("1.2")});
    return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), call.member());
}

class DesktopNoticeTest : public test::PrivateBusTest {
protected:
    // Shows the summary and waits for how it went.
    NoticeWay Show(DesktopNotice& notice) {
        std::optional<NoticeWay> way;
        notice.Show(kTitle, kSummary, [&](NoticeWay w) { way = w; });
        EXPECT_TRUE(test::WaitUntil([&] { return way.has_value(); }));
        return way.value_or(NoticeWay::Nothing);
    }
};

TEST_F(DesktopNoticeTest, TheNotificationServiceGetsTheSummary) {
    FakeService server(bus.address, QLatin1String(kService), QLatin1String(kPath), ServerAnswer);
    ASSERT_TRUE(server.registered);
    DesktopNotice notice(connection);
    int trayAsked = 0;
    notice.TrayMessage = [&](const QString&, const QString&) { return ++trayAsked, true; };

    EXPECT_EQ(Show(notice), NoticeWay::Notification);
    ASSERT_EQ(server.Calls().size(), 1);
    const FakeService::Call call = server.Calls().first();
    EXPECT_EQ(call.member, QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    ASSERT_EQ(call.args.size(), 8);
    EXPECT_EQ(call.args[0].toString(), QStringLiteral("Corvane"));
    EXPECT_EQ(call.args[1].toUInt(), 0u);
    EXPECT_EQ(call.args[3].toString(), kTitle);
    EXPECT_EQ(call.args[4].toString(), kSummary);
    EXPECT_TRUE(call.args[5].toStringList().isEmpty());
    EXPECT_EQ(call.args[7].toInt(), -1);
    EXPECT_EQ(trayAsked, 0);
}

TEST_F(DesktopNoticeTest, WithoutAServiceTheTrayOrNothing) {
    const auto refusing = [](const QDBusMessage& call) {
        return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                     QStringLiteral("no screen to show it on"));
    };
    const struct {
        const char* what;
        bool refusingServer;  // else none on the bus
        bool connected;
        std::optional<bool> tray;  // unset: no tray function at all
        NoticeWay way;
    } cases[] = {
        {"no service, a tray", false, true, true, NoticeWay::Tray},
        {"no service, no tray host", false, true, false, NoticeWay::Nothing},
        {"no service, no tray", false, true, std::nullopt, NoticeWay::Nothing},
        {"a service that refuses, a tray", true, true, true, NoticeWay::Tray},
        {"no session bus, a tray", false, false, true, NoticeWay::Tray},
        {"no session bus, no tray", false, false, std::nullopt, NoticeWay::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<FakeService> server;
        if (c.refusingServer) {
            server.emplace(bus.address, QLatin1String(kService), QLatin1String(kPath), refusing);
            ASSERT_TRUE(server->registered);
        }
        DesktopNotice notice(c.connected ? connection : QDBusConnection(QStringLiteral("never connected")));
        QStringList tray;
        if (c.tray)
            notice.TrayMessage = [&](const QString& title, const QString& text) {
                tray << title << text;
                return *c.tray;
            };
        EXPECT_EQ(Show(notice), c.way);
        // The tray says what the notification would have, never why it
        // was not shown.
        const QStringList expectedTray = c.tray ? QStringList{kTitle, kSummary} : QStringList{};
        EXPECT_EQ(tray, expectedTray);
        if (server) {
            EXPECT_EQ(server->Calls().size(), 1);
        }
    }
}

}  // namespace
}  // namespace corvane
