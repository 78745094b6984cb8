// The main window and the desktop, on a session bus of the test's own with
// a stand-in xdg-open first on PATH: folders go to a file manager on the
// bus, else to the desktop's handler, else a Tips box names them; the end
// of a run reaches a user who looks elsewhere through the notification
// service, else the tray. No D-Bus words ever reach a box.
#include "shell/main_window.h"

#include "app/output_folder.h"
#include "app/probe.h"
#include "fixtures/media_fixtures.h"
#include "fixtures/private_bus.h"
#include "media/ff_decoder.h"
#include "media/ff_encoder.h"
#include "output/silent_wave.h"
#include "output/ui/message_catcher.h"
#include "output/ui/output_window.h"
#include "platform/desktop_notice.h"
#include "platform/system_actions.h"
#include "fixtures/box_catcher.h"
#include "shell/ui/main_window_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <optional>

namespace corvane {
namespace {

using test::BoxCatcher;
using test::FakeOpener;
using test::FakeService;

// Well-known D-Bus names and object paths of the freedesktop file manager and notification
// interfaces; FakeService registers them on the private bus.
constexpr char kFileManager[] = "org.freedesktop.FileManager1";
constexpr char kFileManagerPath[] = "/org/freedesktop/FileManager1";
constexpr char kNotifications[] = "org.freedesktop.Notifications";
constexpr char kNotificationsPath[] = "/org/freedesktop/Notifications";

// Replies for the fake notification server. GetServerInformation gets four strings (name, vendor,
// version, spec version), and every other call, Notify included, gets the id 1.
QDBusMessage NotifyAnswer(const QDBusMessage& call) {
    if (call.member() == QLatin1String("GetServerInformation"))
        return call.createReply(QVariantList{QStringLiteral("fake"), QStringLiteral("corvane-tests"),
                                             QStringLiteral("1"), QStringLiteral("1.2")});
    return call.createReply(QVariant::fromValue(1u));
}

// Clicks the middle of the widget, so the press lands inside it whatever its size.
void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }

// Box texts must not contain freedesktop service names or "DBus"; any text that does is printed
// with the failure.
void ExpectNoBusWords(const QStringList& texts) {
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(QLatin1String("org.freedesktop"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("DBus"))) << text.toStdString();
    }
}

// Joins the private session bus with the main window's parts. The bus fixture is set up first, so
// that the window can be wired to a DBusSystemActions on that connection before it is shown.
class DesktopFallbackTest : public test::PrivateBusTest, protected test::MainWindowParts {
protected:
    void SetUp() override {
        PrivateBusTest::SetUp();
        // If the bus fixture skipped or failed, stop here and wire nothing to it.
        if (IsSkipped() || HasFatalFailure()) return;
        // The opener reports any problem installing itself as text; an empty text means it is
        // ready.
        ASSERT_TRUE(opener.problem.isEmpty()) << opener.problem.toStdString();
        UseDataFolderInHome();
        // The trailing slash lets the program append file names to the folder directly.
        shell.ProgramFolder = qEnvironmentVariable("CORVANE_BIN_DIR") + QLatin1Char('/');
        form.systemActions = &system;
        form.show();
    }
    void TearDown() override {
        // Waits for every handler process the opener started, so none is still running when the
        // bus is torn down next.
        EXPECT_TRUE(opener.WaitForRunningHandlers());
        PrivateBusTest::TearDown();
    }

    // Declared before system, and members are built in declaration order.
    FakeOpener opener;
    // As the program has it: the handler is xdg-open.
    DBusSystemActions system{connection};
};

