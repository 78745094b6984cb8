// The output window driven as a user drives it, offscreen: the lists and
// their enabling rules, task building, real runs of small files with pause,
// cancel, failures and the end of the run, and what a screen reader sees.
#include "output/ui/output_window.h"

#include "app/probe.h"
#include "fixtures/media_fixtures.h"
#include "layers/design.h"
#include "layers/text_layer.h"
#include "media/ff_decoder.h"
#include "media/encoder_test_util.h"
#include "media/ff_encoder.h"
#include "output/fake_system_actions.h"
#include "output/silent_wave.h"
#include "output/ui/message_catcher.h"
#include "platform/ini_settings.h"

#include <gtest/gtest.h>

#include <QLayout>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>

namespace corvane {
namespace {

using test::FakeSystemActions;
using test::Fixture;
using test::MessageCatcher;
using test::WaitFor;

// The question that closing the window asks while files are converting. The Cancel button's box
// uses the same words padded with spaces and a different line break, so the tests compare whole
// texts and not only this prefix.
const QString kStopQuestion = QStringLiteral("Are you sure to stop converting?");

// Each test gets a fresh folder and a window built over the members below. Tests set the jobs,
// design, settings, the After Done choice and the fake system's answers before Open(). The members
// the window is built over are declared ahead of `form`, so they are built before it and destroyed
// after it.
class OutputWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::FreshTestFolder("output_window");
        // The paths are built by appending names to dir_, so dir_ serves as a folder prefix. A
        // failed ASSERT here ends SetUp and the test body is skipped.
        for (const char* sub : {"data", "program", "out", "sources"}) ASSERT_TRUE(QDir().mkpath(dir_ + QLatin1String(sub)));
        shell.DataFolder = dir_ + QStringLiteral("data/");
        shell.ProgramFolder = dir_ + QStringLiteral("program/");
        // Written before the window is built, so the folder box starts on out();
        // EnablingRulesAndTheFolder checks exactly that.
        shell.Setup().WriteString(kSetupSection, QStringLiteral("OutputDIR"), out());
        // A finished file plays a sound; none that exists here.
        shell.Setup().WriteString(kSetupSection, QStringLiteral("SoundFile"), dir_ + QStringLiteral("none.wav"));
        // The window is built once per test and shown later by Open(). A test may show it again
        // after a run.
        form = std::make_unique<TOutPut_form>(shell, jobs, design, encoder, silent, system);
        // The lambda reads afterDone when the window asks for it, not when this line runs. A test
        // can therefore set afterDone after SetUp and before the run ends.
        form->AfterDoneIndex = [this] { return afterDone; };
    }
    // A window still showing may be in the middle of a run, and closing it then asks the stop
    // question.
    void TearDown() override {
        if (form && form->isVisible()) {
            // Replaces any answers a test left queued with enough Yes answers for the close to go
            // through, so TearDown never hangs on a box.
            catcher.answers.assign(4, QMessageBox::Yes);
            form->close();
        }
        // Destroys the window here, while the catcher and everything the window was built over
        // still exist.
        form.reset();
    }
    // Ends with a separator, so the tests append output file names to it directly.
    QString out() const { return dir_ + QStringLiteral("out/"); }

    // On a failed probe the failure is recorded without stopping the test, and an empty item is
    // returned. The test then fails again on its own checks, which say where things went wrong.
    static TList_item Job(const char* fixture) {
        FFDecoder decoder;
        std::optional<TList_item> job = ProbeFile(decoder, Fixture(QLatin1String(fixture)));
        if (!job) ADD_FAILURE() << "fixture not probed: " << fixture;
        return job.value_or(TList_item{});
    }
    // A job of a copy of the fixture under a name of its own.
    TList_item JobCopy(const char* fixture, const char* name) {
        TList_item job = Job(fixture);
        // Each copy gets a name of its own, so the outputs of one fixture come out as a_(new).mp4,
        // b_(new).mp4 and so on instead of clashing.
        job.FileName = dir_ + QStringLiteral("sources/") + QLatin1String(name);
        // The result is not checked; the folder is fresh for each test, so the target does not
        // exist yet.
        QFile::copy(Fixture(QLatin1String(fixture)), job.FileName);
        return job;
    }
    // A clip long enough (10 s at 640x360) for its conversion to report
    // progress a few times; made once per test run.
    TList_item LongJob() {
        // A function-local static, so the clip is made at most once per test process. It is also
        // kept in CORVANE_TEST_TMP across runs and reused whenever the file is already there.
        static const QString path = [] {
            const QString file = test::EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/output_window_long.mp4");
            if (!QFile::exists(file)) {
                // ffmpeg writes to a .part.mp4 name first, and only a finished file is renamed to
                // the real one. An interrupted run therefore never leaves a file that the exists
                // check above would take as complete. -y lets it overwrite a leftover part file.
                const test::ToolRun made = test::RunTool(
                    QStringLiteral("ffmpeg"),
                    {"-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     "testsrc2=size=640x360:rate=25:duration=10", "-f", "lavfi", "-i", "sine=duration=10", "-c:v",
                     "mpeg4", "-q:v", "5", "-c:a", "aac", file + QStringLiteral(".part.mp4")},
                    120000);
                // The rename is still attempted after a failure; the probe below then reports that
                // the clip could not be read.
                if (!made.Succeeded()) ADD_FAILURE() << made.err.toStdString();
                QFile::rename(file + QStringLiteral(".part.mp4"), file);
            }
            return file;
        }();
        FFDecoder decoder;
        // The item is probed again on each call, so every LongJob() returns its own item. Two of
        // them in one list produce output_window_long_(new) and output_window_long_(new_1).
        std::optional<TList_item> job = ProbeFile(decoder, path);
        if (!job) ADD_FAILURE() << "long clip not probed";
        return job.value_or(TList_item{});
    }
    // A file whose header opens but whose first video chunk is damaged:
    // adding its task works, converting it fails.
    TList_item BrokenJob() {
        // The stream details come from a good AVI. Only the file name is moved to the damaged
        // copy, so the task can be set up and the failure shows up only once decoding starts.
        TList_item job = Job("mpeg4_mp3.avi");
        job.FileName = Fixture(QStringLiteral("truncated.avi"));
        // The audio details of the good file are overwritten so the job does not carry them over
        // to the damaged one.
        job.AudioChannels = -1;
        job.AudioCodec.clear();
        return job;
    }
    // Used again after a run to show the window once more. A failed ASSERT here only leaves Open;
    // the calling test carries on.
    void Open() {
        form->show();
        // The window is polled for up to 5 s until it reports itself primed, because showing it
        // alone does not mean its lists are filled.
        ASSERT_TRUE(WaitFor([this] { return form->WindowPrimed(); }, 5000));
    }
    void Click(QWidget* w) {
        // A click on a hidden or disabled widget would do nothing and fail silently, so this
        // reports the widget's object name first.
        ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString();
        // A check box or radio button reacts on its indicator and caption.
        const bool checkable = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
        // The centre of a wide check box can fall beyond its caption, where the press is not
        // taken. So checkable widgets are clicked 8 px from their left edge, on the indicator.
        QTest::mouseClick(w, Qt::LeftButton, {}, checkable ? QPoint(8, w->height() / 2) : w->rect().center());
    }
    // Picks an item the way the keyboard does (which is what activates a
    // list's change handler).
    static void Choose(QComboBox* box, int index) {
        // Keys only reach the list once it has focus.
        box->setFocus();
        // Home first, so the number of Down presses equals the index, whatever was chosen before.
        // Each press moves through every item in between, so the change handler also runs for
        // those items.
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
        // If the list is shorter than the index, the last presses change nothing and this
        // assertion reports the index actually reached.
        ASSERT_EQ(box->currentIndex(), index);
    }
    // The item texts in list order, so the tests compare both the content and the order of a list.
    static QStringList Items(const QComboBox* box) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        return items;
    }
    bool WaitForClose(int ms = 60000) {
        // The window hides itself when a run ends, so its visibility marks the end of the run.
        return WaitFor([this] { return !form->isVisible(); }, ms);
    }

    QString dir_;
    ShellState shell;
    Jobs jobs;
    Design design;
    FFEncoder encoder;
    SilentWaveGenerator silent;
    FakeSystemActions system;
    // The default is no After Done action; tests that check the system calls set this before the
    // run.
    int afterDone = kAfterDoneNoActions;
    // Declared before `form`, so its timer is already answering boxes when the window first shows,
    // and it keeps answering boxes that come up after the window has closed.
    MessageCatcher catcher;
    std::unique_ptr<TOutPut_form> form;
};

