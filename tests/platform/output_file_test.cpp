// Claiming and writing output files, and reading bounded input files, on a
// scratch folder with the awkward entries a user's folder may hold: links
// (dangling and not), folders, FIFOs and devices.
#include "platform/output_file.h"
#include "platform/regular_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace corvane {
namespace {

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(Path("folder")));
        QFile existing(Path("existing.mp4"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
        existing.close();
        ASSERT_TRUE(QFile::link(Path("elsewhere.mp4"), Path("dangling.mp4")));
        ASSERT_TRUE(QFile::link(Path("existing.mp4"), Path("linked.mp4")));
        ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
    }
    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    QByteArray Content(const char* name) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir dir_;
};

TEST_F(OutputFileTest, ClaimingCreatesOnlyNewNames) {
    struct Case {
        const char* name;
        ClaimStatus status;
    };
    const Case cases[] = {
        {"new.mp4", ClaimStatus::Claimed},
        {"existing.mp4", ClaimStatus::Taken},
        {"dangling.mp4", ClaimStatus::Taken},
        {"linked.mp4", ClaimStatus::Taken},
        {"folder", ClaimStatus::Taken},
        {"fifo", ClaimStatus::Taken},
        {"no-such-folder/new.mp4", ClaimStatus::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OutputClaim claim = ClaimOutputFile(Path(c.name));
        EXPECT_EQ(claim.Status, c.status);
        EXPECT_EQ(claim.Error.isEmpty(), c.status != ClaimStatus::Failed) << claim.Error.toStdString();
        EXPECT_EQ(NameTaken(Path(c.name)), c.status != ClaimStatus::Failed);
    }
    // The second claim of a name loses, as a second process would.
    EXPECT_EQ(ClaimOutputFile(Path("new.mp4")).Status, ClaimStatus::Taken);
    EXPECT_EQ(QFileInfo(Path("new.mp4")).size(), 0);
    EXPECT_EQ(Content("existing.mp4"), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(Path("elsewhere.mp4")));
}

// Replacing a file: the new bytes arrive whole under the name or the old
// entry stays as it was, and no temporary file is left either way.
TEST_F(OutputFileTest, FilesAreReplacedWholeOrLeftAsTheyWere) {
    ASSERT_TRUE(QFile::setPermissions(Path("existing.mp4"), QFile::ReadOwner | QFile::WriteOwner));
    struct Case {
        QString path;
        LinkAtName links;
        bool ok;
        const char* reason;
    };
    const Case cases[] = {
        {Path("new.png"), LinkAtName::Refuse, true, ""},
        {Path("existing.mp4"), LinkAtName::Refuse, true, ""},
        {Path("dangling.mp4"), LinkAtName::Refuse, false, "symbolic link"},
        {Path("linked.mp4"), LinkAtName::Refuse, false, "symbolic link"},
        {Path("folder"), LinkAtName::Refuse, false, "Is a directory"},
        {Path("folder"), LinkAtName::Follow, false, "Is a directory"},
        {QStringLiteral("/dev/full"), LinkAtName::Refuse, false, "No space left on device"},
        {Path("no-such-folder/new.png"), LinkAtName::Refuse, false, "No such file or directory"},
        {Path("existing.mp4/new.png"), LinkAtName::Refuse, false, "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString error;
        EXPECT_EQ(ReplaceFile(c.path, QByteArray("picture"), &error, c.links), c.ok);
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
    EXPECT_EQ(Content("new.png"), QByteArray("picture"));
    EXPECT_EQ(Content("existing.mp4"), QByteArray("picture"));
    // The replaced file keeps its permissions; a new one gets the usual.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("existing.mp4")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(QFileInfo::exists(Path("elsewhere.mp4")));
    EXPECT_TRUE(QFileInfo(Path("linked.mp4")).isSymLink());
    EXPECT_TRUE(QFileInfo(Path("folder")).isDir());
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/full")).exists());
    EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral(".corvane-*")}, QDir::Hidden | QDir::Files).isEmpty());
}

// Settings and designs may be links into another folder (kept with the
// user's other configuration): the file they name is replaced and the link
// stays, a dangling one creating its target.
TEST_F(OutputFileTest, FollowingALinkReplacesTheFileItNames) {
    const struct {
        const char* link;
        const char* target;
    } cases[] = {{"linked.mp4", "existing.mp4"}, {"dangling.mp4", "elsewhere.mp4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        QString error;
        ASSERT_TRUE(ReplaceFile(Path(c.link), QByteArray("design"), &error, LinkAtName::Follow)) << error.toStdString();
        EXPECT_TRUE(QFileInfo(Path(c.link)).isSymLink());
        EXPECT_EQ(Content(c.target), QByteArray("design"));
    }
}

// A FIFO or a device is refused at once (nobody writes to the FIFO; a
// blocking open would wait for ever), and a regular file over the cap too.
TEST_F(OutputFileTest, OnlyRegularFilesUpToTheCapAreRead) {
    QFile big(Path("big.json"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(2048, 'x'));
    big.close();
    struct Case {
        QString path;
        bool ok;
        const char* reason;
    };
    const Case cases[] = {
        {Path("existing.mp4"), true, ""},
        {Path("linked.mp4"), true, ""},
        {Path("fifo"), false, "not a regular file"},
        {QStringLiteral("/dev/zero"), false, "not a regular file"},
        {Path("folder"), false, "not a regular file"},
        {Path("big.json"), false, "larger than 1024 bytes"},
        {Path("dangling.mp4"), false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QByteArray bytes;
        QString error;
        EXPECT_EQ(ReadRegularFile(c.path, 1024, &bytes, &error), c.ok);
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        if (c.ok) {
            EXPECT_EQ(bytes, QByteArray("kept"));
        }
    }
}

}  // namespace
}  // namespace corvane
