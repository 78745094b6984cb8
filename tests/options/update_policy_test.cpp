/*
 * Checks the update policy functions without any network: which server settings, links, folder
 * lines and download lists are accepted, and how staged paths are named. Most tests pair an input
 * table with the expected answer. The last test mutates a valid update text thousands of times and
 * checks that any list still planned stays on the server and inside staging.
 */
#include "options/update_policy.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace corvane {
namespace {

// The host is lower-cased, and a port of 443 reads as -1, the same as no port; any other valid
// port is kept and IPv6 brackets are dropped. A scheme, a path, user info, an empty or non-numeric
// port, a port above 65535 or a space rejects the setting.
TEST(UpdatePolicyTest, ReadsTheServerSetting) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"updates.corvane.example", true, "updates.corvane.example", -1},
        {"Updates.Example:8443", true, "updates.example", 8443},
        {"h.example:443", true, "h.example", -1},
        {"127.0.0.1:4433", true, "127.0.0.1", 4433},
        {"[::1]:4433", true, "::1", 4433},
        {"", false, "", 0},
        {"https://h.example", false, "", 0},
        {"h.example/update", false, "", 0},
        {"user@h.example", false, "", 0},
        {"h.example:", false, "", 0},
        {"h.example:abc", false, "", 0},
        {"h.example:99999", false, "", 0},
        {"h example", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<UpdateServer> server = ParseUpdateServer(QString::fromLatin1(c.text));
        ASSERT_EQ(server.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(server->Host, QLatin1String(c.host));
        EXPECT_EQ(server->Port, c.port);
    }
    // The text URL is https on the setting's host and port with the fixed update path.
    EXPECT_EQ(UpdateTextUrl(*ParseUpdateServer(QStringLiteral("127.0.0.1:4433"))).toString(),
              QStringLiteral("https://127.0.0.1:4433/update/pro/up.txt"));
}

TEST(UpdatePolicyTest, OnlyHttpsLinksAreOpened) {
    const struct {
        const char* address;
        bool ok;
    } cases[] = {{"https://corvane.example/news", true}, {"http://corvane.example/news", false},
                 {"file:///etc/passwd", false},         {"javascript:alert(1)", false},
                 {"https://", false},                   {"/local/path", false},
                 {"smb://host/share", false},           {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsOpenableLink(QString::fromLatin1(c.address)), c.ok);
    }
}

// An empty list means the top of staging: the bare prefix, a lone backslash, and a line too short
// to hold the prefix all give it. Leading and trailing backslashes are dropped. Any part that is
// "." or "..", holds a slash or a tab, or is empty between two backslashes makes the whole line
// nullopt.
TEST(UpdatePolicyTest, FolderLinesGivePlainNamesOnly) {
    const struct {
        const char* line;
        std::optional<QStringList> parts;
    } cases[] = {
        {"Prefix::", QStringList()},
        {"short", QStringList()},
        {"Prefix::\\", QStringList()},
        {"Prefix::plugins", QStringList{"plugins"}},
        {"Prefix::\\plugins\\codecs\\", QStringList{"plugins", "codecs"}},
        {"Prefix::..", std::nullopt},
        {"Prefix::\\..\\..\\etc", std::nullopt},
        {"Prefix::a\\..\\b", std::nullopt},
        {"Prefix::/etc", std::nullopt},
        {"Prefix::a/b", std::nullopt},
        {"Prefix::.", std::nullopt},
        {"Prefix::a\\\\b", std::nullopt},
        {"Prefix::\\\\", std::nullopt},
        {"Prefix::a\tb", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FolderLineParts(QString::fromLatin1(c.line)), c.parts);
    }
}