TEST_F(OutputWindowTest, ListsFollowTheFormat) {
    Open();
    // Each case gives a format index, the expected item lists after choosing it, the first and the
    // selected frame size, the first frame rate, and the Norm items with the one selected.
    const struct {
        int format;
        QStringList video, audio;
        QString firstSize, selectedSize;
        QString firstRate;
        QStringList norm;
        QString selectedNorm;
    } cases[] = {
        {3, {"Auto", "WMV1", "WMV2", "WMV3"}, {"Auto", "WMAV1", "WMAV2"}, "Keep Original", "Keep Original",
         "Keep Original", {"Auto", "PAL", "NTSC"}, "Auto"},
        {1, {"Auto", "MPEG1VIDEO", "MPEG2VIDEO"}, {"Auto"}, "Keep Original", "Keep Original", "Keep Original",
         {"Auto", "PAL", "NTSC"}, "NTSC"},
        {7, {"Auto", "H263"}, {"Auto"}, "128x96", "176x144", "Keep Original", {"Auto", "PAL", "NTSC"}, "Auto"},
        {10, {"Auto"}, {"Auto"}, "Auto", "Auto", "Auto", {"PAL", "NTSC"}, "NTSC"},
        {0, {"Auto", "DivX", "XviD", "MPEG4", "H264"}, {"Auto", "MP3"}, "Keep Original", "Keep Original",
         "Keep Original", {"Auto", "PAL", "NTSC"}, "Auto"},
        {13, {"Auto", "VP9"}, {"Auto", "Opus", "Vorbis"}, "Keep Original", "Keep Original", "Keep Original",
         {"Auto", "PAL", "NTSC"}, "Auto"},
        {15, {"Auto", "ProRes"}, {"Auto", "PCM", "AAC"}, "Keep Original", "Keep Original", "Keep Original",
         {"Auto", "PAL", "NTSC"}, "Auto"},
    };
    // The window starts with the lists of the profile before any change.
    EXPECT_EQ(Items(form->Video_Encoder), (QStringList{"Auto", "DivX", "XviD", "H264", "MPEG4"}));
    EXPECT_EQ(Items(form->Audio_Encoder), (QStringList{"Auto", "AAC", "AC3", "FLAC", "MP3"}));
    // The cases run in order on one window, so each format change starts from the previous case's
    // format.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // A chosen encoder goes back to "Auto" with the format.
        Choose(form->Video_Encoder, form->Video_Encoder->count() - 1);
        Choose(form->ComboBox_format, c.format);
        EXPECT_EQ(Items(form->Video_Encoder), c.video);
        EXPECT_EQ(Items(form->Audio_Encoder), c.audio);
        EXPECT_EQ(form->Video_Encoder->currentText(), QStringLiteral("Auto"));
        EXPECT_EQ(form->Audio_Encoder->currentText(), QStringLiteral("Auto"));
        // For format 7 the first size item differs from the selected one (128x96 against 176x144).
        // So the check covers both the list and the default choice.
        EXPECT_EQ(form->cboFrameSize->itemText(0), c.firstSize);
        EXPECT_EQ(form->cboFrameSize->currentText(), c.selectedSize);
        EXPECT_EQ(form->grpFrameRate->itemText(0), c.firstRate);
        EXPECT_EQ(Items(form->Norm), c.norm);
        EXPECT_EQ(form->Norm->currentText(), c.selectedNorm);
        // Frame size stays enabled for every format in the table, including those whose first item
        // is "Auto".
        EXPECT_TRUE(form->cboFrameSize->isEnabled());
        // What the window shows is what a run builds from.
        EXPECT_EQ(form->profile().ComboBox_format.ItemIndex, c.format);
        EXPECT_EQ(form->profile().Norm.Text(), c.selectedNorm);
    }
    // Lists the format does not touch keep the user's choice.
    Choose(form->AudioBitrate, 3);
    Choose(form->ComboBox_format, 2);
    EXPECT_EQ(form->AudioBitrate->currentIndex(), 3);
    EXPECT_EQ(form->profile().AudioBitrate.Text(), QStringLiteral("64"));
}

