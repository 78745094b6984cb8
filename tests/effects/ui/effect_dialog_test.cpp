/*
 * Drives the effects dialog with real input from Qt's test tools, namely mouse clicks, knob drags
 * in small moves, keys, the wheel and accessibility actions, then reads the effect settings back
 * from the shared Design under its mutex. The fixture owns the Design, the job list, a decoder and
 * an EffectProcessor, and the dialog is built over references to all four, with ShowTip replaced
 * so that messages are collected in tips instead of shown. Make builds the dialog, UseClip chooses
 * the video, and Open fills in whichever of the two is still missing before showing the dialog, so
 * a test needing another clip or data file calls those first. In the cases below a drag of dx
 * pixels moves a knob's value by dx: the effect knob runs from 108 to 524 and the position knob
 * starts at 38.
 */
#include "effects/effect_dialog_logic.h"
#include "effects/effects.h"
#include "effects/old_film.h"
#include "effects/ui/effect_dialog.h"
#include "fixtures/media_fixtures.h"
#include "fixtures/tab_walk.h"
#include "media/ff_decoder.h"
#include "platform/folders.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QWheelEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace corvane::test {
namespace {

// Three passes of the event loop let posted events, and events posted while those are handled, run
// before the checks that follow.
void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class EffectDialogTest : public ::testing::Test {
protected:
    // The dialog edits this design's EffectSettings; every read from the tests goes through
    // design.Mutex, as Values does.
    Design design;
    Jobs jobs;
    FFDecoder decoder;
    std::unique_ptr<EffectProcessor> effects;
    std::unique_ptr<Teffect_form> dialog;
    // Messages the dialog would have shown, in order, so a test can check that one was given
    // exactly once.
    QStringList tips;

    // The clip the build copies into the programs' data folder.
    static QString BuiltClip() {
        return ProgramDataFolder(qEnvironmentVariable("CORVANE_BIN_DIR")) + QStringLiteral("oldfilm.dat");
    }
    // The EffectProcessor must exist before the dialog, which holds a reference to it; members are
    // destroyed in reverse order of declaration, so dialog, declared after effects, goes first.
    void Make(const QString& clip = BuiltClip()) {
        effects = std::make_unique<EffectProcessor>(7, clip);
        dialog = std::make_unique<Teffect_form>(design, jobs, decoder, *effects);
        // Settle runs after the hook is set, so messages raised while the dialog starts, such as a
        // missing clip, land in tips.
        dialog->ShowTip = [this](const QString& t) { tips << t; };
        Settle();
    }
    // With no duration the file is probed by a separate decoder, leaving the dialog's own decoder
    // untouched; passing any duration, even 0, sets it without probing.
    void UseClip(const char* name, std::optional<int64_t> duration = std::nullopt) {
        TList_item item;
        item.FileName = Fixture(QLatin1String(name));
        if (duration) {
            item.Duration = *duration;
        } else {
            FFDecoder probe;
            probe.Open(item.FileName);
            item.Duration = probe.Container().durationUs;
        }
        // The dialog works on a single job, the first in the list.
        jobs.JobList = {item};
        jobs.CurrentJob = 0;
    }
    // Open may run again after OK or Cancel hid the dialog; it then reuses the same dialog and job
    // and only shows it again.
    void Open() {
        if (!dialog) Make();
        if (jobs.JobList.empty()) UseClip("h264_aac.mp4");
        dialog->show();
        Settle();
    }
    void TearDown() override {
        if (dialog) dialog->hide();
    }
    static void Click(QWidget* w) {
        // A click on a hidden or disabled widget would pass unnoticed, so this is checked first; a
        // failed check returns only from Click, and the test goes on.
        ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
    // Drags a knob by dx pixels, moving in steps of at most 20.
    static void Drag(TKnobSlider* knob, int dx, std::function<void()> whileHeld = {}) {
        // The press x follows the value's distance from the minimum, so the drag starts on the
        // knob wherever it stands.
        QPoint at(knob->value() - knob->minimum() + 6, 7);
        QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, at);
        // Moves go in steps of at most 20 until exactly dx is covered: 90 goes as 20, 20, 20, 20,
        // 10, and -208 as ten steps of -20 and one of -8; a dx of 0 makes no move.
        for (int moved = 0; moved != dx;) {
            const int step = std::clamp(dx - moved, -20, 20);
            moved += step;
            QTest::mouseMove(knob, at + QPoint(moved, 0));
        }
        // whileHeld runs after the last move and before the release, while the knob is still
        // pressed.
        if (whileHeld) whileHeld();
        QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, at + QPoint(dx, 0));
    }
    EffectValues Values() {
        // The settings are copied under the lock, so the copy is not taken while another thread
        // writes them.
        std::lock_guard lock(design.Mutex);
        return design.EffectSettings;
    }
};

