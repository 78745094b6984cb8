#pragma once
// A small HTTPS server on 127.0.0.1 for the update tests. It answers GET
// requests from a table of routes and can misbehave on purpose: a status
// other than 200, no Content-Length, a body shorter than its
// Content-Length, a redirect. Its certificate comes from the test-only
// material in tests/options/tls/ (see make-test-certs.sh there).
//
// Runs in the test's own event loop; nothing leaves the loopback interface.

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>

#include <map>

namespace corvane::testing {

inline QString TlsFile(const char* name) {
    return qEnvironmentVariable("CORVANE_SOURCE_DIR") + QStringLiteral("/tests/options/tls/") + QLatin1String(name);
}

struct TestRoute {
    TestRoute(int s = 200, QByteArray b = {}, qint64 length = -2, QByteArray loc = {}, bool h = false)
        : status(s), body(std::move(b)), contentLength(length), location(std::move(loc)), hold(h) {}
    int status = 200;
    QByteArray body;
    // -1: no Content-Length (the body ends when the connection closes);
    // -2: the body's true length; else this number whatever the body.
    qint64 contentLength = -2;
    QByteArray location;  // a Location header, for redirects
    // Sends the head and half the body, then keeps the connection open
    // without sending more: a transfer that hangs.
    bool hold = false;
};

class HttpsTestServer {
public:
    // `certName` is "server" (signed by the test CA) or "stranger" (signed
    // by a CA the client does not trust).
    explicit HttpsTestServer(const char* certName = "server") {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        QFile certFile(TlsFile(certName) + QStringLiteral(".pem"));
        QFile keyFile(TlsFile(certName) + QStringLiteral(".key"));
        if (certFile.open(QIODevice::ReadOnly)) config.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
        if (keyFile.open(QIODevice::ReadOnly)) config.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
        server_.setSslConfiguration(config);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] { Accept(); });
        server_.listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    // The UpdateHost setting that names this server.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    QString url(const QString& path) const { return QStringLiteral("https://%1%2").arg(host(), path); }

    std::map<QString, TestRoute> routes;
    QStringList requested;  // request paths in the order they came

    void close() { server_.close(); }

private:
    void Accept() {
        while (QTcpSocket* plain = server_.nextPendingConnection()) {
            auto* socket = qobject_cast<QSslSocket*>(plain);
            if (!socket) {
                plain->deleteLater();
                continue;
            }
            QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { Serve(socket); });
        }
    }

    void Serve(QSslSocket* socket) {
        QByteArray& buffer = pending_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
        pending_.erase(socket);
        const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        requested << path;
        const auto found = routes.find(path);
        TestRoute route;
        if (found != routes.end())
            route = found->second;
        else
            route = {404, "not here"};
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\nConnection: close\r\n";
        if (route.contentLength == -2)
            head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        else if (route.contentLength >= 0)
            head += "Content-Length: " + QByteArray::number(route.contentLength) + "\r\n";
        if (!route.location.isEmpty()) head += "Location: " + route.location + "\r\n";
        if (route.hold) {
            socket->write(head + "\r\n" + route.body.left(route.body.size() / 2));
            return;
        }
        socket->write(head + "\r\n" + route.body);
        socket->disconnectFromHost();
    }

    QSslServer server_;
    std::map<QSslSocket*, QByteArray> pending_;
};

}  // namespace corvane::testing
