#pragma once
// Network access to the update server, asynchronous through Qt's network
// classes: the window that starts a transfer keeps running while it goes.
//
// Every request is HTTPS with the peer's certificate checked against the
// system's CAs plus, when `UpdateCAFile` names one, an extra CA. A redirect
// is followed only to the server's own host and port over https; anything
// else ends the transfer. A transfer that stalls longer than the timeout is
// ended. A response counts only with status 200 and, when it states a
// Content-Length, a body of exactly that length.
//
// Threads: main thread. Objects here must outlive the transfers they start
// (their destructors end any transfer still going without reporting it).

#include "options/update_policy.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QSslConfiguration>

#include <functional>
#include <memory>

class QNetworkReply;

namespace corvane {

enum class TransferStatus {
    Ok,
    NetworkFailure,  // no connection, TLS refused, status not 200, timeout, refused redirect
    TooLarge,        // over the size cap
    LengthMismatch,  // the body does not match its Content-Length
    WriteFailed,     // the staged file could not be written
    Cancelled,
};

class UpdateNetwork : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTransferTimeoutMs = 30000;

    UpdateNetwork(const UpdateServer& server, const QString& caFile, QObject* parent = nullptr);

    const UpdateServer& server() const { return server_; }
    // No data for this long ends a transfer as a network failure.
    void setTransferTimeoutMs(int ms) { timeoutMs_ = ms; }

    // Starts a GET with the checks above wired in; the reply belongs to the
    // caller (deleteLater it when finished).
    QNetworkReply* Get(const QUrl& url);

private:
    UpdateServer server_;
    QSslConfiguration ssl_;
    QNetworkAccessManager manager_;
    int timeoutMs_ = kDefaultTransferTimeoutMs;
};

// Fetches the update text into memory, refusing more than
// kMaxUpdateTextBytes. `done` runs once on the main thread, unless
// `context` is destroyed first.
void FetchUpdateText(UpdateNetwork& network, QObject* context,
                     std::function<void(TransferStatus, const QByteArray&)> done);

// Downloads a planned list of files into the staging folder, one after the
// other. Each file is written as "<name>.part" and renamed when complete; a
// failure or a cancel removes the partial file and stops, leaving the files
// already complete where they are.
class UpdateDownloader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultMaxFileBytes = 512LL * 1024 * 1024;

    explicit UpdateDownloader(UpdateNetwork& network, QObject* parent = nullptr);
    ~UpdateDownloader() override;

    void setMaxFileBytes(qint64 bytes) { maxFileBytes_ = bytes; }

    // `staging` ends with the separator; it and the sub-folders are made as
    // needed.
    void Start(const std::vector<PlannedDownload>& plan, const QString& staging);
    void Cancel();
    bool running() const { return reply_ != nullptr; }

    // Full paths of the files complete so far, in download order.
    const QStringList& staged() const { return staged_; }

signals:
    // File `index` (from 0) of `count` begins.
    void fileStarted(int index, int count);
    // Bytes of the current file so far; total -1 while unknown.
    void progress(qint64 received, qint64 total);
    // The whole list is done (Ok) or stopped at the current file.
    void finished(corvane::TransferStatus status);

private:
    void StartFile();
    void OnReadyRead();
    void OnFinished();
    void Stop(TransferStatus status);
    void RemovePart();

    UpdateNetwork& network_;
    qint64 maxFileBytes_ = kDefaultMaxFileBytes;
    std::vector<PlannedDownload> plan_;
    QString staging_;
    int index_ = 0;
    QStringList staged_;
    QNetworkReply* reply_ = nullptr;  // the transfer going on, if any
    QFile part_;
    QString target_;
    qint64 received_ = 0;
    TransferStatus abortReason_ = TransferStatus::Ok;
};

}  // namespace corvane
