// The recipient list of the output window: loading, editing and clearing it
// in its dialog, the count the window shows, and a run that makes a copy of
// each file per recipient.
#include "output/ui/recipients_dialog.h"

#include "app/probe.h"
#include "fixtures/media_fixtures.h"
#include "layers/design.h"
#include "media/ff_decoder.h"
#include "media/ff_encoder.h"
#include "output/fake_system_actions.h"
#include "output/silent_wave.h"
#include "output/ui/message_catcher.h"
#include "output/ui/output_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <memory>

namespace corvane {
namespace {

using test::WaitFor;

// The folder is made under `CORVANE_TEST_TMP` on each call; `mkpath`'s result is not checked.
QString Scratch(const QString& name) {
    const QString dir = test::EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/recipients_dialog/");
    QDir().mkpath(dir);
    return dir + name;
}

// This reads the Name that accessibility tools receive, to compare it with the visible text and
// fixed names.
QString AccessibleName(QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); }

TEST(RecipientsDialog, LoadEditAndClearShowTheCount) {
    const QString csv = Scratch(QStringLiteral("people.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file has a quoted name that contains a comma, a blank line, and a line with a
        // semicolon and a UTF-8 "ë". The expected list keeps the first field of each non-blank
        // line, the quoted comma included, and the semicolon does not split a field.
        f.write("\"Doe, Ana\",ana@example.org\nbob,b@example.org\n\nZo\xC3\xAB;x\n");
    }
    // The dialog starts with one recipient, which gives the singular "1 recipient".
    RecipientsDialog dialog({QStringLiteral("kept")});
    QString chosen;
    // Load takes its path from `chosen` and does not ask for one. An empty `chosen` is treated as
    // nothing picked.
    dialog.ChooseFile = [&chosen] { return chosen; };
    dialog.show();
    EXPECT_EQ(dialog.Count->text(), QStringLiteral("1 recipient"));

    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList recipients;
        QString count;
    };
    // The steps run in order, and each one starts from the list the step before it left.
    const std::vector<Step> steps = {
        {"nothing chosen changes nothing", [&] { chosen.clear(); QTest::mouseClick(dialog.LoadButton, Qt::LeftButton); },
         {QStringLiteral("kept")}, QStringLiteral("1 recipient")},
        {"a CSV file replaces the list", [&] { chosen = csv; QTest::mouseClick(dialog.LoadButton, Qt::LeftButton); },
         {QStringLiteral("Doe, Ana"), QStringLiteral("bob"), QStringLiteral("Zoë;x")}, QStringLiteral("3 recipients")},
        {"typed lines: blanks and repeats left out",
         [&] {
             // Return comes before each typed line, so every entry goes on a line of its own after
             // the existing text. The two blanks and "  bob " (once trimmed, a repeat of bob) are
             // dropped, and only carol is added, giving 4.
             dialog.List->moveCursor(QTextCursor::End);
             for (const QString& line : {QString(), QString(), QStringLiteral("  bob "), QStringLiteral("carol")}) {
                 QTest::keyClick(dialog.List, Qt::Key_Return);
                 QTest::keyClicks(dialog.List, line);
             }
         },
         {QStringLiteral("Doe, Ana"), QStringLiteral("bob"), QStringLiteral("Zoë;x"), QStringLiteral("carol")},
         QStringLiteral("4 recipients")},
        {"a file that cannot be read says why and keeps the list",
         [&] { chosen = Scratch(QStringLiteral("missing.txt")); QTest::mouseClick(dialog.LoadButton, Qt::LeftButton); },
         {QStringLiteral("Doe, Ana"), QStringLiteral("bob"), QStringLiteral("Zoë;x"), QStringLiteral("carol")},
         QStringLiteral("Cannot read '") + Scratch(QStringLiteral("missing.txt"))},
        {"clear", [&] { QTest::mouseClick(dialog.ClearButton, Qt::LeftButton); }, {}, QStringLiteral("No recipients")},
    };
    // For the unreadable file, the count label shows an error that begins with "Cannot read '" and
    // the path, so the label is compared by prefix.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(dialog.Recipients(), step.recipients);
        EXPECT_TRUE(dialog.Count->text().startsWith(step.count)) << dialog.Count->text().toStdString();
        // The accessible name follows whatever the label shows, error text included.
        EXPECT_EQ(AccessibleName(dialog.Count), dialog.Count->text());
    }
    for (const auto& [widget, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {dialog.List, "Recipients"}, {dialog.LoadButton, "Load"}, {dialog.ClearButton, "Clear"},
             {dialog.OkButton, "OK"}, {dialog.CancelButton, "Cancel"}})
        EXPECT_EQ(AccessibleName(widget), QLatin1String(name));
}

