// The run as the main window starts and follows it: RUN with its question,
// the tray's picture, hint and menu while the output window runs, and a
// batch with a shortened and a broken file that ends without waiting on
// anyone.
#include "shell/main_window.h"
#include "app/probe.h"
#include "fixtures/media_fixtures.h"
#include "layers/design.h"
#include "media/ff_decoder.h"
#include "media/encoder_test_util.h"
#include "media/ff_encoder.h"
#include "output/fake_system_actions.h"
#include "output/silent_wave.h"
#include "output/ui/message_catcher.h"
#include "output/ui/output_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSet>

namespace corvane {
namespace {

using test::MessageCatcher;
using test::WaitFor;

class RunFromMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::FreshTestFolder("run_from_main_window");
        for (const char* sub : {"data", "program", "out"}) ASSERT_TRUE(QDir().mkpath(dir_ + QLatin1String(sub)));
        shell.DataFolder = dir_ + QStringLiteral("data/");
        shell.ProgramFolder = dir_ + QStringLiteral("program/");
        shell.Setup().WriteString(kSetupSection, QStringLiteral("OutputDIR"), dir_ + QStringLiteral("out/"));
        shell.Setup().WriteInteger(kSetupSection, QStringLiteral("ThreadMode"), 1);
        shell.Setup().WriteBool(kSetupSection, QStringLiteral("Sound"), false);
        // The output window was made before the settings named the folder:
        // it is chosen as a user would, so that no run writes elsewhere.
        output.ChooseFolder = [this](const QString&) { return dir_ + QStringLiteral("out/"); };
        output.browse_buttonClick();
        AttachOutputWindow(form, output);
        form.StopPreview = [this] { ++previewStops; };
        form.show();
    }
    void TearDown() override {
        catcher.answers.assign(4, QMessageBox::Yes);
        if (output.isVisible()) output.close();
    }
    void AddJobs(int n) {
        FFDecoder probe;
        for (int i = 0; i < n; ++i) {
            TList_item job = ProbeFile(probe, test::Fixture(QStringLiteral("h264_aac.mp4"))).value_or(TList_item{});
            job.FileName = dir_ + QStringLiteral("clip%1.mp4").arg(i);
            QFile::copy(test::Fixture(QStringLiteral("h264_aac.mp4")), job.FileName);
            jobs.JobList.push_back(job);
        }
    }

    QString dir_;
    ShellState shell;
    Jobs jobs;
    FFDecoder decoder;
    Design design;
    FFEncoder encoder;
    SilentWaveGenerator silent;
    test::FakeSystemActions system;
    MessageCatcher catcher;
    TForm1 form{shell, jobs, decoder, design};
    TOutPut_form output{shell, jobs, design, encoder, silent, system};
    int previewStops = 0;
};

TEST_F(RunFromMainWindow, RunAsksWhenThereIsNothingToDraw) {
    form.RUN_Button->setEnabled(true);
    const struct {
        const char* what;
        bool withEffect;
        QMessageBox::StandardButton answer;
        int questions;
        bool opens;
    } cases[] = {
        {"no design, the user goes back", false, QMessageBox::Cancel, 1, false},
        {"no design, convert anyway", false, QMessageBox::Ok, 1, true},
        {"a design: no question", true, QMessageBox::Ok, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        design.EffectSettings.Brightness = c.withEffect ? 30 : 0;
        catcher.texts.clear();
        catcher.answers = {c.answer};
        previewStops = 0;
        bool opened = false;
        // The window runs modally: once it is up, look at it and close it.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &output, [&] {
            if (!output.WindowPrimed() || !output.isVisible()) return;
            opened = output.isModal();
            output.close();
        });
        watch.start(10);
        QTest::mouseClick(form.RUN_Button, Qt::LeftButton, {}, form.RUN_Button->rect().center());
        watch.stop();
        EXPECT_EQ(catcher.texts.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(catcher.texts[0], QStringLiteral("No any changes, if you just would like to convert video format, "
                                                       "please click \"Ok\".\nIf you would like to add watermark to "
                                                       "your video, please click \"Cancel\" to back to main interface."));
        }
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(previewStops, c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(encoder.ThreadPriority(), 1);
        }
    }
}

