/*
 * These tests build a TForm1 over its own ShellState, Jobs, FFDecoder and Design, and check the
 * window as it first appears: title, sizes, menu captions and order, which commands start enabled
 * or visible, control geometry, shortcuts and tooltips. Further tests drive it from the keyboard:
 * Delete on a selected job, where Space goes depending on focus, Ctrl+Q, the Tab order and Enter
 * on a focused button. The close paths are covered through Close2 and the close timer, and log
 * lines are checked as they land in the hidden memo. A last test uses no window: RunHandler must
 * stop its handler at a failed settings write and show that write's message.
 */
#include "shell/main_window.h"
#include "widgets/window_base.h"
#include "media/ff_decoder.h"
#include "platform/ini_settings.h"
#include "shell/ui/window_test_util.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvane {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    ShellState shell;
    Jobs jobs;
    FFDecoder decoder;
    Design design;
    // The fields are declared so that shell, jobs, decoder and design are built before form,
    // because C++ constructs members top to bottom. Moving form above them would hand its
    // constructor members that are not yet constructed.
    TForm1 form{shell, jobs, decoder, design};
};

// Each action becomes one string, and a separator becomes "-". This lets a whole menu be compared
// against one list literal. A submenu appears by its action's text, which is why Tools lists
// "After Done".
QStringList Captions(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// The starting size is also the minimum. So resize(600, 400) is clamped back to 837x520, while the
// maximum stays unbounded and the maximize button is offered.
TEST_F(MainWindowTest, OpensAtItsOriginalSizeWhichIsAlsoTheSmallest) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Corvane"));
    form.show();
    EXPECT_EQ(form.size(), QSize(837, 520));
    EXPECT_EQ(form.minimumSize(), QSize(837, 520));
    EXPECT_EQ(form.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    // The menu bar spans the full 837-pixel width at the top, 22 pixels high, so controls below
    // start at y 24.
    EXPECT_EQ(form.mainMenuBar->geometry(), QRect(0, 0, 837, 22));
    form.resize(600, 400);
    EXPECT_EQ(form.size(), QSize(837, 520));
}

TEST_F(MainWindowTest, MenusCarryTheirItemsInOrder) {
    const struct {
        QMenu* menu;
        const char* title;
        QStringList items;
    } menus[] = {
        {form.fileMenu, "&File",
         {"Add Files", "Add Folder", "File Information", "Start Watermarking", "-", "Open Watermark...",
          "Save Watermark As...", "-", "Close"}},
        {form.editMenu, "&Edit", {"Remove", "Clear", "-", "Add Text", "Add Image", "Add Shape"}},
        {form.toolsMenu, "&Tools", {"Option", "After Done"}},
        {form.AfterDone1, "After Done",
         {"No Actions", "Exit", "Open Destination Folder", "Exit and Open Destination Folder", "Restart Computer",
          "Shut Down"}},
        {form.helpMenu, "&Help", {"Help Content", "Support", "Product Info", "Check Update", "About"}},
        {form.jobListMenu, "", {"Preview", "-", "Add Text", "Add Image", "Add Shape", "Convert to..."}},
        {form.snap_menu, "", {"JPEG", "BMP", "Select output folder", "Open output folder"}},
        {form.trayMenu, "", {"Open Window", "Pause", "Exit"}},
    };
    // SCOPED_TRACE labels each failure with the menu's title. The three context menus have empty
    // titles, so their traces are blank and are told apart by their items.
    for (const auto& m : menus) {
        SCOPED_TRACE(m.title);
        EXPECT_EQ(m.menu->title(), QLatin1String(m.title));
        EXPECT_EQ(Captions(m.menu), m.items);
    }
    QStringList bar;
    for (const QAction* a : form.mainMenuBar->actions()) bar << a->text();
    // Bar captions keep the '&' mnemonic marks, unlike the accessible names checked next.
    EXPECT_EQ(bar, (QStringList{"&File", "&Edit", "&Tools", "&Help"}));
    // A screen reader reads the words without the mnemonic's mark.
    QStringList names;
    for (const QMenu* m : {form.fileMenu, form.editMenu, form.toolsMenu, form.helpMenu}) names << m->accessibleName();
    EXPECT_EQ(names, (QStringList{"File", "Edit", "Tools", "Help"}));
    // Open Destination Folder is the preset After Done choice. Because the group is exclusive,
    // checking any other entry unchecks it.
    EXPECT_TRUE(form.OpenDestinationFolder1->isChecked());
    EXPECT_TRUE(form.AfterDoneGroup->isExclusive());
    EXPECT_EQ(form.CheckforUpgrades1->property("Tag").toInt(), 99);
}

TEST_F(MainWindowTest, CommandStatesAtStart) {
    const struct {
        QWidget* w;
        bool enabled, visible;
    } controls[] = {
        {form.ADD_Button, true, true},       {form.DELETE_Button, false, true},  {form.clear_button, false, true},
        {form.settingButton, true, true},      {form.openOutputFolderButton, true, true},     {form.latestVersionButton, true, true},
        {form.Play_Button, false, true},     {form.Pause_Button, true, false},   {form.Stop_Button, false, true},
        {form.snap_button, false, true},     {form.snot_button, true, true},     {form.EFFECT_BUTTON, false, true},
        {form.ADD_TEXT_BUTTON, false, true}, {form.ADD_IMAGE_BUTTON, false, true}, {form.ADD_SIGN_BUTTON, false, true},
        {form.RUN_Button, false, true},      {form.Display, true, true},         {form.SOUND_button, true, true},
        {form.Mute_button, true, true},      {form.jobListScrollBar, true, false},     {form.logText, true, false},
    };
    // isVisible() is true only once the window itself is shown. Without show(), every visible
    // expectation in the table would read false.
    form.show();
    for (const auto& c : controls) {
        SCOPED_TRACE(c.w->objectName().toStdString());
        // With an empty job list, the commands that act on a job start disabled. Play is disabled
        // and Pause is hidden, while Stop is visible but disabled.
        EXPECT_EQ(c.w->isEnabled(), c.enabled);
        EXPECT_EQ(c.w->isVisible(), c.visible);
    }
    const struct {
        QAction* a;
        bool enabled;
    } items[] = {{form.addFilesAction, true},     {form.AddFolder1, true}, {form.FileInformation1, false},
                 {form.StartWatermarking1, false}, {form.Close2, true}, {form.Remove1, false},
                 {form.Clear1, false},    {form.AddText1, false},  {form.AddImage1, false},
                 {form.AddShape1, false}, {form.Option1, true},    {form.About1, true}};
    for (const auto& i : items) EXPECT_EQ(i.a->isEnabled(), i.enabled) << i.a->objectName().toStdString();
    // The tray icon is hidden at start, and Timer_close waits idle with a one-second interval
    // until something starts it.
    EXPECT_FALSE(form.TrayIcon1->isVisible());
    EXPECT_FALSE(form.Timer_close.isActive());
    EXPECT_EQ(form.Timer_close.interval(), 1000);
    EXPECT_EQ(form.Tray_icon.size(), 11);
}

TEST_F(MainWindowTest, ControlsSitWhereTheLayoutPutsThem) {
    const struct {
        QWidget* w;
        QRect geometry;
    } cases[] = {
        {form.ADD_Button, {0, 24, 150, 58}},        {form.DELETE_Button, {152, 24, 136, 58}},
        {form.clear_button, {290, 24, 145, 58}},    {form.jobListView, {1, 81, 434, 408}},
        {form.jobListScrollBar, {417, 83, 17, 408}},      {form.openOutputFolderButton, {0, 492, 162, 28}},
        {form.latestVersionButton, {164, 492, 163, 28}},    {form.settingButton, {329, 492, 106, 28}},
        {form.Display, {436, 47, 400, 300}},        {form.Play_Button, {448, 377, 25, 25}},
        {form.Pause_Button, {448, 377, 25, 25}},    {form.Stop_Button, {481, 377, 25, 25}},
        {form.JD_WIDTH, {446, 357, 0, 14}},         {form.JD_Button, {445, 357, 13, 14}},
        {form.AUDIO_WIDTH, {772, 384, 45, 10}},     {form.AUDIO_JD, {812, 383, 10, 10}},
        {form.Mute_button, {742, 377, 25, 25}},     {form.SOUND_button, {742, 377, 25, 25}},
        {form.snap_button, {524, 377, 25, 25}},     {form.snot_button, {550, 377, 13, 25}},
        {form.EFFECT_BUTTON, {585, 377, 25, 25}},   {form.ADD_TEXT_BUTTON, {449, 425, 87, 33}},
        {form.ADD_IMAGE_BUTTON, {545, 425, 87, 33}}, {form.ADD_SIGN_BUTTON, {641, 425, 87, 33}},
        {form.RUN_Button, {745, 433, 82, 82}},
    };
    // Geometry is relative to the parent. Play and Pause share one rectangle, and so do Mute and
    // Sound, because only one of each pair is meant to be shown at a time.
    for (const auto& c : cases) EXPECT_EQ(c.w->geometry(), c.geometry) << c.w->objectName().toStdString();
    // The sound button lies over the mute button.
    EXPECT_EQ(form.childAt(750, 385), form.SOUND_button);
}

TEST_F(MainWindowTest, MenuItemsCarryTheirShortcutsAndButtonsSayThem) {
    const struct {
        QAction* action;
        QKeySequence keys;
    } shortcuts[] = {
        {form.addFilesAction, QKeySequence(QStringLiteral("Ctrl+O"))},
        {form.AddFolder1, QKeySequence(QStringLiteral("Ctrl+Shift+O"))},
        {form.Remove1, QKeySequence(QStringLiteral("Del"))},
        {form.openDesignAction, QKeySequence(QStringLiteral("Ctrl+L"))},
        {form.saveDesignAction, QKeySequence(QStringLiteral("Ctrl+S"))},
        {form.StartWatermarking1, QKeySequence(QStringLiteral("Ctrl+R"))},
        {form.HelpContent1, QKeySequence(QStringLiteral("F1"))},
        {form.Close2, QKeySequence(QStringLiteral("Ctrl+Q"))},
    };
    for (const auto& c : shortcuts) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        // The menu shows the action's shortcut beside its caption.
        EXPECT_EQ(c.action->shortcut(), c.keys);
        // The actions are also added to the window itself, so their shortcuts fire while the menus
        // are closed.
        EXPECT_TRUE(form.actions().contains(c.action));
    }
    const struct {
        QWidget* w;
        const char* tip;
    } tips[] = {
        {form.ADD_Button, "Add Video (Ctrl+O)"}, {form.DELETE_Button, "Remove (Del)"},
        {form.RUN_Button, "RUN (Ctrl+R)"},       {form.Play_Button, "Play (Space)"},
        {form.Pause_Button, "Pause (Space)"},    {form.Stop_Button, "Stop"},
        {form.snap_button, "Snapshot"},          {form.snot_button, "Snapshot menu"},
        {form.EFFECT_BUTTON, "Effects"},         {form.SOUND_button, "Sound"},
        {form.Mute_button, "Mute"},
    };
    // Each tooltip names its shortcut in brackets, matching the menu's key, so the button and the
    // menu teach the same keys.
    for (const auto& t : tips) EXPECT_EQ(t.w->toolTip(), QLatin1String(t.tip)) << t.w->objectName().toStdString();
}

