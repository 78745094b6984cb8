// The main window's commands driven with the mouse: the editors and
// dialogs it opens, After Done, Open Output Folder, help, the tray, the
// snapshot menu and its tip window, designs opened from a file.
#include "shell/program.h"
#include "shell/main_window.h"
#include "shell/snapshot_tip.h"
#include "layers/design_file.h"
#include "layers/text_fields.h"
#include "media/ff_decoder.h"
#include "media/media_check.h"
#include "options/ui/options_dialog.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/window_test_util.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::BoxCatcher;
using test::WindowSystemActions;
using test::StandInDialog;

// Each test gets a fresh window whose data folder lies under the scratch folder and whose folder
// and file-manager requests go to `system`, so the tests read them back from `system.calls` and
// never reach the desktop.
class CommandsTest : public ::testing::Test, protected test::MainWindowParts {
protected:
    WindowSystemActions system;

    void SetUp() override {
        UseDataFolderInHome();
        // The program folder is taken from the build's environment and given a trailing slash, as
        // the data folder also ends in one.
        shell.ProgramFolder = qEnvironmentVariable("CORVANE_BIN_DIR") + QLatin1Char('/');
        // Set before `show()`, so that every command in the test already goes to the recorder.
        form.systemActions = &system;
        form.show();
    }
    // One job in the list, selected, as after an add.
    void AddJob() {
        jobs.JobList.push_back(test::PlainJob(home.path() + QStringLiteral("/clip.mp4")));
        // `AfterAdd` is called after the push so the window rebuilds its list from `JobList` and
        // selects the new job.
        form.AfterAdd();
    }
    // Returns by value; each call reads the settings afresh, so it shows what the window has just
    // written.
    IniSettings setup() const { return shell.Setup(); }
};

// Presses at the widget's centre, so the click lands inside any button, whatever its size.
void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }

bool Centred(const QWidget* w) {
    // The frame is centred once its size is known; before a window's first
    // showing only its client size is.
    const QRect screen = w->screen()->geometry();
    // For a 1920x1080 screen and an 800x600 window this gives (960-400, 540-300) = (560, 240).
    const auto centredFor = [&](QSize s) {
        return QPoint(screen.width() / 2 - s.width() / 2, screen.height() / 2 - s.height() / 2);
    };
    // Either size is accepted, because the window may be measured before or after its frame is
    // known.
    return w->pos() == centredFor(w->frameGeometry().size()) || w->pos() == centredFor(w->size());
}

