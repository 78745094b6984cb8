/*
 * Exercises the update network code against a local HTTPS test server: fetching the update text,
 * refusing servers that cannot be trusted or reached, and downloading a planned file list into a
 * staging folder. NetworkFor builds an UpdateNetwork bound to one server and a CA file. FetchNow
 * and Download turn the asynchronous fetch and download into blocking calls by running the event
 * loop until the callback or the finished signal arrives. The table-driven tests keep one server
 * and swap its routes for each case, building a fresh network every time so no state carries
 * between cases.
 */
#include "options/update_net.h"

#include "options/folder_files.h"
#include "options/https_test_server.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace corvane {
namespace {

using testing::HttpsTestServer;
using testing::TestRoute;
using testing::TlsFile;

// Route key for the update text; UpdateTextUrl in the policy tests yields this same path, so a
// route under this key is what a fetch reaches, and leaving it out gives the "not found" case.
const QString kTextPath = QStringLiteral("/update/pro/up.txt");

// Default CA file for NetworkFor; the refusal test expects a server built as "stranger" to fail
// against it while a default server passes.
QString TestCa() { return TlsFile("test-ca") + QStringLiteral(".pem"); }

// ParseUpdateServer's result is dereferenced unchecked, so server.host() must be a setting it
// accepts, such as an address with a port.
std::unique_ptr<UpdateNetwork> NetworkFor(const HttpsTestServer& server, const QString& caFile = TestCa()) {
    auto network = std::make_unique<UpdateNetwork>(*ParseUpdateServer(server.host()), caFile);
    // A 5 s transfer limit keeps a stalled transfer well inside the 15 s that FetchNow and
    // Download wait, so a hang shows up as a status rather than as a wait timeout.
    network->setTransferTimeoutMs(5000);
    return network;
}

struct Fetched {
    TransferStatus status;
    QByteArray body;
};

Fetched FetchNow(UpdateNetwork& network) {
    QObject context;
    std::optional<Fetched> result;
    FetchUpdateText(network, &context, [&](TransferStatus s, const QByteArray& b) { result = Fetched{s, b}; });
    // qWaitFor runs the event loop for up to 15 s until the callback has set result; a timeout is
    // recorded as a test failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 15000));
    // With no answer the result reads as Cancelled with an empty body, so the caller's status
    // comparison fails visibly instead of throwing from an empty optional.
    return result.value_or(Fetched{TransferStatus::Cancelled, {}});
}

using test::FilesUnder;
using test::ReadAll;

// A TestRoute gives a status and a body, then optionally a length field and a Location value. A
// length of -1 sends no Content-Length, and 100 claims more than the nine-byte text, which must
// read as LengthMismatch. A body one byte over kMaxUpdateTextBytes is TooLarge whether or not a
// length announces it. A redirect is followed only on the same host and scheme: the same port
// named localhost, or plain http, gives NetworkFailure.
TEST(UpdateNetTest, FetchesTheUpdateTextOnlyWhenTheResponseIsWhole) {
    HttpsTestServer server;
    ASSERT_TRUE(server.listening());
    const QByteArray text = "5.4\nNews\n";
    const struct {
        const char* name;
        std::map<QString, TestRoute> routes;
        TransferStatus status;
    } cases[] = {
        {"plain 200", {{kTextPath, {200, text}}}, TransferStatus::Ok},
        {"no Content-Length", {{kTextPath, {200, text, -1}}}, TransferStatus::Ok},
        {"not found", {}, TransferStatus::NetworkFailure},
        {"a server error with a body", {{kTextPath, {500, text}}}, TransferStatus::NetworkFailure},
        {"shorter than its Content-Length", {{kTextPath, {200, text, 100}}}, TransferStatus::LengthMismatch},
        {"over the cap", {{kTextPath, {200, QByteArray(kMaxUpdateTextBytes + 1, 'x')}}}, TransferStatus::TooLarge},
        {"over the cap without a length",
         {{kTextPath, {200, QByteArray(kMaxUpdateTextBytes + 1, 'x'), -1}}},
         TransferStatus::TooLarge},
        {"a redirect on the same server",
         {{kTextPath, {302, {}, -2, server.url(QStringLiteral("/moved.txt")).toLatin1()}},
          {QStringLiteral("/moved.txt"), {200, text}}},
         TransferStatus::Ok},
        {"a redirect to the same server by another name",
         {{kTextPath, {302, {}, -2, QStringLiteral("https://localhost:%1/moved.txt").arg(server.port()).toLatin1()}},
          {QStringLiteral("/moved.txt"), {200, text}}},
         TransferStatus::NetworkFailure},
        {"a redirect to plain http",
         {{kTextPath, {302, {}, -2, QStringLiteral("http://127.0.0.1:%1/moved.txt").arg(server.port()).toLatin1()}},
          {QStringLiteral("/moved.txt"), {200, text}}},
         TransferStatus::NetworkFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Routes are replaced wholesale, so a route from an earlier case cannot answer a later
        // one.
        server.routes = c.routes;
        auto network = NetworkFor(server);
        const Fetched got = FetchNow(*network);
        EXPECT_EQ(got.status, c.status);
        // Failed cases are judged by status alone; only an Ok fetch must deliver the exact text.
        if (c.status == TransferStatus::Ok) {
            EXPECT_EQ(got.body, text);
        }
    }
}

// A server built as "stranger" fails against the test CA, and its request log stays empty: the
// refusal comes before any HTTP request is sent.
TEST(UpdateNetTest, RefusesServersItCannotTrustOrReach) {
    HttpsTestServer stranger("stranger");
    ASSERT_TRUE(stranger.listening());
    stranger.routes[kTextPath] = {200, "9.9\n"};
    EXPECT_EQ(FetchNow(*NetworkFor(stranger)).status, TransferStatus::NetworkFailure);
    EXPECT_TRUE(stranger.requested.isEmpty());  // no request goes over an untrusted connection

    HttpsTestServer known;
    known.routes[kTextPath] = {200, "9.9\n"};
    // An empty CA path fails against the same server that then succeeds with the test CA, so the
    // failure comes from the missing CA file, not from the server.
    EXPECT_EQ(FetchNow(*NetworkFor(known, QString())).status, TransferStatus::NetworkFailure);
    EXPECT_EQ(FetchNow(*NetworkFor(known)).status, TransferStatus::Ok);

    // The host string is saved before close so the next network aims at a port where nothing
    // listens any more; a refused connection must map to NetworkFailure.
    const QString host = known.host();
    known.close();
    UpdateNetwork down(*ParseUpdateServer(host), TestCa());
    EXPECT_EQ(FetchNow(down).status, TransferStatus::NetworkFailure);
}

// Status defaults to Cancelled so a run whose finished signal never arrived reads as Cancelled.
struct DownloadRun {
    TransferStatus status = TransferStatus::Cancelled;
    QStringList staged;
};

// cap defaults to the downloader's own limit; cancelAtOnce calls Cancel right after Start, before
// the event loop has run.
DownloadRun Download(UpdateNetwork& network, const std::vector<PlannedDownload>& plan, const QString& staging,
                     qint64 cap = UpdateDownloader::kDefaultMaxFileBytes, bool cancelAtOnce = false) {
    UpdateDownloader downloader(network);
    downloader.setMaxFileBytes(cap);
    // The spy is attached before Start so a finished signal emitted during Start or Cancel is
    // still recorded.
    QSignalSpy done(&downloader, &UpdateDownloader::finished);
    downloader.Start(plan, staging);
    if (cancelAtOnce) downloader.Cancel();
    // count() is checked first because wait() only sees signals emitted after it is called; a
    // finished already emitted would otherwise cost the whole 15 s and fail.
    EXPECT_TRUE(done.count() > 0 || done.wait(15000));
    DownloadRun run;
    // The status is the first argument of the first finished emission; with none, the default
    // stays.
    if (!done.isEmpty()) run.status = done.first().first().value<TransferStatus>();
    run.staged = downloader.staged();
    return run;
}

// The first file is always a 3000-byte a.bin; only the second route varies. A cap of 1 << 20
// (1,048,576 bytes) passes both files, while 4000 passes a.bin but not a 5000-byte b.txt. A length
// of 5000 on the 12-byte second file cuts it short. In each failure after a.bin, a.bin stays
// staged and nothing of b.txt remains; an immediate cancel leaves no file at all.
TEST(UpdateNetTest, DownloadsIntoStagingAndLeavesNoPartialFile) {
    HttpsTestServer server;
    const QByteArray one(3000, 'a');
    const QByteArray two = "second file\n";
    const struct {
        const char* name;
        TestRoute second;
        qint64 cap;
        bool cancel;
        TransferStatus status;
        QStringList files;  // what staging holds afterwards
    } cases[] = {
        {"both files", {200, two}, 1 << 20, false, TransferStatus::Ok, {"a.bin", "lib/b.txt"}},
        {"no length given", {200, two, -1}, 1 << 20, false, TransferStatus::Ok, {"a.bin", "lib/b.txt"}},
        {"the second missing", {404, "gone"}, 1 << 20, false, TransferStatus::NetworkFailure, {"a.bin"}},
        {"the second cut short", {200, two, 5000}, 1 << 20, false, TransferStatus::LengthMismatch, {"a.bin"}},
        {"the second over the cap", {200, QByteArray(5000, 'b')}, 4000, false, TransferStatus::TooLarge, {"a.bin"}},
        {"over the cap without a length", {200, QByteArray(5000, 'b'), -1}, 4000, false, TransferStatus::TooLarge,
         {"a.bin"}},
        {"cancelled at once", {200, two}, 1 << 20, true, TransferStatus::Cancelled, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        // The trailing slash lets staging + name form paths by plain concatenation below.
        const QString staging = root.filePath(QStringLiteral("Update/"));
        server.routes = {{QStringLiteral("/f/a.bin"), {200, one}}, {QStringLiteral("/f/b.txt"), c.second}};
        auto network = NetworkFor(server);
        // "Prefix::" puts a.bin at the top of staging and "Prefix::\\lib" puts b.txt under lib/;
        // the plan is checked against network->server(), so both URLs must name the test server's
        // host and port.
        const auto plan = PlanDownloads({{server.url(QStringLiteral("/f/a.bin")), QStringLiteral("Prefix::")},
                                         {server.url(QStringLiteral("/f/b.txt")), QStringLiteral("Prefix::\\lib")}},
                                        network->server());
        ASSERT_TRUE(plan.has_value());
        const DownloadRun run = Download(*network, *plan, staging, c.cap, c.cancel);
        EXPECT_EQ(run.status, c.status);
        QStringList expected;
        // FilesUnder lists paths relative to root, so the expected names gain the Update/ prefix.
        for (const QString& f : c.files) expected << QStringLiteral("Update/") + f;
        EXPECT_EQ(FilesUnder(root.path()), expected);
        // staged() must name exactly the files left on disk, one entry per file.
        EXPECT_EQ(run.staged.size(), c.files.size());
        if (!c.files.isEmpty()) {
            EXPECT_EQ(ReadAll(staging + QStringLiteral("a.bin")), one);
        }
        if (c.status == TransferStatus::Ok) {
            EXPECT_EQ(ReadAll(staging + QStringLiteral("lib/b.txt")), two);
        }
    }
}

// A link named a.bin.part points outside staging; the download must replace it rather than write
// through it, so the target keeps its bytes.
TEST(UpdateNetTest, AStalePartFileIsReplacedNotFollowed) {
    HttpsTestServer server;
    server.routes[QStringLiteral("/f/a.bin")] = {200, "new bytes"};
    QTemporaryDir root;
    const QString staging = root.filePath(QStringLiteral("Update/"));
    QDir().mkpath(staging);
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere.txt"));
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    ASSERT_TRUE(QFile::link(elsewhere, staging + QStringLiteral("a.bin.part")));
    auto network = NetworkFor(server);
    const auto plan = PlanDownloads({{server.url(QStringLiteral("/f/a.bin")), QStringLiteral("Prefix::")}},
                                    network->server());
    EXPECT_EQ(Download(*network, *plan, staging).status, TransferStatus::Ok);
    EXPECT_EQ(ReadAll(elsewhere), QByteArray("keep me"));
    EXPECT_EQ(ReadAll(staging + QStringLiteral("a.bin")), QByteArray("new bytes"));
}

}  // namespace
}  // namespace corvane
