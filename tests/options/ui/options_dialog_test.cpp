/*
 * Drives the options dialog through its widgets and checks both what it shows and what it writes
 * to Setup.ini in a temporary data folder. Each choice is written as soon as it is made; Cancel or
 * Escape puts back, on screen and in the file, the values present when the dialog was last shown,
 * while Ok makes the current ones the new baseline. The After Done index is not stored but
 * reported to the menu through afterDoneIndexChanged. Further tests cover a failed write, reported
 * in a message box, and the accessible roles and names of every control.
 */
#include "options/ui/options_dialog.h"

#include "options/ui/box_answerer.h"

#include <QAccessible>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using testing::BoxAnswerer;

// Each test gets a fresh, empty data folder, so Setup.ini starts absent and no test sees another's
// choices.
class OptionsDialogTest : public ::testing::Test {
protected:
    OptionsDialogTest() {
        shell.DataFolder = data.path() + QLatin1Char('/');
        // A fixed program folder makes the default sound path predictable; kDefaultSound is
        // expected under share/corvane beside this bin folder.
        shell.ProgramFolder = QStringLiteral("/opt/corvane/bin/");
    }
    IniSettings setup() const { return shell.Setup(); }
    // -1 and the empty string stand for a key that was never written.
    int Int(const char* key) const { return setup().ReadInteger(kSetupSection, QLatin1String(key), -1); }
    QString Str(const char* key) const { return setup().ReadString(kSetupSection, QLatin1String(key), {}); }
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }

    QTemporaryDir data;
    ShellState shell;
};

const QString kDefaultSound = QStringLiteral("/opt/corvane/share/corvane/Complete.wav");

