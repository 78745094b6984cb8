// The output window keeps its choices between starts: a new window on the
// same data folder shows what the last one was left at; a damaged file
// gives the defaults without a box; the defaults can be put back.
#include "output/ui/output_window.h"

#include "layers/design.h"
#include "media/ff_encoder.h"
#include "output/fake_system_actions.h"
#include "output/profile_file.h"
#include "output/silent_wave.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace corvane {
namespace {

// Every test gets its own temporary folder, so no test sees a profile saved by another. Members
// are built in the order written, so `dir` exists before `SetUp` reads its path.
class ProfileMemoryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ShellState shell;
    Jobs jobs;
    Design design;
    FFEncoder encoder;
    SilentWaveGenerator silent;
    test::FakeSystemActions system;

    void SetUp() override {
        // The trailing slash is needed because `file()` appends the file name straight onto
        // `DataFolder`.
        shell.DataFolder = dir.path() + QStringLiteral("/data/");
        shell.ProgramFolder = dir.path() + QStringLiteral("/program/");
        ASSERT_TRUE(QDir().mkpath(shell.DataFolder));
        ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/out")));
        // This is the folder a window with default choices shows in `Edit1`, as the damaged-file
        // test checks.
        shell.Setup().WriteString(kSetupSection, QStringLiteral("OutputDIR"), dir.path() + QStringLiteral("/out/"));
    }
    // A new window, as at the next start of the program.
    std::unique_ptr<TOutPut_form> Start() {
        // Each call builds a window on the same shell, jobs, design and helpers, so the second
        // window reads the data folder the first one left.
        return std::make_unique<TOutPut_form>(shell, jobs, design, encoder, silent, system);
    }
    QString file() const { return shell.DataFolder + QStringLiteral("OutputProfile.json"); }

    // Picks an item the way the keyboard does, which is what runs the
    // list's change handler.
    static void Choose(QComboBox* box, const QString& item) {
        // `findText` gives -1 for a missing item, and the assertion then names the item it could
        // not find.
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->setFocus();
        // Home goes to index 0 and each Down moves one step, so index 2 takes Home and two Downs.
        // The closing assertion checks that the keys landed on that item.
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentIndex(), index);
    }
    // The click lands 8 pixels in from the left edge at half the height, not at the button's
    // centre.
    static void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }
};