TEST_F(EffectDialogTest, OpeningShowsTheFirstFrameInBothPreviews) {
    Open();
    EXPECT_TRUE(tips.isEmpty()) << tips.join(QLatin1Char('|')).toStdString();
    // The preview frame is 320 by 240 and both previews show it unchanged.
    EXPECT_EQ(dialog->PreviewFrame().size(), QSize(320, 240));
    EXPECT_EQ(dialog->Image32->frame(), dialog->PreviewFrame());
    EXPECT_EQ(dialog->Image->frame(), dialog->PreviewFrame());  // no effect set
    EXPECT_EQ(dialog->SelectedEffect(), 0);
    // The selected effect's own button is disabled, which is how the dialog marks Brightness as
    // chosen.
    EXPECT_FALSE(dialog->effectButtons[0]->isEnabled());
    EXPECT_TRUE(dialog->effectButtons[1]->isEnabled());
    // 316 is the middle of the 108 to 524 run, where Brightness is zero; the position knob starts
    // at 38.
    EXPECT_EQ(dialog->EJD_BUTTON->value(), 316);
    EXPECT_EQ(dialog->JD_Button->value(), 38);
    EXPECT_TRUE(dialog->Play_Button->isVisible());
}

TEST_F(EffectDialogTest, ValueKnobScalesAndTheirEnds) {
    Open();
    // Brightness has its zero in the middle, so 208 pixels either way reach 255 or -255; Mosaic,
    // Blur and Noise start at the left end, so 416 pixels cross the whole run.
    struct Case {
        int button;
        int dx;  // from the effect's zero position
        int32_t EffectValues::*field;
        int value;
    } cases[] = {
        {0, 208, &EffectValues::Brightness, 255},   // fully right
        {0, -208, &EffectValues::Brightness, -255}, // fully left
        {1, 104, &EffectValues::Contrast, 128},
        {3, 83, &EffectValues::Mosaic, 20},
        {4, 416, &EffectValues::Blur, 10},
        {7, 416, &EffectValues::Noise, 255},
    };
    for (const auto& c : cases) {
        if (dialog->SelectedEffect() != c.button) Click(dialog->effectButtons[static_cast<size_t>(c.button)]);
        // Reset puts the knob at the selected effect's zero position, so each drag is measured
        // from there.
        Click(dialog->RESET_BUTTON);
        Drag(dialog->EJD_BUTTON, c.dx);
        EXPECT_EQ(Values().*c.field, c.value) << c.button << " " << c.dx;
        // The number beside the knob must show the same value as the setting.
        EXPECT_EQ(dialog->valueLabel->text(), QString::number(c.value));
    }
    // Choosing Mosaic again after setting it to 20 places the knob from the value.
    Click(dialog->effectButtons[3]);
    Click(dialog->RESET_BUTTON);
    Drag(dialog->EJD_BUTTON, 83);
    // Switching away and back makes the dialog place the knob again from the stored value 20; it
    // lands where the drag left it, 108 + 83 = 191.
    Click(dialog->effectButtons[0]);
    Click(dialog->effectButtons[3]);
    EXPECT_EQ(dialog->EJD_BUTTON->value(), 191);
    EXPECT_EQ(dialog->valueLabel->text(), QStringLiteral("20"));
    // The right-hand preview shows the effect.
    EXPECT_NE(dialog->Image->frame(), dialog->Image32->frame());
}