TEST_F(OptionsDialogTest, ShowsTheStoredChoicesOrTheirDefaults) {
    // In these cases "0x4" is read as priority 4 and a stored "0" shows as "Auto"; out-of-range or
    // non-numeric values fall back to the first-start defaults: priority 3, sound on with the
    // default file, updates on, interval 1 and "1".
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> stored;
        int priority;
        bool sound;
        QString soundFile;
        bool update;
        int interval;
        QString simultaneous = QStringLiteral("1");
    } cases[] = {
        {"first start", {}, 3, true, kDefaultSound, true, 1},
        {"stored values",
         {{"ThreadMode", "0x4"}, {"Sound", "0"}, {"SoundFile", "/m/bell.wav"}, {"Updata", "0"}, {"Autoupdata", "2"},
          {"Simultaneous", "0"}},
         4, false, QStringLiteral("/m/bell.wav"), false, 2, QStringLiteral("Auto")},
        {"values out of range", {{"ThreadMode", "9"}, {"Sound", "2"}, {"Autoupdata", "7"}, {"Simultaneous", "7"}}, 3, true,
         kDefaultSound, true, 1},
        {"letters", {{"ThreadMode", "high"}, {"Simultaneous", "all"}}, 3, true, kDefaultSound, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before each case so values stored by an earlier case cannot leak
        // into the next.
        QFile::remove(setup().filePath());
        for (const auto& [key, value] : c.stored)
            setup().WriteString(kSetupSection, QLatin1String(key), QLatin1String(value));
        // The file's bytes before the dialog is built; the check at the end compares against them.
        const QByteArray before = [&] {
            QFile f(setup().filePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        Toption_form form(shell);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Option"));
        EXPECT_EQ(form.size(), QSize(444, 352));
        // After Done starts at index 2 in every case, whatever is stored.
        EXPECT_EQ(form.ComboBox1->currentIndex(), 2);
        EXPECT_EQ(form.PriorityIndex(), c.priority);
        EXPECT_EQ(form.Sound_complete->isChecked(), c.sound);
        // The sound file field and its browse button follow the sound box; the interval list
        // follows the update box.
        EXPECT_EQ(form.Edit3->isEnabled(), c.sound);
        EXPECT_EQ(form.openfolderbutton->isEnabled(), c.sound);
        EXPECT_EQ(form.Edit3->text(), c.soundFile);
        EXPECT_EQ(form.update_check->isChecked(), c.update);
        EXPECT_EQ(form.ComboBox3->isEnabled(), c.update);
        EXPECT_EQ(form.ComboBox3->currentIndex(), c.interval);
        EXPECT_EQ(form.simultaneousBox->currentText(), c.simultaneous);
        QFile after(setup().filePath());
        EXPECT_EQ(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), before);  // reading writes nothing
    }
}

// Stores a non-default value for each of the six remembered settings; After Done, the seventh, is
// set to 4 through SetAfterDoneIndex as it is not in the file.
TEST_F(OptionsDialogTest, DefaultThenCancelRestoresAllSevenValues) {
    setup().WriteInteger(kSetupSection, QStringLiteral("ThreadMode"), 1);
    setup().WriteInteger(kSetupSection, QStringLiteral("Simultaneous"), 4);
    setup().WriteString(kSetupSection, QStringLiteral("SoundFile"), QStringLiteral("/m/bell.wav"));
    setup().WriteBool(kSetupSection, QStringLiteral("Sound"), false);
    setup().WriteBool(kSetupSection, QStringLiteral("Updata"), false);
    setup().WriteInteger(kSetupSection, QStringLiteral("Autoupdata"), 2);
    Toption_form form(shell);
    // The spy records every index sent to the menu; its last entry is what the menu now shows.
    QSignalSpy menu(&form, &Toption_form::afterDoneIndexChanged);
    form.SetAfterDoneIndex(4);
    form.show();

    // Default resets After Done, priority, sound and simultaneous count and writes them at once,
    // leaving the update box and interval as they were.
    Click(form.RESETALL_BUTTON);
    EXPECT_EQ(form.AfterDoneIndex(), 0);
    EXPECT_EQ(form.PriorityIndex(), 3);
    EXPECT_EQ(form.Edit3->text(), kDefaultSound);
    EXPECT_TRUE(form.Sound_complete->isChecked());
    EXPECT_EQ(Int("ThreadMode"), 3);
    EXPECT_EQ(form.simultaneousBox->currentText(), QStringLiteral("1"));
    EXPECT_EQ(Int("Simultaneous"), 1);
    EXPECT_EQ(Int("Sound"), 1);
    EXPECT_EQ(Str("SoundFile"), kDefaultSound);
    EXPECT_EQ(Int("Updata"), 0);  // Default leaves the update choices alone
    EXPECT_EQ(menu.last().first().toInt(), 0);
    // The update choices change by hand.
    Click(form.update_check);
    // Key_Up moves the interval from index 2 to 1; both update values are written immediately.
    QTest::keyClick(form.ComboBox3, Qt::Key_Up);
    EXPECT_EQ(Int("Updata"), 1);
    EXPECT_EQ(Int("Autoupdata"), 1);

    // Cancel restores all seven values to those at show(), in widgets, file and the menu signal,
    // including the update choices Default did not touch.
    Click(form.CANCEL_BUTTON);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.AfterDoneIndex(), 4);
    EXPECT_EQ(menu.last().first().toInt(), 4);
    // The stored ThreadMode 1 comes back as priority index 1.
    EXPECT_EQ(form.PriorityIndex(), 1);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("/m/bell.wav"));
    EXPECT_FALSE(form.Sound_complete->isChecked());
    EXPECT_FALSE(form.update_check->isChecked());
    EXPECT_EQ(form.ComboBox3->currentIndex(), 2);
    EXPECT_EQ(Int("ThreadMode"), 1);
    EXPECT_EQ(form.simultaneousBox->currentText(), QStringLiteral("4"));
    EXPECT_EQ(Int("Simultaneous"), 4);
    EXPECT_EQ(Str("SoundFile"), QStringLiteral("/m/bell.wav"));
    EXPECT_EQ(Int("Sound"), 0);
    EXPECT_EQ(Int("Updata"), 0);
    EXPECT_EQ(Int("Autoupdata"), 2);
}