TEST_F(MainWindowTest, KeysReachTheirCommands) {
    form.show();
    form.activateWindow();
    // Key clicks reach window shortcuts only once the window is active, so the test stops here if
    // activation never comes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Delete removes the selected job.
    jobs.JobList = {test::PlainJob(QStringLiteral("/v/a.mp4")), test::PlainJob(QStringLiteral("/v/b.mp4"))};
    // SelectRow(1) selects b.mp4 and enables Remove. Delete then leaves one job in the list.
    form.SelectRow(1);
    ASSERT_TRUE(form.Remove1->isEnabled());
    QTest::keyClick(&form, Qt::Key_Delete);
    EXPECT_EQ(jobs.JobList.size(), 1u);

    // Space: the player's button that shows, unless a focused text field or
    // button takes the key.
    QSignalSpy play(form.Play_Button, &TQuenButton::clicked);
    QSignalSpy pause(form.Pause_Button, &TQuenButton::clicked);
    QSignalSpy clear(form.clear_button, &TQuenButton::clicked);
    // This sets up the look of a playing preview: Pause shows, so Space should press it.
    // clear_button is enabled so that it can take focus in the third case.
    form.Play_Button->hide();
    form.Pause_Button->show();
    form.clear_button->setEnabled(true);
    // The field is parented to the form so it can take focus inside it. It is deleted before
    // Ctrl+Q closes the form.
    auto* field = new QLineEdit(&form);
    field->show();
    const struct {
        const char* what;
        QWidget* focus;
        int pauses, clears;
    } spaces[] = {
        {"the job list has the focus", form.jobListView, 1, 0},
        {"a text field has the focus", field, 0, 0},
        {"a focused button is pressed instead", form.clear_button, 0, 1},
    };
    // Each case resets both spies, moves focus and presses Space. From the job list, Pause gets
    // one click; a text field keeps the key; a focused button clicks itself instead.
    for (const auto& c : spaces) {
        SCOPED_TRACE(c.what);
        pause.clear();
        clear.clear();
        c.focus->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(pause.size(), c.pauses);
        EXPECT_EQ(clear.size(), c.clears);
        // Play is hidden throughout, so Space must never reach it in any case.
        EXPECT_TRUE(play.isEmpty());
    }
    delete field;

    // Ctrl+Q ends the program as File > Close does.
    QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(shell.Closing);
    EXPECT_FALSE(form.isVisible());
}