TEST_F(DesktopFallbackTest, OpenOutputFolderFallsBackAndNamesTheFolder) {
    const QString videos = home.path() + QStringLiteral("/my videos");
    const QString written = videos + QStringLiteral("/clip_(new).mp4");
    ASSERT_TRUE(QDir().mkpath(videos));
    // The folder name has a space and the file name has parentheses, so each receiver must get the
    // path unchanged.
    shell.Setup().WriteString(kSetupSection, QStringLiteral("OutputDIR"), videos + QLatin1Char('/'));
    const struct {
        const char* situation;
        bool fileManager;
        bool afterARun;  // the last output is there: it is shown selected
        int openerExit;
        QString fileManagerGot;  // "<method> <path>"
        bool handlerRuns;
        bool tips;
    } cases[] = {
        {"a file manager, before any run", true, false, 0, "ShowFolders " + videos, false, false},
        {"a file manager, after a run", true, true, 0, "ShowItems " + written, false,
         false},
        {"no file manager, the handler opens it", false, false, 0, {}, true, false},
        {"no file manager, after a run, the handler opens it", false, true, 0, {}, true, false},
        {"no file manager, the handler fails", false, false, 1, {}, true, true},
        {"no file manager, after a run, the handler fails", false, true, 1, {}, true, true},
    };
    // Each case builds its own file manager and box catcher. The optional is destroyed at the end
    // of the iteration, so the service is gone before the next case registers it again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        std::optional<FakeService> fileManager;
        if (c.fileManager) {
            fileManager.emplace(bus.address, QLatin1String(kFileManager), QLatin1String(kFileManagerPath));
            ASSERT_TRUE(fileManager->registered);
        }
        // Deletes the output of an earlier case, so the file exists only in the after-a-run cases.
        QFile::remove(written);
        if (c.afterARun) {
            // Opening for writing creates an empty file, which is all the case needs.
            QFile f(written);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // An empty LastOutputFile means no run has happened yet, so only the folder can be shown.
        shell.LastOutputFile = c.afterARun ? written : QString();
        // A non-zero exit code makes the handler fail.
        opener.SetExitCode(c.openerExit);
        BoxCatcher boxes;
        Click(form.openOutputFolderButton);
        // The answers come from the event loop: wait for the last step of
        // each case, then a moment for anything that should not follow.
        QStringList opened;
        if (c.tips) {
            ASSERT_TRUE(test::WaitUntil([&] { return !boxes.texts.isEmpty(); }));
        } else if (c.handlerRuns) {
            // TakeOpened hands over what the opener has seen since the last call, so the results
            // are gathered into opened.
            ASSERT_TRUE(test::WaitUntil([&] { return !(opened += opener.TakeOpened()).isEmpty(); }));
        } else {
            ASSERT_TRUE(fileManager->WaitForCalls(1));
        }
        // The extra 300 ms gives any step that should not happen, such as a second call or a box,
        // time to appear.
        QTest::qWait(300);
        opened += opener.TakeOpened();

        if (fileManager) {
            const QList<FakeService::Call> calls = fileManager->Calls();
            // Exactly one call: the window must not also fall back once the file manager has
            // answered.
            ASSERT_EQ(calls.size(), 1);
            // A file: URI of the very folder or file (a folder may end with "/").
            const QUrl uri(calls[0].args.value(0).toStringList().value(0));
            // The expected text is "member path": section 0 is the method name, and section 1
            // takes everything after the first space. For example, "ShowFolders /h/my videos"
            // gives "/h/my videos", keeping the space.
            EXPECT_EQ(calls[0].member.toStdString(), c.fileManagerGot.section(QLatin1Char(' '), 0, 0).toStdString());
            EXPECT_TRUE(uri.isLocalFile()) << uri.toString().toStdString();
            // Canonical paths compare equal whether or not the URI ends with "/"; both paths exist
            // on disk at this point.
            EXPECT_EQ(QFileInfo(uri.toLocalFile()).canonicalFilePath().toStdString(),
                      QFileInfo(c.fileManagerGot.section(QLatin1Char(' '), 1)).canonicalFilePath().toStdString());
        }
        if (c.handlerRuns) {
            ASSERT_EQ(opened.size(), 1);
            // Even after a run, the handler is given the folder, not the written file.
            EXPECT_EQ(QDir(opened[0]), QDir(videos)) << opened[0].toStdString();
        } else {
            EXPECT_TRUE(opened.isEmpty()) << opened.join(QLatin1Char(',')).toStdString();
        }
        if (c.tips) {
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Tips")});
            // The Tips text names the folder on its second line; section 1 takes everything after
            // the first newline.
            EXPECT_EQ(QDir(boxes.texts[0].section(QLatin1Char('\n'), 1)), QDir(videos)) << boxes.texts[0].toStdString();
        } else {
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        }
        ExpectNoBusWords(boxes.texts);
    }
}