TEST_F(OptionsDialogTest, RemembersWhenShownNotWhenTheFileDialogReturns) {
    Toption_form form(shell);
    // The file dialog is replaced by a function returning a fixed path, so no real dialog opens.
    form.ChooseSoundFile = [](QWidget*, const QString&) { return QStringLiteral("/m/new.wav"); };
    form.show();
    Click(form.priorityRadios[0]);
    Click(form.openfolderbutton);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("/m/new.wav"));
    // The chosen file is stored at once, before Ok or Cancel.
    EXPECT_EQ(Str("SoundFile"), QStringLiteral("/m/new.wav"));
    form.activateWindow();  // focus comes back from the file dialog
    QTest::keyClick(&form, Qt::Key_Escape);  // Escape is Cancel
    EXPECT_FALSE(form.isVisible());
    // Escape undoes the radio click and the chosen file alike, back to the values captured at
    // show(), not to those when the file dialog returned.
    EXPECT_EQ(form.PriorityIndex(), 3);
    EXPECT_EQ(form.Edit3->text(), kDefaultSound);
    EXPECT_EQ(Int("ThreadMode"), 3);

    // Ok keeps the choices, and the next opening remembers them.
    form.show();
    Click(form.priorityRadios[5]);
    Click(form.OK_BUTTON);
    form.show();
    Click(form.priorityRadios[2]);
    Click(form.CANCEL_BUTTON);
    // Ok made priority 5 the new baseline, so the Cancel after choosing 2 returns to 5 rather than
    // the first-start 3.
    EXPECT_EQ(form.PriorityIndex(), 5);
    EXPECT_EQ(Int("ThreadMode"), 5);
    // An empty answer from the file dialog changes nothing.
    form.ChooseSoundFile = [](QWidget*, const QString&) { return QString(); };
    form.show();
    Click(form.openfolderbutton);
    // The field still holds the default because the earlier Escape restored it.
    EXPECT_EQ(form.Edit3->text(), kDefaultSound);
}

TEST_F(OptionsDialogTest, SoundAndUpdateBoxesEnableTheirFieldsAndAreStored) {
    {
        Toption_form form(shell);
        form.show();
        // The sound box starts checked in a fresh folder, so this click unchecks it, disables its
        // field and button and writes 0.
        Click(form.Sound_complete);
        EXPECT_FALSE(form.Edit3->isEnabled());
        EXPECT_FALSE(form.openfolderbutton->isEnabled());
        EXPECT_EQ(Int("Sound"), 0);
        Click(form.update_check);
        EXPECT_FALSE(form.ComboBox3->isEnabled());
        EXPECT_EQ(Int("Updata"), 0);
        Click(form.update_check);
        // The second click turns updates back on; the interval is still at Every Week, index 1, as
        // on first start.
        EXPECT_TRUE(form.ComboBox3->isEnabled());
        QTest::keyClick(form.ComboBox3, Qt::Key_Down);  // Every Week -> Every Month
        EXPECT_EQ(form.ComboBox3->currentText(), QStringLiteral("Every Month"));
        EXPECT_EQ(Int("Autoupdata"), 2);
        // Ok keeps the choices; the scope then ends so this form is destroyed before the next is
        // built from the same settings.
        Click(form.OK_BUTTON);
    }
    Toption_form next(shell);  // the next start
    EXPECT_FALSE(next.Sound_complete->isChecked());
    EXPECT_FALSE(next.Edit3->isEnabled());
    EXPECT_EQ(next.ComboBox3->currentIndex(), 2);
    next.show();
    // Turning sound back on re-enables the field and button and writes 1 at once.
    Click(next.Sound_complete);
    EXPECT_TRUE(next.Edit3->isEnabled());
    EXPECT_TRUE(next.openfolderbutton->isEnabled());
    EXPECT_EQ(Int("Sound"), 1);
}

