#pragma once
// A main window on its own, with what it needs around it, shown, with its
// data folder in a scratch folder: the fixture of the tests that drive it.

#include "media/ff_decoder.h"
#include "shell/main_window.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane::test {

// The main window and what it is made of, with a scratch folder for its
// files; fixtures that need more around the window hold these beside it.
struct MainWindowParts {
    QTemporaryDir home;
    ShellState shell;
    Jobs jobs;
    FFDecoder decoder;
    Design design;
    TForm1 form{shell, jobs, decoder, design};

    // The data folder as "data/" below the scratch folder, made on disk.
    void UseDataFolderInHome() {
        shell.DataFolder = home.path() + QStringLiteral("/data/");
        QDir().mkpath(shell.DataFolder);
    }
};

class ShownMainWindow : public ::testing::Test, protected MainWindowParts {
protected:
    void SetUp() override {
        shell.DataFolder = home.path() + QLatin1Char('/');
        form.show();
    }
};

}  // namespace corvane::test
