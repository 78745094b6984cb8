/*
 * Sends a notice as a Notify call on the session bus, or on the bus given at construction. When
 * that bus is not connected or the call ends in an error reply, it falls back to the TrayMessage
 * callback and then to nothing. Show returns before any answer arrives: a QDBusPendingCallWatcher
 * delivers the reply later on the event loop, and `shown` then learns which way was used. Each
 * failure path writes one line to stderr.
 */
#include "platform/desktop_notice.h"

#include "platform/terminal_text.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

namespace corvane {

namespace {

QDBusMessage NotifyCall(const QString& title, const QString& text) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("corvane")}};
    // Notify's arguments in order: application name, replaces-id 0 (a new notice), icon name,
    // summary, body, no actions, hints, and an expire timeout of -1 (the server's default).
    call << QStringLiteral("Corvane") << 0u << QStringLiteral("corvane") << title << text << QStringList() << hints
         << -1;
    return call;
}

}  // namespace

void DesktopNotice::Show(const QString& title, const QString& text, std::function<void(NoticeWay)> shown) {
    // Captures title, text, TrayMessage and shown by value, because it runs later from the watcher
    // after Show has returned; a later change to TrayMessage does not reach a pending call.
    const auto fallBack = [title, text, tray = TrayMessage, shown](const QString& why) {
        const bool inTray = tray && tray(title, text);
        std::fprintf(stderr, "corvane: no desktop notification (%s); %s\n", qPrintable(TerminalSafe(why)),
                     inTray ? "shown in the tray" : "no tray either");
        if (shown) shown(inTray ? NoticeWay::Tray : NoticeWay::Nothing);
    };
    const QDBusConnection bus = session_ ? *session_ : QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallBack(QStringLiteral("no session bus"));
        return;
    }
    // The watcher has no parent and deletes itself in its finished slot; a call with no answer
    // within kAnswerTimeoutMs ends as an error reply and so takes the fallback.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(NotifyCall(title, text), kAnswerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallBack, shown](QDBusPendingCallWatcher* w) {
                         const QDBusMessage reply = w->reply();
                         w->deleteLater();
                         if (reply.type() == QDBusMessage::ErrorMessage) {
                             fallBack(reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
                             return;
                         }
                         if (shown) shown(NoticeWay::Notification);
                     });
}

}  // namespace corvane
