#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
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
    std::thread later([&] { answered = second.NotifyPrimary(5000) ? 1 : 0; });
    QElapsedTimer clock;
    clock.start();
    while (answered < 0 && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    later.join();
    EXPECT_EQ(answered, 1);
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
    std::atomic<int> answers[3] = {-1, -1, -1};
    SingleInstance second(dir.path());
    std::thread later([&] {
        for (int i = 0; i < 3; ++i) answers[i] = second.NotifyPrimary(messages[i], 5000) ? 1 : 0;
    });
    QElapsedTimer clock;
    clock.start();
    while (answers[2] < 0 && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    later.join();
    EXPECT_EQ(answers[0], 1);
    EXPECT_EQ(answers[1], 1);
    EXPECT_EQ(answers[2], 0);
    EXPECT_EQ(received, (QList<QByteArray>{messages[0], messages[1]}));
    EXPECT_EQ(activations, 0);
}

TEST(SingleInstanceTest, NoAnswerWhenNobodyListens) {
    QTemporaryDir dir;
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
    SingleInstance instance(blocked);
    EXPECT_TRUE(instance.TryBecomePrimary());
}

}  // namespace
}  // namespace corvane
