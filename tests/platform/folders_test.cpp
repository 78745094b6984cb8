#include "platform/folders.h"
#include "platform/placement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

class DataFolderTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString docs() const { return root.path() + QStringLiteral("/Documents/"); }
    QString program() const { return root.path() + QStringLiteral("/program/"); }
    QString data() const { return docs() + QStringLiteral("Teskel/Corvane/"); }
};

TEST_F(DataFolderTest, FirstStartCreatesTheFolderWithBothOutputFolders) {
    // Neither the documents folder nor any parent below it exists yet.
    EXPECT_EQ(BuildDataFolder(docs(), program()), data());
    EXPECT_TRUE(QFileInfo(data() + QStringLiteral("OutputVideo")).isDir());
    EXPECT_TRUE(QFileInfo(data() + QStringLiteral("OutputPicture")).isDir());
}

TEST_F(DataFolderTest, AnExistingFolderGetsNothing) {
    ASSERT_TRUE(QDir().mkpath(data() + QStringLiteral("OutputVideo")));
    EXPECT_EQ(BuildDataFolder(docs(), program()), data());
    // A deleted picture folder is not made again at start.
    EXPECT_FALSE(QFileInfo::exists(data() + QStringLiteral("OutputPicture")));
}

TEST_F(DataFolderTest, FailureFallsBackToTheProgramFolder) {
    // A file where the documents folder should be makes creation impossible.
    QFile blocker(root.path() + QStringLiteral("/Documents"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(BuildDataFolder(docs(), program()), program());
    // The fallback always ends with the separator.
    EXPECT_EQ(BuildDataFolder(docs(), root.path() + QStringLiteral("/program")), program());
}

TEST_F(DataFolderTest, DefaultSubFolderNeedsTheFolderToExist) {
    ASSERT_TRUE(QDir().mkpath(data() + QStringLiteral("OutputVideo")));
    EXPECT_EQ(DefaultSubFolder(data(), QStringLiteral("OutputVideo"), program()), data() + QStringLiteral("OutputVideo/"));
    EXPECT_EQ(DefaultSubFolder(data(), QStringLiteral("OutputPicture"), program()), program());
}

// The read-only data lies at the same place seen from bin/ in an installed
// tree and in the build tree; no source folder is involved.
TEST(ProgramDataFolderTest, IsShareCorvaneBesideTheBinFolder) {
    const struct {
        const char* programFolder;
        const char* expected;
    } cases[] = {
        {"/usr/bin/", "/usr/share/corvane/"},
        {"/usr/local/bin", "/usr/local/share/corvane/"},  // no trailing separator
        {"/tmp/root/usr/bin/", "/tmp/root/usr/share/corvane/"},  // a package unpacked anywhere
        {"/home/ann/corvane/build/bin/", "/home/ann/corvane/build/share/corvane/"},
        {"/opt/corvane/bin/../bin/", "/opt/corvane/share/corvane/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramDataFolder(QLatin1String(c.programFolder)), QLatin1String(c.expected)) << c.programFolder;
    EXPECT_EQ(DefaultSoundFile(QStringLiteral("/usr/bin/")), QStringLiteral("/usr/share/corvane/Complete.wav"));
}

TEST(ProgramDataFolderTest, TheBuildTreeHoldsTheDataWhereEveryExecutableLooks) {
    const QString bin = qEnvironmentVariable("CORVANE_BIN_DIR");
    const QString data = ProgramDataFolder(bin);
    for (const char* file : {"oldfilm.dat", "help/index.html", "Complete.wav"})
        EXPECT_TRUE(QFileInfo(data + QLatin1String(file)).isFile()) << data.toStdString() << file;
    // This test's own executable, in tests/ beside bin/, finds the same folder.
    EXPECT_EQ(QDir(ProgramDataFolder()).canonicalPath(), QDir(data).canonicalPath());
}

TEST(PlacementTest, CentringTruncatesLikeIntegerDivision) {
    const struct {
        QSize screen, window;
        QPoint expected;
    } cases[] = {
        {{1920, 1080}, {837, 520}, {960 - 418, 540 - 260}},
        {{1281, 801}, {101, 51}, {640 - 50, 400 - 25}},
        {{800, 600}, {1000, 700}, {400 - 500, 300 - 350}},  // larger than the screen: negative
    };
    for (const auto& c : cases) EXPECT_EQ(CentredTopLeft(c.screen, c.window), c.expected);
}

}  // namespace
}  // namespace corvane
