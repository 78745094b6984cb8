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
