#pragma once
// What the end of a conversion run may ask of the desktop and the machine:
// show a file or a folder in the file manager, restart, power off. Behind an
// interface so that the run's logic can be tested with a fake; the real
// implementation talks D-Bus (the session bus for the file manager, the
// system bus for systemd-logind); the only program it starts is the
// desktop's default handler for a folder that no D-Bus service opened.
//
// Threads: main thread. The blocking calls wait until the service answers
// (at most the bus's default timeout); the asynchronous ones return at once
// and answer later from the main thread's event loop, so a window stays
// responsive while, say, the system asks for a password before a restart.

#include "platform/desktop_handler.h"

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

class SystemActions {
public:
    virtual ~SystemActions() = default;

    // Opens a file manager window on the file's folder with the file
    // selected. False when no file manager took the request.
    virtual bool ShowItemInFileManager(const QString& filePath) = 0;
    // Opens the folder in the file manager. False when nothing took it.
    virtual bool OpenFolder(const QString& folderPath) = 0;
    // Asks the system to restart / to power off now. False when it refused;
    // on success the machine goes down shortly after the call returns.
    virtual bool Reboot() = 0;
    virtual bool PowerOff() = 0;

    // Why the last call that returned false failed.
    virtual QString LastError() const = 0;

    // The same requests without waiting: `answer` gets whether the request
    // was taken and, when not, why. It runs on the main thread, later or
    // (for implementations that cannot wait) before the call returns. These
    // defaults call the blocking forms.
    using Answer = std::function<void(bool ok, const QString& error)>;
    virtual void ShowItemInFileManagerAsync(const QString& filePath, Answer answer);
    virtual void OpenFolderAsync(const QString& folderPath, Answer answer);
    virtual void RebootAsync(Answer answer);
    virtual void PowerOffAsync(Answer answer);
};

// The desktop's own services over D-Bus:
//  - org.freedesktop.FileManager1 ShowItems / ShowFolders (session bus);
//  - for folders, when no file manager answers, the desktop portal's
//    OpenURI with the folder's file: URI (session bus);
//  - org.freedesktop.login1.Manager Reboot / PowerOff (system bus), with
//    interactive authorisation allowed, so that a desktop that wants a
//    password can ask for it (the asynchronous forms wait for that answer
//    for up to ten minutes).
//  - for folders, when neither answers, the desktop's default handler
//    (DesktopHandler: xdg-open, watched for a refusal).
// A D-Bus error is kept in LastError for the log; it is no text for a user.
class DBusSystemActions : public SystemActions {
public:
    // On the user's session bus, or on the given one (a test's own bus).
    DBusSystemActions() = default;
    explicit DBusSystemActions(const QDBusConnection& sessionBus) : session_(sessionBus) {}

    // Open a folder with the desktop's default handler; true when it was
    // taken: DesktopHandler for the blocking calls, DesktopHandlerAsync
    // (answering later) for the others. Unset: no such fallback.
    std::function<bool(const QString& folderPath)> DesktopHandler = [](const QString& folderPath) {
        return OpenWithDesktopHandler(folderPath);
    };
    std::function<void(const QString& folderPath, std::function<void(bool taken)> taken)> DesktopHandlerAsync =
        [](const QString& folderPath, std::function<void(bool)> taken) {
            OpenWithDesktopHandlerAsync(folderPath, std::move(taken));
        };

    bool ShowItemInFileManager(const QString& filePath) override;
    bool OpenFolder(const QString& folderPath) override;
    bool Reboot() override;
    bool PowerOff() override;
    QString LastError() const override { return lastError_; }

    void ShowItemInFileManagerAsync(const QString& filePath, Answer answer) override;
    void OpenFolderAsync(const QString& folderPath, Answer answer) override;
    void RebootAsync(Answer answer) override;
    void PowerOffAsync(Answer answer) override;

private:
    bool Login1(const char* method);
    void Login1Async(const char* method, Answer answer);
    QDBusConnection Session() const { return session_ ? *session_ : QDBusConnection::sessionBus(); }
    // Unset: the session bus, reached when first needed.
    std::optional<QDBusConnection> session_;
    QString lastError_;
};

}  // namespace corvane