TEST_F(OutputWindowTest, EnablingRulesAndTheFolder) {
    Open();
    // A new window starts on "To New Folder", with the folder box showing the setting written in
    // SetUp.
    EXPECT_TRUE(form->RadioButton2->isChecked());
    EXPECT_EQ(form->Edit1->text(), out());
    EXPECT_TRUE(form->VideoBitrate->isEnabled());
    Click(form->VBR_CHECK);
    // With VBR on, the video bit rate list is disabled, and the profile a run builds from records
    // VBR as on.
    EXPECT_FALSE(form->VideoBitrate->isEnabled());
    EXPECT_TRUE(form->profile().VBR_CHECK);
    EXPECT_TRUE(form->VBR_CHECK->toolTip().startsWith(QStringLiteral("What is VBR:\nVariable bitrate")));
    EXPECT_TRUE(form->VBR_CHECK->toolTip().contains(QStringLiteral("VBR files.\n\nHelp Me Choose:")));
    Click(form->VBR_CHECK);
    EXPECT_TRUE(form->VideoBitrate->isEnabled());

    // The quality list where the encoder has a constant quality; the bit
    // rate list where a rate is used.
    const struct {
        int format;
        int encoder;       // index in the format's list, -1: as the format leaves it
        const char* quality;  // chosen, or "" to leave it
        bool qualityOn, bitrateOn, vbrOn;
        const char* shown;  // the quality the list shows
    } rules[] = {
        {0, -1, "", false, true, true, "Bit rate"},      // AVI, MPEG-4
        {0, 4, "", true, true, true, "Bit rate"},        // AVI, H264
        {0, 4, "High", true, false, false, "High"},
        {2, -1, "", true, true, true, "Bit rate"},       // a format change: the twelve keep "Bit rate"
        {2, 1, "", false, true, true, "Bit rate"},       // MP4, MPEG4
        {12, -1, "", true, false, false, "Good"},        // MP4 HEVC: constant quality
        {12, -1, "Bit rate", true, true, false, "Bit rate"},
        {14, -1, "Small", true, false, false, "Small"},  // MKV AV1
        {15, -1, "", false, false, false, "Good"},       // MOV ProRes: neither
    };
    // AVI's own lists, not the window's first ones.
    Choose(form->ComboBox_format, 2);
    Choose(form->ComboBox_format, 0);
    for (const auto& r : rules) {
        SCOPED_TRACE(r.format);
        // The format is only chosen again when the row's format differs. Choosing it again would
        // reset the encoder to "Auto" and undo what the previous row set up; the "High" row, for
        // example, builds on the H264 chosen just before it.
        if (form->ComboBox_format->currentIndex() != r.format) Choose(form->ComboBox_format, r.format);
        if (r.encoder >= 0) Choose(form->Video_Encoder, r.encoder);
        // The row's quality name is looked up in QualityItems(). An unknown name gives -1, no key
        // is pressed, and Choose's assertion fails.
        if (*r.quality) Choose(form->Quality, static_cast<int>(QualityItems().indexOf(QLatin1String(r.quality))));
        EXPECT_EQ(form->Quality->isEnabled(), r.qualityOn);
        EXPECT_EQ(form->VideoBitrate->isEnabled(), r.bitrateOn);
        EXPECT_EQ(form->VBR_CHECK->isEnabled(), r.vbrOn);
        EXPECT_EQ(form->Quality->currentText(), QLatin1String(r.shown));
        // The profile must hold the same quality text the list shows, because a run is built from
        // the profile.
        EXPECT_EQ(form->profile().Quality.Text(), QLatin1String(r.shown));
    }
    Choose(form->ComboBox_format, 0);

    Click(form->RadioButton1);
    // With "Original Folder(s)" chosen, both the folder box and Browse are disabled, and the
    // profile records that destination.
    EXPECT_FALSE(form->Edit1->isEnabled());
    EXPECT_FALSE(form->browse_button->isEnabled());
    EXPECT_EQ(form->profile().OutputTo, Destination::OriginalFolders);
    Click(form->RadioButton2);
    EXPECT_TRUE(form->Edit1->isEnabled());
    EXPECT_TRUE(form->browse_button->isEnabled());

    // Browse: the chosen folder goes into the box and the settings.
    const QString chosen = dir_ + QStringLiteral("chosen");
    QDir().mkpath(chosen);
    QString askedFrom;
    // Stands in for the folder dialog. It records the folder the dialog would open at and returns
    // the chosen folder.
    form->ChooseFolder = [&](const QString& start) {
        askedFrom = start;
        return chosen;
    };
    Click(form->browse_button);
    // The dialog starts at the folder currently in the box.
    EXPECT_EQ(askedFrom, out());
    // A separator is added to the chosen folder, both in the box and in the saved setting.
    EXPECT_EQ(form->Edit1->text(), chosen + QDir::separator());
    EXPECT_EQ(shell.Setup().ReadString(kSetupSection, QStringLiteral("OutputDIR"), {}), chosen + QDir::separator());
    // A cancelled dialog changes nothing.
    form->ChooseFolder = [](const QString&) { return QString(); };
    Click(form->browse_button);
    EXPECT_EQ(form->Edit1->text(), chosen + QDir::separator());
}

