/*
 * Tests the update logic below the UI. EvaluateUpdateText turns a transfer status and fetched body
 * into a verdict kind, a message and a download plan. HandOverToUpdater writes the Update.dat
 * list, resets the schedule counter and date, then starts the program's updater through a
 * ProgramStarter hook. The handover test runs a real shell script to prove the updater starts with
 * no arguments. The last test shows that nothing is started when the list cannot be written.
 */
#include "options/update_flow.h"

#include "app/shell_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// The same host and port as the file URLs below, so those files count as coming from the update
// server itself.
const UpdateServer kServer{QStringLiteral("127.0.0.1"), 4433};

// The local version is 5.3. Network failure and a length mismatch both give NoNetwork, while
// TooLarge gives ServerUnavailable. Any non-https link, or a list with a foreign file or no end
// line, is refused as ServerUnavailable.
TEST(UpdateFlowTest, TurnsAFetchedTextIntoWhatTheUserSees) {
    const QByteArray files = "5.4\nNew!\n<download>\nhttps://127.0.0.1:4433/a.bin\nPrefix::\n<end>\n";
    const struct {
        const char* name;
        TransferStatus status;
        QByteArray body;
        CheckVerdictKind kind;
    } cases[] = {
        {"network down", TransferStatus::NetworkFailure, {}, CheckVerdictKind::NoNetwork},
        {"cut short", TransferStatus::LengthMismatch, {}, CheckVerdictKind::NoNetwork},
        {"too large", TransferStatus::TooLarge, {}, CheckVerdictKind::ServerUnavailable},
        {"same version", TransferStatus::Ok, "5.3\n", CheckVerdictKind::NoUpdate},
        {"newer, nothing offered", TransferStatus::Ok, "5.4\nnews\n", CheckVerdictKind::Silent},
        {"https link", TransferStatus::Ok, "5.4\nGo<link>https://x.example/n\n<download>\n",
         CheckVerdictKind::OfferLink},
        {"http link", TransferStatus::Ok, "5.4\nGo<link>http://x.example/n\n<download>\n",
         CheckVerdictKind::ServerUnavailable},
        {"file link", TransferStatus::Ok, "5.4\nGo<link>file:///etc/passwd\n<download>\n",
         CheckVerdictKind::ServerUnavailable},
        {"files on the server", TransferStatus::Ok, files, CheckVerdictKind::OfferFiles},
        {"a file elsewhere", TransferStatus::Ok,
         "5.4\nNew!\n<download>\nhttps://127.0.0.1:4433/a.bin\nPrefix::\nhttps://evil.example/b\nPrefix::\n<end>\n",
         CheckVerdictKind::ServerUnavailable},
        {"no end line", TransferStatus::Ok, "5.4\nNew!\n<download>\nhttps://127.0.0.1:4433/a.bin\nPrefix::\n",
         CheckVerdictKind::ServerUnavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckVerdict verdict = EvaluateUpdateText(c.status, c.body, 5.3, kServer);
        EXPECT_EQ(verdict.Kind, c.kind);
        // A download plan exists only for an OfferFiles verdict, and every other kind leaves it
        // empty.
        EXPECT_EQ(verdict.Plan.empty(), c.kind != CheckVerdictKind::OfferFiles);
    }
    const CheckVerdict offer = EvaluateUpdateText(TransferStatus::Ok, files, 5.3, kServer);
    EXPECT_EQ(offer.Message, QStringLiteral("New!"));
    ASSERT_EQ(offer.Plan.size(), 1u);
    // With an empty prefix, the file is staged under its URL name, a.bin.
    EXPECT_EQ(offer.Plan[0].RelativePath, QStringLiteral("a.bin"));
}

// Gives owner-only read, write and execute, so the updater script can be started directly.
void WriteExecutable(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Runs once with the updater and once without. The list and the settings reset are expected in
// both runs, but the starter is called only when the updater file exists.
TEST(UpdateFlowTest, HandsTheStagedListToTheProgramsOwnUpdater) {
    for (const bool updaterThere : {true, false}) {
        SCOPED_TRACE(updaterThere ? "updater present" : "updater missing");
        QTemporaryDir data, program;
        const QString dataFolder = data.path() + QLatin1Char('/');
        const QString programFolder = program.path() + QLatin1Char('/');
        const QString marker = program.filePath(QStringLiteral("updater-ran"));
        if (updaterThere)
            WriteExecutable(programFolder + QLatin1String(kUpdaterFileName),
                            "#!/bin/sh\necho \"$#\" > '" + marker.toUtf8() + "'\n");
        const IniSettings setup(dataFolder + QStringLiteral("Setup.ini"));
        setup.WriteInteger(kSetupSection, QStringLiteral("Date_count"), 5);

        QString started;
        // Records the path, then really starts the program detached, so the script runs.
        const ProgramStarter starter = [&](const QString& path, const QString& folder) {
            started = path;
            return StartProgramDetached(path, folder);
        };
        const FinishedDownload done{dataFolder, programFolder, QStringLiteral("corvane"),
                                    {dataFolder + QStringLiteral("Update/a.bin")}, QDate(2026, 12, 13)};
        // Returns true only when the updater was present and started.
        EXPECT_EQ(HandOverToUpdater(done, setup, starter), updaterThere);

        QFile list(dataFolder + QStringLiteral("Update.dat"));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        // The list is the program name, then each staged path, each line ending in CRLF.
        EXPECT_EQ(list.readAll(), "corvane\r\n" + (dataFolder + QStringLiteral("Update/a.bin")).toUtf8() + "\r\n");
        EXPECT_EQ(setup.ReadInteger(kSetupSection, QStringLiteral("Date_count"), -1), 0);
        EXPECT_EQ(setup.ReadString(kSetupSection, QStringLiteral("Date"), {}), QStringLiteral("2026-12-13"));
        if (updaterThere) {
            EXPECT_EQ(started, QDir(programFolder).absoluteFilePath(QLatin1String(kUpdaterFileName)));
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000));
            QFile ran(marker);
            ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
            EXPECT_EQ(ran.readAll(), "0\n");  // started with no arguments
        } else {
            EXPECT_TRUE(started.isEmpty());
        }
    }
}

// The data folder does not exist, so Update.dat cannot be written. The handover must fail before
// the starter, which would set the flag, is ever called.
TEST(UpdateFlowTest, StartsNothingWhenTheListCannotBeWritten) {
    QTemporaryDir program;
    bool started = false;
    const FinishedDownload done{QStringLiteral("/nonexistent/data/"), program.path() + QLatin1Char('/'),
                                QStringLiteral("corvane"), {}, QDate(2026, 12, 13)};
    EXPECT_FALSE(HandOverToUpdater(done, IniSettings(QStringLiteral("/nonexistent/data/Setup.ini")),
                                   [&](const QString&, const QString&) { return started = true; }));
    EXPECT_FALSE(started);
}

}  // namespace
}  // namespace corvane
