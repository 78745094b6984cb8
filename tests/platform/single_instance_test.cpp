#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

}  // namespace
}  // namespace corvane
