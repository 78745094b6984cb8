/*
 * Tests the update check end to end against a local HTTPS server, with temporary data and program
 * folders. The fixture builds the options form and its update window and replaces the local
 * version, link opening, updater start and termination with hooks that record into fields.
 * RunCheck starts a check from one of three senders and waits until checking() turns false. Each
 * test then compares the message boxes that BoxAnswerer answered, the paths the server saw, the
 * files left under the data folder, and whether the updater was handed over.
 */
#include "options/ui/options_dialog.h"
#include "options/ui/update_window.h"
#include "options/update_schedule.h"

#include "options/folder_files.h"
#include "options/https_test_server.h"
#include "options/ui/box_answerer.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using testing::BoxAnswerer;
using testing::HttpsTestServer;
using testing::TestRoute;
using testing::TlsFile;

// The update text is fetched from this path, and every case with a live server expects exactly
// this one request.
const QString kTextPath = QStringLiteral("/update/pro/up.txt");
// Message constants are wrapped as QString so that whole lists of them compare directly against
// boxes.texts().
const QString kNoNetwork = QLatin1String(kMsgNoNetwork);
const QString kNoUpdates = QLatin1String(kMsgNoUpdates);
const QString kUnavailable = QLatin1String(kMsgServerUnavailable);
const QString kFinished = QLatin1String(kMsgDownloadFinished);
const QString kDownloadError = QLatin1String(kMsgDownloadError);
const QString kSureToExit = QLatin1String(kMsgSureToExit);
const QString kRestartFailed = QLatin1String(kMsgRestartFailed);

// Menu passes the tagged QAction as sender, Automatic passes the button itself without a click,
// and Dialog clicks the shown button. The automatic cases expect no box for a current version or a
// dead server, while the other two senders report both.
enum class Sender { Menu, Automatic, Dialog };

using test::FilesUnder;
using test::ReadAll;

class UpdateCheckTest : public ::testing::Test {
protected:
    // The folders are set before any settings write, so Setup.ini lands in the temporary data
    // folder. Every test expects it to be the only file left there unless a download ran.
    UpdateCheckTest() {
        shell.DataFolder = data.path() + QLatin1Char('/');
        shell.ProgramFolder = program.path() + QLatin1Char('/');
        UseServer(server.host());
        // The check is pointed at the test CA, so the local server's certificate passes and one
        // from the stranger server fails.
        shell.Setup().WriteString(kSetupSection, QStringLiteral("UpdateCAFile"),
                                  TlsFile("test-ca") + QStringLiteral(".pem"));
        form = std::make_unique<Toption_form>(shell);
        // With 5.3 as the local version, texts starting "5.4" count as newer and "5.3" counts as
        // current.
        form->LocalVersion = [] { return QStringLiteral("5.3"); };
        // OpenLink only records the URL, so a link case can be checked without starting a browser.
        form->OpenLink = [this](const QUrl& url) { opened << url.toString(); };
        // These 3000 ms limits let the stalled transfers in the cancel and one-check tests time
        // out well inside RunCheck's 30 s wait.
        form->TransferTimeoutMs = 3000;
        update = std::make_unique<TUpdata_form>(shell);
        form->Updata_form = update.get();
        // StartUpdater records the path and reports success without running anything, and
        // Terminate only sets a flag.
        update->StartUpdater = [this](const QString& path, const QString&) {
            started << path;
            return true;
        };
        update->Terminate = [this] { terminated = true; };
        update->TransferTimeoutMs = 3000;
        menuItem.setProperty("Tag", 99);
    }

    // Each check reads the host from settings, so pointing it at a closed server's host makes the
    // check fail to connect.
    void UseServer(const QString& host) {
        shell.Setup().WriteString(kSetupSection, QStringLiteral("UpdateHost"), host);
    }

