#include "shell/program.h"
#include "shell/main_window.h"
#include "shell/splash.h"
#include "options/options_settings.h"
#include "options/ui/options_dialog.h"
#include "platform/ini_settings.h"
#include "fixtures/media_fixtures.h"
#include "media/media_check.h"
#include "platform/single_instance.h"
#include "platform/version.h"
#include "shell/ui/private_home.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace corvane {
namespace {

QString BinDir() { return qEnvironmentVariable("CORVANE_BIN_DIR"); }

// Every test gets a private home (documents, settings) and runtime folder.
class ProgramTest : public test::PrivateHomeTest {
protected:
    // Waits for a child while this process keeps handling its own events.
    static bool WaitServing(QProcess& p, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (p.state() != QProcess::NotRunning && clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            p.waitForFinished(10);
        }
        return p.state() == QProcess::NotRunning;
    }
};

TEST_F(ProgramTest, WindowsAreCreatedOnceInOrderWithTheirCaptionsAndSizes) {
    Program program;
    ASSERT_TRUE(program.Create(DefaultMediaRequirements()));
    const struct {
        const char* name;
        const char* caption;
        QSize client;
        bool grows = false;  // opens at `client` and may be made larger
    } expected[] = {
        {"Form1", "Corvane", {837, 520}},
        {"ADD_TEXT_Form", "Text Watermark", {896, 585}, true},
        {"TEXT_setup_Form", "Font", {338, 407}},
        {"ADD_IMAGE_FORM", "Image Watermark", {896, 585}, true},
        {"watermark_browse", "Browse", {656, 188}},
        {"ADD_SIGN_FORM", "Shape", {896, 585}, true},
        {"OutPut_form", "Output Process", {640, 580}},
        {"INFO_form", "Video Info", {444, 510}},
        {"effect_form", "Effect", {644, 443}, true},
        {"option_form", "Option", {444, 352}},
        {"ABOUT_Form", "About", {408, 233}},
        {"LOGO_FLASH", "", {420, 160}},
        {"Updata_form", "Update", {420, 180}},
        {"Form15", "Tips", {278, 128}},
        {"Form_WAVEFILE", "", {}},
    };
    const std::vector<QWidget*>& created = program.created();
    ASSERT_EQ(created.size(), std::size(expected));
    for (size_t i = 0; i < created.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(created[i]->objectName(), QLatin1String(expected[i].name));
        EXPECT_EQ(created[i]->windowTitle(), QLatin1String(expected[i].caption));
        if (expected[i].client.isValid()) {
            EXPECT_EQ(created[i]->size(), expected[i].client);
            // Every window opens at its smallest size; the main window, the
            // editors and the effect dialog grow from there, the others keep it.
            EXPECT_EQ(created[i]->minimumSize(), expected[i].client);
            if (created[i] == program.Form1.get() || expected[i].grows)
                EXPECT_EQ(created[i]->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
            else
                EXPECT_EQ(created[i]->maximumSize(), expected[i].client) << "fixed size";
        }
        EXPECT_FALSE(created[i]->isVisible());
    }
    // The splash is destroyed once it has been shown.
    QTimer::singleShot(200, [&] { program.LOGO_FLASH->close(); });
    program.ShowSplash();
    EXPECT_EQ(program.LOGO_FLASH, nullptr);
}

TEST_F(ProgramTest, FirstStartMakesTheDataFolderAndItsOutputFolders) {
    Program program;
    ASSERT_TRUE(program.Create(DefaultMediaRequirements()));
    EXPECT_EQ(program.shell.DataFolder, dataFolder());
    EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("OutputVideo")).isDir());
    EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("OutputPicture")).isDir());
    EXPECT_FALSE(program.shell.Closing);
}

