#include "platform/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <optional>

namespace corvane {

namespace {
constexpr char kActivate[] = "activate\n";
constexpr char kAck[] = "ok\n";
constexpr char kMessage[] = "message ";  // + base64 + "\n"
// How long a lock file without an owner's process id may be a live
// instance's that has yet to write it.
constexpr int kOwnerlessGraceMs = 300;

enum class Reply {
    Answered,     // the instance acknowledged the request
    Silent,       // connected (or the connection hung) but no answer in time
    Unreachable,  // nobody listens on the socket
};

Reply Exchange(const QString& path, const QByteArray& request, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) {
        const auto e = socket.error();
        return e == QLocalSocket::ServerNotFoundError || e == QLocalSocket::ConnectionRefusedError ? Reply::Unreachable
                                                                                                   : Reply::Silent;
    }
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs)) return Reply::Silent;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) return Reply::Silent;
    }
    return socket.readLine() == kAck ? Reply::Answered : Reply::Silent;
}

QByteArray MessageRequest(const QByteArray& message) { return QByteArray(kMessage) + message.toBase64() + '\n'; }

// A process that has ended but not been collected by its parent yet still
// has its id, so the lock's owner looks alive to a check by id alone.
bool IsZombie(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    // "pid (name) S ...": the name may hold anything, the state follows
    // the last ')'.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.size() > close + 2 && line[close + 2] == 'Z';
}

// The runtime folder when it is a sound one, else our own in the temporary
// folder (which is shared by every user: keep instances apart).
QString DefaultFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists() && SingleInstance::CheckPrivateFolder(runtime).isEmpty())
        return runtime;
    return QDir::tempPath() + QStringLiteral("/corvane-%1").arg(::geteuid());
}
}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? DefaultFolder() : std::move(folder)) {
    problem_ = CheckPrivateFolder(folder_);
}

QString SingleInstance::CheckPrivateFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) == 0) {
        // The umask may have taken bits away, never added any.
        ::chmod(name.constData(), 0700);
    } else if (errno != EEXIST) {
        return QStringLiteral("%1 cannot be made: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return QStringLiteral("%1 cannot be examined: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(st.st_mode)) return QStringLiteral("%1 is a symbolic link").arg(path);
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 is not a folder").arg(path);
    if (st.st_uid != ::geteuid()) return QStringLiteral("%1 is owned by another user (uid %2)").arg(path).arg(st.st_uid);
    if ((st.st_mode & 07777) != 0700)
        return QStringLiteral("%1 may be entered by other users (mode %2, not 0700)")
            .arg(path)
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const {
    return folder_ + QLatin1Char('/') + QLatin1String(kName);
}

bool SingleInstance::TryBecomePrimary() {
    // A folder another user could enter is not used at all: the program
    // runs on its own.
    if (!problem_.isEmpty()) return true;
    lock_ = std::make_unique<QLockFile>(socketPath() + QStringLiteral(".lock"));
    // A live owner keeps the lock however old it is; only a lock whose owner
    // process is gone counts as stale.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        const bool heldByAnother = lock_->error() == QLockFile::LockFailedError;
        primaryPid_ = 0;
        if (heldByAnother) lock_->getLockInfo(&primaryPid_, nullptr, nullptr);
        lock_.reset();
        // Only a lock that another instance holds sends this start away; a
        // folder where no lock can be made must not keep the program from
        // starting at all.
        if (heldByAnother) return false;
    }
    QLocalServer::removeServer(socketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath())) return true;  // still the one instance, just unreachable
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            // A line longer than any message is not one of ours.
            peer->setReadBufferSize(kMaxMessage * 2);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->canReadLine()) {
                    if (peer->bytesAvailable() >= kMaxMessage * 2) peer->disconnectFromServer();
                    return;
                }
                const QByteArray line = peer->readLine();
                // Answer and let the peer go before telling anyone: a
                // receiver may run a nested event loop in which the peer
                // is deleted.
                enum { None, Activate, Message } heard = None;
                std::optional<QByteArray> message;
                if (line == kActivate) {
                    heard = Activate;
                } else if (line.startsWith(kMessage) && line.endsWith('\n')) {
                    const auto decoded = QByteArray::fromBase64Encoding(
                        line.mid(qsizetype(sizeof kMessage) - 1).chopped(1), QByteArray::AbortOnBase64DecodingErrors);
                    if (decoded) {
                        heard = Message;
                        message = *decoded;
                    }
                }
                if (heard != None) {
                    peer->write(kAck);
                    peer->flush();
                }
                peer->disconnectFromServer();
                if (heard == Activate) emit activationRequested();
                if (heard == Message) emit messageReceived(*message);
            });
        }
    });
    return true;
}

bool SingleInstance::NotifyPrimary(int timeoutMs) const {
    return Exchange(socketPath(), kActivate, timeoutMs) == Reply::Answered;
}

bool SingleInstance::NotifyPrimary(const QByteArray& message, int timeoutMs) const {
    if (message.size() > kMaxMessage) return false;
    return Exchange(socketPath(), MessageRequest(message), timeoutMs) == Reply::Answered;
}

SingleInstance::Start SingleInstance::BecomePrimaryOrHandOver(const std::optional<QByteArray>& message,
                                                              int timeoutMs) {
    if (message && message->size() > kMaxMessage) return Start::NoAnswer;
    const QByteArray request = message ? MessageRequest(*message) : QByteArray(kActivate);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (TryBecomePrimary()) return Start::Primary;
        switch (Exchange(socketPath(), request, timeoutMs)) {
            case Reply::Answered: return Start::HandedOver;
            case Reply::Silent: return Start::NoAnswer;
            case Reply::Unreachable: break;
        }
        // Nobody listens. An owner that has ended, even one its parent has
        // not collected yet, leaves a stale lock: take it over. So does one
        // killed between making the lock file and writing its process id
        // into it (an empty file, no owner to ask), once a live owner would
        // have written it. A live owner may be between taking the lock and
        // listening: wait for it.
        const bool ownerGone = primaryPid_ > 0 ? IsZombie(primaryPid_) : clock.elapsed() >= kOwnerlessGraceMs;
        if (ownerGone && QLockFile(socketPath() + QStringLiteral(".lock")).removeStaleLockFile()) continue;
        if (clock.elapsed() >= timeoutMs) return Start::NoAnswer;
        QThread::msleep(50);
    }
}

}  // namespace corvane
