// What screen readers see of the main window: roles, names, knob values,
// the job list's rows, and pressing a picture button through its action.
#include "shell/main_window.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/window_test_util.h"
#include "media/ff_decoder.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// Reuses the shown-window fixture; its form, jobs and home members are driven directly below.
class AccessibilityTest : public test::ShownMainWindow {};

// Qt's lookup can return null for an object without an interface, so each use is asserted non-null
// first.
QAccessibleInterface* Of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

TEST_F(AccessibilityTest, EveryControlHasARoleAndAName) {
    const struct {
        QWidget* w;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {form.ADD_Button, QAccessible::Button, "Add Video"},
        {form.DELETE_Button, QAccessible::Button, "Remove"},
        {form.clear_button, QAccessible::Button, "Clear"},
        {form.openOutputFolderButton, QAccessible::Button, "Open Output Folder"},
        {form.latestVersionButton, QAccessible::Button, "Check Latest Version"},
        {form.settingButton, QAccessible::Button, "Setting"},
        {form.Play_Button, QAccessible::Button, "Play"},
        {form.Pause_Button, QAccessible::Button, "Pause"},
        {form.Stop_Button, QAccessible::Button, "Stop"},
        {form.snap_button, QAccessible::Button, "Snapshot"},
        {form.snot_button, QAccessible::Button, "Snapshot menu"},
        {form.EFFECT_BUTTON, QAccessible::Button, "Effects"},
        {form.SOUND_button, QAccessible::Button, "Sound"},
        {form.Mute_button, QAccessible::Button, "Mute"},
        {form.ADD_TEXT_BUTTON, QAccessible::Button, "Add Text"},
        {form.ADD_IMAGE_BUTTON, QAccessible::Button, "Add Image"},
        {form.ADD_SIGN_BUTTON, QAccessible::Button, "Add Sign"},
        {form.RUN_Button, QAccessible::Button, "RUN"},
        {form.JD_Button, QAccessible::Slider, "Seek"},
        {form.AUDIO_JD, QAccessible::Slider, "Volume"},
        {form.jobListView, QAccessible::List, "Job list"},
        {form.Display, QAccessible::Graphic, "Preview"},
        {&form, QAccessible::Window, "Corvane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* a = Of(c.w);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name), QLatin1String(c.name));
        // The disabled state must follow the widget's actual enabled flag at this moment,
        // whichever way it is set.
        EXPECT_EQ(a->state().disabled, !c.w->isEnabled());
    }
    // The preview image is found in the window's tree, not only by asking for it.
    EXPECT_GE(Of(&form)->indexOfChild(Of(form.Display)), 0);
}

TEST_F(AccessibilityTest, KnobsReadAsSlidersWithValues) {
    QAccessibleValueInterface* volume = Of(form.AUDIO_JD)->valueInterface();
    ASSERT_NE(volume, nullptr);
    // Volume starts at full: 100 on a scale whose maximum is 100.
    EXPECT_EQ(volume->currentValue().toInt(), 100);
    EXPECT_EQ(volume->maximumValue().toInt(), 100);
    // With no job in the list, a drag from x 100 to x 80 is undone when the mouse is released.
    form.AUDIO_JDMouseDown(QPoint(100, 0));
    form.AUDIO_JDMouseMove(QPoint(80, 0));  // 812 -> 792: 120 of 240
    form.AUDIO_JDMouseUp();
    EXPECT_EQ(volume->currentValue().toInt(), 100);  // an empty list puts it back
    // With one job, the same drag sticks and lands on half.
    jobs.JobList.push_back(test::PlainJob(home.path() + QStringLiteral("/a.mp4")));
    form.AUDIO_JDMouseDown(QPoint(100, 0));
    form.AUDIO_JDMouseMove(QPoint(80, 0));
    form.AUDIO_JDMouseUp();
    EXPECT_EQ(volume->currentValue().toInt(), 50);
    // Screen readers also get the value as text, with a percent sign.
    EXPECT_EQ(Of(form.AUDIO_JD)->text(QAccessible::Value), QStringLiteral("50%"));

    // The times are in microseconds: 3'700'000'000 becomes a slider maximum of 3700 whole seconds,
    // and the position 1'850'000'000 becomes 1850.
    form.FFPlayerFileOpen(3'700'000'000LL);  // about an hour
    form.FFPlayerPosition(1'850'000'000LL);  // half way
    QAccessibleInterface* seek = Of(form.JD_Button);
    EXPECT_EQ(seek->valueInterface()->maximumValue().toInt(), 3700);
    EXPECT_EQ(seek->valueInterface()->currentValue().toInt(), 1850);
    // 1850 seconds is 30 minutes and 50 seconds, read as hh:mm:ss.
    EXPECT_EQ(seek->text(QAccessible::Value), QStringLiteral("00:30:50"));
}

TEST_F(AccessibilityTest, JobListRowsAreListItemsAndButtonsPress) {
    QAccessibleInterface* list = Of(form.jobListView);
    // An empty job list exposes no rows.
    EXPECT_EQ(list->childCount(), 0);
    for (const char* name : {"/v/a.mp4", "/v/b.avi"}) jobs.JobList.push_back(test::PlainJob(QLatin1String(name)));
    form.AfterAdd();  // selects the last
    ASSERT_EQ(list->childCount(), 2);
    const char* names[] = {"/v/a.mp4", "/v/b.avi"};
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* row = list->child(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->text(QAccessible::Name), QLatin1String(names[i]));
        // Only the second row is selected, because AfterAdd picks the last job.
        EXPECT_EQ(row->state().selected, i == 1);
        // indexOfChild must give back each row's position, the reverse of child().
        EXPECT_EQ(list->indexOfChild(row), i);
    }

    // "Press" on a picture button is a click; on a disabled one nothing.
    int opened = 0;
    // Each opening of this dialog adds one to opened, so clicks on the settings button can be
    // counted.
    test::StandInDialog options([&] { ++opened; });
    // Pointing option_form at this dialog lets the settings button's click reach the counter.
    form.option_form = &options;
    Of(form.settingButton)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, 1);
    form.settingButton->setEnabled(false);
    // Once the button is disabled, the same press action must not reach the dialog, so the count
    // stays at one.
    Of(form.settingButton)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace corvane