    // Writes an executable script named Upgrade into the program folder. The hook never runs it,
    // but whether it exists decides if a finished download is handed over.
    void MakeUpdater() {
        QFile f(shell.ProgramFolder + QStringLiteral("Upgrade"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Drives one check to completion. A check that never finishes fails the test after 30 s
    // instead of hanging it.
    void RunCheck(Sender sender) {
        switch (sender) {
            case Sender::Menu: form->Button_nowClick(&menuItem); break;
            case Sender::Automatic: form->Button_nowClick(form->Button_now); break;
            case Sender::Dialog:
                form->show();
                QTest::mouseClick(form->Button_now, Qt::LeftButton, {}, QPoint(5, 5));
                break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->checking(); }, 30000));
        // Hidden again so the next Dialog case shows the form afresh.
        form->hide();
    }

    QString FileList(const QStringList& names) const {
        QString text;
        for (const QString& n : names) text += n + QLatin1Char('\n');
        return text;
    }

    HttpsTestServer server;
    QTemporaryDir data, program;
    ShellState shell;
    std::unique_ptr<Toption_form> form;
    std::unique_ptr<TUpdata_form> update;
    QAction menuItem;
    QStringList opened;
    QStringList started;
    bool terminated = false;
    // Records every message box it answers in seen and takes its replies in order from answers.
    BoxAnswerer boxes;
};

TEST_F(UpdateCheckTest, TellsWhatTheServerOffersOnlyWhenAsked) {
    // Opened only to obtain a host, then closed, so connections to that host are refused.
    HttpsTestServer down;
    const QString downHost = down.host();
    down.close();
    // A valid offer has the version, a message, a <download> block of URL and Prefix:: pairs, and
    // a closing <end> line.
    const QString files = QStringLiteral("5.4\nVersion 5.4 is out.\n<download>\n") + server.url("/f/a.bin") +
                          QStringLiteral("\nPrefix::\n<end>\n");
    // Expected outcomes: a non-numeric version counts as no update, and a newer version with no
    // download block shows nothing. A plain http link and a list without <end> report the server
    // as unavailable. Markup in the message is shown literally.
    const struct {
        const char* name;
        QString text;  // empty: the server is down
        Sender sender;
        QMessageBox::StandardButton answer;
        QStringList boxes;
        QStringList opened;
    } cases[] = {
        {"an update, declined", files, Sender::Dialog, QMessageBox::Cancel, {"Version 5.4 is out."}, {}},
        {"no update, Check Now", "5.3\nnothing\n<download>\n", Sender::Dialog, QMessageBox::Ok, {kNoUpdates}, {}},
        {"no update, the menu", "5.3\n", Sender::Menu, QMessageBox::Ok, {kNoUpdates}, {}},
        {"abc as version", "abc\nmsg\n<download>\n", Sender::Menu, QMessageBox::Ok, {kNoUpdates}, {}},
        {"no update, automatic", "5.3\n", Sender::Automatic, QMessageBox::Ok, {}, {}},
        {"server down, the menu", {}, Sender::Menu, QMessageBox::Ok, {kNoNetwork}, {}},
        {"server down, Check Now", {}, Sender::Dialog, QMessageBox::Ok, {kNoNetwork}, {}},
        {"server down, automatic", {}, Sender::Automatic, QMessageBox::Ok, {}, {}},
        {"newer, nothing offered", "5.4\nsoon\n", Sender::Menu, QMessageBox::Ok, {}, {}},
        {"a link, OK", "5.4\nRead the news<link>https://corvane.example/news\n<download>\n", Sender::Menu,
         QMessageBox::Ok, {"Read the news"}, {"https://corvane.example/news"}},
        {"a link, Cancel", "5.4\nRead<link>https://corvane.example/news\n<download>\n", Sender::Menu,
         QMessageBox::Cancel, {"Read"}, {}},
        {"a plain http link", "5.4\nRead<link>http://corvane.example/news\n<download>\n", Sender::Automatic,
         QMessageBox::Ok, {kUnavailable}, {}},
        {"a list without its end", "5.4\nm\n<download>\n" + server.url("/f/a.bin") + "\nPrefix::\n", Sender::Menu,
         QMessageBox::Ok, {kUnavailable}, {}},
        {"rich text stays text",
         "5.4\n<b>New</b> <a href=\"file:///x\">here</a>\n<download>\n" + server.url("/f/a.bin") + "\nPrefix::\n<end>\n",
         Sender::Menu, QMessageBox::Cancel, {"<b>New</b> <a href=\"file:///x\">here</a>"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.seen.clear();
        boxes.answers = {c.answer};
        opened.clear();
        server.requested.clear();
        // The routes are replaced in each case, so only the text path is served and no file from
        // an offer can download.
        server.routes = {{kTextPath, {200, c.text.toUtf8()}}};
        UseServer(c.text.isEmpty() ? downHost : server.host());
        RunCheck(c.sender);
        EXPECT_EQ(boxes.texts(), c.boxes);
        // Every box is titled Tips and uses plain text, which is why the rich-text case shows its
        // tags as typed.
        for (const auto& box : boxes.seen) {
            EXPECT_EQ(box.title, QStringLiteral("Tips"));
            EXPECT_EQ(box.format, Qt::PlainText);
        }
        EXPECT_EQ(opened, c.opened);
        // When the server is down, the live server records no request at all.
        EXPECT_EQ(server.requested, c.text.isEmpty() ? QStringList() : QStringList{kTextPath});
        EXPECT_TRUE(form->Button_now->isEnabled());
        // No case downloads anything, so the data folder keeps only Setup.ini.
        EXPECT_EQ(FilesUnder(data.path()), QStringList{"Setup.ini"});
    }
}

// Each list pairs a good entry with one bad one. The whole list is refused before any download, so
// even the good a.bin is never requested.
TEST_F(UpdateCheckTest, AHostileListIsRefusedWholeAndNothingIsWrittenOrRun) {
    MakeUpdater();
    const QString good = server.url("/f/a.bin") + QStringLiteral("\nPrefix::\n");
    // The refused cases cover a foreign host, localhost instead of the numeric address, http, a
    // file URL, prefixes with "..", an absolute path, an empty segment or ".", and a URL whose
    // name decodes to dot-dot.
    const struct {
        const char* name;
        QString pair;
    } cases[] = {
        {"another host", QStringLiteral("https://evil.example/x.bin\nPrefix::\n")},
        {"the same host by another name", QStringLiteral("https://localhost:%1/x.bin\nPrefix::\n").arg(server.port())},
        {"plain http", QStringLiteral("http://127.0.0.1:%1/x.bin\nPrefix::\n").arg(server.port())},
        {"a file address", QStringLiteral("file:///etc/passwd\nPrefix::\n")},
        {"a folder going up", server.url("/f/x.bin") + QStringLiteral("\nPrefix::..\\..\\bin\n")},
        {"an absolute folder", server.url("/f/x.bin") + QStringLiteral("\nPrefix::/etc\n")},
        {"an empty folder name", server.url("/f/x.bin") + QStringLiteral("\nPrefix::a\\\\b\n")},
        {"a dot folder", server.url("/f/x.bin") + QStringLiteral("\nPrefix::.\n")},
        {"an encoded dot-dot name", server.url("/f/%2e%2e") + QStringLiteral("\nPrefix::\n")},
    };
    server.routes[QStringLiteral("/f/a.bin")] = {200, "aaa"};
    server.routes[QStringLiteral("/f/x.bin")] = {200, "xxx"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.seen.clear();
        server.requested.clear();
        server.routes[kTextPath] = {200, ("5.4\nTake these.\n<download>\n" + good + c.pair + "<end>\n").toUtf8()};
        RunCheck(Sender::Menu);
        EXPECT_EQ(boxes.texts(), QStringList{kUnavailable});
        // Only the text was fetched, which shows the check is made before any file request.
        EXPECT_EQ(server.requested, QStringList{kTextPath});
        EXPECT_EQ(FilesUnder(data.path()), QStringList{"Setup.ini"});
        EXPECT_TRUE(started.isEmpty());
        EXPECT_FALSE(terminated);
    }
}

// Two files are offered, a.bin with an empty prefix and b.txt under \lib, which is staged as
// Update/lib/b.txt. a.bin always arrives, and the second route decides the outcome.
TEST_F(UpdateCheckTest, DownloadsIntoStagingAndHandsOverToTheUpdater) {
    const QByteArray one(4000, 'a');
    const QByteArray two = "bytes of the second file";
    const struct {
        const char* name;
        TestRoute second;
        bool updater;
        // Copied into update->MaxFileBytes. 1 << 20 is 1048576 bytes. With a cap of 4500, a.bin's
        // 4000 bytes fit but the 5000-byte second file does not, which gives kDownloadError.
        qint64 cap;
        QStringList boxes;
        QStringList staged;
        bool handedOver;
    } cases[] = {
        {"two files", {200, two}, true, 1 << 20, {"Get it.", kFinished}, {"Update/a.bin", "Update/lib/b.txt"}, true},
        {"the second missing", {404, "gone"}, true, 1 << 20, {"Get it.", kNoNetwork}, {"Update/a.bin"}, false},
        {"the second cut short", {200, two, 1000}, true, 1 << 20, {"Get it.", kDownloadError}, {"Update/a.bin"},
         false},
        {"the second over the cap", {200, QByteArray(5000, 'b')}, true, 4500, {"Get it.", kDownloadError},
         {"Update/a.bin"}, false},
        {"no updater", {200, two}, false, 1 << 20, {"Get it.", kFinished, kRestartFailed},
         {"Update.dat", "Update/a.bin", "Update/lib/b.txt"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears the updater, the staged folder and the list, so nothing from the
        // previous case affects the next.
        QFile::remove(shell.ProgramFolder + QStringLiteral("Upgrade"));
        if (c.updater) MakeUpdater();
        QDir(shell.DataFolder + QStringLiteral("Update")).removeRecursively();
        QFile::remove(shell.DataFolder + QStringLiteral("Update.dat"));
        // Set to 4 so that the reset to 0 after a handover can be seen.
        shell.Setup().WriteInteger(kSetupSection, QStringLiteral("Date_count"), 4);
        boxes.seen.clear();
        started.clear();
        terminated = false;
        update->MaxFileBytes = c.cap;
        server.routes = {
            {kTextPath,
             {200, ("5.4\nGet it.\n<download>\n" + server.url("/f/a.bin") + "\nPrefix::\n" + server.url("/f/b.txt") +
                    "\nPrefix::\\lib\n<end>\n")
                       .toUtf8()}},
            {QStringLiteral("/f/a.bin"), {200, one}},
            {QStringLiteral("/f/b.txt"), c.second},
        };
        RunCheck(Sender::Menu);
        EXPECT_EQ(boxes.texts(), c.boxes);
        EXPECT_FALSE(update->isVisible());
        QStringList expected = c.staged;
        // Update.dat appears whenever every file arrived. The "no updater" case still writes it
        // but shows kRestartFailed and does not hand over.
        if (c.handedOver) expected << "Update.dat";
        expected << "Setup.ini";
        expected.sort();
        EXPECT_EQ(FilesUnder(data.path()), expected);
        // a.bin stays staged even when the second file fails.
        EXPECT_EQ(ReadAll(shell.DataFolder + QStringLiteral("Update/a.bin")), one);
        EXPECT_EQ(terminated, c.handedOver);
        EXPECT_EQ(started.size(), c.handedOver ? 1 : 0);
        if (!c.handedOver) continue;
        EXPECT_EQ(started[0], QDir(shell.ProgramFolder).absoluteFilePath(QStringLiteral("Upgrade")));
        EXPECT_EQ(ReadAll(shell.DataFolder + QStringLiteral("Update/lib/b.txt")), two);
        // The list holds the program's file name and then each staged file's absolute path, with
        // every line ending in CRLF.
        EXPECT_EQ(ReadAll(shell.DataFolder + QStringLiteral("Update.dat")),
                  QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + "\r\n" +
                      (shell.DataFolder + QStringLiteral("Update/a.bin")).toUtf8() + "\r\n" +
                      (shell.DataFolder + QStringLiteral("Update/lib/b.txt")).toUtf8() + "\r\n");
        // A handover resets the counter to 0 and stamps today's date as yyyy-MM-dd.
        EXPECT_EQ(shell.Setup().ReadInteger(kSetupSection, QStringLiteral("Date_count"), -1), 0);
        EXPECT_EQ(shell.Setup().ReadString(kSetupSection, QStringLiteral("Date"), {}),
                  QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }
}

// IsBusy reports true for the first 2 s. The timer captures the label and boxes while busy, then
// releases the wait.
TEST_F(UpdateCheckTest, TheRestartWaitsWhileTheProgramIsBusy) {
    MakeUpdater();
    bool busy = true;
    QString labelWhileBusy;
    QStringList boxesWhileBusy;
    update->IsBusy = [&] { return busy; };
    server.routes = {{kTextPath, {200, ("5.4\nGet it.\n<download>\n" + server.url("/f/a.bin") +
                                        "\nPrefix::\n<end>\n").toUtf8()}},
                     {QStringLiteral("/f/a.bin"), {200, "a"}}};
    QTimer release;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout, [&] {
        labelWhileBusy = update->Label6->text();
        boxesWhileBusy = boxes.texts();
        busy = false;
    });
    release.start(2000);
    RunCheck(Sender::Menu);
    // While busy, the window shows a waiting label and only the offer box has appeared. kFinished
    // comes after the release.
    EXPECT_TRUE(labelWhileBusy.startsWith(QStringLiteral("Waiting"))) << labelWhileBusy.toStdString();
    EXPECT_EQ(boxesWhileBusy, QStringList{"Get it."});
    EXPECT_EQ(boxes.texts(), (QStringList{"Get it.", kFinished}));
    EXPECT_TRUE(terminated);
}

// a.bin's route is served so that the transfer stalls, as the second case's kDownloadError shows.
// Cancel is pressed only after some bytes have arrived.
TEST_F(UpdateCheckTest, CancelAsksOnceBytesHaveCome) {
    MakeUpdater();
    const QByteArray big(20000, 'z');
    server.routes = {{kTextPath, {200, ("5.4\nGet it.\n<download>\n" + server.url("/f/a.bin") +
                                        "\nPrefix::\n<end>\n").toUtf8()}},
                     {QStringLiteral("/f/a.bin"), {200, big, -2, {}, true}}};
    const struct {
        const char* name;
        QMessageBox::StandardButton answer;
        QStringList boxes;
    } cases[] = {
        {"leave", QMessageBox::Ok, {"Get it.", kSureToExit}},
        {"stay until the transfer stalls out", QMessageBox::Cancel, {"Get it.", kSureToExit, kDownloadError}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.seen.clear();
        // The first Ok accepts the offer, and the second answer replies to kSureToExit. Cancel
        // keeps the download running until it times out.
        boxes.answers = {QMessageBox::Ok, c.answer};
        QTimer presser;
        bool pressed = false;
        // Polls every 20 ms and clicks Cancel once, as soon as the window is visible and the gauge
        // has left 0, meaning bytes have come.
        QObject::connect(&presser, &QTimer::timeout, [&] {
            if (pressed || !update->isVisible() || update->Gauge1->value() == 0) return;
            pressed = true;
            EXPECT_EQ(update->Label1->text(), QStringLiteral("[1/1]"));
            EXPECT_TRUE(update->Gauge1->format().endsWith(QStringLiteral(" %")));
            QTest::mouseClick(update->CANCEL_BUTTON, Qt::LeftButton, {}, QPoint(5, 5));
        });
        presser.start(20);
        RunCheck(Sender::Menu);
        EXPECT_TRUE(pressed);
        EXPECT_EQ(boxes.texts(), c.boxes);
        EXPECT_FALSE(update->isVisible());
        EXPECT_EQ(FilesUnder(data.path()), QStringList{"Setup.ini"});  // no partial file stays
        // Neither answer leads to a handover.
        EXPECT_FALSE(terminated);
    }
}

// The text never finishes arriving, so the check stays busy. The click on the disabled button and
// the second menu call during that time add no second request.
TEST_F(UpdateCheckTest, OneCheckAtATime) {
    server.routes = {{kTextPath, {200, "5.3\nnothing new at all\n", -2, {}, true}}};
    form->show();
    form->Button_nowClick(&menuItem);
    EXPECT_TRUE(form->checking());
    EXPECT_FALSE(form->Button_now->isEnabled());
    QTest::mouseClick(form->Button_now, Qt::LeftButton, {}, QPoint(5, 5));
    form->Button_nowClick(&menuItem);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->checking(); }, 30000));
    EXPECT_EQ(server.requested, QStringList{kTextPath});
    EXPECT_EQ(boxes.texts(), QStringList{kNoNetwork});  // the stalled fetch timed out
    EXPECT_TRUE(form->Button_now->isEnabled());
}

// The stranger server's certificate comes from another CA. The TLS handshake fails before any
// route is reached, and the user sees kNoNetwork.
TEST_F(UpdateCheckTest, ACertificateFromAnotherCaIsRefused) {
    HttpsTestServer stranger("stranger");
    stranger.routes = {{kTextPath, {200, "9.9\nTrust me.\n"}}};
    UseServer(stranger.host());
    RunCheck(Sender::Menu);
    EXPECT_EQ(boxes.texts(), QStringList{kNoNetwork});
    EXPECT_TRUE(stranger.requested.isEmpty());
}

// The stored date 2026-01-01 differs from the checked day, so each run counts as a new day. The
// counter rises by one and the check is due once it reaches the interval's day count.
TEST_F(UpdateCheckTest, TheScheduleChecksOnTheDayItIsDue) {
    server.routes = {{kTextPath, {200, "5.3\n"}}};
    const struct {
        const char* name;
        int interval;
        bool automatic;
        int storedCount;
        bool checks;
    } cases[] = {
        {"every day, first start of a day", 0, true, 0, true},
        {"every week, sixth day", 1, true, 5, false},
        {"every week, seventh day", 1, true, 6, true},
        {"every week, switched off", 1, false, 6, false},
        {"every month, seventh day", 2, true, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.requested.clear();
        shell.Setup().WriteString(kSetupSection, QStringLiteral("Date"), QStringLiteral("2026-01-01"));
        shell.Setup().WriteInteger(kSetupSection, QStringLiteral("Date_count"), c.storedCount);
        // Per the case names, index 0 is daily, 1 weekly and 2 monthly.
        form->ComboBox3->setCurrentIndex(c.interval);
        form->update_check->setChecked(c.automatic);
        form->AutomaticUpdateCheck(QDate(2026, 12, 13));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->checking(); }, 30000));
        EXPECT_EQ(server.requested.size(), c.checks ? 1 : 0);
        EXPECT_TRUE(boxes.seen.empty());  // the automatic check is silent about a current version
        // Weekly with a stored 6 gives 7, so the check runs and the counter resets to 0. A stored
        // 5 gives 6 and is stored as 6. In the switched-off case the counter still resets while no
        // request is made.
        const int due = c.storedCount + 1 >= UpdateIntervalDays(c.interval);
        EXPECT_EQ(shell.Setup().ReadInteger(kSetupSection, QStringLiteral("Date_count"), -1),
                  due ? 0 : c.storedCount + 1);
    }
}

}  // namespace
}  // namespace corvane