TEST_F(OptionsDialogTest, AfterDoneStaysInStepWithTheMenu) {
    Toption_form form(shell);
    QSignalSpy menu(&form, &Toption_form::afterDoneIndexChanged);
    form.SetAfterDoneIndex(5);  // the menu's Shut Down
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("Shut Down"));
    form.SetAfterDoneIndex(5);  // chosen again: the menu still hears of it
    form.SetAfterDoneIndex(9);  // not an item: ignored
    // Two signals, both carrying 5: setting an unchanged index still signals, while index 9 is not
    // an item and sends nothing.
    ASSERT_EQ(menu.count(), 2);
    EXPECT_EQ(menu.at(1).first().toInt(), 5);

    form.show();
    // Home picks the first item; a change made in the list itself also reaches the menu.
    QTest::keyClick(form.ComboBox1, Qt::Key_Home);
    EXPECT_EQ(menu.last().first().toInt(), 0);
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("No Action"));
    EXPECT_FALSE(QFile::exists(setup().filePath()));  // After Done is not stored
}

TEST_F(OptionsDialogTest, AFailedSettingsWriteIsReported) {
    // The data folder names a subfolder that does not exist, so writing Setup.ini fails.
    shell.DataFolder = data.filePath(QStringLiteral("missing/"));
    // Clicks OK on the error box, so the test does not stay blocked on it.
    BoxAnswerer boxes;
    Toption_form form(shell);
    form.show();
    // Choosing a priority writes at once, which raises the error; the wait below allows up to 5 s
    // for the box.
    Click(form.priorityRadios[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.seen.empty(); }, 5000));
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Unable to write to ") + shell.DataFolder + QStringLiteral("Setup.ini"));
    EXPECT_EQ(form.PriorityIndex(), 1);  // the choice stays for this run
}

TEST_F(OptionsDialogTest, EveryControlHasARoleAndAName) {
    Toption_form form(shell);
    form.show();
    const struct {
        QWidget* widget;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {form.ComboBox1, QAccessible::ComboBox, "After Done"},
        {form.grpPriority, QAccessible::Grouping, "Thread Priority"},
        {form.priorityRadios[0], QAccessible::RadioButton, "Idle"},
        {form.priorityRadios[5], QAccessible::RadioButton, "Highest"},
        {form.Sound_complete, QAccessible::CheckBox, "Play sound then the conversion finished."},
        {form.Edit3, QAccessible::EditableText, "Sound file"},
        {form.openfolderbutton, QAccessible::Button, "Browse"},
        {form.update_check, QAccessible::CheckBox, "Check for updates automatically:"},
        {form.ComboBox3, QAccessible::ComboBox, "Interval"},
        {form.simultaneousBox, QAccessible::ComboBox, "Simultaneous conversions"},
        {form.Button_now, QAccessible::Button, "Check Now"},
        {form.RESETALL_BUTTON, QAccessible::Button, "Default"},
        {form.OK_BUTTON, QAccessible::Button, "Ok"},
        {form.CANCEL_BUTTON, QAccessible::Button, "Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), c.role);
        // Controls other than lists must carry the expected name themselves.
        if (c.role != QAccessible::ComboBox) {
            EXPECT_EQ(a->text(QAccessible::Name), QLatin1String(c.name));
            continue;
        }
        // Qt names a list after its current item; the label it is the buddy
        // of names it for a screen reader.
        QStringList labels;
        for (const auto& relation : a->relations(QAccessible::Label))
            labels << relation.first->text(QAccessible::Name);
        EXPECT_TRUE(labels.contains(QLatin1String(c.name))) << labels.join(QLatin1Char('|')).toStdString();
    }
    // A picture button's press action clicks it.
    QAccessibleInterface* ok = QAccessible::queryAccessibleInterface(form.OK_BUTTON);
    // The press action, not a mouse click, must be enough to close the dialog.
    ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace corvane