// Six ways of opening the three editors are checked: each opens its editor once and modally,
// centred, with the main window hidden while the editor is open and shown and centred again
// afterwards.
TEST_F(CommandsTest, EditorsHideTheMainWindowWhileTheyAreOpen) {
    AddJob();
    bool mainVisibleDuring = true;
    bool centredDuring = false;
    StandInDialog* current = nullptr;
    const auto note = [&] {
        mainVisibleDuring = form.isVisible();
        centredDuring = Centred(current);
    };
    StandInDialog text(note), image(note), shape(note);
    form.ADD_TEXT_Form = &text;
    form.ADD_IMAGE_FORM = &image;
    form.ADD_SIGN_FORM = &shape;
    const struct {
        const char* how;
        StandInDialog* editor;
        std::function<void()> open;
    } cases[] = {
        {"Add Text button", &text, [&] { Click(form.ADD_TEXT_BUTTON); }},
        {"Add Image button", &image, [&] { Click(form.ADD_IMAGE_BUTTON); }},
        {"Add Sign button", &shape, [&] { Click(form.ADD_SIGN_BUTTON); }},
        {"Edit > Add Text", &text, [&] { form.AddText1->trigger(); }},
        {"Edit > Add Shape", &shape, [&] { form.AddShape1->trigger(); }},
        {"list menu > Add Image", &image, [&] { form.AddImage2->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Must be set before `open()`, since `note` checks whichever dialog `current` points at.
        current = c.editor;
        const int before = c.editor->shown;
        // Reset to true, so the check below fails if `note` never ran.
        mainVisibleDuring = true;
        c.open();
        EXPECT_EQ(c.editor->shown, before + 1);
        EXPECT_TRUE(c.editor->wasModal);
        EXPECT_FALSE(mainVisibleDuring);
        EXPECT_TRUE(centredDuring);
        EXPECT_TRUE(form.isVisible());  // back after the editor closed
        EXPECT_TRUE(Centred(&form));
    }
    // While the window closes, the editors stay shut.
    shell.Closing = true;
    // `text` was opened twice in the cases above, by the button and by Edit > Add Text; a count
    // still at 2 shows this call opened nothing.
    form.ADD_TEXT_BUTTONClick();
    EXPECT_EQ(text.shown, 2);
}

// The editors draw text fields with the selected job's values and the first
// recipient before anything was played; with no job selected only what needs
// none is filled.
TEST_F(CommandsTest, EditorsOpenWithTheSelectedJobsFieldValues) {
    // Four fields in one line, so one string shows which of them the editor could fill.
    const FieldText line(QStringLiteral("{file}|{index}|{recipient}|{date}"));
    QString seen;
    StandInDialog text([&] { seen = line.Fill(design.Fields, 0); });
    form.ADD_TEXT_Form = &text;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    struct Case {
        const char* what;
        int selected;
        QStringList recipients;
        QString expected;
    };
    // The file field is the base name without its extension, the index counts from 1, and with an
    // empty list the recipient falls back to "Recipient"; with no job selected, `{file}` and
    // `{index}` stay as written.
    const Case cases[] = {
        {"the second job", 1, {QStringLiteral("Zoë"), QStringLiteral("bob")}, QStringLiteral("second|2|Zoë|") + today},
        {"the first job, no list", 0, {}, QStringLiteral("first|1|Recipient|") + today},
        {"no job selected", -1, {}, QStringLiteral("{file}|{index}|Recipient|") + today},
    };
    // Both jobs are added once, before the loop; only the selection and the recipients change from
    // case to case.
    for (const char* name : {"first.mp4", "second.mp4"})
        jobs.JobList.push_back(test::PlainJob(home.path() + QLatin1Char('/') + QLatin1String(name)));
    for (const Case& c : cases) {
        jobs.CurrentJob = c.selected;
        shell.Recipients = c.recipients;
        seen.clear();
        form.ADD_TEXT_BUTTONClick();
        EXPECT_EQ(seen, c.expected) << c.what;
    }
}

TEST_F(CommandsTest, DialogsOpenModallyBesideTheMainWindow) {
    AddJob();
    bool mainVisibleDuring = false;
    StandInDialog effects([&] { mainVisibleDuring = form.isVisible(); }), options, output;
    form.effect_form = &effects;
    form.option_form = &options;
    form.OutPut_form = &output;
    Click(form.EFFECT_BUTTON);
    EXPECT_EQ(effects.shown, 1);
    EXPECT_TRUE(effects.wasModal);
    EXPECT_TRUE(mainVisibleDuring);
    Click(form.settingButton);
    form.Option1->trigger();
    // Two routes to the options dialog: the settings button and Option1.
    EXPECT_EQ(options.shown, 2);
    Click(form.RUN_Button);
    form.StartWatermarking1->trigger();
    form.Convertto1->trigger();
    // Three routes to the output dialog: the Run button and both menu items.
    EXPECT_EQ(output.shown, 3);
    EXPECT_TRUE(output.wasModal);

    QObject* asked = nullptr;
    // The update check is replaced by a lambda that records the sender, so the test sees which
    // menu item asked for it.
    form.CheckNow = [&](QObject* sender) { asked = sender; };
    form.CheckforUpgrades1->trigger();
    EXPECT_EQ(asked, form.CheckforUpgrades1);
}

TEST_F(CommandsTest, OpenOutputFolderAsksTheFileManager) {
    // The default folder below the data folder, opened whenever no usable chosen folder is set.
    const QString videos = shell.DataFolder + QStringLiteral("OutputVideo/");
    const QString chosen = home.path() + QStringLiteral("/chosen/");
    QDir().mkpath(chosen);
    // The parentheses in the name check that the shown path is passed as written.
    const QString written = chosen + QStringLiteral("clip_(new).mp4");
    const struct {
        const char* situation;
        QString outputDir;  // the setting; empty: not set
        QString lastOutput;
        bool createLast;
        bool selects;
        QStringList calls;
    } cases[] = {
        {"before any run", {}, {}, false, true, {"open:" + videos}},
        {"chosen folder", chosen, {}, false, true, {"open:" + chosen}},
        {"chosen folder gone", home.path() + "/gone", {}, false, true, {"open:" + videos}},
        {"after a run", chosen, written, true, true, {"show:" + written}},
        {"file deleted since", chosen, written, false, true, {"open:" + chosen}},
        {"no file manager selects", chosen, written, true, false, {"show:" + written, "open:" + home.path() + "/chosen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        // Removed each round, so every case starts without the default folder.
        QDir(videos).removeRecursively();  // made again when needed
        QFile::remove(written);
        // The last output file is only made on disk where the case needs it to exist; otherwise it
        // was removed just above.
        if (c.createLast) {
            QFile f(written);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Only non-empty settings are written, so the first case sees no setting at all and later
        // cases each overwrite it.
        if (!c.outputDir.isEmpty()) setup().WriteString(kSetupSection, QStringLiteral("OutputDIR"), c.outputDir);
        shell.LastOutputFile = c.lastOutput;
        // When selecting fails, the last case expects a second call that opens the file's folder,
        // without a trailing slash.
        system.fileManagerSelects = c.selects;
        system.calls.clear();
        Click(form.openOutputFolderButton);
        EXPECT_EQ(system.calls, c.calls);
    }
}

// Both the menu item and the run's close timer must hide the window, mark the program as closing
// and leave the timer stopped.
TEST_F(CommandsTest, CloseAndTheDelayedClose) {
    const struct {
        const char* how;
        std::function<void()> close;
    } cases[] = {
        {"File > Close", [&] { form.Close2->trigger(); }},
        {"the run's delayed close", [&] { form.Timer_close.start(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        shell.Closing = false;
        form.show();
        c.close();
        // The close may come after the timer fires or after queued events, so the test waits up to
        // three seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 3000));
        EXPECT_TRUE(shell.Closing);
        EXPECT_FALSE(form.Timer_close.isActive());
    }
}

// `OpenUrl` is replaced so that nothing opens; the test then reads the file it was given and
// checks that it is the installed guide.
TEST_F(CommandsTest, HelpOpensTheInstalledGuide) {
    QUrl opened;
    form.OpenUrl = [&](const QUrl& url) {
        opened = url;
        return true;
    };
    form.HelpContent1->trigger();
    ASSERT_TRUE(opened.isLocalFile());
    QFile guide(opened.toLocalFile());
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly)) << opened.toLocalFile().toStdString();
    EXPECT_TRUE(guide.readAll().contains("<title>Corvane"));
}

// Nothing on the desktop takes the address: the user learns what and where.
TEST_F(CommandsTest, AnAddressNothingOpensIsNamed) {
    QStringList tried;
    // Returns false, so every attempt to open an address fails.
    form.OpenUrl = [&](const QUrl& url) {
        tried << url.toString();
        return false;
    };
    const struct {
        QAction* item;
        const char* start;
    } cases[] = {
        {form.HelpContent1, "The user guide could not be opened. It is:\n/"},
        {form.Support1, "The mail program could not be opened. It is:\nmailto:"},
        {form.ProductPage1, "The product page could not be opened. It is:\nhttps://"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        tried.clear();
        // A new catcher in each round, so every case counts its own boxes from zero.
        BoxCatcher boxes;
        c.item->trigger();
        // Exactly one attempt and one box per item: the failure is reported without being tried
        // again.
        ASSERT_EQ(tried.size(), 1);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Tips")});
        EXPECT_TRUE(boxes.texts[0].startsWith(QLatin1String(c.start))) << boxes.texts[0].toStdString();
    }
}

// Checks minimising without a tray host, minimising into the tray when there is one, and coming
// back from both.
TEST_F(CommandsTest, TrayOnlyWhenATrayHostExists) {
    // No host: an ordinary minimise, the window stays reachable.
    form.TrayAvailable = [] { return false; };
    form.MinimiseToTray();
    // A short wait, so the minimise has taken effect before its state is read.
    QTest::qWait(20);
    EXPECT_TRUE(form.isMinimized());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.TrayIcon1->isVisible());
    form.OpenWindow1->trigger();
    EXPECT_FALSE(form.isMinimized());

    // With a host: the window goes into the tray, and comes back from it.
    form.TrayAvailable = [] { return true; };
    form.MinimiseToTray();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.TrayIcon1->isVisible());
    StandInDialog output;
    form.OutPut_form = &output;
    form.TrayIcon1DblClick();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.TrayIcon1->isVisible());
    // The window's own minimise button goes into the tray as well.
    form.showMinimized();
    QTest::qWait(50);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.TrayIcon1->isVisible());
    form.OpenWindow1->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isMinimized());
}

// Bmp1 and Jpeg1 act as a choice of one, and each choice is written to the "Snap" setting as its
// name.
TEST_F(CommandsTest, SnapshotMenuWritesItsSettings) {
    form.Bmp1->trigger();
    EXPECT_TRUE(form.Bmp1->isChecked());
    EXPECT_FALSE(form.Jpeg1->isChecked());
    EXPECT_EQ(setup().ReadString(kSetupSection, QStringLiteral("Snap"), {}), QStringLiteral("BMP"));
    form.Jpeg1->trigger();
    form.Jpeg1->trigger();  // choosing the checked one keeps it checked
    EXPECT_TRUE(form.Jpeg1->isChecked());
    EXPECT_FALSE(form.Bmp1->isChecked());
    EXPECT_EQ(setup().ReadString(kSetupSection, QStringLiteral("Snap"), {}), QStringLiteral("JPEG"));

    // The folder dialog starts at the stored folder; cancelling stores it again.
    const QString pictures = shell.DataFolder + QStringLiteral("OutputPicture/");
    QStringList starts;
    QString answer = home.path() + QStringLiteral("/shots");
    // Records each starting folder and returns `answer`; an empty answer stands for a cancelled
    // dialog.
    form.BrowseSnapshotFolder = [&](const QString& start) {
        starts << start;
        return answer;
    };
    form.Selectoutputfolder1->trigger();
    answer.clear();
    form.Selectoutputfolder1->trigger();
    // The second dialog starts at the folder stored by the first, and the cancel leaves that
    // folder stored.
    EXPECT_EQ(starts, (QStringList{pictures, home.path() + QStringLiteral("/shots")}));
    EXPECT_EQ(setup().ReadString(kSetupSection, QStringLiteral("SnapDIR"), {}), home.path() + QStringLiteral("/shots"));

    // Opening a stored folder that does not exist opens the default one, made again.
    form.Openoutputfolder1->trigger();
    // The stored "/shots" folder was never made on disk, so the command opens the default picture
    // folder and makes it first.
    EXPECT_EQ(system.calls, QStringList{QStringLiteral("open:") + pictures});
    EXPECT_TRUE(QFileInfo(pictures).isDir());
}

// Where nothing opens folders, the user is told where the folder is, never
// the desktop's error.
TEST_F(CommandsTest, AFolderThatCannotBeOpenedIsNamed) {
    // Every attempt to open or select fails, so both commands fall back to naming the folder in a
    // box.
    system.folderOpens = false;
    system.fileManagerSelects = false;
    const QString videos = home.path() + QStringLiteral("/videos/");
    setup().WriteString(kSetupSection, QStringLiteral("OutputDIR"), videos);
    QDir().mkpath(videos);
    const struct {
        const char* what;
        std::function<void()> open;
        QString folder;
    } cases[] = {
        {"Open Output Folder", [&] { Click(form.openOutputFolderButton); }, QDir::toNativeSeparators(videos)},
        {"the snapshot folder", [&] { form.Openoutputfolder1->trigger(); }, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoxCatcher boxes;
        c.open();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Tips")});
        EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("The folder could not be opened. It is:\n")))
            << boxes.texts[0].toStdString();
        // The part after the first line break is the folder that was named.
        const QString named = boxes.texts[0].section(QLatin1Char('\n'), 1);
        EXPECT_FALSE(named.isEmpty());
        // The snapshot case expects no particular folder, so for it only a non-empty name is
        // checked.
        if (!c.folder.isEmpty()) {
            EXPECT_EQ(named, c.folder);
        }
        // The folder named to the user, with separators converted back, is the one the window last
        // tried to open.
        EXPECT_EQ(system.calls.last(), QStringLiteral("open:") + QDir::fromNativeSeparators(named));
    }
}

// The tip window's check box writes "SnapTips" as "0" or "1" on every toggle, and OK hides the
// window.
TEST_F(CommandsTest, TipWindowCheckBoxWritesSnapTips) {
    TForm15 tip(shell);
    tip.show();
    // Pressing at x = 8 hits the box itself; the first click clears it, so it starts out checked.
    QTest::mouseClick(tip.showAgainCheck, Qt::LeftButton, {}, QPoint(8, tip.showAgainCheck->height() / 2));
    EXPECT_FALSE(tip.showAgainCheck->isChecked());
    EXPECT_EQ(setup().ReadString(kSetupSection, QStringLiteral("SnapTips"), {}), QStringLiteral("0"));
    QTest::mouseClick(tip.showAgainCheck, Qt::LeftButton, {}, QPoint(8, tip.showAgainCheck->height() / 2));
    EXPECT_EQ(setup().ReadString(kSetupSection, QStringLiteral("SnapTips"), {}), QStringLiteral("1"));
    Click(tip.okButton);
    EXPECT_FALSE(tip.isVisible());
}

TEST_F(CommandsTest, ABrokenDesignFileIsReportedAndChangesNothing) {
    const QString good = home.path() + QStringLiteral("/good.json");
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"version": 1, "layers": [{"kind": "text", "Lines": ["Kept"]}]})");
    }
    // A valid design is loaded first, so the test can show that a failed load leaves it untouched.
    ASSERT_TRUE(form.OpenDesignFile(good));
    // The design's JSON is kept as a snapshot to compare against after the failed load.
    const QByteArray before = DesignToJson(design, home.path());
    const QString broken = home.path() + QStringLiteral("/broken.json");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"version\": 1,\n \"layers\": [\n  {\"kind\": \"text\" \"Lines\": []}]}");
    }
    BoxCatcher boxes;
    EXPECT_FALSE(form.OpenDesignFile(broken));
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Tips")});
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("line 3, column"))) << boxes.texts[0].toStdString();
    EXPECT_EQ(DesignToJson(design, home.path()), before);

    // Saving into a folder that does not exist says so.
    EXPECT_FALSE(form.SaveDesignFile(home.path() + QStringLiteral("/no/such/folder/x.json")));
    // A second "Tips" box reports the failed save.
    EXPECT_EQ(boxes.titles.size(), 2);
}

