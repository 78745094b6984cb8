// The design and the output choices between starts, File > Recent
// Watermarks and the question of File > Close, driven through the main
// window and the program as a user meets them.
#include "app/recent_designs.h"
#include "app/session_store.h"
#include "editors/ui/text_editor.h"
#include "layers/design_file.h"
#include "layers/layer_test_util.h"
#include "media/media_check.h"
#include "options/ui/options_dialog.h"
#include "output/ui/output_window.h"
#include "shell/main_window.h"
#include "shell/program.h"
#include "shell/ui/private_home.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/window_test_util.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace corvane {
namespace {

using test::BoxCatcher;
using test::StandInDialog;

// Pastes the words raw between quotes, so they must hold no quote or backslash; TextDesign("A")
// gives {"version": 1, "layers": [{"kind": "text", "Lines": ["A"]}]}.
QByteArray TextDesign(const char* words) {
    return QByteArrayLiteral(R"({"version": 1, "layers": [{"kind": "text", "Lines": [")") + words +
           QByteArrayLiteral(R"("]}]})");
}

// The words of the design's first text layer, as the session file holds them.
bool HoldsWords(const Design& design, const char* words) {
    // A substring test on DesignFingerprint's bytes, not a walk through the layers.
    return DesignFingerprint(design).contains(QByteArray(words));
}

// The program on a data folder of its own.
class SessionProgramTest : public test::PrivateHomeTest {
protected:
    // The file name is joined straight onto dataFolder(), with no separator added.
    QString sessionFile() const { return dataFolder() + QLatin1String(kSessionFileName); }
    // Design files go in the home folder, apart from the data folder that holds the session.
    QString designFile(const char* name) const { return home.path() + QLatin1Char('/') + QLatin1String(name); }

    // The program as the user ends it: the window closes.
    static void Exit(Program& program) {
        // Shown first, so that close acts on a visible window as a user's exit would.
        program.Form1->show();
        program.Form1->close();
    }
};

// The first Program lives only inside the braces, so it is destroyed before the next one reads
// what it left behind.
TEST_F(SessionProgramTest, TheDesignAndTheOutputChoicesComeBackAfterARestart) {
    BoxCatcher boxes;
    // Taken before the exit and compared after the restart, and again after the options dialog's
    // Cancel.
    QByteArray outputLeft;
    {
        Program program;
        ASSERT_TRUE(program.Create(DefaultMediaRequirements()));
        TForm1& form = *program.Form1;
        test::WriteFile(designFile("opened.json"), TextDesign("Opened from a file"));
        ASSERT_TRUE(form.OpenDesignFile(designFile("opened.json")));
        // Kept at once: a crash now would lose nothing.
        {
            Design onDisk;
            // A second SessionStore on the same folder reads what the live program wrote.
            // Restore's result is ignored: only the words matter here.
            SessionStore(program.shell.DataFolder).Restore(onDisk);
            EXPECT_TRUE(HoldsWords(onDisk, "Opened from a file"));
        }
        // The effect dialog changes the live design and closes.
        StandInDialog effects([&] { program.design.EffectSettings.Blur = 4; });
        form.effect_form = &effects;
        form.EFFECT_BUTTONClick();

        // The output window left at MP4, beside the sources.
        TOutPut_form& output = *program.OutPut_form;
        output.ComboBox_format->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is sent by hand to reach whatever listens for it.
        emit output.ComboBox_format->activated(2);
        output.RadioButton1->setChecked(true);
        outputLeft = output.ProfileState();
        Exit(program);
    }
    Program next;
    ASSERT_TRUE(next.Create(DefaultMediaRequirements()));
    EXPECT_TRUE(HoldsWords(next.design, "Opened from a file"));
    EXPECT_EQ(next.design.EffectSettings.Blur, 4);
    EXPECT_EQ(next.OutPut_form->ProfileState(), outputLeft);
    EXPECT_EQ(next.OutPut_form->ComboBox_format->currentIndex(), 2);
    EXPECT_TRUE(next.OutPut_form->RadioButton1->isChecked());
    // The blur came after the file: the design is not kept in a file now.
    EXPECT_TRUE(next.Form1->DesignUnsaved());
    // No message box came up in either run.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();

    // The options' Default puts the output choices back to the defaults,
    // and Cancel back to what they were.
    Toption_form& options = *next.option_form;
    options.show();
    // Default applies to the output window at once, before OK or Cancel.
    QTest::mouseClick(options.RESETALL_BUTTON, Qt::LeftButton);
    EXPECT_EQ(next.OutPut_form->ComboBox_format->currentIndex(), 0);
    EXPECT_TRUE(next.OutPut_form->RadioButton2->isChecked());
    QTest::mouseClick(options.CANCEL_BUTTON, Qt::LeftButton);
    EXPECT_EQ(next.OutPut_form->ProfileState(), outputLeft);
    options.show();
    QTest::mouseClick(options.RESETALL_BUTTON, Qt::LeftButton);
    // OK keeps the defaults, so a third start reads MP4 as no longer chosen.
    QTest::mouseClick(options.OK_BUTTON, Qt::LeftButton);
    Program third;
    ASSERT_TRUE(third.Create(DefaultMediaRequirements()));
    EXPECT_EQ(third.OutPut_form->ComboBox_format->currentIndex(), 0);
}

