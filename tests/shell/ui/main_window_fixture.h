#pragma once
// A main window on its own, with what it needs around it, shown, with its
// data folder in a scratch folder: the fixture of the tests that drive it.

#include "media/ff_decoder.h"
#include "shell/main_window.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane::test {

class ShownMainWindow : public ::testing::Test {
protected:
    QTemporaryDir home;
    ShellState shell;
    Jobs jobs;
    FFDecoder decoder;
    Design design;
    TForm1 form{shell, jobs, decoder, design};

    void SetUp() override {
        shell.DataFolder = home.path() + QLatin1Char('/');
        form.show();
    }
};

}  // namespace corvane::test
