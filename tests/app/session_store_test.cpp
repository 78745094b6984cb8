// The remembered design: saved and read back by a new store on the same
// data folder, damaged files set aside without stopping the start, and
// whether the design on screen is kept in a file of the user's.
#include "app/session_store.h"
#include "layers/design_file.h"
#include "layers/layer_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace corvane {
namespace {

// A design of one text layer saying `words`.
void Fill(Design& design, const char* words, int mirror = 0) {
    // The JSON is made by splicing `words` and `mirror` into a fixed text, so `words` must not
    // hold a quote or a backslash. A parse failure is reported together with its reason.
    const QByteArray json = QByteArrayLiteral(R"({"version": 1, "layers": [{"kind": "text", "Lines": [")") + words +
                            QByteArrayLiteral(R"("], "State": {"PosX": 12, "PosY": 40}}], "effects": {"Mirror": )") +
                            QByteArray::number(mirror) + "}}";
    QString error;
    // The design's Mutex is held for the whole of ParseDesign, which fills the design in place.
    std::lock_guard lock(design.Mutex);
    ASSERT_TRUE(ParseDesign(json, QString(), design, &error)) << error.toStdString();
}

// Each test gets its own temporary data folder. The session file and the set-aside file both sit
// directly in it, under the store's fixed names.
class SessionStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString data() const { return dir.path() + QLatin1Char('/'); }
    QString sessionFile() const { return data() + QLatin1String(kSessionFileName); }
    QString asideFile() const { return data() + QLatin1String(kDamagedSessionFileName); }
};

TEST_F(SessionStoreTest, ANewStoreOnTheSameFolderRestoresWhatWasSaved) {
    Design onScreen;
    Fill(onScreen, "Remembered", 1);
    SessionStore first(data());
    QString error;
    ASSERT_TRUE(first.Save(onScreen, &error)) << error.toStdString();

    // The next start: another store, another design object.
    Design next;
    Fill(next, "Whatever was there before");
    SessionStore second(data());
    // Restore replaces the whole design, so the earlier text in `next` is gone and the
    // fingerprints match. Mirror is checked on its own as well, to show that the effects come back
    // too.
    const SessionRestore restored = second.Restore(next);
    EXPECT_EQ(restored.Result, SessionRestore::Outcome::Restored);
    EXPECT_TRUE(restored.Problems.isEmpty()) << restored.Problems.join('\n').toStdString();
    EXPECT_EQ(DesignFingerprint(next), DesignFingerprint(onScreen));
    EXPECT_EQ(next.EffectSettings.Mirror, 1);

    // A later change is written over it.
    Fill(next, "Changed after the restart");
    // The second store writes over the file left by the first one, and a third store then reads
    // back the later design.
    ASSERT_TRUE(second.Save(next, &error));
    Design third;
    SessionStore(data()).Restore(third);
    EXPECT_EQ(DesignFingerprint(third), DesignFingerprint(next));
}

TEST_F(SessionStoreTest, NothingSavedLeavesTheDesignAsItIs) {
    // Both cases must give Outcome::None and leave the design untouched: a data folder with no
    // session file, and no data folder at all.
    for (const QString& folder : {data(), QString()}) {
        SCOPED_TRACE(folder.toStdString());
        Design design;
        Fill(design, "Given on the command line");
        const QByteArray before = DesignFingerprint(design);
        SessionStore store(folder);
        EXPECT_EQ(store.Restore(design).Result, SessionRestore::Outcome::None);
        EXPECT_EQ(DesignFingerprint(design), before);
    }
    // Without a data folder nothing is written anywhere.
    Design design;
    Fill(design, "Nowhere");
    QString error;
    // With an empty folder, Save still reports success. The check on sessionFile() shows that
    // nothing was written into this test's folder either.
    EXPECT_TRUE(SessionStore(QString()).Save(design, &error));
    EXPECT_FALSE(QFile::exists(sessionFile()));
}

// Each case plants something unusable at the session path. Restore must then report Damaged with
// two problems: the first starts with the session path and contains the reason, and the second
// names the set-aside path.
TEST_F(SessionStoreTest, ADamagedSessionIsSetAsideAndTheStartGoesOn) {
    const struct {
        const char* name;
        std::function<void(const QString&)> plant;
        const char* reasonPart;
    } cases[] = {
        {"not JSON", [](const QString& p) { test::WriteFile(p, "{\"version\": 1,\n \"layers\": [ {\"kind\" "); }, "line 2"},
        {"truncated to nothing", [](const QString& p) { test::WriteFile(p, ""); }, ""},
        {"a wrong value", [](const QString& p) {
             // This text is valid JSON; Opacity 300 is the value the design reader refuses, so the
             // reason is expected to name that field.
             test::WriteFile(p, R"({"version": 1, "layers": [{"kind": "text", "Lines": ["x"], "Keys": [{"KeyTime": 0, "Opacity": 300}]}]})");
         }, "Opacity"},
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "regular file"},
        {"a FIFO", [](const QString& p) { ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600), 0); }, "regular file"},
        {"a dangling link", [](const QString& p) { ASSERT_TRUE(QFile::link(p + QStringLiteral(".gone"), p)); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The set-aside path is cleared both as a file and as a folder. The "a folder" case moves
        // a directory there, and QFile::remove at the end of a case does not remove a directory.
        QFile::remove(asideFile());
        QDir(asideFile()).removeRecursively();
        c.plant(sessionFile());
        Design design;
        Fill(design, "Kept");
        const QByteArray before = DesignFingerprint(design);
        SessionStore store(data());
        const SessionRestore restored = store.Restore(design);
        EXPECT_EQ(restored.Result, SessionRestore::Outcome::Damaged);
        EXPECT_EQ(DesignFingerprint(design), before);
        ASSERT_EQ(restored.Problems.size(), 2);
        EXPECT_TRUE(restored.Problems[0].startsWith(sessionFile())) << restored.Problems[0].toStdString();
        EXPECT_TRUE(restored.Problems[0].contains(QLatin1String(c.reasonPart))) << restored.Problems[0].toStdString();
        EXPECT_TRUE(restored.Problems[1].contains(asideFile())) << restored.Problems[1].toStdString();
        // Set aside, so that the next save starts clean and the old bytes
        // are still there for the user.
        EXPECT_FALSE(QFileInfo::exists(sessionFile()) || QFileInfo(sessionFile()).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(asideFile()) || QFileInfo(asideFile()).isSymLink());
        QString error;
        // Once the damaged file is moved aside, Save must write a fresh session that a new store
        // restores.
        ASSERT_TRUE(store.Save(design, &error)) << error.toStdString();
        Design next;
        EXPECT_EQ(SessionStore(data()).Restore(next).Result, SessionRestore::Outcome::Restored);
        // Both paths are cleared so the next case plants onto an empty session path.
        QFile::remove(sessionFile());
        QFile::remove(asideFile());
    }
}