TEST_F(OutputWindowTest, BuildingShowsItsStepsAndFailuresStartNothing) {
    jobs.JobList = {JobCopy("h264_aac.mp4", "a.mp4"), JobCopy("h264_aac.mp4", "b.mp4"), JobCopy("h264_aac.mp4", "c.mp4")};
    Open();
    std::vector<int> gauge;
    // The form is the context object, so the connection goes when the window is destroyed. The
    // lambda captures `gauge` by reference and must not outlive this test.
    QObject::connect(form->Gauge, &QProgressBar::valueChanged, form.get(), [&](int v) { gauge.push_back(v); });
    // Each failure path: the message, nothing added, nothing started.
    const TList_item second = jobs.JobList[1];
    TList_item missing = second;
    missing.FileName = dir_ + QStringLiteral("sources/gone.mp4");
    // Each case's arrange step also undoes the cause of the case before it. The second case
    // restores the folder, and the third restores the second job. The order of the table therefore
    // matters.
    const struct {
        const char* what;
        std::function<void()> arrange;
        QString title, textStart;
    } failures[] = {
        {"no output folder", [&] { form->Edit1->clear(); QTest::keyClicks(form->Edit1, dir_ + "nowhere/"); },
         QStringLiteral("Tips"), QStringLiteral("Can not find the output folder, please reselect an output folder.")},
        {"a source that cannot be opened",
         [&] {
             form->Edit1->clear();
             QTest::keyClicks(form->Edit1, out());
             jobs.JobList[1] = missing;
         },
         QApplication::applicationDisplayName(), QStringLiteral("File open error: ")},
        {"an output the encoder refuses",
         [&] {
             jobs.JobList[1] = second;
             Choose(form->ComboBox_format, 3);
             Choose(form->Video_Encoder, 3);  // WMV3: FFmpeg has no such encoder
         },
         QApplication::applicationDisplayName(), QString()},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        f.arrange();
        // Cleared before each click so that value(0) is the box this click brought up.
        catcher.texts.clear();
        catcher.titles.clear();
        Click(form->run_button);
        // A missing box fails the test after 20 s instead of waiting forever.
        ASSERT_TRUE(WaitFor([&] { return !catcher.texts.isEmpty(); }, 20000));
        EXPECT_EQ(catcher.titles.value(0), f.title);
        EXPECT_TRUE(catcher.texts.value(0).startsWith(f.textStart)) << catcher.texts.value(0).toStdString();
        // "Tips" boxes have a fixed text. The others must add a reason after their prefix. For the
        // encoder case the prefix is empty, so the size check only requires some text.
        if (f.title != QLatin1String("Tips")) {
            EXPECT_GT(catcher.texts.value(0).size(), f.textStart.size()) << "no reason given";
        }
        // After any failure nothing is queued or running, and the window is back in its state
        // before a run.
        EXPECT_FALSE(encoder.IsWorking());
        EXPECT_EQ(encoder.TaskCount(), 0);
        EXPECT_TRUE(form->run_button->isVisible());
        EXPECT_FALSE(form->pause->isVisible());
        EXPECT_TRUE(form->ComboBox_format->isEnabled());
        EXPECT_FALSE(form->back_button->isEnabled());
    }
    // Three good jobs: the gauge steps through 0, 33 and 66, then the run.
    Choose(form->ComboBox_format, 2);
    gauge.clear();
    QSignalSpy steps(&form->run(), &BatchRun::buildingProgress);
    Click(form->run_button);
    ASSERT_TRUE(WaitForClose());
    std::vector<int> stepValues;
    for (const QList<QVariant>& step : steps) stepValues.push_back(step.at(0).toInt());
    // Three jobs give building steps of 0, 33 and 66, that is i*100/3 in integers. The last 0
    // follows when the run itself starts.
    EXPECT_EQ(stepValues, (std::vector<int>{0, 33, 66, 0}));
    ASSERT_GE(gauge.size(), 3u);
    // The first building 0 is not recorded. QProgressBar emits valueChanged only when the value
    // changes, and the gauge already shows 0.
    EXPECT_EQ(std::vector<int>(gauge.begin(), gauge.begin() + 3), (std::vector<int>{33, 66, 0}));
    // Each output takes the source's base name with "_(new)" in the output folder.
    for (const char* name : {"a_(new).mp4", "b_(new).mp4", "c_(new).mp4"})
        EXPECT_TRUE(QFile::exists(out() + QLatin1String(name))) << QDir(out()).entryList().join(" ").toStdString() << catcher.texts.join(" | ").toStdString();
}