TEST_F(RunFromMainWindow, TheTrayFollowsTheRunAndItsMenuPausesAndExits) {
    AddJobs(2);
    design.EffectSettings.Brightness = 30;
    output.show();
    ASSERT_TRUE(WaitFor([&] { return output.WindowPrimed(); }, 5000));

    // The picture and hint the run reports.
    emit output.trayProgress(4, QStringLiteral("Current Clip [1/2]: x\nElapsed time:00:00:03\nRemaining time:00:00:05\n42 % Processed"));
    EXPECT_EQ(form.TrayIcon1->icon().cacheKey(), form.Tray_icon.at(4).cacheKey());
    EXPECT_TRUE(form.TrayIcon1->toolTip().endsWith(QStringLiteral("\n42 % Processed")));

    form.FFLogger1Log(QStringLiteral("a line of an earlier run"));
    QTest::mouseClick(output.run_button, Qt::LeftButton, {}, output.run_button->rect().center());
    ASSERT_TRUE(encoder.IsWorking());
    EXPECT_FALSE(form.logText->toPlainText().contains(QStringLiteral("earlier run")));
    EXPECT_EQ(form.Pause1->text(), QStringLiteral("Pause"));
    form.Pause1->trigger();
    EXPECT_EQ(output.run().state(), BatchRun::State::Paused);
    EXPECT_EQ(form.Pause1->text(), QStringLiteral("Resume"));
    EXPECT_TRUE(output.run_button->isVisible());
    form.Pause1->trigger();
    EXPECT_EQ(output.run().state(), BatchRun::State::Running);
    EXPECT_EQ(form.Pause1->text(), QStringLiteral("Pause"));

    // Exit, answered No: the run goes on where it was (paused here, so that
    // it cannot end while the test looks).
    output.pauseClick();
    catcher.answers = {QMessageBox::No};
    form.Exit2->trigger();
    ASSERT_EQ(catcher.texts.size(), 1);
    EXPECT_EQ(catcher.titles[0], QStringLiteral("Warning"));
    EXPECT_TRUE(output.isVisible());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(encoder.IsWorking());
    EXPECT_EQ(output.run().state(), BatchRun::State::Paused);

    // Background: minimised (no tray host offscreen), restored by Open Window.
    ASSERT_TRUE(output.back_button->isEnabled());
    QTest::mouseClick(output.back_button, Qt::LeftButton, {}, output.back_button->rect().center());
    EXPECT_TRUE(output.isMinimized());
    form.OpenWindow1->trigger();
    EXPECT_FALSE(output.isMinimized());

    // Exit, answered Yes: the run stops and both windows close.
    catcher.answers = {QMessageBox::Yes};
    form.Exit2->trigger();
    EXPECT_FALSE(encoder.IsWorking());
    EXPECT_EQ(encoder.TaskCount(), 0);
    EXPECT_FALSE(output.isVisible());
    EXPECT_FALSE(form.isVisible());
}