TEST_F(SessionProgramTest, EachEditorStepIsKeptWhileTheEditorIsOpen) {
    Program program;
    ASSERT_TRUE(program.Create(DefaultMediaRequirements()));
    TADD_TEXT_Form& editor = *program.ADD_TEXT_Form;
    // Begin, then a direct change to the live design, then Checkpoint: the same order the editor
    // follows for one step.
    editor.History().Begin();
    {
        Design typed;
        QString error;
        ASSERT_TRUE(ParseDesign(TextDesign("Typed in the editor"), QString(), typed, &error));
        // The lock is held only while the layers are swapped and is released at the end of the
        // block, before Checkpoint.
        std::lock_guard lock(program.design.Mutex);
        program.design.LayerList = std::move(typed.LayerList);
    }
    editor.History().Checkpoint();
    // Polls for up to 3 s, so the test holds whether the session is written at once or later.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Design onDisk;
            SessionStore(program.shell.DataFolder).Restore(onDisk);
            return HoldsWords(onDisk, "Typed in the editor");
        },
        3000));
}

TEST_F(SessionProgramTest, ADamagedSessionStartsEmptyAndSaysSoInTheLogOnly) {
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    // The layer array is left open, so the session cannot be parsed.
    test::WriteFile(sessionFile(), "{\"version\": 1, \"layers\": [");
    BoxCatcher boxes;
    Program program;
    ASSERT_TRUE(program.Create(DefaultMediaRequirements()));
    EXPECT_TRUE(DesignIsBlank(program.design));
    EXPECT_TRUE(program.Form1->logText->toPlainText().contains(QStringLiteral("could not be read")))
        << program.Form1->logText->toPlainText().toStdString();
    // The unreadable session is kept under its own name rather than lost.
    EXPECT_TRUE(QFile::exists(dataFolder() + QLatin1String(kDamagedSessionFileName)));
    // Lets any queued message box come up before the check that none did.
    QTest::qWait(50);
    EXPECT_TRUE(boxes.titles.isEmpty());
    // The next exit keeps the (empty) design over it.
    Exit(program);
    Design onDisk;
    // The exit wrote the empty design over the damaged file, so the next read restores it cleanly.
    EXPECT_EQ(SessionStore(dataFolder()).Restore(onDisk).Result, SessionRestore::Outcome::Restored);
}

// Waits for a condition while a child runs; false when it ended first or
// the time ran out.
bool WaitWhileRunning(QProcess& p, const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        // Checked before the state, so a condition that is already met wins even when the child
        // has just ended.
        if (done()) return true;
        // The child has ended: one last check, so output it left before ending still counts.
        if (p.state() == QProcess::NotRunning) return done();
        // Sleeps up to 50 ms but wakes early if the child ends; with 30000 ms that is about 600
        // rounds.
        p.waitForFinished(50);
    }
    return done();
}