// Tab goes through every control in reading order: the job side top to
// bottom, then the preview side; hidden and disabled ones are passed over.
TEST_F(MainWindowTest, TabFollowsTheReadingOrder) {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // These controls start disabled and would be skipped by Tab, so they are enabled here to place
    // every one of them in the chain. Pause stays hidden and so is still passed over.
    for (QWidget* w : {static_cast<QWidget*>(form.DELETE_Button), static_cast<QWidget*>(form.clear_button),
                       static_cast<QWidget*>(form.Play_Button), static_cast<QWidget*>(form.Stop_Button),
                       static_cast<QWidget*>(form.snap_button), static_cast<QWidget*>(form.EFFECT_BUTTON),
                       static_cast<QWidget*>(form.ADD_TEXT_BUTTON), static_cast<QWidget*>(form.ADD_IMAGE_BUTTON),
                       static_cast<QWidget*>(form.ADD_SIGN_BUTTON), static_cast<QWidget*>(form.RUN_Button)})
        w->setEnabled(true);
    form.ADD_Button->setFocus(Qt::TabFocusReason);
    QStringList order{QApplication::focusWidget()->objectName()};
    // Seventeen presses from ADD_Button walk all seventeen focusable controls and wrap around. The
    // list therefore ends with ADD_Button again, eighteen names in all.
    for (int i = 0; i < 17; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    // The lists are joined into one string so that a failure prints the whole order at once.
    EXPECT_EQ(order.join(' ').toStdString(), QStringList({"ADD_Button", "DELETE_Button", "clear_button", "jobListView",
                                  "openOutputFolderButton", "latestVersionButton", "settingButton", "Play_Button",
                                  "Stop_Button", "snap_button", "snot_button", "EFFECT_BUTTON", "SOUND_button",
                                  "ADD_TEXT_BUTTON", "ADD_IMAGE_BUTTON", "ADD_SIGN_BUTTON", "RUN_Button",
                                  "ADD_Button"}).join(' ').toStdString());
    // The knobs are dragged, not tabbed to.
    EXPECT_EQ(form.JD_Button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(form.AUDIO_JD->focusPolicy(), Qt::NoFocus);
    // A focused control shows it: the ring changes the button's picture.
    form.RUN_Button->setFocus(Qt::TabFocusReason);
    // The button's picture is captured while it has focus. Moving focus away must change the
    // rendering, which shows that the focus ring is drawn.
    const QImage focused = form.RUN_Button->grab().toImage();
    form.ADD_Button->setFocus(Qt::TabFocusReason);
    EXPECT_NE(form.RUN_Button->grab().toImage(), focused);
    // Enter presses a focused button as Space does.
    QSignalSpy run(form.RUN_Button, &TQuenButton::clicked);
    form.RUN_Button->setFocus(Qt::TabFocusReason);
    // Return on the focused RUN_Button emits clicked exactly once, as Space does.
    QTest::keyClick(form.RUN_Button, Qt::Key_Return);
    EXPECT_EQ(run.size(), 1);
}

TEST_F(MainWindowTest, ClosingSetsTheFlagAndLogLinesGoToTheHiddenMemo) {
    form.show();
    form.FFLogger1Log(QStringLiteral("first"));
    form.FFLogger1Log(QStringLiteral("second"));
    // Each FFLogger1Log call adds one line to the hidden logText, so two calls read back joined by
    // a single newline.
    EXPECT_EQ(form.logText->toPlainText(), QStringLiteral("first\nsecond"));
    EXPECT_FALSE(shell.Closing);
    // Triggering Close2 does the same as File > Close: it sets shell.Closing and hides the form.
    form.Close2->trigger();
    EXPECT_TRUE(shell.Closing);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindowTest, DelayedCloseStopsItsTimerAndCloses) {
    form.show();
    form.Timer_close.start();
    // The timeout handler is called directly instead of waiting the one-second interval. It must
    // stop the timer it was started from and close the form.
    form.Timer_closeTimer();
    EXPECT_FALSE(form.Timer_close.isActive());
    EXPECT_FALSE(form.isVisible());
}

TEST(RunHandlerTest, AFailedSettingsWriteEndsTheHandlerWithItsMessage) {
    QTemporaryDir dir;
    // The "gone" subfolder is never created inside the temporary folder, so the write to Setup.ini
    // cannot succeed.
    const QString target = dir.filePath(QStringLiteral("gone/Setup.ini"));
    QString shown;
    // The zero-delay timer fires once the message box's own event loop is running. It reads the
    // box's text and accepts it; without this, the test would wait on the box.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    bool after = false;
    RunHandler(nullptr, [&] {
        IniSettings(target).WriteString(QStringLiteral("Setup"), QStringLiteral("Snap"), QStringLiteral("BMP"));
        after = true;
    });
    // The failed write ends the handler before the next statement, so after stays false. The box
    // shows the write's own message with the target path.
    EXPECT_FALSE(after);
    EXPECT_EQ(shown, QStringLiteral("Unable to write to ") + target);
}

}  // namespace
}  // namespace corvane