// The program wires the After Done menu to the options dialog's list.
class ProgramCommandsTest : public ::testing::Test {
protected:
    // The whole program is built under a scratch HOME, and the real one is restored in TearDown.
    QTemporaryDir home;
    QByteArray savedHome = qgetenv("HOME");
    void SetUp() override { qputenv("HOME", home.path().toUtf8()); }
    void TearDown() override { qputenv("HOME", savedHome); }
};

// The six After Done actions and the options dialog's index stay in step both ways, with exactly
// one action checked.
TEST_F(ProgramCommandsTest, AfterDoneMenuAndOptionsListStayInStep) {
    Program program;
    ASSERT_TRUE(program.Create(DefaultMediaRequirements()));
    TForm1& form = *program.Form1;
    const QList<QAction*> items = form.AfterDoneGroup->actions();
    ASSERT_EQ(items.size(), 6);
    // A mixed order shows that each item sets its own index, not one derived from the item chosen
    // before it.
    for (int k : {5, 0, 3, 1, 4, 2}) {
        SCOPED_TRACE(k);
        items[k]->trigger();
        EXPECT_EQ(program.option_form->AfterDoneIndex(), k);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(items[i]->isChecked(), i == k);
    }
    // The list changed on its own side moves the check mark too.
    program.option_form->SetAfterDoneIndex(5);
    EXPECT_TRUE(form.ShutDown1->isChecked());
    EXPECT_FALSE(form.OpenDestinationFolder1->isChecked());
}

}  // namespace
}  // namespace corvane