TEST_F(SessionProgramTest, TheRealProgramRestoresUnlessADesignIsGiven) {
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    const struct {
        const char* name;
        QByteArray session;
        QStringList arguments;
        const char* expectedWords;  // in the session file once the program runs
        const char* stderrPart;
    } cases[] = {
        {"a design on the command line wins", TextDesign("From the last session"),
         {QStringLiteral("--design"), designFile("given.json")}, "From the command line", ""},
        {"a damaged session", "not a design at all", {}, nullptr, "could not be read"},
    };
    test::WriteFile(designFile("given.json"), TextDesign("From the command line"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(sessionFile(), c.session);
        // A damaged copy left by an earlier case or run would otherwise pass the check at the end
        // of the loop.
        QFile::remove(dataFolder() + QLatin1String(kDamagedSessionFileName));
        QProcess p;
        p.setProcessEnvironment(ChildEnvironment());
        // The program is run from the folder named by CORVANE_BIN_DIR.
        p.start(qEnvironmentVariable("CORVANE_BIN_DIR") + QStringLiteral("/corvane"), c.arguments);
        ASSERT_TRUE(p.waitForStarted(5000));
        QByteArray err;
        const bool reached = WaitWhileRunning(
            p,
            [&] {
                // readAllStandardError drains what it returns, so each poll adds to err rather
                // than replacing it.
                err += p.readAllStandardError();
                if (c.expectedWords) {
                    QFile f(sessionFile());
                    return f.open(QIODevice::ReadOnly) && f.readAll().contains(c.expectedWords);
                }
                return err.contains(c.stderrPart);
            },
            30000);
        // Neither case may end the program: restoring or failing to restore leaves it running.
        EXPECT_EQ(p.state(), QProcess::Running) << "the program ended: " << err.toStdString();
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished(5000);
        EXPECT_TRUE(reached) << err.toStdString();
        if (!c.expectedWords) {
            EXPECT_TRUE(QFile::exists(dataFolder() + QLatin1String(kDamagedSessionFileName)));
        }
    }
}

// The main window alone, on a data folder of its own.
class SessionWindowTest : public ::testing::Test, protected test::MainWindowParts {
protected:
    // What the save dialog returns; empty stands for a cancelled dialog.
    QString chosenSave;

    void SetUp() override {
        UseDataFolderInHome();
        // An open dialog is always cancelled here; a save returns chosenSave.
        form.ChooseDesignFile = [this](bool save) { return save ? chosenSave : QString(); };
        form.show();
    }
    QString path(const char* name) const { return home.path() + QLatin1Char('/') + QLatin1String(name); }
};

// Answers the Save / Discard / Cancel question with `answer`, noting it.
class SaveQuestionAnswerer {
public:
    // Every 5 ms it looks at the active modal widget. Only a box named SaveQuestion is noted and
    // answered, and other boxes are left as they are.
    explicit SaveQuestionAnswerer(QMessageBox::StandardButton answer) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("SaveQuestion")) return;
            texts << box->text();
            // If the box has no button for the answer, nothing is clicked and the box stays open.
            if (QAbstractButton* b = box->button(answer)) b->click();
        });
        timer_.start();
    }
    QStringList texts;

private:
    QTimer timer_;
};

