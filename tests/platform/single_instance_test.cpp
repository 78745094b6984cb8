/*
 * Pairs SingleInstance objects over a temporary folder to check the single-instance handshake. The
 * first TryBecomePrimary takes the lock and listens on a socket. A later instance fails
 * TryBecomePrimary and reaches the primary through NotifyPrimary, which raises activationRequested
 * when sent with no message, or messageReceived when a message comes with it. NotifyPrimary
 * blocks, so the later instance runs on a std::thread while the main thread pumps Qt events so
 * that the primary can accept and answer. Further cases cover releasing the lock, a start that
 * goes ahead without a lock, and CheckPrivateFolder's refusal of folders that are links, files,
 * open to others or owned by another user.
 */
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace corvane {
namespace {

TEST(SingleInstanceTest, OnlyTheFirstBecomesPrimaryAndHearsLaterStarts) {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.TryBecomePrimary());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    SingleInstance second(dir.path());
    EXPECT_FALSE(second.TryBecomePrimary());
    // The later start blocks on its socket, so it talks from its own thread
    // while this one keeps the first instance's events running.
    std::atomic<int> answered{-1};
    // answered holds -1 until the thread stores 1 or 0, so the loop can tell waiting apart from a
    // false result. It is atomic because both threads touch it.
    std::thread later([&] { answered = second.NotifyPrimary(5000) ? 1 : 0; });
    // The 10-second bound on the event loop is twice NotifyPrimary's 5000 ms timeout, so the loop
    // ends even if no answer arrives.
    QElapsedTimer clock;
    clock.start();
    while (answered < 0 && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    later.join();
    EXPECT_EQ(answered, 1);
    // A call without a message counts as one activation; the message test below sees none.
    EXPECT_EQ(activations, 1);
}

TEST(SingleInstanceTest, ALaterStartHandsOverItsMessage) {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.TryBecomePrimary());
    QList<QByteArray> received;
    int activations = 0;
    QObject::connect(&first, &SingleInstance::messageReceived, [&](const QByteArray& m) { received << m; });
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    // Bytes of every kind, newlines included, and one message over the limit.
    const QByteArray messages[] = {QByteArray("{\"videos\": [\"/a\\nb.mp4\"]}"), QByteArray(3, '\0'),
                                   QByteArray(SingleInstance::kMaxMessage + 1, 'x')};
    // One slot per message, each -1 until the sender thread stores 1 or 0.
    std::atomic<int> answers[3] = {-1, -1, -1};
    SingleInstance second(dir.path());
    // The three sends run one after another on the same thread, so once answers[2] is set all
    // three are done; that is why the loop below waits on it.
    std::thread later([&] {
        for (int i = 0; i < 3; ++i) answers[i] = second.NotifyPrimary(messages[i], 5000) ? 1 : 0;
    });
    QElapsedTimer clock;
    clock.start();
    while (answers[2] < 0 && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    later.join();
    EXPECT_EQ(answers[0], 1);
    EXPECT_EQ(answers[1], 1);
    // The message one byte over kMaxMessage makes NotifyPrimary return false, and it never reaches
    // messageReceived.
    EXPECT_EQ(answers[2], 0);
    // The two accepted messages arrive byte for byte and in order, the three NUL bytes included.
    EXPECT_EQ(received, (QList<QByteArray>{messages[0], messages[1]}));
    // Messages do not also count as activations.
    EXPECT_EQ(activations, 0);
}

TEST(SingleInstanceTest, NoAnswerWhenNobodyListens) {
    QTemporaryDir dir;
    // Nothing holds the lock in this fresh folder, so there is no listener and NotifyPrimary
    // returns false. The 500 ms bounds the wait.
    EXPECT_FALSE(SingleInstance(dir.path()).NotifyPrimary(500));
}

TEST(SingleInstanceTest, ReleasedLockCanBeTakenAgain) {
    QTemporaryDir dir;
    {
        SingleInstance first(dir.path());
        ASSERT_TRUE(first.TryBecomePrimary());
    }
    SingleInstance next(dir.path());
    EXPECT_TRUE(next.TryBecomePrimary());
    EXPECT_TRUE(QFileInfo::exists(next.socketPath()));
}

TEST(SingleInstanceTest, AFolderWithoutRoomForTheLockDoesNotStopTheStart) {
    QTemporaryDir dir;
    // A file where the folder should be: no lock file can be made there.
    const QString blocked = dir.filePath(QStringLiteral("not-a-folder"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain file stands where the folder should be, yet TryBecomePrimary still returns true, so
    // the program starts rather than refusing to run.
    SingleInstance instance(blocked);
    EXPECT_TRUE(instance.TryBecomePrimary());
}

// The folder of the socket and the lock: only a real folder of this user
// that nobody else may enter is used.
TEST(SingleInstanceTest, OnlyAPrivateFolderOfOurOwnIsUsed) {
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours"));
    // ours is a real private folder, used as the target of the link case.
    ASSERT_EQ(::mkdir(QFile::encodeName(ours).constData(), 0700), 0);
    const struct {
        const char* name;
        // make prepares the entry at the case's path. Each case has its own name, so the cases do
        // not disturb one another.
        std::function<void(const QString&)> make;
        const char* problem;  // empty: the folder may be used
    } cases[] = {
        {"missing", [](const QString&) {}, ""},
        {"private", [](const QString& p) { ::mkdir(QFile::encodeName(p).constData(), 0700); }, ""},
        {"open to all",
         [](const QString& p) {
             ::mkdir(QFile::encodeName(p).constData(), 0700);
             ::chmod(QFile::encodeName(p).constData(), 0777);
         },
         "may be entered by other users (mode 0777, not 0700)"},
        {"readable by the group",
         [](const QString& p) {
             ::mkdir(QFile::encodeName(p).constData(), 0700);
             ::chmod(QFile::encodeName(p).constData(), 0750);
         },
         "(mode 0750, not 0700)"},
        {"a link to a private folder", [&](const QString& p) { QFile::link(ours, p); }, "is a symbolic link"},
        {"a file",
         [](const QString& p) {
             QFile f(p);
             (void)f.open(QIODevice::WriteOnly);
         },
         "is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        c.make(path);
        const QString problem = SingleInstance::CheckPrivateFolder(path);
        // An empty problem means the folder is usable. The missing case then shows that
        // CheckPrivateFolder creates it, since the entry must afterwards be a directory with mode
        // 0700.
        if (*c.problem == '\0') {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        } else {
            // Each problem begins with the full path, so the message names the folder that was
            // refused.
            EXPECT_TRUE(problem.startsWith(path)) << problem.toStdString();
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << problem.toStdString();
        }
    }
}

// Without a runtime folder the socket lives in the temporary folder, which
// every user shares. A folder of that name planted by someone else (or a
// link) is refused: the program runs on its own and nothing of it lands
// there.
TEST(SingleInstanceTest, APlantedFolderInTheTemporaryFolderIsNotUsed) {
    QTemporaryDir tmp;
    // The environment is saved so it can be restored at the end. A null QByteArray marks a
    // variable that was not set.
    const QByteArray savedTmp = qgetenv("TMPDIR"), savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    // The fallback folder expected under TMPDIR: corvane- followed by the effective uid.
    const QString folder = tmp.path() + QStringLiteral("/corvane-%1").arg(::geteuid());
    const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
    ASSERT_EQ(::mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
    // Each foreign case makes the folder, sets its mode, then hands it to uid 65534. chown fails
    // without root, and make then returns false.
    const auto foreign = [&](mode_t mode) {
        return [&, mode]() {
            ::mkdir(QFile::encodeName(folder).constData(), 0700);
            ::chmod(QFile::encodeName(folder).constData(), mode);
            return ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0;
        };
    };
    const struct {
        const char* name;
        std::function<bool()> make;  // false: cannot be made here
        const char* problem;
    } cases[] = {
        {"another user's, open to all", foreign(0777), "is owned by another user (uid 65534)"},
        {"another user's, private", foreign(0700), "is owned by another user (uid 65534)"},
        {"a link", [&] { return QFile::link(elsewhere, folder); }, "is a symbolic link"},
        {"missing", [] { return true; }, ""},
    };
    // Set when a case could not be made, so the test ends as skipped instead of passing silently.
    bool notRoot = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left at folder, whether a link (removed as a file) or a
        // real folder.
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        if (!c.make()) {
            notRoot = true;
            continue;
        }
        SingleInstance instance;
        // The instance still becomes primary when the folder is refused; problem() carries the
        // reason instead.
        EXPECT_TRUE(instance.TryBecomePrimary());
        EXPECT_TRUE(instance.problem().contains(QLatin1String(c.problem))) << instance.problem().toStdString();
        if (*c.problem != '\0') {
            EXPECT_TRUE(instance.problem().startsWith(folder));
            // Nothing may be created in the refused folder, or through the link in elsewhere.
            EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
            EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        } else {
            EXPECT_EQ(instance.socketPath(), folder + QStringLiteral("/Corvane_Software"));
            EXPECT_TRUE(QFileInfo::exists(instance.socketPath()));
        }
    }
    // Restores TMPDIR and XDG_RUNTIME_DIR, unsetting any that were unset before, so later tests
    // see the original environment.
    for (const auto& [name, value] : {std::pair{"TMPDIR", savedTmp}, std::pair{"XDG_RUNTIME_DIR", savedRuntime}}) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // The skip comes after the environment is restored, because GTEST_SKIP returns from the test
    // at once.
    if (notRoot) GTEST_SKIP() << "the folders of another user need root to make (chown); the other cases passed";
}

}  // namespace
}  // namespace corvane