// Keys and the wheel move the knob as a drag does: the knob, the setting and
// the number beside it always agree.
TEST_F(EffectDialogTest, KeysAndWheelOnTheValueKnobSetTheEffect) {
    Open();
    struct Case {
        const char* what;
        int button;
        int key;         // 0: one wheel notch up instead
        int left;        // where the knob ends, from the effect's zero position
        int32_t EffectValues::*field;
        std::optional<int> value;  // none: the value the knob's place gives
    } cases[] = {
        {"End", 0, Qt::Key_End, 524, &EffectValues::Brightness, 255},
        {"Home", 0, Qt::Key_Home, 108, &EffectValues::Brightness, -255},
        {"Right", 0, Qt::Key_Right, 317, &EffectValues::Brightness, std::nullopt},
        {"PageUp", 3, Qt::Key_PageUp, 118, &EffectValues::Mosaic, std::nullopt},
        {"End on Mosaic", 3, Qt::Key_End, 524, &EffectValues::Mosaic, std::nullopt},
        {"wheel, three notches", 0, 0, 319, &EffectValues::Brightness, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (dialog->SelectedEffect() != c.button) Click(dialog->effectButtons[static_cast<size_t>(c.button)]);
        Click(dialog->RESET_BUTTON);
        TKnobSlider* knob = dialog->EJD_BUTTON;
        // Home and End go to the ends of the run, 108 and 524; Right moves one step, 316 to 317;
        // PageUp moves Mosaic from 108 to 118.
        if (c.key) {
            QTest::keyClick(knob, static_cast<Qt::Key>(c.key));
        } else {
            // An angle delta of 360 is three notches of 120, which move the knob three steps, 316
            // to 319.
            QWheelEvent wheel(QPointF(10, 7), QPointF(knob->mapToGlobal(QPoint(10, 7))), QPoint(), QPoint(0, 360),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(knob, &wheel);
        }
        EXPECT_EQ(knob->value(), c.left);
        // With no value given, the setting must match what EffectValueAtLeft makes of the knob's
        // place, so knob and setting agree.
        const int expected = c.value.value_or(EffectValueAtLeft(c.button, c.left));
        EXPECT_EQ(Values().*c.field, expected);
        // Each case must change the setting, or the checks could pass with nothing set.
        EXPECT_NE(expected, 0);
        EXPECT_EQ(dialog->valueLabel->text(), QString::number(expected));
    }
}

TEST_F(EffectDialogTest, ResetClearsTheSelectedEffectAndResetAllEverything) {
    Open();
    Click(dialog->effectButtons[7]);  // Noise
    Drag(dialog->EJD_BUTTON, 100);
    Click(dialog->effectButtons[3]);  // Mosaic
    Drag(dialog->EJD_BUTTON, 40);
    Click(dialog->Image_sp1);
    Click(dialog->Image_cz1);
    EXPECT_EQ(Values().Mirror, 1);
    EXPECT_TRUE(dialog->Image_sp2->isVisible());
    // Reselecting Noise and pressing Reset clears Noise alone; Mosaic keeps its value and the knob
    // goes to Noise's zero at the left end, 108.
    Click(dialog->effectButtons[7]);
    Click(dialog->RESET_BUTTON);
    EXPECT_EQ(Values().Noise, 0);
    EXPECT_NE(Values().Mosaic, 0);
    EXPECT_EQ(dialog->EJD_BUTTON->value(), 108);
    Click(dialog->RESETALL_BUTTON);
    EXPECT_EQ(Values(), EffectValues{});
    // Each toggle is a pair of buttons with one shown per state, sp1 or sp2 for Mirror and cz1 or
    // cz2 for Flip; Reset All brings both back to their off halves.
    EXPECT_TRUE(dialog->Image_sp1->isVisible());
    EXPECT_FALSE(dialog->Image_sp2->isVisible());
    EXPECT_TRUE(dialog->Image_cz1->isVisible());
    EXPECT_FALSE(dialog->Image_cz2->isVisible());
}

TEST_F(EffectDialogTest, MirrorAndFlipTogetherTurnThePreview) {
    Open();
    Click(dialog->Image_sp1);
    Click(dialog->Image_cz1);
    // Mirroring both ways turns the picture by half a turn; both sides are converted to RGB32, so
    // format alone cannot make them differ.
    const QImage turned = dialog->PreviewFrame().mirrored(true, true).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(dialog->Image->frame().convertToFormat(QImage::Format_RGB32), turned);
    // Clicking the shown on half, sp2, turns Mirror off while Flip stays on.
    Click(dialog->Image_sp2);
    EXPECT_EQ(Values().Mirror, 0);
    EXPECT_EQ(Values().Flip, 1);
}

TEST_F(EffectDialogTest, CancelRestoresAndOkKeeps) {
    struct Case {
        bool ok;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        {
            // The starting settings are written under the lock before each opening; Cancel must
            // return to these.
            std::lock_guard lock(design.Mutex);
            design.EffectSettings = EffectValues{};
            design.EffectSettings.Blur = 2;
        }
        Open();
        ASSERT_EQ(dialog->SelectedEffect(), 0);  // each opening starts on Brightness
        Drag(dialog->EJD_BUTTON, 50);
        // Button 8 is the old-film effect; a 416-pixel drag takes it to its top value, 10.
        Click(dialog->effectButtons[8]);
        Drag(dialog->EJD_BUTTON, 416);
        Click(dialog->Image_sp1);
        ASSERT_EQ(Values().OldFilm, 10);
        EXPECT_EQ(effects->ScratchLines().size(), 10u);  // rebuilt as the knob reached 10
        Click(c.ok ? dialog->OK_BUTTON : dialog->CANCEL_BUTTON);
        EXPECT_FALSE(dialog->isVisible());
        const EffectValues v = Values();
        // Blur was set before opening and left alone, so it stays 2 after OK and after Cancel.
        EXPECT_EQ(v.Blur, 2) << c.ok;
        EXPECT_EQ(v.OldFilm, c.ok ? 10 : 0);
        EXPECT_EQ(v.Mirror, c.ok ? 1 : 0);
        // Brightness came from the 50-pixel drag, so it is nonzero only when OK kept the changes.
        EXPECT_EQ(v.Brightness != 0, c.ok);
    }
}

// Each change is one step (a whole drag one step) that undo and redo put
// back exactly, the knob, its number and the toggles following.
TEST_F(EffectDialogTest, UndoAndRedoRestoreTheSettingsExactly) {
    const struct {
        const char* change;
        std::function<void()> run;
    } cases[] = {
        {"a value knob drag in several moves", [&] { Drag(dialog->EJD_BUTTON, 90); }},
        {"a press on the knob's groove", [&] { QTest::mouseClick(dialog->EJD_BUTTON, Qt::LeftButton, {}, {30, 7}); }},
        {"a key on the knob", [&] { QTest::keyClick(dialog->EJD_BUTTON, Qt::Key_PageDown); }},
        {"Reset", [&] { Click(dialog->RESET_BUTTON); }},
        {"Reset All", [&] { Click(dialog->RESETALL_BUTTON); }},
        {"Mirror", [&] { Click(dialog->Image_sp1); }},
        {"Flip off", [&] { Click(dialog->Image_cz2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        {
            std::lock_guard lock(design.Mutex);
            design.EffectSettings = EffectValues{};
            design.EffectSettings.Brightness = 40;
            design.EffectSettings.Flip = 1;
        }
        Open();
        // Keyboard shortcuts reach only the active window, so the test waits until the dialog is
        // active before pressing Ctrl+Z.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        EXPECT_FALSE(dialog->undoButton->isEnabled());
        const EffectValues before = Values();
        c.run();
        Settle();
        const EffectValues after = Values();
        ASSERT_NE(after, before);
        EXPECT_TRUE(dialog->undoButton->isEnabled());
        EXPECT_FALSE(dialog->redoButton->isEnabled());
        // One change, even a drag made of several moves, must leave exactly one entry on the
        // history stack.
        EXPECT_EQ(dialog->History().Stack().count(), 1);

        // Ctrl+Z undoes; Ctrl+Shift+Z, Ctrl+Y and the Undo button are checked below as the other
        // ways in.
        QTest::keyClick(dialog.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Values(), before);
        EXPECT_EQ(dialog->valueLabel->text(), QStringLiteral("40"));
        // After undo the knob stands where Brightness 40 puts it, and the Flip toggle shows its on
        // half again.
        EXPECT_EQ(dialog->EJD_BUTTON->value(), EffectLeftForValue(0, 40));
        EXPECT_TRUE(dialog->Image_cz2->isVisible());
        EXPECT_FALSE(dialog->undoButton->isEnabled());
        EXPECT_TRUE(dialog->redoButton->isEnabled());
        QTest::keyClick(dialog.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(Values(), after);
        Click(dialog->undoButton);
        EXPECT_EQ(Values(), before);
        QTest::keyClick(dialog.get(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Values(), after);
        EXPECT_EQ(dialog->valueLabel->text(), QString::number(after.Brightness));
        EXPECT_EQ(dialog->Image_sp2->isVisible(), after.Mirror != 0);
        // Cancel goes back to the opening whatever was undone or redone.
        Click(dialog->CANCEL_BUTTON);
        EXPECT_EQ(Values(), before);
    }
}

TEST_F(EffectDialogTest, EnterIsOkAndEscIsCancel) {
    const struct {
        int key;
        bool kept;
    } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Escape, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        {
            std::lock_guard lock(design.Mutex);
            design.EffectSettings = EffectValues{};
        }
        Open();
        Click(dialog->Image_sp1);
        // Focus is put on the knob so the key reaches it first; Return, Enter and Escape must
        // still close the dialog from there.
        dialog->EJD_BUTTON->setFocus();
        QTest::keyClick(dialog->EJD_BUTTON, static_cast<Qt::Key>(c.key));
        Settle();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(Values().Mirror, c.kept ? 1 : 0);
    }
}

// Tab reads the dialog by rows, reaching every enabled control once, and
// every control a user reaches has a name.
TEST_F(EffectDialogTest, TabReadsTheDialogByRowsAndEveryControlIsNamed) {
    Open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Only TQuenButton and slider children are checked: each needs an accessible name and must
    // take focus from Tab.
    for (QWidget* c : dialog->findChildren<QWidget*>()) {
        if (!qobject_cast<TQuenButton*>(c) && !qobject_cast<QAbstractSlider*>(c)) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << c->objectName().toStdString();
        EXPECT_TRUE(c->focusPolicy() & Qt::TabFocus) << c->objectName().toStdString();
    }
    const QStringList visited = TabWalk(dialog->JD_Button);
    // Brightness is the effect shown, so its button is off; Undo and Redo
    // have nothing to take yet.
    EXPECT_EQ(visited.join(QLatin1Char(' ')).toStdString(),
              "JD_Button Play_Button Stop_Button QuenButton1 QuenButton2 QuenButton3 QuenButton4 QuenButton5 "
              "QuenButton6 QuenButton7 QuenButton8 EJD_BUTTON Image_sp1 Image_cz1 RESET_BUTTON RESETALL_BUTTON "
              "OK_BUTTON CANCEL_BUTTON");
}

TEST_F(EffectDialogTest, DraggingWhilePlayingPausesAndResumes) {
    Open();
    Click(dialog->Play_Button);
    ASSERT_TRUE(dialog->Playing());
    for (TKnobSlider* knob : {dialog->EJD_BUTTON, dialog->JD_Button}) {
        bool pausedWhileHeld = false;
        // The check inside whileHeld sees the playing state while the mouse is still down.
        Drag(knob, 30, [&] { pausedWhileHeld = !dialog->Playing(); });
        EXPECT_TRUE(pausedWhileHeld) << knob->objectName().toStdString();
        EXPECT_TRUE(dialog->Playing()) << knob->objectName().toStdString();
    }
    // Playback moves the position knob along.
    Click(dialog->Stop_Button);
    // Stop sends the position knob back to its start, 38.
    EXPECT_EQ(dialog->JD_Button->value(), 38);
    Click(dialog->Play_Button);
    // Playing from the start must carry the knob past 60 within three seconds.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->JD_Button->value() > 60, 3000);
}

TEST_F(EffectDialogTest, SeekingNearTheEndFindsAFrame) {
    Open();
    Drag(dialog->JD_Button, 569);  // 607: the end of the video
    EXPECT_EQ(dialog->JD_Button->value(), 607);
    // Even at the far end the decoder must land on a frame, so the preview is not empty.
    EXPECT_GE(decoder.FramePosition(), 0);
    EXPECT_FALSE(dialog->PreviewFrame().isNull());
}

TEST_F(EffectDialogTest, AnUnknownDurationMovesTheKnobWithoutSeeking) {
    // A duration of 0 is given, so the file is not probed and the dialog sees no length.
    UseClip("h264_aac.mp4", 0);
    Open();
    ASSERT_TRUE(tips.isEmpty());
    const QImage first = dialog->PreviewFrame();
    Drag(dialog->JD_Button, 200);
    // The knob moves by 200 to 238, but the preview keeps the first frame because no seek is made.
    EXPECT_EQ(dialog->JD_Button->value(), 238);
    EXPECT_EQ(dialog->PreviewFrame(), first);
    Click(dialog->Play_Button);
    QTest::qWait(100);
    EXPECT_TRUE(dialog->Playing());
}

TEST_F(EffectDialogTest, AFileThatCannotBeOpenedGivesOneMessageAndCloses) {
    // A duration is given so UseClip does not probe the broken file itself.
    UseClip("truncated.mp4", 2000000);
    Open();
    // The dialog closes itself; the wait allows up to three seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 3000);
    EXPECT_EQ(tips, QStringList{QStringLiteral("Open File Error!")});
}

TEST_F(EffectDialogTest, AFileThatStopsDecodingStopsPlaybackWithOneMessage) {
    Open();
    Click(dialog->Play_Button);
    ASSERT_TRUE(dialog->Playing());
    decoder.Close();  // the video is gone from under the dialog
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->Playing(), 2000);
    // The extra 100 ms gives a second message the chance to appear before tips is checked.
    QTest::qWait(100);
    EXPECT_EQ(tips, QStringList{QStringLiteral("Open File Error!")});
    EXPECT_TRUE(dialog->Play_Button->isVisible());
    EXPECT_FALSE(dialog->Pause_Button->isVisible());
}

TEST_F(EffectDialogTest, AMissingClipIsReportedOnceAndTheDialogStillWorks) {
    Make(QStringLiteral("/nonexistent/oldfilm.dat"));
    // The message comes while the dialog is built, before it is shown, and Open does not repeat
    // it.
    EXPECT_EQ(tips, QStringList{QStringLiteral("Can not find required files, please reinstall!")});
    Open();
    EXPECT_EQ(tips.size(), 1);
    EXPECT_TRUE(dialog->isVisible());
    // Without the clip the old-film effect still takes a value and the effect preview still has a
    // frame.
    Click(dialog->effectButtons[8]);
    Drag(dialog->EJD_BUTTON, 100);
    EXPECT_GT(Values().OldFilm, 0);
    EXPECT_FALSE(dialog->Image->frame().isNull());
}

TEST_F(EffectDialogTest, ControlsHaveRolesAndNames) {
    Open();
    for (int i = 0; i < kDialogEffectCount; ++i) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(dialog->effectButtons[static_cast<size_t>(i)]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button);
        // Each effect button's name comes from DialogEffectName for its index.
        EXPECT_EQ(a->text(QAccessible::Name), QLatin1String(DialogEffectName(i)));
    }
    std::vector<std::pair<QWidget*, std::pair<QAccessible::Role, QString>>> cases{
        {dialog->OK_BUTTON, {QAccessible::Button, "Ok"}},
        {dialog->CANCEL_BUTTON, {QAccessible::Button, "Cancel"}},
        {dialog->RESET_BUTTON, {QAccessible::Button, "Reset"}},
        {dialog->RESETALL_BUTTON, {QAccessible::Button, "Reset All"}},
        {dialog->Image_sp1, {QAccessible::Button, "Mirror"}},
        {dialog->Image_cz1, {QAccessible::Button, "Flip"}},
        {dialog->EJD_BUTTON, {QAccessible::Slider, "Effect value"}},
        {dialog->JD_Button, {QAccessible::Slider, "Position"}},
        {dialog->Play_Button, {QAccessible::Button, "Play"}},
    };
    for (const auto& [w, expected] : cases) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), expected.first) << expected.second.toStdString();
        EXPECT_EQ(a->text(QAccessible::Name), expected.second);
    }
    // A screen reader presses a button through its action, as a click would.
    QAccessibleInterface* mirror = QAccessible::queryAccessibleInterface(dialog->Image_sp1);
    ASSERT_NE(mirror, nullptr);
    ASSERT_NE(mirror->actionInterface(), nullptr);
    // doAction with the press action must toggle Mirror as a mouse click on Image_sp1 does.
    mirror->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Values().Mirror, 1);
    EXPECT_TRUE(dialog->Image_sp2->isVisible());
}

}  // namespace
}  // namespace corvane::test

