#pragma once
// Program tests: each test gets a private home (documents, settings) and
// runtime folder, so that the program's data folder and its single-instance
// socket are its own, for the test process and for the programs it starts.

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane::test {

class PrivateHomeTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME"),
               savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    void SetUp() override {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime().toUtf8());
    }
    void TearDown() override {
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    }
    QString runtime() const { return home.path() + QStringLiteral("/run"); }
    QString dataFolder() const { return home.path() + QStringLiteral("/Documents/Teskel/Corvane/"); }

    // The environment of a program started by the test: the same home and
    // runtime folder, drawn offscreen.
    QProcessEnvironment ChildEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
};

}  // namespace corvane::test
