// The desktop's default handler, run as the desktop would and watched for a
// refusal: a stand-in xdg-open first on PATH notes what it was given and
// ends as each case says.
#include "platform/desktop_handler.h"

#include "fixtures/private_bus.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>

namespace corvane {
namespace {

using test::FakeOpener;

// Opens the target with the blocking form, or with the other one waited
// for; what it answered.
bool Open(bool blocking, const QString& target, int graceMs = kDesktopHandlerGraceMs) {
    if (blocking) return OpenWithDesktopHandler(target, graceMs);
    std::optional<bool> taken;
    OpenWithDesktopHandlerAsync(target, [&](bool t) {
        EXPECT_FALSE(taken.has_value()) << "answered twice";
        taken = t;
    }, graceMs);
    EXPECT_TRUE(test::WaitUntil([&] { return taken.has_value(); }));
    return taken.value_or(false);
}

TEST(DesktopHandlerTest, ItsExitSaysWhetherItTookTheRequest) {
    FakeOpener opener;
    ASSERT_TRUE(opener.problem.isEmpty()) << opener.problem.toStdString();
    const struct {
        const char* what;
        int exitCode;
        QString target;
        bool taken;
    } cases[] = {
        {"a folder it opens", 0, QStringLiteral("/tmp/out put"), true},
        {"an address it opens", 0, QStringLiteral("mailto:support@example.com"), true},
        // xdg-open's own codes: 1 bad arguments, 3 no program for the type,
        // 4 the action failed.
        {"a failure", 1, QStringLiteral("/tmp/out"), false},
        {"no program for it", 3, QStringLiteral("/tmp/out"), false},
        {"the program failed", 4, QStringLiteral("/tmp/out"), false},
    };
    for (const bool blocking : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (blocking ? ", waited for" : ", answered later"));
            opener.SetExitCode(c.exitCode);
            EXPECT_EQ(Open(blocking, c.target), c.taken);
            EXPECT_EQ(opener.TakeOpened(), QStringList{c.target});
        }
        // Nothing to open is no request.
        EXPECT_FALSE(Open(blocking, QString()));
        EXPECT_TRUE(opener.TakeOpened().isEmpty());
    }
}

// A handler that runs the opened program in the foreground has taken the
// request; it is left running.
TEST(DesktopHandlerTest, OneThatStaysHasTakenIt) {
    FakeOpener opener;
    ASSERT_TRUE(opener.problem.isEmpty()) << opener.problem.toStdString();
    opener.SetExitCode(FakeOpener::kStays);
    for (const bool blocking : {true, false}) {
        SCOPED_TRACE(blocking ? "waited for" : "answered later");
        QFile::remove(opener.PidFile());
        EXPECT_TRUE(Open(blocking, QStringLiteral("/tmp/out"), 300));
        ASSERT_TRUE(test::WaitUntil([&] { return opener.StayingPid() > 0; }));
        const auto pid = static_cast<pid_t>(opener.StayingPid());
        EXPECT_EQ(::kill(pid, 0), 0) << "the handler was not left running";
        ::kill(pid, SIGTERM);
        // Its end reaches the event loop, which lets its watcher go.
        test::WaitUntil([&] { return ::kill(pid, 0) != 0; });
        EXPECT_EQ(opener.TakeOpened(), QStringList{QStringLiteral("/tmp/out")});
    }
}

TEST(DesktopHandlerTest, NoHandlerOnThePath) {
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8());
    EXPECT_FALSE(Open(true, QStringLiteral("/tmp/out")));
    EXPECT_FALSE(Open(false, QStringLiteral("/tmp/out")));
    qputenv("PATH", path);
}

}  // namespace
}  // namespace corvane
