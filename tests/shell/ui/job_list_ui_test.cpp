/*
 * Drives the main window's job list with real media fixtures, through its methods and mouse
 * events: adding files, duplicate and unreadable files, choosing a row by press or right click,
 * removing and clearing, scrolling, drawing rows and the empty hint, the information window and
 * the add dialog. Each test gets a new fixture whose shared state (shell, job list, decoder,
 * design) both the main window and the information window are built on, so whatever the window
 * changes is checked in jobs directly. A BoxCatcher in each test collects the message boxes'
 * titles and texts.
 */
#include "shell/info_window.h"
#include "shell/main_window.h"
#include "shell/ui/window_test_util.h"
#include "fixtures/media_fixtures.h"
#include "media/ff_decoder.h"

#include <QAccessible>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::BoxCatcher;

// Members are built in declaration order, so form and info are created after the state they take.
class JobListWindowTest : public ::testing::Test {
protected:
    ShellState shell;
    Jobs jobs;
    FFDecoder decoder;
    Design design;
    TForm1 form{shell, jobs, decoder, design};
    TINFO_form info{jobs, decoder};
    QTemporaryDir scratch;

    void SetUp() override {
        // The information window is attached before the main window is shown.
        form.INFO_form = &info;
        form.show();
    }
    static QString Clip(const char* name) { return test::Fixture(QLatin1String(name)); }
    // A file with a video extension but plain text inside, which adding reports as unrecognized.
    QString Junk() {
        const QString path = scratch.filePath(QStringLiteral("notes.avi"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("this is not a video");
        return path;
    }
};

TEST_F(JobListWindowTest, AddingTurnsTheJobCommandsOnAndSelectsTheLastJob) {
    BoxCatcher messages;
    // Adding two files at once makes the last one, index 1, current and selected.
    form.AddChosenFiles({Clip("h264_aac.mp4"), Clip("mpeg4_mp3.avi")});
    ASSERT_EQ(jobs.JobList.size(), 2u);
    EXPECT_EQ(jobs.CurrentJob, 1);
    EXPECT_TRUE(jobs.JobList[1].Selected);
    EXPECT_FALSE(jobs.JobList[0].Selected);
    EXPECT_TRUE(messages.texts.isEmpty());
    for (QWidget* w : {static_cast<QWidget*>(form.DELETE_Button), static_cast<QWidget*>(form.clear_button),
                       static_cast<QWidget*>(form.Play_Button), static_cast<QWidget*>(form.EFFECT_BUTTON),
                       static_cast<QWidget*>(form.ADD_TEXT_BUTTON), static_cast<QWidget*>(form.ADD_IMAGE_BUTTON),
                       static_cast<QWidget*>(form.ADD_SIGN_BUTTON), static_cast<QWidget*>(form.RUN_Button)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    for (QAction* a : {form.Remove1, form.FileInformation1, form.Clear1, form.AddText1, form.AddImage1,
                       form.AddShape1, form.StartWatermarking1})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // Nothing is playing yet, so Stop and the snapshot button stay off and Pause is hidden.
    EXPECT_FALSE(form.Stop_Button->isEnabled());
    EXPECT_FALSE(form.Pause_Button->isVisible());
    EXPECT_FALSE(form.snap_button->isEnabled());
}

TEST_F(JobListWindowTest, DuplicatesAndUnusableFilesAreReported) {
    BoxCatcher messages;
    const QString clip = Clip("h264_aac.mp4");
    const QString junk = Junk();
    form.AddChosenFiles({clip});
    // The second add repeats clip and adds junk. The boxes come in order, unrecognized first and
    // duplicate second, each naming its file after a blank line.
    form.AddChosenFiles({clip, junk});
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.titles, (QStringList{"Tips", "Tips"}));
    EXPECT_EQ(messages.texts[0], QStringLiteral("Corvane does not recognizing file: 1\n\n") + junk + QLatin1Char('\n'));
    EXPECT_EQ(messages.texts[1],
              QStringLiteral("Below file has been added to list, please don't repeat the adding.\n\n") + clip +
                  QLatin1Char('\n'));
    // Neither file is added, so the list keeps its one job.
    EXPECT_EQ(jobs.JobList.size(), 1u);
    // An add in which everything was rejected still selects the last job.
    EXPECT_EQ(jobs.CurrentJob, 0);
}

TEST_F(JobListWindowTest, PressSelectsARowAndRightClickOffersTheContextMenu) {
    BoxCatcher messages;
    form.AddChosenFiles({Clip("h264_aac.mp4"), Clip("mpeg4_mp3.avi"), Clip("mpeg2_mp2.mpg")});
    ASSERT_EQ(jobs.CurrentJob, 2);
    // Rows are 81 pixels high, so y 85 falls in the second row, index 1.
    QTest::mousePress(form.jobListView, Qt::LeftButton, {}, QPoint(50, 85));
    EXPECT_EQ(jobs.CurrentJob, 1);
    EXPECT_TRUE(jobs.JobList[1].Selected);
    EXPECT_FALSE(jobs.JobList[2].Selected);
    // Choosing a row by press leaves the preview hidden.
    EXPECT_FALSE(form.Display->isVisible());
    QTest::mouseRelease(form.jobListView, Qt::LeftButton, {}, QPoint(50, 85));
    // Below the last row nothing changes.
    QTest::mousePress(form.jobListView, Qt::LeftButton, {}, QPoint(50, 300));
    EXPECT_EQ(jobs.CurrentJob, 1);
    QTest::mouseRelease(form.jobListView, Qt::LeftButton, {}, QPoint(50, 300));

    // A right press at y 10 makes the first row current before the menu opens.
    QTest::mousePress(form.jobListView, Qt::RightButton, {}, QPoint(50, 10));
    QTest::mouseRelease(form.jobListView, Qt::RightButton, {}, QPoint(50, 10));
    EXPECT_EQ(jobs.CurrentJob, 0);
    EXPECT_TRUE(form.jobListMenu->isVisible());
    for (QAction* a : {form.Preview1, form.AddText2, form.AddImage2, form.AddShape2, form.Convertto1})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // Closes the menu so it does not stay open after the test.
    form.jobListMenu->hide();
}

TEST_F(JobListWindowTest, RemovingTheLastJobAndClearingDifferOnPlay) {
    BoxCatcher messages;
    form.AddChosenFiles({Clip("h264_aac.mp4"), Clip("mpeg4_mp3.avi")});
    // Removing the selected last job makes the new last job current.
    form.DELETE_ButtonClick();
    ASSERT_EQ(jobs.JobList.size(), 1u);
    EXPECT_EQ(jobs.CurrentJob, 0);  // the new last one
    EXPECT_TRUE(jobs.JobList[0].Selected);
    EXPECT_TRUE(form.DELETE_Button->isEnabled());
    form.DELETE_ButtonClick();
    EXPECT_TRUE(jobs.JobList.empty());
    EXPECT_EQ(jobs.CurrentJob, -1);
    EXPECT_FALSE(form.Play_Button->isEnabled());
    // With the list emptied by removal, Play stays visible but disabled.
    EXPECT_TRUE(form.Play_Button->isVisible());
    EXPECT_FALSE(form.RUN_Button->isEnabled());
    EXPECT_FALSE(form.clear_button->isEnabled());
    EXPECT_FALSE(form.FileInformation1->isEnabled());
    EXPECT_FALSE(form.EFFECT_BUTTON->isEnabled());

    form.AddChosenFiles({Clip("h264_aac.mp4")});
    // Clear leaves Play enabled, unlike removing the last job.
    form.Clear1Click();
    EXPECT_TRUE(jobs.JobList.empty());
    EXPECT_TRUE(form.Play_Button->isEnabled());
    EXPECT_FALSE(form.DELETE_Button->isEnabled());
    EXPECT_FALSE(form.Clear1->isEnabled());
    EXPECT_FALSE(form.ADD_TEXT_BUTTON->isEnabled());
    EXPECT_FALSE(form.Display->isVisible());
}

TEST_F(JobListWindowTest, SeventhJobBringsTheScrollBarAndTheWheelMovesIt) {
    BoxCatcher messages;
    form.AddChosenFiles({Clip("h264_aac.mp4"), Clip("mpeg4_mp3.avi"), Clip("mpeg2_mp2.mpg"),
                         Clip("wmv2_wmav2.wmv"), Clip("flv1_mp3.flv")});
    // Five rows take 5 × 81 = 405 pixels, within the 408-pixel list.
    EXPECT_FALSE(form.jobListScrollBar->isVisible());  // five rows fit
    form.AddChosenFiles({Clip("h263_aac.3gp"), Clip("h264_ac3_51.mkv")});
    ASSERT_EQ(jobs.JobList.size(), 7u);
    EXPECT_TRUE(form.jobListScrollBar->isVisible());
    // The scroll range is all rows minus the visible height: 7 × 81 − 408 = 159.
    EXPECT_EQ(form.jobListScrollBar->maximum(), 7 * 81 - 408);
    EXPECT_EQ(form.jobListScrollBar->value(), 0);
    // One wheel notch of -120 scrolls down 30 pixels.
    form.ListWheel(-120);
    EXPECT_EQ(form.jobListScrollBar->value(), 30);
    form.ListWheel(120);
    // Two notches up from 30 stop at 0 rather than going to -30.
    form.ListWheel(120);
    EXPECT_EQ(form.jobListScrollBar->value(), 0);
    // A press at the top of the list after scrolling one row picks the second job.
    form.jobListScrollBar->setValue(81);
    QTest::mousePress(form.jobListView, Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_EQ(jobs.CurrentJob, 1);
}

TEST_F(JobListWindowTest, DrawnRowsCarryTheJobTexts) {
    BoxCatcher messages;
    // The list is drawn once while still empty, for comparison.
    const QImage empty = form.jobListView->RenderList();
    form.AddChosenFiles({Clip("h264_aac.mp4")});
    const QImage one = form.jobListView->RenderList();
    // The whole list is 435 × 408; the first 413 × 81 block holds the first row.
    EXPECT_EQ(one.size(), QSize(435, 408));
    EXPECT_NE(one.copy(0, 0, 413, 81), empty.copy(0, 0, 413, 81));
    // Below the only row the list shows the (shaded) background.
    EXPECT_EQ(one.pixel(200, 300) & 0xFFFFFF,
              qRgb((qRed(empty.pixel(200, 300)) * 255) >> 8, (qGreen(empty.pixel(200, 300)) * 255) >> 8,
                   (qBlue(empty.pixel(200, 300)) * 255) >> 8) & 0xFFFFFF);
    // The thumbnail sits at (2, 2) of the row.
    EXPECT_EQ(jobs.JobList[0].Thumbnail.size(), QSize(100, 80));
    // A run's state is drawn beside the file size, and read with the row.
    jobs.JobList[0].RunState = QStringLiteral("Converting 42 %");
    const QImage converting = form.jobListView->RenderList();
    // The state text appears from x 250 on, and everything left of x 249 must stay the same.
    EXPECT_NE(converting.copy(250, 25, 150, 18), one.copy(250, 25, 150, 18));
    EXPECT_EQ(one.copy(0, 0, 249, 81), converting.copy(0, 0, 249, 81));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form.jobListView);
    // The accessible name is the display name, a comma, then the state.
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), jobs.JobList[0].DisplayName + QStringLiteral(", Converting 42 %"));
    // A list that has rows has no description.
    EXPECT_EQ(list->text(QAccessible::Description), QString());
}

// The empty list shows how to fill it, and says so to a screen reader.
TEST_F(JobListWindowTest, TheEmptyListShowsAHint) {
    BoxCatcher messages;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form.jobListView);
    // The hint is also given to screen readers as the list's description.
    EXPECT_EQ(list->text(QAccessible::Description), QStringLiteral("Drop videos here or click Add Video"));
    const QImage empty = form.jobListView->RenderList();
    form.AddChosenFiles({Clip("h264_aac.mp4")});
    form.Clear1Click();
    ASSERT_TRUE(jobs.JobList.empty());
    // After an add and a clear, the drawing must match the first empty one exactly.
    EXPECT_EQ(form.jobListView->RenderList(), empty);
    // The hint sits in the middle of the list: its band differs from the
    // background just above it.
    const QImage band = empty.copy(0, 196, 435, 16);
    bool drawn = false;
    for (int x = 0; x < band.width() && !drawn; ++x)
        for (int y = 0; y < band.height() && !drawn; ++y)
            drawn = band.pixel(x, y) != empty.pixel(x, 150);
    EXPECT_TRUE(drawn);
}

