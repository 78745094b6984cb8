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
// Whoever can write to the folder can take the hand-over (bind the socket
// first and receive every later start's files). The folder is therefore
// used only when it is a real folder of this user that nobody else may
// enter (mode 0700); otherwise the hand-over is refused (problem() says
// why) and the program runs on its own.
//
// All calls belong to the main thread.

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;

namespace corvane {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "Corvane_Software";

    // folder: where the lock and the socket live; empty = the user's runtime
    // folder ($XDG_RUNTIME_DIR, else "corvane-<uid>" in the temporary
    // folder, made with mode 0700 when missing).
    explicit SingleInstance(QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Checks that `path` is a private folder of this user: made (mode 0700)
    // when missing; an existing entry must be a folder, not a symbolic link,
    // owned by this user, with no access for anyone else. Returns an empty
    // string when it may be used, or why not ("/tmp/corvane-1000 is owned by
    // another user (uid 65534)").
    static QString CheckPrivateFolder(const QString& path);

    // Why the hand-over folder is not used; empty when it is.
    const QString& problem() const { return problem_; }

    // True when this process is now the one instance; it then listens for
    // later starts until destroyed. Also true when no lock can be made in
    // the folder at all, or the folder is refused (the program runs,
    // unguarded); false only when another live instance holds the lock.
    bool TryBecomePrimary();

    enum class Start {
        Primary,     // this process is the one instance now
        HandedOver,  // the running instance took the message
        NoAnswer,    // the running instance holds the lock but did not answer
    };
    // A start's whole decision: becomes the one instance, or hands the
    // running one `message` (none: just come to the front). An instance
    // that holds the lock but does not listen (one killed a moment ago,
    // whose lock still names its process) is waited for up to timeoutMs to
    // be gone; one that accepts the connection but does not answer within
    // timeoutMs (stopped, hung) gives NoAnswer.
    Start BecomePrimaryOrHandOver(const std::optional<QByteArray>& message, int timeoutMs = 3000);
    // The process id in the lock file of the running instance, as the last
    // failed TryBecomePrimary found it; 0 when unknown.
    qint64 primaryProcessId() const { return primaryPid_; }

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
    QString problem_;
    qint64 primaryPid_ = 0;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace corvane