// Help > Check Update with the options dialog closed: a check that cannot
// reach its server says so (only the automatic check stays quiet), and the
// window keeps working meanwhile.
TEST_F(ProgramTest, CheckUpdateFromTheMenuReportsAnUnreachableServer) {
    Program program;
    ASSERT_TRUE(program.Create(DefaultMediaRequirements()));
    program.Form1->show();
    program.Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(program.Form1.get()));
    const struct {
        const char* host;
    } cases[] = {{"127.0.0.1:1"}, {"not a host"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        program.shell.Setup().WriteString(kSetupSection, QLatin1String(kKeyUpdateHost), QLatin1String(c.host));
        program.option_form->TransferTimeoutMs = 5000;
        QString title, text;
        QWidget* owner = nullptr;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                text = box->text();
                owner = box->parentWidget();
                box->accept();
            }
        });
        poll.start(10);
        ASSERT_FALSE(program.option_form->isVisible());
        // The user is back in the main window when choosing the menu item.
        program.Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(program.Form1.get()));
        program.Form1->CheckforUpgrades1->trigger();
        QElapsedTimer clock;
        clock.start();
        while (text.isEmpty() && clock.elapsed() < 15000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(title, QStringLiteral("Tips"));
        EXPECT_EQ(text, QStringLiteral("Can not updating, please check your network connection!"));
        // Shown over the main window, not over the closed options dialog.
        EXPECT_EQ(owner, program.Form1.get());
    }
}

TEST_F(ProgramTest, MissingMediaComponentsEndTheStartWithTheTipsMessage) {
    MediaRequirements needs = DefaultMediaRequirements();
    needs.encoders << QStringLiteral("no_such_encoder");
    QString title, text;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    Program program;
    EXPECT_FALSE(program.Create(needs));
    EXPECT_EQ(title, QStringLiteral("Tips"));
    EXPECT_EQ(text, QStringLiteral("Can not find required files, please reinstall!"));
    EXPECT_EQ(program.created().size(), 1u);  // nothing after the main window
}

