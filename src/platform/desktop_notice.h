#pragma once
// A short message for a user who is looking at another program: the
// desktop's notification (org.freedesktop.Notifications Notify on the
// session bus); where no notification service answers, the tray's message
// (TrayMessage, which a window provides); where neither, nothing. The same
// words are in the window and the log anyway, so a notice that cannot be
// shown is no error: it is noted on stderr, never put before the user.
//
// Threads: main thread. Show returns at once; the answer comes from the
// event loop.

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

enum class NoticeWay { Notification, Tray, Nothing };

class DesktopNotice {
public:
    // On the user's session bus, or on the given one (a test's own bus).
    DesktopNotice() = default;
    explicit DesktopNotice(const QDBusConnection& sessionBus) : session_(sessionBus) {}

    // Shows the message in the tray; false when there is no tray to show
    // it in. Unset: no tray.
    std::function<bool(const QString& title, const QString& text)> TrayMessage;

    // How long a notification service may take before the tray is tried.
    static constexpr int kAnswerTimeoutMs = 5000;

    // `shown`, when given, learns how the message went out. The text goes
    // as it is: a server that reads markup in bodies would take "<" and "&"
    // as the start of one, so it is for plain words such as a run's summary.
    void Show(const QString& title, const QString& text, std::function<void(NoticeWay)> shown = {});

private:
    std::optional<QDBusConnection> session_;
};

}  // namespace corvane