TEST_F(DesktopFallbackTest, HelpGoesToTheHandlerAndARefusalIsNamed) {
    const QString guide = HelpGuidePath(shell);
    // Exit code 0 stands for success and 4 for a handler that fails.
    for (const int exitCode : {0, 4}) {
        SCOPED_TRACE(exitCode);
        opener.SetExitCode(exitCode);
        BoxCatcher boxes;
        form.HelpContent1->trigger();
        QStringList opened;
        // The handler is always run first, in both cases, before any box can appear.
        ASSERT_TRUE(test::WaitUntil([&] { return !(opened += opener.TakeOpened()).isEmpty(); }));
        if (exitCode != 0) {
            // The refusal box follows the handler's exit, so it is waited for separately.
            ASSERT_TRUE(test::WaitUntil([&] { return !boxes.texts.isEmpty(); }));
        }
        QTest::qWait(300);
        ASSERT_EQ(opened.size(), 1);
        // cleanPath removes doubled or trailing separators before the paths are compared.
        EXPECT_EQ(QDir::cleanPath(opened[0]), QDir::cleanPath(guide));
        if (exitCode == 0) {
            EXPECT_TRUE(boxes.texts.isEmpty());
        } else {
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("The user guide could not be opened. It is:\n")));
            EXPECT_EQ(QDir::cleanPath(boxes.texts[0].section(QLatin1Char('\n'), 1)), QDir::cleanPath(guide));
        }
    }
}

TEST_F(DesktopFallbackTest, TheEndOfARunReachesAUserWhoLooksElsewhere) {
    DesktopNotice notice(connection);
    bool trayAsked = false;
    // Wraps the tray call so the test can see whether DesktopNotice fell back to the tray, while
    // still showing the window's own tray message.
    notice.TrayMessage = [&](const QString& title, const QString& text) {
        trayAsked = true;
        return form.ShowTrayMessage(title, text);
    };
    form.desktopNotice = &notice;
    const QString summary = QStringLiteral("3 converted, 1 incomplete, 1 failed");
    const struct {
        const char* situation;
        bool active;
        bool server;
        bool trayHost;
        int notifications;  // the server's calls so far
        bool trayShown;
    } cases[] = {
        // In order: the server's count shows that a user at the window got nothing.
        {"looking at the program", true, true, true, 0, false},
        {"elsewhere, a notification service", false, true, true, 1, false},
        {"elsewhere, no service, a tray host", false, false, true, 0, true},
        {"elsewhere, no service, no tray host", false, false, false, 0, false},
    };
    // The server sits in an optional so that a case can remove it. Once reset it stays gone for
    // all later cases, which is why the rows that need the server come first.
    std::optional<FakeService> server;
    server.emplace(bus.address, QLatin1String(kNotifications), QLatin1String(kNotificationsPath), NotifyAnswer);
    ASSERT_TRUE(server->registered);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        if (!c.server) server.reset();
        // Hiding the icon first lets each case see whether NoticeRunEnd showed it.
        form.TrayIcon1->hide();
        trayAsked = false;
        // The lambdas capture c by reference; c lives for the whole iteration, during which they
        // are called.
        form.ProgramIsActive = [&] { return c.active; };
        form.TrayAvailable = [&] { return c.trayHost; };
        BoxCatcher boxes;
        form.NoticeRunEnd(summary);
        if (c.server) {
            if (c.notifications > 0) {
                // WaitForCalls takes the total count so far, so the second row waits for its
                // single call.
                ASSERT_TRUE(server->WaitForCalls(c.notifications));
                const FakeService::Call call = server->Calls().last();
                EXPECT_EQ(call.member, QStringLiteral("Notify"));
                // In Notify's arguments, index 3 is the summary line and index 4 the body,
                // following the notification spec's order.
                EXPECT_EQ(call.args.value(3).toString(), QStringLiteral("Corvane"));
                EXPECT_EQ(call.args.value(4).toString(), summary);
            }
            // A short wait lets any late call arrive before the count is checked.
            QTest::qWait(50);
            EXPECT_EQ(server->Calls().size(), c.notifications);
            EXPECT_FALSE(trayAsked);
        } else {
            // Without the service, the tray is asked even when there is no tray host; in that case
            // the icon stays hidden.
            ASSERT_TRUE(test::WaitUntil([&] { return trayAsked; }));
        }
        EXPECT_EQ(form.TrayIcon1->isVisible(), c.trayShown);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
}