TEST(UpdatePolicyTest, ADownloadListIsTakenWholeOrNotAtAll) {
    const UpdateServer server = *ParseUpdateServer(QStringLiteral("127.0.0.1:4433"));
    const UpdateFilePair good{QStringLiteral("https://127.0.0.1:4433/u/a.bin"), QStringLiteral("Prefix::")};
    const struct {
        const char* name;
        UpdateFilePair pair;
    } bad[] = {
        {"http", {"http://127.0.0.1:4433/u/b.bin", "Prefix::"}},
        {"file scheme", {"file:///etc/passwd", "Prefix::"}},
        {"another host", {"https://evil.example:4433/b.bin", "Prefix::"}},
        {"the same host by another name", {"https://localhost:4433/b.bin", "Prefix::"}},
        {"another port", {"https://127.0.0.1:4434/b.bin", "Prefix::"}},
        {"the default port", {"https://127.0.0.1/b.bin", "Prefix::"}},
        {"user info", {"https://me@127.0.0.1:4433/b.bin", "Prefix::"}},
        {"no file name", {"https://127.0.0.1:4433/u/", "Prefix::"}},
        {"an encoded ..", {"https://127.0.0.1:4433/u/%2e%2e", "Prefix::"}},
        {"an encoded slash", {"https://127.0.0.1:4433/u/a%2Fb", "Prefix::"}},
        {"a folder with ..", {"https://127.0.0.1:4433/u/b.bin", "Prefix::..\\.."}},
        {"an absolute folder", {"https://127.0.0.1:4433/u/b.bin", "Prefix::/etc"}},
        {"the same target twice", {"https://127.0.0.1:4433/other/a.bin", "Prefix::"}},
        {"not an address", {"a.bin", "Prefix::"}},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PlanDownloads({good, c.pair}, server).has_value());
    }
    // An empty list plans nothing.
    EXPECT_FALSE(PlanDownloads({}, server).has_value());

    // %20 decodes to a space, the query is dropped, and the folder \lib\x becomes lib/x/, joined
    // with forward slashes.
    const auto plan = PlanDownloads(
        {good, {QStringLiteral("https://127.0.0.1:4433/u/b%20c.so?x=1"), QStringLiteral("Prefix::\\lib\\x")}},
        server);
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->size(), 2u);
    EXPECT_EQ((*plan)[0].RelativePath, QStringLiteral("a.bin"));
    EXPECT_EQ((*plan)[1].RelativePath, QStringLiteral("lib/x/b c.so"));
}

TEST(UpdatePolicyTest, StagedFileListNamesTheProgramThenEveryFile) {
    // The staging folder is the data folder plus Update/, and the list holds the program name,
    // then each staged path, every line ending in CR LF.
    EXPECT_EQ(StagingFolder(QStringLiteral("/home/u/data/")), QStringLiteral("/home/u/data/Update/"));
    EXPECT_EQ(StagedFileList(QStringLiteral("corvane"),
                             {QStringLiteral("/d/Update/a.bin"), QStringLiteral("/d/Update/lib/b.so")}),
              QByteArray("corvane\r\n/d/Update/a.bin\r\n/d/Update/lib/b.so\r\n"));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Mangled update texts, read and planned: nothing crashes, and whatever a
// plan holds stays inside staging.
TEST(UpdatePolicyTest, MangledTextsNeverPlanAPathOutOfStaging) {
    const UpdateServer server = *ParseUpdateServer(QStringLiteral("127.0.0.1:4433"));
    // The seed is a valid Files text with two entries that plans, so small edits land near the
    // edges of the parser.
    const QByteArray seed =
        "5.4\nmsg\n<download>\nhttps://127.0.0.1:4433/u/a.bin\nPrefix::\\lib\\x\n"
        "https://127.0.0.1:4433/u/b%2e.so\nPrefix::\n<end>\n";
    // The length 15 is given because the alphabet holds a NUL; the literal is split after "\xff"
    // so the hex escape does not swallow the letters a, b and c.
    const QByteArray alphabet("./\\%2e:<>\r\n\0\xff" "abc", 15);
    // A fixed seed makes every run mangle the texts the same way, so a failure can be replayed.
    QRandomGenerator rng(20261213);
    int planned = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray text = seed;
        // One to four edits per round, since bounded(4) gives 0 to 3.
        const int edits = 1 + rng.bounded(4);
        for (int e = 0; e < edits; ++e) {
            // at may equal the size, which lets an insert append; replace and remove skip that
            // position.
            const int at = rng.bounded(text.size() + 1);
            const char c = alphabet[rng.bounded(alphabet.size())];
            switch (rng.bounded(3)) {
                case 0: text.insert(at, c); break;
                case 1: if (at < text.size()) text[at] = c; break;
                default: if (at < text.size()) text.remove(at, 1); break;
            }
        }
        // A local version of 5.3 makes the seed's 5.4 newer, so an intact version line still gives
        // Files.
        const UpdateOffer offer = ParseUpdateText(text, 5.3);
        if (offer.Kind != UpdateOfferKind::Files) continue;
        const auto plan = PlanDownloads(offer.Files, server);
        if (!plan) continue;
        ++planned;
        for (const PlannedDownload& p : *plan) {
            // The trace prints the mangled text next to any failing check.
            SCOPED_TRACE(text.toStdString());
            // Every planned URL must be on the server and every path part a plain name, which
            // keeps each file inside staging.
            EXPECT_TRUE(IsServerUrl(p.Url, server));
            for (const QString& part : p.RelativePath.split(QLatin1Char('/'))) EXPECT_TRUE(IsPlainName(part));
        }
    }
    EXPECT_GT(planned, 0);  // the mangling leaves some lists usable, so the checks above ran
}

}  // namespace
}  // namespace corvane