TEST_F(OutputWindowTest, ARealRunWithASilentAndABrokenFile) {
    afterDone = kAfterDoneOpenDestinationFolder;
    jobs.JobList = {LongJob(), Job("mpeg4_silent.mov"), BrokenJob()};
    // A design: every frame is decoded, drawn on and encoded.
    design.EffectSettings.Brightness = 20;
    Open();
    Choose(form->ComboBox_format, 2);  // MP4
    QSignalSpy tray(form.get(), &TOutPut_form::trayProgress);
    Click(form->run_button);
    // While a run is on, the format and the folder are locked, but the VBR box stays usable.
    EXPECT_FALSE(form->ComboBox_format->isEnabled());
    EXPECT_FALSE(form->Edit1->isEnabled());
    EXPECT_TRUE(form->VBR_CHECK->isEnabled());
    ASSERT_TRUE(WaitForClose());

    // The broken file is told once, at the end, with the summary; its line
    // in the list says why.
    EXPECT_EQ(catcher.titles, QStringList{QStringLiteral("Tips")});
    EXPECT_EQ(catcher.texts, QStringList{QStringLiteral("Watermarking process has finished!\n2 converted, 1 failed")});
    ASSERT_EQ(form->FileStates->count(), 3);
    EXPECT_EQ(form->FileStates->item(0)->text(), QStringLiteral("output_window_long.mp4: Done"));
    EXPECT_TRUE(form->FileStates->item(2)->text().startsWith(QStringLiteral("truncated.avi: Failed: ")))
        << form->FileStates->item(2)->text().toStdString();
    // A failed file: no After Done action.
    EXPECT_TRUE(system.calls.isEmpty());
    const QString silentOut = out() + QStringLiteral("mpeg4_silent_(new).mp4");
    // The last output written is the silent file's, because the third job produced nothing.
    EXPECT_EQ(shell.LastOutputFile, silentOut);
    // The source has no audio, yet its output carries an AAC audio stream.
    EXPECT_EQ(test::FFprobeStream(test::FFprobe(silentOut), QStringLiteral("audio")).value(QStringLiteral("codec_name")).toString(),
              QStringLiteral("aac"));
    // The temporary wave files under the data folder are removed when the run ends.
    EXPECT_FALSE(QFile::exists(shell.DataFolder + QStringLiteral("temp1.wav")));
    EXPECT_EQ(QDir(shell.DataFolder).entryList({QStringLiteral("*.wav")}), QStringList());

    // The tray followed the total progress and ended full.
    ASSERT_FALSE(tray.isEmpty());
    // Counts only the four-line hints. Other emissions, such as the final "100 % Processed", have
    // a different number of lines and are skipped.
    int hints = 0;
    for (const QList<QVariant>& t : tray) {
        const QStringList lines = t.at(1).toString().split(QLatin1Char('\n'));
        if (lines.size() != 4) continue;
        ++hints;
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Current Clip [")));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Elapsed time:")));
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Remaining time:")));
        // The picture shows the total in tenths.
        EXPECT_EQ(t.at(0).toInt(), lines[3].section(QLatin1Char(' '), 0, 0).toInt() / 10) << lines[3].toStdString();
    }
    EXPECT_GT(hints, 0);
    EXPECT_EQ(tray.last().at(0).toInt(), 10);
    EXPECT_EQ(tray.last().at(1).toString(), QStringLiteral("100 % Processed"));

    // Shown again: everything as for a new run.
    catcher.texts.clear();
    form->RadioButton1->setChecked(true);  // as the user left it
    Open();
    EXPECT_TRUE(form->RadioButton2->isChecked());
    EXPECT_TRUE(form->ComboBox_format->isEnabled());
    EXPECT_TRUE(form->Edit1->isEnabled());
    EXPECT_EQ(form->Gauge->value(), 0);
    EXPECT_EQ(form->Main_Gauge->value(), 0);
    // Reopened with three jobs in the list and nothing run yet, the clip line counts from the
    // first of three.
    EXPECT_EQ(form->Label20->text(), QStringLiteral("Current Clip [1/3]: "));
    EXPECT_EQ(form->Label19->text(), QStringLiteral("00:00:00"));
    EXPECT_TRUE(form->run_button->isVisible());
    EXPECT_FALSE(form->back_button->isEnabled());
    EXPECT_FALSE(form->run().RunAborted());
}

// With "Simultaneous conversions" at 2, both files convert at once and the
// clip line names both, a line each in its description.
TEST_F(OutputWindowTest, TwoFilesSideBySideShareTheClipLine) {
    // Written after the window was built in SetUp, so the window reads this setting later than at
    // construction.
    shell.Setup().WriteInteger(kSetupSection, QStringLiteral("Simultaneous"), 2);
    afterDone = kAfterDoneOpenDestinationFolder;
    jobs.JobList = {LongJob(), LongJob()};
    design.EffectSettings.Brightness = 20;
    Open();
    Choose(form->ComboBox_format, 0);  // AVI
    Click(form->run_button);
    // The label must name both clips at once, which only happens while both are converting
    // together. The timeout message shows what the label said instead.
    ASSERT_TRUE(WaitFor([this] { return form->Label20->text().startsWith(QStringLiteral("Current Clips [1, 2/2]: ")); },
                        60000))
        << form->Label20->text().toStdString();
    EXPECT_EQ(form->run().Slots(), 2);
    const QStringList lines = form->Label20->accessibleDescription().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << form->Label20->accessibleDescription().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Current Clip [1/2]: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Current Clip [2/2]: "))) << lines[1].toStdString();
    // A screen reader's name for the label is its visible text; the description splits it into a
    // line per clip.
    EXPECT_EQ(form->Label20->accessibleName(), form->Label20->text());
    ASSERT_TRUE(WaitForClose());
    // With an After Done action and both files converted, no box comes up at all.
    EXPECT_TRUE(catcher.texts.isEmpty()) << catcher.texts.join(QStringLiteral(" | ")).toStdString();
    // The same source converted twice gets a second name with "_1", so both outputs exist side by
    // side.
    for (const char* name : {"output_window_long_(new).avi", "output_window_long_(new_1).avi"})
        EXPECT_FALSE(test::FFprobeStream(test::FFprobe(out() + QLatin1String(name)), QStringLiteral("video")).isEmpty())
            << name;
}

// A source whose index promises more than its data holds: the shorter
// output is kept and counts as done, its line and the summary say so; the
// run ends normally.
TEST_F(OutputWindowTest, ASourceThatEndedEarlyIsShownAndTheRunGoesOn) {
    FFDecoder decoder;
    std::optional<TList_item> cut = ProbeFile(decoder, test::EncoderFixture(QStringLiteral("cut_faststart.mp4")));
    // Without this file the rest of the test has nothing to check, so the test stops here.
    ASSERT_TRUE(cut.has_value());
    afterDone = kAfterDoneOpenDestinationFolder;
    jobs.JobList = {*cut, Job("mpeg4_silent.mov")};
    design.EffectSettings.Brightness = 20;
    Open();
    Choose(form->ComboBox_format, 2);  // MP4
    Click(form->run_button);
    ASSERT_TRUE(WaitForClose());

    // An early-ended source is counted apart from the converted files, as "incomplete" and not
    // "failed".
    EXPECT_EQ(catcher.texts, QStringList{QStringLiteral("Watermarking process has finished!\n1 converted, 1 incomplete")});
    ASSERT_EQ(form->FileStates->count(), 2);
    // The line quotes the source's full path and a time starting with "00:00:0", that is, within
    // the first ten seconds.
    EXPECT_TRUE(form->FileStates->item(0)->text().startsWith(QStringLiteral("cut_faststart.mp4: Done, incomplete: The source '") +
                                                             cut->FileName + QStringLiteral("' ended early, at 00:00:0")))
        << form->FileStates->item(0)->text().toStdString();
    // Not a failure: the After Done action still follows the run.
    EXPECT_EQ(system.calls, QStringList{QStringLiteral("ShowItems ") + out() + QStringLiteral("mpeg4_silent_(new).mp4")});
    // The shorter output is kept in the folder and not deleted.
    EXPECT_TRUE(QFile::exists(out() + QStringLiteral("cut_faststart_(new).mp4")));
    EXPECT_EQ(shell.LastOutputFile, out() + QStringLiteral("mpeg4_silent_(new).mp4"));
}