TEST_F(ProgramTest, SnapSettingChecksTheSnapshotFormat) {
    const struct {
        const char* stored;  // nullptr: no settings file
        bool jpeg;
    } cases[] = {{nullptr, true}, {"JPEG", true}, {"BMP", false}, {"jpeg", false}, {"PNG", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        QDir(dataFolder()).removeRecursively();
        if (c.stored) {
            QDir().mkpath(dataFolder());
            QFile f(dataFolder() + QStringLiteral("Setup.ini"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[Setup]\nSnap=") + c.stored + "\n");
        }
        Program program;
        ASSERT_TRUE(program.Create(DefaultMediaRequirements()));
        EXPECT_EQ(program.Form1->Jpeg1->isChecked(), c.jpeg);
        EXPECT_EQ(program.Form1->Bmp1->isChecked(), !c.jpeg);
    }
}

TEST_F(ProgramTest, ASecondStartRaisesTheRunningWindowAndEnds) {
    SingleInstance instance(runtime());
    ASSERT_TRUE(instance.TryBecomePrimary());
    Program program;
    ASSERT_TRUE(program.Create(DefaultMediaRequirements()));
    QObject::connect(&instance, &SingleInstance::activationRequested, [&] { program.Activate(); });
    program.Form1->showMinimized();
    ASSERT_TRUE(program.Form1->isMinimized());

    QProcess second;
    second.setProcessEnvironment(ChildEnvironment());
    second.start(BinDir() + QStringLiteral("/corvane"), {});
    ASSERT_TRUE(second.waitForStarted(5000));
    ASSERT_TRUE(WaitServing(second, 20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_FALSE(program.Form1->isMinimized());
    EXPECT_TRUE(program.Form1->isVisible());
}

TEST_F(ProgramTest, ALaterStartHandsItsFilesAndDesignToTheRunningOne) {
    SingleInstance instance(runtime());
    ASSERT_TRUE(instance.TryBecomePrimary());
    Program program;
    ASSERT_TRUE(program.Create(DefaultMediaRequirements()));
    program.Listen(instance);
    // In the tray, as where the desktop has one.
    program.Form1->TrayAvailable = [] { return true; };
    program.Form1->show();
    program.Form1->MinimiseToTray();
    ASSERT_FALSE(program.Form1->isVisible());

    // A relative video name and a design, from the later start's own folder.
    const QString video = test::Fixture(QStringLiteral("h264_aac.mp4"));
    const QString folder = QFileInfo(video).absolutePath();
    QFile design(home.path() + QStringLiteral("/logo.json"));
    ASSERT_TRUE(design.open(QIODevice::WriteOnly));
    design.write(R"({"version": 1, "layers": [{"kind": "text", "Lines": ["Handed over"]}]})");
    design.close();

    QProcess second;
    second.setProcessEnvironment(ChildEnvironment());
    second.setWorkingDirectory(folder);
    second.start(BinDir() + QStringLiteral("/corvane"),
                 {QStringLiteral("--design"), design.fileName(), QStringLiteral("h264_aac.mp4")});
    ASSERT_TRUE(second.waitForStarted(5000));
    ASSERT_TRUE(WaitServing(second, 20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    QElapsedTimer clock;
    clock.start();
    while (program.jobs.JobList.empty() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(program.jobs.JobList.size(), 1U);
    EXPECT_EQ(program.jobs.JobList[0].FileName, video);
    EXPECT_FALSE(program.Form1->isMinimized());
    EXPECT_TRUE(program.Form1->isVisible());
    EXPECT_FALSE(program.Form1->TrayIcon1->isVisible());
    std::lock_guard lock(program.design.Mutex);
    ASSERT_EQ(program.design.LayerList.size(), 1U);
}

TEST_F(ProgramTest, AWrongOptionIsRefusedWithTheUsage) {
    QProcess p;
    p.setProcessEnvironment(ChildEnvironment());
    p.start(BinDir() + QStringLiteral("/corvane"), {QStringLiteral("--desing"), QStringLiteral("x.json")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.contains("unknown option --desing")) << err.toStdString();
    EXPECT_TRUE(err.contains("Usage: corvane [--design FILE.json] [VIDEO...]"));
}

TEST_F(ProgramTest, AStartAfterACrashIsNotBlocked) {
    QProcess first;
    first.setProcessEnvironment(ChildEnvironment());
    first.start(BinDir() + QStringLiteral("/corvane"), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    const QString socket = runtime() + QStringLiteral("/Corvane_Software");
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(socket) && clock.elapsed() < 20000) first.waitForFinished(50);
    ASSERT_TRUE(QFileInfo::exists(socket)) << "the first instance never listened";
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(5000));
    EXPECT_TRUE(QFileInfo::exists(socket + QStringLiteral(".lock")));  // left behind by the crash

    SingleInstance next(runtime());
    EXPECT_TRUE(next.TryBecomePrimary());
}

// Starts the program as a process of this test's own (not QProcess, which
// collects an ended child at once: a killed instance is to stay
// uncollected for as long as a test wants).
pid_t StartProgram(const QStringList& args) { return test::StartTool(BinDir() + QStringLiteral("/corvane"), args); }

// Ends a started program for good and collects it.
void EndProgram(pid_t pid) {
    kill(pid, SIGCONT);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// True once the instance in `folder` answers (it has taken the lock and
// listens), within ms.
bool Answers(const QString& folder, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        if (SingleInstance(folder).NotifyPrimary(1000)) return true;
    return false;
}

// A running Corvane that is stopped (or hangs) cannot take a later start's
// files: that start says so and fails instead of ending quietly.
TEST_F(ProgramTest, ALaterStartThatGetsNoAnswerSaysSoAndFails) {
    const pid_t first = StartProgram({});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(Answers(runtime(), 20000)) << "the first instance never listened";
    kill(first, SIGSTOP);
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{test::Fixture(QStringLiteral("h264_aac.mp4"))}, "the files and the design were not handed over"},
        {{}, "it was not brought to the front"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const test::ToolRun second = test::RunTool(BinDir() + QStringLiteral("/corvane"), c.args, 30000);
        ASSERT_TRUE(second.finished);
        EXPECT_EQ(second.exitCode, 1);
        const QString err = QString::fromUtf8(second.err);
        EXPECT_TRUE(err.contains(QStringLiteral("the running Corvane (process %1) did not answer").arg(first)))
            << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.says))) << err.toStdString();
    }
    EndProgram(first);
}

// A start right after the running instance was killed becomes the one
// instance, whatever the killed one left: its lock naming a process its
// parent has not collected yet, a stale lock and socket, or a lock file it
// had made but not yet written.
TEST_F(ProgramTest, AStartRightAfterAKilledInstanceBecomesTheInstance) {
    const QString lock = runtime() + QStringLiteral("/Corvane_Software.lock");
    const struct {
        const char* left;
        bool collect;
        bool emptyLock;
    } cases[] = {
        {"an uncollected process", false, false},
        {"a stale lock and socket", true, false},
        {"an empty lock file", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        const pid_t first = StartProgram({});
        ASSERT_GT(first, 0);
        ASSERT_TRUE(Answers(runtime(), 20000)) << "the first instance never listened";
        kill(first, SIGKILL);
        if (c.collect) waitpid(first, nullptr, 0);
        if (c.emptyLock) QFile(lock).resize(0);
        ASSERT_TRUE(QFileInfo::exists(lock));

        const pid_t next = StartProgram({test::Fixture(QStringLiteral("h264_aac.mp4"))});
        ASSERT_GT(next, 0);
        EXPECT_TRUE(Answers(runtime(), 20000)) << "the next start did not become the instance";
        int status = 0;
        EXPECT_EQ(waitpid(next, &status, WNOHANG), 0) << "the next start ended, status " << status;
        EndProgram(next);
        if (!c.collect) waitpid(first, nullptr, 0);
    }
}

// Without a runtime folder, a folder of the hand-over's name in the shared
// temporary folder that another user made is not used: the program says
// so, leaves it alone and starts all the same.
TEST_F(ProgramTest, APlantedHandOverFolderIsRefusedAndTheProgramStarts) {
    const QString tmp = home.path() + QStringLiteral("/tmp");
    const QString planted = tmp + QStringLiteral("/corvane-%1").arg(::geteuid());
    ASSERT_TRUE(QDir().mkpath(planted));
    ASSERT_TRUE(QFile::setPermissions(planted, QFile::Permissions(0x7777)));
    if (::chown(QFile::encodeName(planted).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "the folder of another user needs root to make (chown)";
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString log = home.path() + QStringLiteral("/start.log");
    const pid_t pid = test::StartTool(BinDir() + QStringLiteral("/corvane"), {}, log);
    savedTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTmp);
    ASSERT_GT(pid, 0);
    // Other lines (Qt's own notices) may come first: wait for the refusal
    // itself, then read again once the program had time to fall over.
    const QByteArray refusal = QFile::encodeName(planted) + " is owned by another user";
    const auto readLog = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QElapsedTimer clock;
    clock.start();
    QByteArray said;
    while (!said.contains(refusal) && clock.elapsed() < 20000) {
        QThread::msleep(50);
        said = readLog();
    }
    QThread::msleep(1000);
    said = readLog();
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the program did not keep running: " << said.toStdString();
    EndProgram(pid);
    EXPECT_TRUE(said.contains(QFile::encodeName(planted) + " is owned by another user (uid 65534), so it is not used "
                              "for handing files to a running Corvane"))
        << said.toStdString();
    EXPECT_TRUE(QDir(planted).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST_F(ProgramTest, WithoutADisplayTheProgramSaysSoAndFails) {
    const struct {
        const char* display;
    } cases[] = {{""}, {":987"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        QProcessEnvironment env = ChildEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), QLatin1String(c.display));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(BinDir() + QStringLiteral("/corvane"), {});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardError().contains("no display"));
    }
}

// Both programs print the one version of the build, without a display and
// without a word on standard error: scripts and cron jobs read that for real
// trouble, and there XDG_RUNTIME_DIR is usually unset.
TEST(CliTest, HelpVersionAndProbeAreQuiet) {
    const QString version = ProgramVersion();
    const struct {
        const char* program;
        QStringList args;
        QString expect;
    } cases[] = {
        {"corvane-cli", {QStringLiteral("--help")}, QStringLiteral("Usage: corvane-cli")},
        {"corvane-cli", {QStringLiteral("--version")}, QStringLiteral("corvane-cli ") + version + QLatin1Char('\n')},
        {"corvane", {QStringLiteral("--version")}, QStringLiteral("corvane ") + version + QLatin1Char('\n')},
        {"corvane-cli", {QStringLiteral("probe"), test::Fixture(QStringLiteral("h264_aac.mp4"))}, QStringLiteral("h264 ")},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* unset : {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QLatin1String(unset));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.args.join(QLatin1Char(' ')).toStdString());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(BinDir() + QLatin1Char('/') + QLatin1String(c.program), c.args);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(c.expect));
        EXPECT_EQ(p.readAllStandardError(), QByteArray());
    }
    QProcess bad;
    bad.start(BinDir() + QStringLiteral("/corvane-cli"), {QStringLiteral("no-such-command")});
    ASSERT_TRUE(bad.waitForFinished(20000));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(bad.readAllStandardError().contains("unknown command"));
}

}  // namespace
}  // namespace corvane