// Each case makes its choices in one window and reads its `ProfileState`, then ends it. A new
// window must give the same bytes and show the same widgets.
TEST_F(ProfileMemoryTest, TheChoicesOfTheLastWindowComeBack) {
    const struct {
        const char* name;
        std::function<void(TOutPut_form&)> choose;
        std::function<void(const TOutPut_form&)> check;
    } cases[] = {
        {"a format and its lists",
         [](TOutPut_form& w) {
             Choose(w.ComboBox_format, FormatItems().at(2));
             Choose(w.cboFrameSize, QStringLiteral("1280x720"));
             Choose(w.AudioBitrate, QStringLiteral("192"));
             Choose(w.grpAudioChannels, QStringLiteral("Mono"));
         },
         [](const TOutPut_form& w) {
             EXPECT_EQ(w.ComboBox_format->currentText(), FormatItems().at(2));
             EXPECT_EQ(w.cboFrameSize->currentText(), QStringLiteral("1280x720"));
             EXPECT_EQ(w.AudioBitrate->currentText(), QStringLiteral("192"));
             EXPECT_EQ(w.grpAudioChannels->currentText(), QStringLiteral("Mono"));
         }},
        {"beside the sources, without subtitles, VBR",
         [](TOutPut_form& w) {
             Click(w.RadioButton1);
             Click(w.text_check);
             Click(w.VBR_CHECK);
         },
         [](const TOutPut_form& w) {
             EXPECT_TRUE(w.RadioButton1->isChecked());
             // Checking `RadioButton1` disables `Edit1`; the typed-folder case shows `Edit1`
             // enabled when it is left alone.
             EXPECT_FALSE(w.Edit1->isEnabled());  // the folder box follows the destination
             EXPECT_FALSE(w.text_check->isChecked());
             EXPECT_TRUE(w.VBR_CHECK->isChecked());
             // With VBR checked, the video bitrate list is disabled.
             EXPECT_FALSE(w.VideoBitrate->isEnabled());
         }},
        {"a typed folder",
         [this](TOutPut_form& w) {
             w.Edit1->setFocus();
             w.Edit1->selectAll();
             QTest::keyClicks(w.Edit1, dir.path() + QStringLiteral("/typed"));
             // Return follows the typed text, so the case depends on the window taking the folder
             // when the edit is confirmed.
             QTest::keyClick(w.Edit1, Qt::Key_Return);
         },
         [this](const TOutPut_form& w) {
             EXPECT_EQ(w.Edit1->text(), dir.path() + QStringLiteral("/typed"));
             EXPECT_TRUE(w.Edit1->isEnabled());
         }},
        {"a newer format with a constant quality",
         [](TOutPut_form& w) {
             Choose(w.ComboBox_format, FormatItems().at(13));
             Choose(w.Quality, QStringLiteral("High"));
         },
         [](const TOutPut_form& w) {
             EXPECT_EQ(w.ComboBox_format->currentText(), FormatItems().at(13));
             EXPECT_EQ(w.Quality->currentText(), QStringLiteral("High"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this removal a case would start from the choices saved by the case before it,
        // not from the defaults.
        QFile::remove(file());
        QByteArray left;
        {
            std::unique_ptr<TOutPut_form> first = Start();
            first->show();
            c.choose(*first);
            // The state is read while the first window still exists; the unique_ptr ends it at the
            // closing brace.
            left = first->ProfileState();
        }
        std::unique_ptr<TOutPut_form> next = Start();
        next->show();
        EXPECT_EQ(next->ProfileState(), left);
        c.check(*next);
    }
}

TEST_F(ProfileMemoryTest, ADamagedFileGivesTheDefaultsWithoutABox) {
    // The damaged contents are cut-off JSON, a format name that is not in the list, and a frame
    // size of 1x1. Each one must fall back to the defaults.
    for (const QByteArray& damaged : {QByteArray("{\"format\": "), QByteArray(R"({"format": "BETAMAX"})"),
                                      QByteArray(R"({"frameSize": "1x1"})")}) {
        SCOPED_TRACE(damaged.toStdString());
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();
        int boxes = 0;
        // The timer looks for a modal message box every 5 ms, counts it and accepts it, so a box
        // cannot block the test. The 20 ms wait lets it fire several times.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxes;
                box->accept();
            }
        });
        watch.start(5);
        std::unique_ptr<TOutPut_form> w = Start();
        w->show();
        QTest::qWait(20);
        EXPECT_EQ(boxes, 0);
        EXPECT_EQ(w->ComboBox_format->currentIndex(), 0);  // AVI
        EXPECT_EQ(w->Edit1->text(), dir.path() + QStringLiteral("/out/"));
        // The next choice replaces the damaged file.
        Choose(w->ComboBox_format, FormatItems().at(4));
        OutputProfile read;
        QString error;
        ASSERT_TRUE(LoadProfileFile(file(), QString(), &read, &error)) << error.toStdString();
        EXPECT_EQ(read.ComboBox_format.Text(), FormatItems().at(4));
    }
}

// An empty byte array given to `SetProfileState` restores the defaults, a saved state can be put
// back, and the reset is what the next window starts from.
TEST_F(ProfileMemoryTest, AnEmptyStateIsTheDefaultsAndIsKept) {
    {
        std::unique_ptr<TOutPut_form> w = Start();
        w->show();
        const QByteArray defaults = w->ProfileState();
        Choose(w->ComboBox_format, FormatItems().at(8));
        Click(w->RadioButton1);
        const QByteArray chosen = w->ProfileState();
        // The empty state undoes both choices: the format goes back to index 0, and `RadioButton2`
        // is checked again with `Edit1` enabled.
        w->SetProfileState(QByteArray());
        EXPECT_EQ(w->ProfileState(), defaults);
        EXPECT_EQ(w->ComboBox_format->currentIndex(), 0);
        EXPECT_TRUE(w->RadioButton2->isChecked());
        EXPECT_TRUE(w->Edit1->isEnabled());
        // And back, as the options' Cancel does.
        w->SetProfileState(chosen);
        EXPECT_EQ(w->ProfileState(), chosen);
        EXPECT_FALSE(w->Edit1->isEnabled());
        // The window is left at defaults before it ends, so the next window is expected to open at
        // defaults too.
        w->SetProfileState(QByteArray());
    }
    std::unique_ptr<TOutPut_form> next = Start();
    // No `show` call comes first, so these checks hold for what the constructor loaded.
    EXPECT_EQ(next->ComboBox_format->currentIndex(), 0);
    EXPECT_TRUE(next->RadioButton2->isChecked());
}

}  // namespace
}  // namespace corvane