TEST_F(OutputWindowTest, PauseStopsTheClockAndRunGoesOn) {
    jobs.JobList = {JobCopy("h264_aac.mp4", "a.mp4"), JobCopy("h264_aac.mp4", "b.mp4")};
    Open();
    QSignalSpy paused(form.get(), &TOutPut_form::pausedChanged);
    Click(form->run_button);
    // Checked right after the click, so Pause must be shown as soon as the run starts.
    ASSERT_TRUE(form->pause->isVisible());
    EXPECT_TRUE(form->back_button->isEnabled());
    Click(form->pause);
    // While paused, the Run button takes Pause's place and resumes the run.
    EXPECT_TRUE(form->run_button->isVisible());
    EXPECT_FALSE(form->pause->isVisible());
    EXPECT_FALSE(form->run().ClockRunning());
    ASSERT_FALSE(paused.isEmpty());
    EXPECT_TRUE(paused.last().at(0).toBool());
    const QString elapsed = form->Label16->text();
    // Waits longer than a second, so a clock still running would have changed the elapsed time
    // shown.
    QTest::qWait(1300);
    EXPECT_EQ(form->Label16->text(), elapsed);
    // Pausing stops the clock, but the encoder still holds its tasks.
    EXPECT_TRUE(encoder.IsWorking());
    // The tray item resumes as the Run button does.
    form->Pause1Click();
    // The tray item toggles: the first call resumes, the second pauses again.
    EXPECT_TRUE(form->run().ClockRunning());
    EXPECT_FALSE(paused.last().at(0).toBool());
    form->Pause1Click();
    EXPECT_FALSE(form->run().ClockRunning());
    Click(form->run_button);
    EXPECT_TRUE(form->run().ClockRunning());
    ASSERT_TRUE(WaitForClose());
    EXPECT_EQ(catcher.titles, QStringList{QStringLiteral("Tips")});
    EXPECT_EQ(catcher.texts, QStringList{QStringLiteral("Watermarking process has finished!\n2 converted")});
    // Without a format choice, the outputs come out as AVI.
    EXPECT_EQ(shell.LastOutputFile, out() + QStringLiteral("b_(new).avi"));
}

TEST_F(OutputWindowTest, CancelAsksOnceAndClosesWithoutASecondQuestion) {
    afterDone = kAfterDoneShutDown;
    jobs.JobList = {JobCopy("h264_aac.mp4", "a.mp4"), JobCopy("h264_aac.mp4", "b.mp4")};
    Open();
    Click(form->run_button);
    Click(form->pause);  // keeps the run going while the test answers
    // The first Cancel is answered No: the window stays and the encoder keeps working.
    catcher.answers = {QMessageBox::No};
    Click(form->QuenButton2);
    ASSERT_TRUE(WaitFor([&] { return catcher.texts.size() == 1; }, 5000));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(encoder.IsWorking());
    EXPECT_EQ(catcher.titles[0], QStringLiteral("Warning"));
    EXPECT_EQ(catcher.texts[0], QStringLiteral("   Are you sure to stop converting?    \n   Unfinished-conversion file in some "
                                               "formats cannot be played properly.   "));
    catcher.answers = {QMessageBox::Yes};
    Click(form->QuenButton2);
    ASSERT_TRUE(WaitForClose(5000));
    // A short wait so a second box, if the close raised one, is counted below.
    QTest::qWait(100);
    EXPECT_EQ(catcher.texts.size(), 2) << "one question per Cancel, none when the window closes";
    EXPECT_FALSE(encoder.IsWorking());
    EXPECT_EQ(encoder.TaskCount(), 0);
    // The run records that the user stopped it, as opposed to a failure.
    EXPECT_TRUE(form->run().UserStopped());
    EXPECT_TRUE(system.calls.isEmpty());
}