// Each test gets a fresh folder with data, program and out subfolders. The sound file setting
// names a file the fixture never creates, and the window must report itself primed within 5 s.
class RecipientsInTheOutputWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::FreshTestFolder("recipients_window");
        // The folder from `FreshTestFolder` has subfolder names joined straight onto it, so it is
        // used as ending in a separator.
        for (const char* sub : {"data", "program", "out"}) ASSERT_TRUE(QDir().mkpath(dir_ + QLatin1String(sub)));
        shell.DataFolder = dir_ + QStringLiteral("data/");
        shell.ProgramFolder = dir_ + QStringLiteral("program/");
        shell.Setup().WriteString(kSetupSection, QStringLiteral("OutputDIR"), dir_ + QStringLiteral("out/"));
        shell.Setup().WriteString(kSetupSection, QStringLiteral("SoundFile"), dir_ + QStringLiteral("none.wav"));
        form = std::make_unique<TOutPut_form>(shell, jobs, design, encoder, silent, system);
        // It returns `kAfterDoneNoActions` each time it is called.
        form->AfterDoneIndex = [] { return kAfterDoneNoActions; };
        form->show();
        ASSERT_TRUE(WaitFor([this] { return form->WindowPrimed(); }, 5000));
    }
    void TearDown() override {
        // The window is closed before it is destroyed whenever it is still visible.
        if (form && form->isVisible()) form->close();
        form.reset();
    }
    // Opens the list with the button and lets `act` work in the dialog.
    void EditList(const std::function<void(RecipientsDialog&)>& act) {
        bool acted = false;
        // The zero-delay timer is queued before the click. The click opens the modal dialog, whose
        // own event loop then runs `act` inside it. `acted` shows that this happened, because a
        // failed `ASSERT_NE` only leaves the lambda.
        QTimer::singleShot(0, form.get(), [&] {
            auto* dialog = qobject_cast<RecipientsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            acted = true;
        });
        QTest::mouseClick(form->recipients_button, Qt::LeftButton);
        EXPECT_TRUE(acted);
    }
    QString dir_;
    ShellState shell;
    Jobs jobs;
    Design design;
    FFEncoder encoder;
    SilentWaveGenerator silent;
    test::FakeSystemActions system;
    test::MessageCatcher catcher;
    std::unique_ptr<TOutPut_form> form;
};