// One good file, one whose source ends early, one that cannot be decoded:
// nothing asks anything while the run goes on. Each row reads out its
// state, and only the completion message, with the summary line, comes
// once the run and its log are complete.
TEST_F(RunFromMainWindow, ABatchWithADamagedAndAFailingFileNeverWaits) {
    FFDecoder probe;
    TList_item good = ProbeFile(probe, test::Fixture(QStringLiteral("h264_aac.mp4"))).value_or(TList_item{});
    good.FileName = dir_ + QStringLiteral("good.mp4");
    ASSERT_TRUE(QFile::copy(test::Fixture(QStringLiteral("h264_aac.mp4")), good.FileName));
    std::optional<TList_item> cut = ProbeFile(probe, test::EncoderFixture(QStringLiteral("cut_faststart.mp4")));
    ASSERT_TRUE(cut.has_value());
    // The header of an AVI opens, its first video chunk is damaged.
    TList_item broken = ProbeFile(probe, test::Fixture(QStringLiteral("mpeg4_mp3.avi"))).value_or(TList_item{});
    broken.FileName = test::Fixture(QStringLiteral("truncated.avi"));
    broken.AudioChannels = -1;
    broken.AudioCodec.clear();
    jobs.JobList = {good, *cut, broken};
    design.EffectSettings.Brightness = 20;
    ASSERT_EQ(form.AfterDoneIndex(), static_cast<int>(kAfterDoneOpenDestinationFolder));

    const auto rowName = [this](int row) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form.jobListView);
        return list->child(row)->text(QAccessible::Name);
    };
    QSet<QString> seen;
    QObject::connect(&output.run(), &BatchRun::fileStateChanged, &form, [&](int) {
        for (int i = 0; i < 3; ++i) seen << rowName(i).section(QStringLiteral(", "), 1).section(QLatin1Char(' '), 0, 0);
    });
    const QString log = RunLogPath(shell.DataFolder, QDate::currentDate());
    QStringList finishedAtBox;
    catcher.onBox = [&](const QString&) {
        finishedAtBox << ((output.run().state() == BatchRun::State::Finished ||
                           output.run().state() == BatchRun::State::Stopped) && !encoder.IsWorking() &&
                                  QFile::exists(log)
                              ? QStringLiteral("after the run")
                              : QStringLiteral("during the run"));
    };
    output.show();
    ASSERT_TRUE(WaitFor([&] { return output.WindowPrimed(); }, 5000));
    output.ComboBox_format->setCurrentIndex(2);  // MP4: every video frame is decoded
    output.ComboBox_formatChange();
    QTest::mouseClick(output.run_button, Qt::LeftButton, {}, output.run_button->rect().center());
    ASSERT_TRUE(WaitFor([&] { return !output.isVisible(); }));

    EXPECT_EQ(finishedAtBox, QStringList{QStringLiteral("after the run")});
    EXPECT_EQ(catcher.texts,
              QStringList{QStringLiteral("Watermarking process has finished!\n1 converted, 1 incomplete, 1 failed")});
    EXPECT_TRUE(seen.contains(QStringLiteral("Waiting")));
    // (A clip this short may end before its first progress report, so
    // "Converting" is not always seen here.)
    EXPECT_EQ(rowName(0), good.DisplayName + QStringLiteral(", Done"));
    EXPECT_TRUE(rowName(1).startsWith(cut->DisplayName + QStringLiteral(", Done, incomplete: The source '")))
        << rowName(1).toStdString();
    EXPECT_TRUE(rowName(2).startsWith(broken.DisplayName + QStringLiteral(", Failed: "))) << rowName(2).toStdString();
    EXPECT_GT(rowName(2).size(), (broken.DisplayName + QStringLiteral(", Failed: ")).size());
    // A file failed: no After Done action.
    EXPECT_TRUE(system.calls.isEmpty()) << system.calls.join(QLatin1Char(',')).toStdString();

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 19) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Run started ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": 1 converted, 1 incomplete, 1 failed")));
    const QString out = dir_ + QStringLiteral("out/");
    const QString options = output.run().Files()[0].Options;
    EXPECT_TRUE(options.contains(QStringLiteral("-b:v "))) << options.toStdString();
    const QStringList first = lines.mid(1, 5);
    EXPECT_EQ(first, (QStringList{QStringLiteral("  source:  ") + good.FileName,
                                  QStringLiteral("  output:  ") + output.run().Files()[0].Output,
                                  QStringLiteral("  result:  Done"), first.value(3), QStringLiteral("  options:") + options}));
    EXPECT_TRUE(first.value(3).startsWith(QStringLiteral("  times:   ")));
    EXPECT_EQ(output.run().Files()[0].Output, out + QStringLiteral("good_(new).mp4"));
    EXPECT_FALSE(first.value(3).contains(QStringLiteral(" - "))) << first.value(3).toStdString();
    EXPECT_EQ(lines[8], QStringLiteral("  result:  Done, incomplete"));
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("  reason:  The source '") + cut->FileName)) << lines[9].toStdString();
    EXPECT_EQ(lines[12], QStringLiteral("  source:  ") + broken.FileName);
    EXPECT_EQ(lines[14], QStringLiteral("  result:  Failed"));
    EXPECT_TRUE(lines[15].startsWith(QStringLiteral("  reason:  "))) << lines[15].toStdString();
}

}  // namespace
}  // namespace corvane