TEST_F(OutputWindowTest, ClosingAfterAFailedFileStopsTheEncoder) {
    afterDone = kAfterDoneOpenDestinationFolder;
    jobs.JobList = {BrokenJob(), JobCopy("h264_aac.mp4", "a.mp4"), JobCopy("h264_aac.mp4", "b.mp4")};
    Open();
    Choose(form->ComboBox_format, 2);  // MP4: the broken video must be decoded
    // Once the failure is known, the user pauses; the run is still on when
    // the window is closed.
    QObject::connect(&form->run(), &BatchRun::fileStateChanged, form.get(), [this](int task) {
        if (task == 0 && form->run().Files()[0].Outcome == FileOutcome::Failed &&
            form->run().state() == BatchRun::State::Running)
            form->pauseClick();
    });
    Click(form->run_button);
    ASSERT_TRUE(WaitFor([&] { return form->run().TaskFailed(); }, 10000)) << form->Label20->text().toStdString();
    // A failed file raises no box while the run goes on; failures are told with the summary at the
    // end.
    EXPECT_TRUE(catcher.texts.isEmpty()) << catcher.texts.join(" | ").toStdString();
    ASSERT_TRUE(encoder.IsWorking());
    catcher.answers = {QMessageBox::Yes};
    // Closing while files are converting asks the stop question; the queued Yes lets the close go
    // through.
    form->close();
    ASSERT_TRUE(WaitForClose(5000));
    ASSERT_EQ(catcher.texts.size(), 1);
    // The close's question differs from the Cancel button's: no padding and a single line break.
    EXPECT_EQ(catcher.texts[0], kStopQuestion + QStringLiteral("\nUnfinished-conversion file in some formats cannot be "
                                                               "played properly."));
    // The stop is recorded too: the files it left were not converted.
    QFile log(form->run().RunLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << form->run().RunLogFile().toStdString();
    // The log counts every job, with those left unstarted shown as not converted.
    EXPECT_TRUE(log.readAll().contains("0 converted, 1 failed, 2 not converted"));
    EXPECT_FALSE(encoder.IsWorking());
    EXPECT_EQ(encoder.TaskCount(), 0);
    EXPECT_TRUE(system.calls.isEmpty());
}

TEST_F(OutputWindowTest, CancelWhileBuildingStartsNothing) {
    jobs.JobList = {Job("mpeg4_silent.mov"), JobCopy("h264_aac.mp4", "a.mp4"), JobCopy("h264_aac.mp4", "b.mp4")};
    Open();
    bool cancelled = false;
    // Cancel is clicked from inside the first building step, before any file starts converting.
    // The flag stops the handler from clicking again on later steps.
    QObject::connect(&form->run(), &BatchRun::buildingProgress, form.get(), [&](int) {
        if (cancelled) return;
        cancelled = true;
        Click(form->QuenButton2);
    });
    Click(form->run_button);
    ASSERT_TRUE(WaitForClose(20000));
    // A short wait so late boxes or files appear before the checks below.
    QTest::qWait(300);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(catcher.texts.isEmpty()) << "nothing was converting: no question";
    EXPECT_FALSE(encoder.IsWorking());
    EXPECT_EQ(encoder.TaskCount(), 0);
    // Nothing was written to the output folder and no temporary wave file was left behind.
    EXPECT_EQ(QDir(out()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(shell.DataFolder).entryList({QStringLiteral("*.wav")}), QStringList());
}

TEST_F(OutputWindowTest, AfterDoneDoesNotWaitAndARefusalIsShown) {
    afterDone = kAfterDoneRestartComputer;
    // The fake keeps its answer until AnswerPending(), so the window can close before the system
    // replies.
    system.answerLater = true;
    system.systemAgrees = false;
    jobs.JobList = {JobCopy("h264_aac.mp4", "a.mp4")};
    Open();
    Click(form->run_button);
    // The window closes while the system has not answered yet.
    ASSERT_TRUE(WaitForClose());
    // The restart request was made once, before any answer came.
    EXPECT_EQ(system.calls, QStringList{QStringLiteral("Reboot")});
    EXPECT_TRUE(catcher.texts.isEmpty());
    // The refusal arrives after the window has closed; the catcher, which lives in the fixture,
    // still answers the box.
    system.AnswerPending();
    ASSERT_TRUE(WaitFor([&] { return !catcher.texts.isEmpty(); }, 5000));
    EXPECT_EQ(catcher.titles, QStringList{QStringLiteral("Tips")});
    EXPECT_EQ(catcher.texts, QStringList{QStringLiteral("The computer could not be restarted:\nnot authorised")});
}

// What the login manager answers over D-Bus names the bus, not the reason:
// the box says the reason in words and never shows the error's name.
TEST_F(OutputWindowTest, ARefusalFromTheBusIsShownInWords) {
    struct Case {
        int afterDone;
        const char* error;
        const char* shown;
    } cases[] = {
        {kAfterDoneRestartComputer,
         "org.freedesktop.DBus.Error.ServiceUnknown: The name org.freedesktop.login1 was not provided by any .service "
         "files",
         "The computer could not be restarted:\nthis system offers no way to do it from here"},
        {kAfterDoneShutDown,
         "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired: Interactive authentication required.",
         "The computer could not be shut down:\nthis user is not allowed to do that"},
        {kAfterDoneShutDown, "org.freedesktop.DBus.Error.NoReply: Did not receive a reply.",
         "The computer could not be shut down:\nthe system did not answer"},
        {kAfterDoneRestartComputer, "org.freedesktop.login1.OperationInProgress: There's already a shutdown operation",
         "The computer could not be restarted:\nthe system refused"},
    };
    // One window is shown again for each case. The job list, the fake's error text and the
    // recorded box texts are reset for each run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        afterDone = c.afterDone;
        system.systemAgrees = false;
        system.systemError = QString::fromUtf8(c.error);
        catcher.texts.clear();
        jobs.JobList = {JobCopy("h264_aac.mp4", "a.mp4")};
        Open();
        Click(form->run_button);
        ASSERT_TRUE(WaitForClose());
        ASSERT_TRUE(WaitFor([&] { return !catcher.texts.isEmpty(); }, 5000));
        EXPECT_EQ(catcher.texts, QStringList{QString::fromUtf8(c.shown)});
    }
}

// The Quality list shares the VBR box's row: the window keeps its size and
// every list still fits.
TEST_F(OutputWindowTest, TheQualityListFitsTheWindow) {
    Open();
    // The window keeps its fixed size, and its layout needs no more width than that.
    EXPECT_EQ(form->size(), QSize(TOutPut_form::kClientWidth, TOutPut_form::kClientHeight));
    EXPECT_LE(form->layout()->minimumSize().width(), TOutPut_form::kClientWidth);
    for (QComboBox* box : {form->Quality, form->VideoBitrate, form->Video_Encoder}) {
        EXPECT_TRUE(box->isVisible());
        // Each list is at least as wide as its own size hint, so its text is not cut.
        EXPECT_GE(box->width(), box->minimumSizeHint().width()) << box->objectName().toStdString();
    }
    // Beside each other in one row.
    EXPECT_NEAR(form->Quality->geometry().center().y(), form->VBR_CHECK->geometry().center().y(), 4);
    // The Quality list sits to the left of the VBR box, without overlapping it.
    EXPECT_LT(form->Quality->geometry().right(), form->VBR_CHECK->geometry().left());
}

// The run's file list reads as a list with a caption: the caption on the
// clip line names it, the list keeps its whole frame inside its group.
TEST_F(OutputWindowTest, TheRunsFileListHasACaptionAndItsWholeFrame) {
    Open();
    // Found by object name, so renaming the label breaks this test.
    auto* caption = form->findChild<QLabel*>(QStringLiteral("FileStatesLabel"));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), QStringLiteral("Files of the run:"));
    // The buddy is what ties the caption to the list for the keyboard and for screen readers.
    EXPECT_EQ(caption->buddy(), form->FileStates);
    const QRect list = form->FileStates->geometry();
    EXPECT_LE(caption->geometry().bottom(), list.top());
    EXPECT_NEAR(caption->geometry().left(), list.left(), 2);
    // The caption sits on the clip line's row, within 3 px of its vertical centre.
    EXPECT_NEAR(caption->geometry().center().y(), form->Label20->geometry().center().y(), 3);
    EXPECT_GE(list.height(), 60);
    const QWidget* group = form->FileStates->parentWidget();
    // The list lies wholly inside its group's contents, so no side of its frame is clipped.
    EXPECT_TRUE(group->contentsRect().contains(list)) << list.right() << " " << list.bottom();
    // Each side of the frame is drawn: not the list's white.
    const QImage shown = form->FileStates->grab().toImage();
    for (const QPoint edge : {QPoint(0, shown.height() / 2), QPoint(shown.width() - 1, shown.height() / 2),
                              QPoint(shown.width() / 2, 0), QPoint(shown.width() / 2, shown.height() - 1)})
        EXPECT_NE(shown.pixelColor(edge), QColor(Qt::white)) << edge.x() << "," << edge.y();
}

