#pragma once
// Keeps Corvane to one running instance per user.
//
// The first instance holds a lock file and listens on a local socket, both
// named "Corvane_Software" in the user's runtime folder. A later start finds
// the lock taken, asks the first instance through the socket to come to the
// front, and ends. The lock file carries the owner's process id, so a lock
// left behind by a crash is recognised as stale and taken over; the socket
// file of a crashed instance is removed before listening.
//
// All calls belong to the main thread.

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace corvane {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "Corvane_Software";

    // folder: where the lock and the socket live; empty = the user's runtime
    // folder ($XDG_RUNTIME_DIR, else the temporary folder with the user id).
    explicit SingleInstance(QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance; it then listens for
    // later starts until destroyed. Also true when no lock can be made in
    // the folder at all (the program runs, unguarded); false only when
    // another live instance holds the lock.
    bool TryBecomePrimary();

    // From a later start: asks the running instance to come to the front.
    // True when it answered within timeoutMs.
    bool NotifyPrimary(int timeoutMs = 3000) const;
    // From a later start: hands the running instance a message (what it was
    // started with); the instance emits messageReceived with it. True when
    // it answered within timeoutMs. Messages above kMaxMessage are refused.
    bool NotifyPrimary(const QByteArray& message, int timeoutMs = 3000) const;
    static constexpr qsizetype kMaxMessage = 1 << 20;

    QString socketPath() const;

signals:
    // A later start asked this instance to show its main window.
    void activationRequested();
    // A later start handed over a message (NotifyPrimary with a message).
    void messageReceived(const QByteArray& message);

private:
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace corvane
