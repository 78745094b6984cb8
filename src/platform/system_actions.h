#pragma once
// What the end of a conversion run may ask of the desktop and the machine:
// show a file or a folder in the file manager, restart, power off. Behind an
// interface so that the run's logic can be tested with a fake; the real
// implementation talks D-Bus (the session bus for the file manager, the
// system bus for systemd-logind) and never starts a shell or a program by
// name.
//
// Threads: main thread. The D-Bus calls block until the service answers
// (at most the bus's default timeout).

#include <QString>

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
};

// The desktop's own services over D-Bus:
//  - org.freedesktop.FileManager1 ShowItems / ShowFolders (session bus);
//  - for folders, when no file manager answers, the desktop portal's
//    OpenURI with the folder's file: URI (session bus);
//  - org.freedesktop.login1.Manager Reboot / PowerOff (system bus), with
//    interactive authorisation allowed, so that a desktop that wants a
//    password can ask for it.
class DBusSystemActions : public SystemActions {
public:
    bool ShowItemInFileManager(const QString& filePath) override;
    bool OpenFolder(const QString& folderPath) override;
    bool Reboot() override;
    bool PowerOff() override;
    QString LastError() const override { return lastError_; }

private:
    bool Login1(const char* method);
    QString lastError_;
};

}  // namespace corvane