TEST_F(SessionStoreTest, AGonePictureStillRestoresTheRestAndSaysWhich) {
    // The picture is written and then removed after the session names it, so the image layer
    // refers to a file that is gone.
    const QString picture = data() + QStringLiteral("logo.png");
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    test::WriteFile(sessionFile(), R"({"version": 1, "layers": [{"kind": "text", "Lines": ["Still here"]},
                            {"kind": "image", "FileName": "logo.png"}]})");
    ASSERT_TRUE(QFile::remove(picture));
    Design design;
    SessionStore store(data());
    const SessionRestore restored = store.Restore(design);
    // A missing picture does not make the session Damaged: both layers are kept, and the single
    // problem names the file.
    EXPECT_EQ(restored.Result, SessionRestore::Outcome::Restored);
    EXPECT_EQ(design.LayerList.size(), 2U);
    ASSERT_EQ(restored.Problems.size(), 1);
    EXPECT_TRUE(restored.Problems[0].contains(QLatin1String("logo.png"))) << restored.Problems[0].toStdString();
}

TEST_F(SessionStoreTest, AFailedSaveSaysWhyAndIsTriedAgainNextTime) {
    // A "data folder" that is a file cannot hold the session, whatever the
    // rights of the user running the test.
    const QString blocked = data() + QStringLiteral("blocked");
    test::WriteFile(blocked, "a file, not a folder");
    Design design;
    Fill(design, "Not lost");
    // The folder path ends in "blocked/", which lies under a regular file, so writing the session
    // must fail.
    SessionStore store(blocked + QLatin1Char('/'));
    QString error;
    EXPECT_FALSE(store.Save(design, &error));
    EXPECT_TRUE(error.startsWith(store.FilePath())) << error.toStdString();
    // Once the folder is there, the same design is written: the failed
    // save did not count as written.
    ASSERT_TRUE(QFile::remove(blocked));
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_TRUE(store.Save(design, &error)) << error.toStdString();
    Design next;
    // A new store on the folder that now exists restores exactly the design that was saved.
    EXPECT_EQ(SessionStore(blocked + QLatin1Char('/')).Restore(next).Result, SessionRestore::Outcome::Restored);
    EXPECT_EQ(DesignFingerprint(next), DesignFingerprint(design));
}

TEST_F(SessionStoreTest, TheMarkTellsWhetherDroppingTheDesignLosesWork) {
    Design design;
    SavedDesignMark mark;
    // A fresh mark on an empty design reports nothing unsaved, while a non-zero Blur alone counts
    // as unsaved.
    EXPECT_FALSE(mark.Unsaved(design));  // nothing to lose
    design.EffectSettings.Blur = 3;
    EXPECT_TRUE(mark.Unsaved(design));  // effects alone are work too
    design.EffectSettings.Blur = 0;

    Fill(design, "Saved");
    EXPECT_TRUE(mark.Unsaved(design));
    // Mark records the design as it is now. Unsaved then compares by content, so editing the text
    // back to the marked words reads as saved again.
    mark.Mark(design);
    EXPECT_FALSE(mark.Unsaved(design));
    Fill(design, "Edited");
    EXPECT_TRUE(mark.Unsaved(design));
    Fill(design, "Saved");  // edited back to what the file holds
    EXPECT_FALSE(mark.Unsaved(design));

    // A restored session is marked when the user's file holds the same.
    const QString same = data() + QStringLiteral("same.json");
    const QString other = data() + QStringLiteral("other.json");
    QString error;
    Fill(design, "In the file");
    ASSERT_TRUE(SaveDesignFile(same, design, &error));
    Design differs;
    Fill(differs, "Something else");
    ASSERT_TRUE(SaveDesignFile(other, differs, &error));
    SavedDesignMark restored;
    // MarkIfFileHolds marks only when the file exists and holds the same design. A different file,
    // a missing file or an empty path each return false and leave the mark unset, as the following
    // Unsaved check shows.
    EXPECT_FALSE(restored.MarkIfFileHolds(design, other));
    EXPECT_FALSE(restored.MarkIfFileHolds(design, data() + QStringLiteral("missing.json")));
    EXPECT_FALSE(restored.MarkIfFileHolds(design, QString()));
    EXPECT_TRUE(restored.Unsaved(design));
    EXPECT_TRUE(restored.MarkIfFileHolds(design, same));
    EXPECT_FALSE(restored.Unsaved(design));
}

}  // namespace
}  // namespace corvane
