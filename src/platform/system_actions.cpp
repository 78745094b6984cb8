#include "platform/system_actions.h"

#include <QDBusConnection>
#include <QDBusMessage>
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
    if (!bus.isConnected()) return bus.lastError().message().isEmpty() ? QStringLiteral("no D-Bus connection")
                                                                        : bus.lastError().message();
    const QDBusMessage reply = bus.call(message);
    if (reply.type() == QDBusMessage::ErrorMessage) return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    return {};
}

QString FileUri(const QString& path) { return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(); }

}  // namespace

bool DBusSystemActions::ShowItemInFileManager(const QString& filePath) {
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kFileManagerService), QLatin1String(kFileManagerPath),
                                                       QLatin1String(kFileManagerInterface), QStringLiteral("ShowItems"));
    call << QStringList{FileUri(filePath)} << QString();
    lastError_ = Call(QDBusConnection::sessionBus(), call);
    return lastError_.isEmpty();
}

bool DBusSystemActions::OpenFolder(const QString& folderPath) {
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kFileManagerService), QLatin1String(kFileManagerPath),
                                                       QLatin1String(kFileManagerInterface), QStringLiteral("ShowFolders"));
    call << QStringList{FileUri(folderPath)} << QString();
    const QString fileManagerError = Call(QDBusConnection::sessionBus(), call);
    if (fileManagerError.isEmpty()) {
        lastError_.clear();
        return true;
    }
    // Desktops without the file manager interface still open URIs through
    // their portal, with whatever handles folders there.
    QDBusMessage portal = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenURI"));
    portal << QString() << FileUri(folderPath) << QVariantMap();
    const QString portalError = Call(QDBusConnection::sessionBus(), portal);
    lastError_ = portalError.isEmpty() ? QString() : fileManagerError + QStringLiteral("; ") + portalError;
    return portalError.isEmpty();
}

bool DBusSystemActions::Login1(const char* method) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QLatin1String(method));
    call << true;  // interactive: a desktop that wants a password may ask for it
    lastError_ = Call(QDBusConnection::systemBus(), call);
    return lastError_.isEmpty();
}

bool DBusSystemActions::Reboot() { return Login1("Reboot"); }
bool DBusSystemActions::PowerOff() { return Login1("PowerOff"); }

}  // namespace corvane
