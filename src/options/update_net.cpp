/*
 * Talks to the update server. Every request goes through UpdateNetwork::Get, which sets TLS peer
 * checks, the stall timeout, the redirect gate and identity encoding. FetchUpdateText gathers the
 * small text in memory through shared state that its lambdas capture, and reports once when the
 * reply finishes. UpdateDownloader fetches the plan one file at a time: StartFile opens a fresh
 * .part file and a reply, OnReadyRead writes chunks under the size cap, and OnFinished settles the
 * status, renames the part file and then starts the next file or emits finished. abortReason_
 * records why the downloader aborted a reply itself, so that reason is reported in place of a
 * generic failure.
 */
#include "options/update_net.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>

#include <filesystem>
#include <system_error>

namespace corvane {

namespace {

constexpr int kMaxRedirects = 5;

int HttpStatus(const QNetworkReply* reply) {
    // With no HTTP response at all the attribute is invalid and toInt gives 0, which every caller
    // treats as not 200.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// -1 when the response states no Content-Length.
qint64 DeclaredLength(const QNetworkReply* reply) {
    const QVariant v = reply->header(QNetworkRequest::ContentLengthHeader);
    return v.isValid() ? v.toLongLong() : -1;
}

// What a finished reply amounts to, given the bytes taken from it.
TransferStatus Outcome(const QNetworkReply* reply, qint64 received) {
    const int status = HttpStatus(reply);
    const qint64 declared = DeclaredLength(reply);
    // Checked before the error: with status 200, Content-Length 1000 and 900 bytes read, the
    // result is LengthMismatch even if the reply also ended with an error.
    if (status == 200 && declared >= 0 && received != declared) return TransferStatus::LengthMismatch;
    if (reply->error() != QNetworkReply::NoError || status != 200) return TransferStatus::NetworkFailure;
    return TransferStatus::Ok;
}

}  // namespace

UpdateNetwork::UpdateNetwork(const UpdateServer& server, const QString& caFile, QObject* parent)
    : QObject(parent), server_(server), ssl_(QSslConfiguration::defaultConfiguration()) {
    // Peer verification is set explicitly; the extra CA is added to the default configuration's
    // CAs, not in their place.
    ssl_.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caFile.isEmpty()) ssl_.addCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem));
    manager_.setStrictTransportSecurityEnabled(true);
}

QNetworkReply* UpdateNetwork::Get(const QUrl& url) {
    QNetworkRequest request(url);
    request.setSslConfiguration(ssl_);
    request.setTransferTimeout(timeoutMs_);
    // Under this policy each redirect waits for redirectAllowed, which the lambda below emits only
    // for the server's own URLs.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // Bytes as sent, so that the Content-Length check holds for the body read.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = manager_.get(request);
    // A copy of the server goes into the lambda, so the lambda does not reach back into this
    // object.
    const UpdateServer server = server_;
    connect(reply, &QNetworkReply::redirected, reply, [reply, server](const QUrl& to) {
        // A relative Location is first resolved against the current URL; for example, "/x" on the
        // server stays on the server and is allowed.
        if (IsServerUrl(reply->url().resolved(to), server))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    return reply;
}

void FetchUpdateText(UpdateNetwork& network, QObject* context,
                     std::function<void(TransferStatus, const QByteArray&)> done) {
    QNetworkReply* reply = network.Get(UpdateTextUrl(network.server()));
    // The body and the flag are shared, because take is copied into two connections and both must
    // see the same state.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    auto take = [reply, body, tooLarge] {
        if (*tooLarge) return;
        // The chunk is read before the status is checked, so the body of a non-200 response is
        // drained and dropped, never kept.
        const QByteArray chunk = reply->readAll();
        if (HttpStatus(reply) != 200) return;
        // A declared length over the cap, or a running total that would pass it, aborts at once;
        // the abort finishes the reply and the flag makes the result TooLarge.
        if (DeclaredLength(reply) > kMaxUpdateTextBytes || body->size() + chunk.size() > kMaxUpdateTextBytes) {
            *tooLarge = true;
            reply->abort();
            return;
        }
        body->append(chunk);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, context, take);
    // deleteLater is deferred, so the finished lambda below can still use the reply.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, body, tooLarge, take, done] {
        // Collects any bytes still buffered that no readyRead delivered.
        take();
        if (*tooLarge) return done(TransferStatus::TooLarge, {});
        const TransferStatus status = Outcome(reply, body->size());
        // Only an Ok result passes the body on; every other status gets an empty array.
        done(status, status == TransferStatus::Ok ? *body : QByteArray());
    });
}

UpdateDownloader::UpdateDownloader(UpdateNetwork& network, QObject* parent) : QObject(parent), network_(network) {}

UpdateDownloader::~UpdateDownloader() {
    // Disconnecting first keeps the abort's finished signal away from OnFinished, so destroying
    // the downloader emits nothing.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    RemovePart();
}

void UpdateDownloader::Start(const std::vector<PlannedDownload>& plan, const QString& staging) {
    // A running transfer is aborted first and reports Cancelled through finished before the new
    // plan replaces the old state.
    Cancel();
    plan_ = plan;
    staging_ = staging;
    index_ = 0;
    staged_.clear();
    if (plan_.empty()) {
        // An empty plan finishes with Ok at once, inside Start, and leaves staged() empty.
        emit finished(TransferStatus::Ok);
        return;
    }
    StartFile();
}