// A whole run, the program in the background: its summary is the
// notification's body.
TEST_F(DesktopFallbackTest, ARunEndsWithANotification) {
    FakeService server(bus.address, QLatin1String(kNotifications), QLatin1String(kNotificationsPath), NotifyAnswer);
    ASSERT_TRUE(server.registered);
    DesktopNotice notice(connection);
    form.desktopNotice = &notice;
    form.ProgramIsActive = [] { return false; };

    const QString out = home.path() + QStringLiteral("/out/");
    ASSERT_TRUE(QDir().mkpath(out));
    shell.Setup().WriteString(kSetupSection, QStringLiteral("OutputDIR"), out);
    shell.Setup().WriteInteger(kSetupSection, QStringLiteral("ThreadMode"), 1);
    // Turning the sound off keeps the completion sound out of this run.
    shell.Setup().WriteBool(kSetupSection, QStringLiteral("Sound"), false);
    FFEncoder encoder;
    SilentWaveGenerator silent;
    // After Done opens the destination: no file manager here, so the
    // stand-in handler takes it.
    DBusSystemActions runSystem(connection);
    test::MessageCatcher catcher;
    TOutPut_form output{shell, jobs, design, encoder, silent, runSystem};
    // Returning out here means browse_buttonClick sets the destination without showing a dialog.
    output.ChooseFolder = [&](const QString&) { return out; };
    output.browse_buttonClick();
    AttachOutputWindow(form, output);
    FFDecoder probe;
    // If probing fails, an empty job is used instead; its file name is set below in either case.
    TList_item job = ProbeFile(probe, test::Fixture(QStringLiteral("h264_aac.mp4"))).value_or(TList_item{});
    job.FileName = home.path() + QStringLiteral("/clip.mp4");
    // The job works on a copy inside home, not on the fixture itself.
    ASSERT_TRUE(QFile::copy(test::Fixture(QStringLiteral("h264_aac.mp4")), job.FileName));
    jobs.JobList.push_back(job);
    design.EffectSettings.Brightness = 20;

    output.show();
    // Waits up to 5000 ms for WindowPrimed before pressing Run.
    ASSERT_TRUE(test::WaitFor([&] { return output.WindowPrimed(); }, 5000));
    QTest::mouseClick(output.run_button, Qt::LeftButton, {}, output.run_button->rect().center());
    // The output window hides itself when the run is done.
    ASSERT_TRUE(test::WaitFor([&] { return !output.isVisible(); }));
    ASSERT_TRUE(server.WaitForCalls(1));
    const FakeService::Call call = server.Calls().first();
    EXPECT_EQ(call.member, QStringLiteral("Notify"));
    EXPECT_EQ(call.args.value(3).toString(), QStringLiteral("Corvane"));
    // One job in the list gives the summary "1 converted".
    EXPECT_EQ(call.args.value(4).toString(), QStringLiteral("1 converted"));
    ExpectNoBusWords(catcher.texts);
    EXPECT_TRUE(catcher.texts.isEmpty()) << catcher.texts.join(QLatin1Char('|')).toStdString();
    // The destination, once the bus has answered that no file manager is there.
    QStringList opened;
    ASSERT_TRUE(test::WaitUntil([&] { return !(opened += opener.TakeOpened()).isEmpty(); }));
    EXPECT_EQ(QDir(opened.value(0)), QDir(out)) << opened.join(QLatin1Char(',')).toStdString();
}

}  // namespace
}  // namespace corvane