TEST_F(JobListWindowTest, InformationWindowFillsItsFieldsFromTheFile) {
    BoxCatcher messages;
    form.AddChosenFiles({Clip("mpeg4_mp3.avi")});
    // FormActivate reports whether the fields were filled; it reads the file through the shared
    // decoder.
    ASSERT_TRUE(info.FormActivate());
    EXPECT_EQ(info.Edit1->text(), QStringLiteral("mpeg4_mp3.avi"));
    EXPECT_EQ(info.edit7->text(), QStringLiteral("mpeg4"));
    EXPECT_EQ(info.edit8->text(), QStringLiteral("320 X 240 pixels"));
    EXPECT_EQ(info.edit10->text(), QStringLiteral("mp3"));
    EXPECT_EQ(info.edit12->text(), QStringLiteral("44100 Hz"));
    EXPECT_TRUE(info.Edit2->text().startsWith(QStringLiteral("00:00:02.")));
    EXPECT_FALSE(info.edit6->text().isEmpty());
    info.FormClose();
    // Closing the information window must also close the shared decoder.
    EXPECT_FALSE(decoder.IsOpen());
    // A file that went away meanwhile: the window does not fill.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("gone.avi"));
    ASSERT_TRUE(QFile::copy(Clip("mpeg4_mp3.avi"), copy));
    form.AddChosenFiles({copy});
    // The file is removed only after it has been added, so the job still names it.
    ASSERT_TRUE(QFile::remove(copy));
    EXPECT_FALSE(info.FormActivate());
    // A failed fill must not leave the decoder open.
    EXPECT_FALSE(decoder.IsOpen());
}

TEST_F(JobListWindowTest, AddFilesDialogOffersTheVideoFilters) {
    std::unique_ptr<QFileDialog> dialog(form.MakeAddFilesDialog());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    // 11 filters; the last one, at index 10, is All Files, and it is the one chosen at start.
    EXPECT_EQ(dialog->nameFilters().size(), 11);
    // The dialog opens on the last entry, "All Files".
    EXPECT_TRUE(dialog->selectedNameFilter().startsWith(QStringLiteral("All Files"))) << dialog->selectedNameFilter().toStdString();
    EXPECT_TRUE(dialog->nameFilters().at(10).startsWith(QStringLiteral("All Files")));
}

}  // namespace
}  // namespace corvane