void UpdateDownloader::Cancel() {
    if (!reply_) return;
    abortReason_ = TransferStatus::Cancelled;
    reply_->abort();  // finishes synchronously; OnFinished reports the cancel
}

void UpdateDownloader::StartFile() {
    const PlannedDownload& item = plan_[static_cast<size_t>(index_)];
    // RelativePath holds only plain names joined by "/", so the target stays inside staging.
    target_ = QDir::cleanPath(staging_ + item.RelativePath);
    received_ = 0;
    // Reset for each file, so an abort reason from the file before cannot mark this one.
    abortReason_ = TransferStatus::Ok;
    // Emitted before the checks, so a file that fails at once is still the one shown.
    emit fileStarted(index_, static_cast<int>(plan_.size()));
    // The plan was checked already; this keeps any other address from ever
    // reaching the network.
    if (!IsServerUrl(item.Url, network_.server())) {
        emit finished(TransferStatus::NetworkFailure);
        return;
    }

    const QString partPath = target_ + QStringLiteral(".part");
    QDir().mkpath(QFileInfo(target_).absolutePath());
    // A leftover .part from an earlier run is removed so that the NewOnly open can succeed.
    QFile::remove(partPath);
    part_.setFileName(partPath);
    // NewOnly: the part file is ours, never something already there.
    if (!part_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        emit finished(TransferStatus::WriteFailed);
        return;
    }
    QNetworkReply* reply = network_.Get(item.Url);
    // From here running() is true, until OnFinished clears reply_.
    reply_ = reply;
    connect(reply, &QNetworkReply::readyRead, this, &UpdateDownloader::OnReadyRead);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!reply_ || HttpStatus(reply_) != 200) return;
        const qint64 declared = DeclaredLength(reply_);
        // A declared size over the cap aborts before any body is written; otherwise the gauge
        // restarts at 0 of the declared total, which is -1 when no size is stated.
        if (declared > maxFileBytes_) {
            abortReason_ = TransferStatus::TooLarge;
            reply_->abort();
        } else {
            emit progress(0, declared);
        }
    });
    connect(reply, &QNetworkReply::finished, this, &UpdateDownloader::OnFinished);
}

void UpdateDownloader::OnReadyRead() {
    // After this downloader has aborted, any data still arriving is ignored.
    if (!reply_ || abortReason_ != TransferStatus::Ok) return;
    const QByteArray chunk = reply_->readAll();
    // Bytes from a non-200 response are drained but never reach the part file.
    if (HttpStatus(reply_) != 200) return;
    // With the default cap of 512 MiB, at 10 bytes below it a 20-byte chunk aborts as TooLarge and
    // is not written.
    if (received_ + chunk.size() > maxFileBytes_) {
        abortReason_ = TransferStatus::TooLarge;
        reply_->abort();
        return;
    }
    if (part_.write(chunk) != chunk.size()) {
        abortReason_ = TransferStatus::WriteFailed;
        reply_->abort();
        return;
    }
    received_ += chunk.size();
    emit progress(received_, DeclaredLength(reply_));
}

void UpdateDownloader::OnFinished() {
    QNetworkReply* reply = reply_;
    if (!reply) return;
    // Takes the last buffered bytes before reply_ is cleared.
    OnReadyRead();
    // reply_ is cleared before StartFile may set the next reply. The reply is deleted later
    // because this runs inside its own finished signal.
    reply_ = nullptr;
    reply->deleteLater();
    // The downloader's own abort reason wins, because Outcome would see only the aborted reply's
    // error and report NetworkFailure.
    TransferStatus status = abortReason_ != TransferStatus::Ok ? abortReason_ : Outcome(reply, received_);
    if (status == TransferStatus::Ok && !part_.flush()) status = TransferStatus::WriteFailed;
    part_.close();
    if (status == TransferStatus::Ok) {
        std::error_code ec;
        // The error_code form reports a failed rename as WriteFailed instead of throwing.
        std::filesystem::rename(QFile::encodeName(part_.fileName()).toStdString(),
                                QFile::encodeName(target_).toStdString(), ec);
        if (ec) status = TransferStatus::WriteFailed;
    }
    // Stop removes the part file and emits finished; files already renamed stay where they are.
    if (status != TransferStatus::Ok) return Stop(status);
    staged_ << QDir::toNativeSeparators(target_);
    ++index_;
    // The next file starts from inside this slot; finished(Ok) is emitted only after the last
    // file.
    if (index_ < static_cast<int>(plan_.size())) return StartFile();
    emit finished(TransferStatus::Ok);
}

void UpdateDownloader::Stop(TransferStatus status) {
    RemovePart();
    emit finished(status);
}

void UpdateDownloader::RemovePart() {
    if (part_.isOpen()) part_.close();
    // After a successful rename the .part path no longer exists, so this remove finds nothing to
    // delete.
    if (!part_.fileName().isEmpty()) QFile::remove(part_.fileName());
}

}  // namespace corvane