TEST_F(RecipientsInTheOutputWindow, TheListIsKeptOnOkOnlyAndShownAsACount) {
    // Only the number of jobs matters here; it sets the clip total shown in `Label20`.
    jobs.JobList.resize(3);
    EXPECT_EQ(form->size(), QSize(TOutPut_form::kClientWidth, TOutPut_form::kClientHeight));
    EXPECT_EQ(AccessibleName(form->recipients_button), QStringLiteral("Recipients"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->recipients_button)->role(), QAccessible::Button);
    // With no recipients the count label is blank, but its accessible name still reads "No
    // recipients".
    EXPECT_EQ(form->RecipientCount->text(), QString());
    EXPECT_EQ(AccessibleName(form->RecipientCount), QStringLiteral("No recipients"));

    EditList([](RecipientsDialog& d) {
        // The repeated "ana" is dropped on OK, which leaves two recipients.
        d.List->setPlainText(QStringLiteral("ana\nbob\nana\n"));
        QTest::mouseClick(d.OkButton, Qt::LeftButton);
    });
    EXPECT_EQ(shell.Recipients, (QStringList{QStringLiteral("ana"), QStringLiteral("bob")}));
    EXPECT_EQ(form->RecipientCount->text(), QStringLiteral("2 recipients"));
    // The clip total is jobs times recipients: 3 × 2 = 6.
    EXPECT_EQ(form->Label20->text(), QStringLiteral("Current Clip [1/6]: ")) << "three jobs, two copies each";
    EXPECT_EQ(AccessibleName(form->RecipientCount), QStringLiteral("2 recipients"));

    EditList([](RecipientsDialog& d) {
        // The reopened dialog shows the kept list one per line, with no trailing newline.
        EXPECT_EQ(d.List->toPlainText(), QStringLiteral("ana\nbob"));
        QTest::mouseClick(d.ClearButton, Qt::LeftButton);
        QTest::mouseClick(d.CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(shell.Recipients.size(), 2) << "Cancel keeps the list";

    EditList([](RecipientsDialog& d) {
        QTest::mouseClick(d.ClearButton, Qt::LeftButton);
        QTest::mouseClick(d.OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(shell.Recipients.isEmpty());
    EXPECT_EQ(form->RecipientCount->text(), QString());
    // Showing and clearing the count leaves the window at its fixed client size.
    EXPECT_EQ(form->size(), QSize(TOutPut_form::kClientWidth, TOutPut_form::kClientHeight));
}

// One file for two recipients: two outputs, a line each in the list of the
// run, and the list's button is off while the run goes.
TEST_F(RecipientsInTheOutputWindow, ARunMakesACopyPerRecipient) {
    FFDecoder decoder;
    std::optional<TList_item> job = ProbeFile(decoder, test::Fixture(QStringLiteral("h264_aac.mp4")));
    ASSERT_TRUE(job.has_value());
    jobs.JobList = {*job};
    shell.Recipients = {QStringLiteral("Ana Lima"), QStringLiteral("bob")};
    design.EffectSettings.Brightness = 20;
    // Closing and showing the window again makes it take up the new job and recipients, which
    // gives 1 job × 2 = 2 clips.
    form->close();
    form->show();
    ASSERT_TRUE(WaitFor([this] { return form->WindowPrimed(); }, 5000));
    EXPECT_EQ(form->Label20->text(), QStringLiteral("Current Clip [1/2]: "));
    QTest::mouseClick(form->run_button, Qt::LeftButton);
    EXPECT_FALSE(form->recipients_button->isEnabled());
    // The run is over when the window hides itself, which is allowed up to 120 s.
    ASSERT_TRUE(WaitFor([this] { return !form->isVisible(); }, 120000));
    ASSERT_EQ(form->FileStates->count(), 2);
    EXPECT_EQ(form->FileStates->item(0)->text(), QStringLiteral("h264_aac.mp4 for Ana Lima: Done"));
    EXPECT_EQ(form->FileStates->item(1)->text(), QStringLiteral("h264_aac.mp4 for bob: Done"));
    // `catcher` collects the message texts; only the single summary is expected.
    EXPECT_EQ(catcher.texts, QStringList{QStringLiteral("Watermarking process has finished!\n2 converted")});
    // Each output is named after the source with the recipient in parentheses and spaces turned
    // into underscores, with any extension. ffprobe must find a video stream in each one.
    for (const char* name : {"h264_aac_(Ana_Lima).*", "h264_aac_(bob).*"}) {
        const QStringList made = QDir(dir_ + QStringLiteral("out")).entryList({QLatin1String(name)}, QDir::Files);
        ASSERT_EQ(made.size(), 1) << name;
        EXPECT_FALSE(test::FFprobeStream(test::FFprobe(dir_ + QStringLiteral("out/") + made.front()),
                                         QStringLiteral("video"))
                         .isEmpty())
            << name;
    }
}

}  // namespace
}  // namespace corvane