namespace corvane::test {
namespace {

// The dialog opens at its designed size; made larger, the two previews grow
// keeping their shape and the rows below keep their size.
TEST_F(EffectDialogTest, ThePreviewsGrowWithTheWindow) {
    Open();
    // 644 by 443 is both the opening size and the minimum.
    EXPECT_EQ(dialog->size(), QSize(644, 443));
    EXPECT_EQ(dialog->minimumSize(), QSize(644, 443));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    struct Case {
        QSize window;
        QRect original, effects, ok;
    } cases[] = {
        {{644, 443}, QRect(0, 0, 322, 240), QRect(324, 0, 320, 240), QRect(470, 410, 80, 26)},
        {{1288, 683}, QRect(0, 0, 644, 480), QRect(648, 0, 640, 480), QRect(470, 650, 80, 26)},
        // Only wider: the previews have no height to grow into.
        {{1288, 443}, QRect(0, 0, 322, 240), QRect(324, 0, 320, 240), QRect(470, 410, 80, 26)},
        {{644, 443}, QRect(0, 0, 322, 240), QRect(324, 0, 320, 240), QRect(470, 410, 80, 26)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        // Growing by 644 and 240 doubles both previews while OK moves down by the same 240 and
        // keeps x 470; the last case shrinks back and must restore the first layout.
        dialog->resize(c.window);
        Settle();
        EXPECT_EQ(dialog->Image32->geometry(), c.original);
        EXPECT_EQ(dialog->Image->geometry(), c.effects);
        EXPECT_EQ(dialog->OK_BUTTON->geometry(), c.ok);
        // The background is resized to the window each time.
        EXPECT_EQ(dialog->background().size(), c.window);
    }
}

}  // namespace
}  // namespace corvane::test