// Nothing on the desktop opens the destination: the user learns where the
// files are, not the desktop's error.
TEST_F(OutputWindowTest, AnUnopenedDestinationIsNamed) {
    afterDone = kAfterDoneOpenDestinationFolder;
    system.fileManagerAnswers = false;
    system.folderOpens = false;
    jobs.JobList = {JobCopy("h264_aac.mp4", "a.mp4")};
    Open();
    Click(form->run_button);
    ASSERT_TRUE(WaitForClose());
    ASSERT_TRUE(WaitFor([&] { return !catcher.texts.isEmpty(); }, 5000));
    EXPECT_EQ(catcher.titles, QStringList{QStringLiteral("Tips")});
    EXPECT_EQ(catcher.texts, QStringList{QStringLiteral("The destination folder could not be opened. It is:\n") +
                                         QDir(out()).absolutePath()});
}

TEST_F(OutputWindowTest, ScreenReadersFindEveryControl) {
    Open();
    // Both helpers assume every widget has an accessible interface and would crash on a missing
    // one.
    const auto role = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->role(); };
    const auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    const struct {
        QComboBox* box;
        const char* label;
        const char* plain;
    } lists[] = {
        {form->ComboBox_format, "Format:", "Format"},
        {form->Video_Encoder, "Encoder:", "Video encoder"},
        {form->cboFrameSize, "Resolution:", "Frame size"},
        {form->VideoBitrate, "Bit Rate(Quality):", "Video bit rate"},
        {form->grpFrameRate, "Frame Rate:", "Frame rate"},
        {form->grpAspectRatio, "Aspect Ratio:", "Aspect ratio"},
        {form->Norm, "Norm:", "Norm"},
        {form->Audio_Encoder, "Encoder:", "Audio encoder"},
        {form->grpAudioChannels, "Channels:", "Channels"},
        {form->AudioBitrate, "Bit Rate(Kbps):", "Audio bit rate"},
        {form->Audio_SampleRate, "Sample Rate(Hz):", "Sample rate"},
        {form->AudioVolume, "Volume:", "Volume"},
        {form->Quality, "Quality:", "Quality"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.plain);
        EXPECT_EQ(role(l.box), QAccessible::ComboBox);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(l.box)->text(QAccessible::Description), QLatin1String(l.plain));
        // Each list's label is found by the list's object name with "Label" added.
        auto* label = form->findChild<QLabel*>(l.box->objectName() + QStringLiteral("Label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->buddy(), l.box);
        EXPECT_EQ(label->text(), QLatin1String(l.label));
    }
    const struct {
        QWidget* w;
        QAccessible::Role role;
        const char* name;
    } controls[] = {
        {form->run_button, QAccessible::Button, "Run"},
        {form->QuenButton2, QAccessible::Button, "Cancel"},
        {form->back_button, QAccessible::Button, "Background"},
        {form->browse_button, QAccessible::Button, "Browse"},
        {form->VBR_CHECK, QAccessible::CheckBox, "VBR"},
        {form->text_check, QAccessible::CheckBox, "Subtitle (if have subtitle)"},
        {form->RadioButton1, QAccessible::RadioButton, "Original Folder(s)"},
        {form->RadioButton2, QAccessible::RadioButton, "To New Folder"},
        {form->Edit1, QAccessible::EditableText, "Output folder"},
        {form->Gauge, QAccessible::ProgressBar, "Current progress"},
        {form->Main_Gauge, QAccessible::ProgressBar, "Total progress"},
        {form->Label20, QAccessible::StaticText, "Current Clip [1/0]: "},
        {form->FileStates, QAccessible::List, "Files of the run"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(role(c.w), c.role);
        EXPECT_EQ(name(c.w), QLatin1String(c.name));
    }
    // Pause is hidden before a run, so it is shown only long enough to read its name.
    form->pause->show();
    EXPECT_EQ(name(form->pause), QStringLiteral("Pause"));
    form->pause->hide();
    EXPECT_EQ(role(form->Label19), QAccessible::StaticText);
    // The remaining-time label's accessible name adds words to its visible "00:00:00".
    EXPECT_EQ(name(form->Label19), QStringLiteral("Remaining time: 00:00:00"));
    form->Gauge->setValue(42);
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(form->Gauge)->valueInterface();
    ASSERT_NE(value, nullptr);
    // The progress bar's value is readable through the value interface, not only as text.
    EXPECT_EQ(value->currentValue().toInt(), 42);
    // Run is the default button, so Enter starts a run.
    EXPECT_TRUE(form->run_button->isDefault());
}

}  // namespace
}  // namespace corvane