TEST_F(SessionWindowTest, FileCloseAsksBeforeDroppingAnUnsavedDesign) {
    const struct {
        const char* name;
        QMessageBox::StandardButton answer;
        const char* saveAs;  // what the save dialog returns; null for cancelled
        bool closes;
        bool designKept;     // on screen and in the session afterwards
    } cases[] = {
        {"Save", QMessageBox::Save, "kept.json", true, true},
        {"Save, then the file dialog is cancelled", QMessageBox::Save, nullptr, false, true},
        {"Discard", QMessageBox::Discard, nullptr, true, false},
        {"Cancel", QMessageBox::Cancel, nullptr, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.show();
        // Cleared so that each case starts with the flag false.
        shell.Closing = false;
        {
            QString error;
            std::lock_guard lock(design.Mutex);
            // Words of each case's own: a design kept in no file.
            ASSERT_TRUE(ParseDesign(TextDesign(c.name), QString(), design, &error));
        }
        chosenSave = c.saveAs ? path(c.saveAs) : QString();
        SaveQuestionAnswerer answer(c.answer);
        form.Close2->trigger();
        ASSERT_EQ(answer.texts.size(), 1);
        EXPECT_TRUE(answer.texts[0].contains(QStringLiteral("Save the watermark first?")));
        // A close shows as the window being hidden.
        EXPECT_EQ(!form.isVisible(), c.closes);
        EXPECT_EQ(HoldsWords(design, c.name), c.designKept);
        if (c.saveAs) {
            Design saved;
            QString error;
            ASSERT_TRUE(LoadDesignFile(path(c.saveAs), saved, &error)) << error.toStdString();
            EXPECT_TRUE(HoldsWords(saved, c.name));
            // The saved file now heads the recent list.
            EXPECT_EQ(ReadRecentDesigns(shell.Setup()).value(0), path(c.saveAs));
            // Kept in a file now: closing again does not ask.
            form.show();
            // Cancel would keep the window open, so a hidden window afterwards shows that no
            // question came.
            SaveQuestionAnswerer again(QMessageBox::Cancel);
            form.Close2->trigger();
            EXPECT_TRUE(again.texts.isEmpty());
            EXPECT_FALSE(form.isVisible());
            QFile::remove(path(c.saveAs));
        }
        if (c.closes) {
            Design session;
            SessionStore(shell.DataFolder).Restore(session);
            EXPECT_EQ(HoldsWords(session, c.name), c.designKept);
        }
        std::lock_guard lock(design.Mutex);
        // Cleared so the next case starts from a blank design.
        design.Clear();
    }
    // Nothing on screen: nothing to ask.
    form.show();
    SaveQuestionAnswerer none(QMessageBox::Cancel);
    form.Close2->trigger();
    EXPECT_TRUE(none.texts.isEmpty());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SessionWindowTest, RecentWatermarksListsOpenedAndSavedDesigns) {
    BoxCatcher boxes;
    EXPECT_EQ(form.recentDesignsMenu->title(), QStringLiteral("&Recent Watermarks"));
    EXPECT_EQ(form.recentDesignsMenu->accessibleName(), QStringLiteral("Recent Watermarks"));
    // Right under Save Watermark As, before Close.
    const QList<QAction*> items = form.fileMenu->actions();
    // indexOf gives -1 when the menu is missing, so the check for more than zero also makes at - 1
    // a valid index.
    const auto at = items.indexOf(form.recentDesignsMenu->menuAction());
    ASSERT_GT(at, 0);
    EXPECT_EQ(items[at - 1], form.saveDesignAction);
    EXPECT_EQ(form.Close2->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(form.saveDesignAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));

    emit form.recentDesignsMenu->aboutToShow();
    ASSERT_EQ(form.recentDesignsMenu->actions().size(), 1);
    // With no recent files, the menu holds one disabled entry.
    EXPECT_FALSE(form.recentDesignsMenu->actions()[0]->isEnabled());  // "No recent watermarks"

    test::WriteFile(path("a.json"), TextDesign("A"));
    test::WriteFile(path("b.json"), TextDesign("B"));
    ASSERT_TRUE(form.OpenDesignFile(path("a.json")));
    ASSERT_TRUE(form.OpenDesignFile(path("b.json")));
    ASSERT_TRUE(form.SaveDesignFile(path("c.json")));
    // Opened in the order a, b, save to c, a again: the list runs newest first and holds a once,
    // so it reads a, c, b.
    ASSERT_TRUE(form.OpenDesignFile(path("a.json")));
    emit form.recentDesignsMenu->aboutToShow();
    QStringList captions;
    for (QAction* a : form.recentDesignsMenu->actions()) captions << a->text();
    const auto caption = [&](int i, const char* name) {
        return RecentDesignCaption(i, home.path() + QLatin1Char('/') + QLatin1String(name));
    };
    EXPECT_EQ(captions, (QStringList{caption(0, "a.json"), caption(1, "c.json"), caption(2, "b.json")}));
    // The caption starts with an accelerator: "&1" for the first entry.
    EXPECT_TRUE(captions[0].startsWith(QStringLiteral("&1 a.json ("))) << captions[0].toStdString();
    // A screen reader hears the plain words, in the File menu and in the list.
    const auto accessibleNames = [](QMenu* menu) {
        QStringList names;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; list && i < list->childCount(); ++i) {
            // Separators are skipped; every other child must be a menu item.
            if (list->child(i)->role() == QAccessible::Separator) continue;
            EXPECT_EQ(list->child(i)->role(), QAccessible::MenuItem);
            names << list->child(i)->text(QAccessible::Name);
        }
        return names;
    };
    EXPECT_TRUE(accessibleNames(form.fileMenu).contains(QStringLiteral("Recent Watermarks")));
    // The spoken name drops the ampersand and shows the folder with native separators.
    EXPECT_EQ(accessibleNames(form.recentDesignsMenu).value(0),
              QStringLiteral("1 a.json (") + QDir::toNativeSeparators(home.path()) + QLatin1Char(')'));

    // Picking one opens it.
    form.recentDesignsMenu->actions()[2]->trigger();
    EXPECT_TRUE(HoldsWords(design, "B"));
    EXPECT_TRUE(boxes.texts.isEmpty());

    // A file that is gone is taken off with a word.
    ASSERT_TRUE(QFile::remove(path("c.json")));
    emit form.recentDesignsMenu->aboutToShow();
    QAction* gone = form.recentDesignsMenu->actions()[2];  // b, a, c
    EXPECT_EQ(gone->text(), caption(2, "c.json"));
    gone->trigger();
    // The Tips box names the missing file with native separators, the design stays B, and c leaves
    // the list.
    ASSERT_EQ(boxes.titles, QStringList{QStringLiteral("Tips")});
    EXPECT_TRUE(boxes.texts[0].contains(QDir::toNativeSeparators(path("c.json")))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(HoldsWords(design, "B"));
    EXPECT_EQ(ReadRecentDesigns(shell.Setup()), (QStringList{path("b.json"), path("a.json")}));
}

}  // namespace
}  // namespace corvane
