#include "platform/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

#include <optional>

namespace corvane {

namespace {
constexpr char kActivate[] = "activate\n";
constexpr char kAck[] = "ok\n";
constexpr char kMessage[] = "message ";  // + base64 + "\n"

bool Exchange(const QString& path, const QByteArray& request, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    }
    return socket.readLine() == kAck;
}

QString DefaultFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
    // The temporary folder is shared by every user: keep instances apart.
    const QString own = QDir::tempPath() + QStringLiteral("/corvane-%1").arg(getuid());
    QDir().mkpath(own);
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return own;
}
}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? DefaultFolder() : std::move(folder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const {
    return folder_ + QLatin1Char('/') + QLatin1String(kName);
}

bool SingleInstance::TryBecomePrimary() {
    lock_ = std::make_unique<QLockFile>(socketPath() + QStringLiteral(".lock"));
    // A live owner keeps the lock however old it is; only a lock whose owner
    // process is gone counts as stale.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        const bool heldByAnother = lock_->error() == QLockFile::LockFailedError;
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

bool SingleInstance::NotifyPrimary(int timeoutMs) const { return Exchange(socketPath(), kActivate, timeoutMs); }

bool SingleInstance::NotifyPrimary(const QByteArray& message, int timeoutMs) const {
    if (message.size() > kMaxMessage) return false;
    return Exchange(socketPath(), QByteArray(kMessage) + message.toBase64() + '\n', timeoutMs);
}

}  // namespace corvane
