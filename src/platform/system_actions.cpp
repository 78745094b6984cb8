/*
 * Builds D-Bus method calls for the file manager, the desktop portal and logind, and sends them
 * either blocking (Call) or through a pending-call watcher (CallAsync). Both reduce a failure to
 * "error name: message" text and success to an empty string. The base class's asynchronous forms
 * run the blocking ones and answer before returning. Opening a folder falls back from ShowFolders
 * to the portal's OpenURI and then to the desktop handler, the asynchronous form nesting the same
 * chain in callbacks. Blocking results go to lastError_; asynchronous ones reach only the answer.
 */
#include "platform/system_actions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace corvane {

namespace {

constexpr char kFileManagerService[] = "org.freedesktop.FileManager1";
constexpr char kFileManagerPath[] = "/org/freedesktop/FileManager1";
constexpr char kFileManagerInterface[] = "org.freedesktop.FileManager1";

// Sends a call and waits for its answer; the error text when it failed.
QString Call(const QDBusConnection& bus, const QDBusMessage& message) {
    // Nothing is sent on an unconnected bus; its last error, or a fixed text when that is empty,
    // is returned instead.
    if (!bus.isConnected()) return bus.lastError().message().isEmpty() ? QStringLiteral("no D-Bus connection")
                                                                        : bus.lastError().message();
    const QDBusMessage reply = bus.call(message);
    if (reply.type() == QDBusMessage::ErrorMessage) return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    return {};
}

QString FileUri(const QString& path) { return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(); }

// A password prompt of the system's authorisation agent may take a while.
constexpr int kInteractiveTimeoutMs = 10 * 60 * 1000;

// Sends a call without waiting; `done` gets the error text (empty on
// success) from the event loop.
void CallAsync(const QDBusConnection& bus, const QDBusMessage& message, int timeoutMs,
               std::function<void(const QString&)> done) {
    if (!bus.isConnected()) {
        done(bus.lastError().message().isEmpty() ? QStringLiteral("no D-Bus connection") : bus.lastError().message());
        return;
    }
    // The watcher has no parent; its own finished handler is what deletes it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         const QDBusMessage reply = w->reply();
                         // deleteLater, not delete, because the watcher is still emitting the
                         // signal being handled.
                         w->deleteLater();
                         done(reply.type() == QDBusMessage::ErrorMessage
                                  ? reply.errorName() + QStringLiteral(": ") + reply.errorMessage()
                                  : QString());
                     });
}

QDBusMessage FileManagerCall(const char* method, const QString& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kFileManagerService), QLatin1String(kFileManagerPath),
                                                       QLatin1String(kFileManagerInterface), QLatin1String(method));
    // The file manager methods take a list of URIs and a startup id, left empty here.
    call << QStringList{FileUri(path)} << QString();
    return call;
}

QDBusMessage PortalOpenCall(const QString& path) {
    QDBusMessage portal = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenURI"));
    // An empty parent window and no options.
    portal << QString() << FileUri(path) << QVariantMap();
    return portal;
}

QDBusMessage Login1Call(const char* method) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QLatin1String(method));
    call << true;  // interactive: a desktop that wants a password may ask for it
    return call;
}

}  // namespace

void SystemActions::ShowItemInFileManagerAsync(const QString& filePath, Answer answer) {
    // The blocking call's result is handed to answer before this returns.
    const bool ok = ShowItemInFileManager(filePath);
    answer(ok, ok ? QString() : LastError());
}

void SystemActions::OpenFolderAsync(const QString& folderPath, Answer answer) {
    const bool ok = OpenFolder(folderPath);
    answer(ok, ok ? QString() : LastError());
}

void SystemActions::RebootAsync(Answer answer) {
    const bool ok = Reboot();
    answer(ok, ok ? QString() : LastError());
}

void SystemActions::PowerOffAsync(Answer answer) {
    const bool ok = PowerOff();
    answer(ok, ok ? QString() : LastError());
}

void DBusSystemActions::ShowItemInFileManagerAsync(const QString& filePath, Answer answer) {
    // -1 leaves the bus's default timeout.
    CallAsync(Session(), FileManagerCall("ShowItems", filePath), -1,
              [answer = std::move(answer)](const QString& error) { answer(error.isEmpty(), error); });
}

void DBusSystemActions::OpenFolderAsync(const QString& folderPath, Answer answer) {
    CallAsync(Session(), FileManagerCall("ShowFolders", folderPath), -1,
              [bus = Session(), folderPath, handler = DesktopHandlerAsync,
               answer = std::move(answer)](const QString& fileManagerError) {
                  if (fileManagerError.isEmpty()) {
                      answer(true, {});
                      return;
                  }
                  CallAsync(bus, PortalOpenCall(folderPath), -1,
                            [folderPath, handler, fileManagerError, answer](const QString& portalError) {
                                if (portalError.isEmpty()) {
                                    answer(true, {});
                                    return;
                                }
                                // Both D-Bus errors are kept, joined as "file manager error;
                                // portal error".
                                const QString error = fileManagerError + QStringLiteral("; ") + portalError;
                                // With no asynchronous handler set, the combined error is the
                                // answer.
                                if (!handler) {
                                    answer(false, error);
                                    return;
                                }
                                handler(folderPath, [answer, error](bool taken) {
                                    // The handler's refusal adds no text of its own; the two D-Bus
                                    // errors explain it.
                                    answer(taken, taken ? QString() : error);
                                });
                            });
              });
}

void DBusSystemActions::Login1Async(const char* method, Answer answer) {
    // The long timeout lets an authorisation prompt wait for the user.
    CallAsync(QDBusConnection::systemBus(), Login1Call(method), kInteractiveTimeoutMs,
              [answer = std::move(answer)](const QString& error) { answer(error.isEmpty(), error); });
}

void DBusSystemActions::RebootAsync(Answer answer) { Login1Async("Reboot", std::move(answer)); }
void DBusSystemActions::PowerOffAsync(Answer answer) { Login1Async("PowerOff", std::move(answer)); }

bool DBusSystemActions::ShowItemInFileManager(const QString& filePath) {
    // Call returns empty on success, so a success also clears an earlier error.
    lastError_ = Call(Session(), FileManagerCall("ShowItems", filePath));
    return lastError_.isEmpty();
}

bool DBusSystemActions::OpenFolder(const QString& folderPath) {
    const QString fileManagerError = Call(Session(), FileManagerCall("ShowFolders", folderPath));
    if (fileManagerError.isEmpty()) {
        lastError_.clear();
        return true;
    }
    // Desktops without the file manager interface still open URIs through
    // their portal, with whatever handles folders there.
    const QString portalError = Call(Session(), PortalOpenCall(folderPath));
    // The handler is tried only when the portal failed too.
    if (!portalError.isEmpty() && DesktopHandler && DesktopHandler(folderPath)) {
        lastError_.clear();
        return true;
    }
    // On portal success the error is empty and true is returned; otherwise both D-Bus errors are
    // kept, whatever the handler said.
    lastError_ = portalError.isEmpty() ? QString() : fileManagerError + QStringLiteral("; ") + portalError;
    return portalError.isEmpty();
}

bool DBusSystemActions::Login1(const char* method) {
    // No timeout is passed here, so the bus default applies, unlike the asynchronous form's ten
    // minutes.
    lastError_ = Call(QDBusConnection::systemBus(), Login1Call(method));
    return lastError_.isEmpty();
}

bool DBusSystemActions::Reboot() { return Login1("Reboot"); }
bool DBusSystemActions::PowerOff() { return Login1("PowerOff"); }

}  // namespace corvane
