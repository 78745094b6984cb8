/*
 * Exercises IniSettings against a Setup.ini in a private temporary folder. Each case either writes
 * raw bytes with WriteRaw and reads them through a fresh IniSettings, or writes through
 * IniSettings and compares the file's exact bytes with ReadRaw. The cases pin down several rules:
 * integer parsing (decimal, 0x hexadecimal as a 32-bit pattern, surrounding blanks, trailing
 * garbage), booleans read as non-zero integers, section and key lookup that ignores case, and the
 * 2047-character read cap. Writes reach the file at once, keep foreign lines, and throw
 * SettingsWriteError naming the path. FIFOs, devices and oversized files read as defaults and are
 * never replaced.
 */
#include "platform/ini_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corvane {
namespace {

// Each test gets its own QTemporaryDir, so Setup.ini starts absent and disappears with the folder
// when the fixture ends.
class IniSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Setup.ini")); }
    // Overwrites Setup.ini with exact bytes, bypassing IniSettings, so cases control spelling,
    // line ends and malformed values. An ASSERT failure here only returns from this helper, not
    // from the calling test.
    void WriteRaw(const QByteArray& text) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Returns the file's raw bytes so tests can compare the exact format IniSettings wrote. A
    // failed open records a failure and yields an empty array.
    QByteArray ReadRaw() {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

// One integer-read case: the raw text after ThreadMode=, the default handed to ReadInteger, and
// the value expected back.
struct IntCase {
    const char* stored;  // nullptr: key absent
    int def;
    int expected;
};

TEST_F(IniSettingsTest, IntegerReadsFollowTheValueRules) {
    const IntCase cases[] = {
        {"4", 3, 4},
        {"0x4", 3, 4},
        {"0X1F", 3, 31},
        {"0xFFFFFFFF", 3, -1},       // hexadecimal spells a 32-bit pattern
        {"0x100000000", 3, 3},       // more than 32 bits is no integer
        {"abc", 3, 3},               // letters give the default
        {"4abc", 3, 3},              // trailing garbage too
        {"0x", 3, 3},
        {"0xG", 3, 3},
        {"", 7, 7},
        {"-12", 3, -12},
        {"  42  ", 3, 42},           // blanks around a value are not part of it
        {"2147483647", 0, 2147483647},
        {"2147483648", 5, 5},        // out of range
        {nullptr, 9, 9},
    };
    // Each case rewrites the file and reads through a new IniSettings, so every read sees only the
    // text just written.
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        // An absent key still gets the [Setup] header, so its default comes from the missing key
        // and not from a missing section.
        WriteRaw(c.stored ? QByteArray("[Setup]\nThreadMode=") + c.stored + "\n" : QByteArray("[Setup]\n"));
        EXPECT_EQ(IniSettings(path()).ReadInteger(QStringLiteral("Setup"), QStringLiteral("ThreadMode"), c.def),
                  c.expected);
    }
}

TEST_F(IniSettingsTest, BooleanIsAnIntegerThatIsNotZero) {
    const struct {
        const char* stored;
        bool def;
        bool expected;
    } cases[] = {{"2", false, true}, {"1", false, true}, {"0", true, false}, {"-1", false, true},
                 {"yes", true, true}, {"yes", false, false}, {"0x0", true, false}, {nullptr, true, true}};
    // Non-numeric text falls back to the default either way: "yes" gives true with a default of
    // true and false with false. "0x0" parses as zero, so it reads false despite a default of
    // true.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        // Unlike the integer cases, an absent key here means an empty file, with no section at
        // all.
        WriteRaw(c.stored ? QByteArray("[Setup]\nSound=") + c.stored + "\n" : QByteArray());
        EXPECT_EQ(IniSettings(path()).ReadBool(QStringLiteral("Setup"), QStringLiteral("Sound"), c.def), c.expected);
    }
}

TEST_F(IniSettingsTest, KeysAndSectionsCompareWithoutCase) {
    // Both sections hold a snap key. Reading BMP proves the lookup matched [SETUP] and skipped
    // [other].
    WriteRaw("[other]\nsnap=NO\n[SETUP]\nsNaP=BMP\n");
    const IniSettings ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Setup"), QStringLiteral("Snap"), QStringLiteral("JPEG")),
              QStringLiteral("BMP"));
    // Writing under another spelling replaces the same key, keeping its spelling.
    ini.WriteString(QStringLiteral("setup"), QStringLiteral("SNAP"), QStringLiteral("JPEG"));
    // [other] is untouched, and the stored spellings [SETUP] and sNaP survive; only the value
    // changes.
    EXPECT_EQ(ReadRaw(), QByteArray("[other]\nsnap=NO\n[SETUP]\nsNaP=JPEG\n"));
}

TEST_F(IniSettingsTest, MissingFileSectionOrKeyGiveDefaults) {
    const IniSettings missing(dir.filePath(QStringLiteral("nowhere/Setup.ini")));
    EXPECT_EQ(missing.ReadString(QStringLiteral("Setup"), QStringLiteral("Snap"), QStringLiteral("JPEG")),
              QStringLiteral("JPEG"));
    EXPECT_EQ(missing.ReadInteger(QStringLiteral("Setup"), QStringLiteral("ThreadMode"), 3), 3);
    WriteRaw("[Other]\nSnap=BMP\n");
    EXPECT_EQ(IniSettings(path()).ReadString(QStringLiteral("Setup"), QStringLiteral("Snap"), QStringLiteral("JPEG")),
              QStringLiteral("JPEG"));
}

TEST_F(IniSettingsTest, StringReadsStopAt2047Characters) {
    const QString longValue(3000, QLatin1Char('x'));
    const IniSettings ini(path());
    ini.WriteString(QStringLiteral("Setup"), QStringLiteral("logo"), longValue);
    // The default is empty, so the 2047 characters can only come from the stored value.
    const QString read = ini.ReadString(QStringLiteral("Setup"), QStringLiteral("logo"), {});
    EXPECT_EQ(read.size(), 2047);
    EXPECT_EQ(read, longValue.left(2047));
    // A long default is cut the same way.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Setup"), QStringLiteral("none"), longValue).size(), 2047);
}

TEST_F(IniSettingsTest, WritesReachTheFileAtOnceInItsFormat) {
    const IniSettings ini(path());
    ini.WriteString(QStringLiteral("Setup"), QStringLiteral("Snap"), QStringLiteral("BMP"));
    EXPECT_EQ(ReadRaw(), QByteArray("[Setup]\nSnap=BMP\n"));
    ini.WriteInteger(QStringLiteral("Setup"), QStringLiteral("ThreadMode"), 5);
    // Booleans are stored as 0 and 1, which the boolean rules read back as false and true.
    ini.WriteBool(QStringLiteral("Setup"), QStringLiteral("Sound"), false);
    ini.WriteBool(QStringLiteral("Setup"), QStringLiteral("Updata"), true);
    // Rewriting ThreadMode updates it in place. The expected bytes keep it second in the section,
    // although it was written last.
    ini.WriteInteger(QStringLiteral("Setup"), QStringLiteral("ThreadMode"), -2);
    EXPECT_EQ(ReadRaw(), QByteArray("[Setup]\nSnap=BMP\nThreadMode=-2\nSound=0\nUpdata=1\n"));
    // A fresh reader sees every value.
    const IniSettings other(path());
    EXPECT_EQ(other.ReadInteger(QStringLiteral("Setup"), QStringLiteral("ThreadMode"), 3), -2);
    EXPECT_FALSE(other.ReadBool(QStringLiteral("Setup"), QStringLiteral("Sound"), true));
}

TEST_F(IniSettingsTest, WritesKeepOtherSectionsAndLines) {
    WriteRaw("; hand-written note\r\n[Setup]\r\nSnap=BMP\r\n\r\n[Later]\r\nX=1\r\n");
    IniSettings(path()).WriteString(QStringLiteral("Setup"), QStringLiteral("Date"), QStringLiteral("2026-12-13"));
    // The input has CRLF line ends. The output has LF line ends, the same comment and blank line,
    // and the new key appended at the end of [Setup], before the blank line that precedes [Later].
    EXPECT_EQ(ReadRaw(), QByteArray("; hand-written note\n[Setup]\nSnap=BMP\nDate=2026-12-13\n\n[Later]\nX=1\n"));
}

TEST_F(IniSettingsTest, QuotedValuesReadWithoutTheirQuotes) {
    WriteRaw("[Setup]\nSoundFile=\"/tmp/a b.wav\"\nlogo='x\n");
    const IniSettings ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Setup"), QStringLiteral("SoundFile"), {}), QStringLiteral("/tmp/a b.wav"));
    // SoundFile's matching double quotes are stripped. logo starts with a lone single quote with
    // no partner, so the quote stays part of the value.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Setup"), QStringLiteral("logo"), {}), QStringLiteral("'x"));
}

TEST_F(IniSettingsTest, FailedWriteNamesTheFullPath) {
    const QString cases[] = {
        dir.filePath(QStringLiteral("missing-folder/Setup.ini")),  // data folder gone
        dir.path(),                                               // the path is a folder
    };
    for (const QString& target : cases) {
        SCOPED_TRACE(target.toStdString());
        try {
            IniSettings(target).WriteString(QStringLiteral("Setup"), QStringLiteral("Snap"), QStringLiteral("BMP"));
            ADD_FAILURE() << "write did not fail";
        } catch (const SettingsWriteError& e) {
            // The message is exactly this prefix plus the path as given, and path() returns the
            // same string.
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Unable to write to ") + target);
            EXPECT_EQ(e.path(), target);
        }
    }
    // The failing write must not create the missing folder to make room for the file.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing-folder"))));
}

TEST_F(IniSettingsTest, ReplacementLeavesNoTemporaryFilesBehind) {
    const IniSettings ini(path());
    for (int i = 0; i < 5; ++i) ini.WriteInteger(QStringLiteral("Setup"), QStringLiteral("Date_count"), i);
    // Listing with QDir::Hidden also catches dot-named temporaries that the five replacements
    // might have left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Setup.ini")});
}

}  // namespace
}  // namespace corvane

#include <unistd.h>

namespace corvane {
namespace {

TEST_F(IniSettingsTest, ReadOnlyFileIsNotReplaced) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    WriteRaw("[Setup]\nSnap=BMP\n");
    QFile::setPermissions(path(), QFile::ReadOwner);
    EXPECT_THROW(IniSettings(path()).WriteString(QStringLiteral("Setup"), QStringLiteral("Snap"), QStringLiteral("JPEG")),
                 SettingsWriteError);
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    // The bytes are unchanged, so the write did not get round the read-only file by renaming a new
    // file over it in the writable folder.
    EXPECT_EQ(ReadRaw(), QByteArray("[Setup]\nSnap=BMP\n"));
}

// A settings path that is a FIFO, a device or an oversized file reads as
// defaults at once (a blocking read would keep the program from starting)
// and is never replaced by a write.
TEST_F(IniSettingsTest, UnreadableSettingsGiveDefaultsAndAreNotReplaced) {
    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = dir.filePath(QStringLiteral("big.ini"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Setup]\nThreadMode=1\n");
        // Growing the file to 2 MiB (2 << 20 bytes) keeps the valid ThreadMode=1 at its start.
        // Reading the default of 3 therefore shows that the size, not the content, made the file
        // unreadable.
        ASSERT_TRUE(f.resize(qint64(2) << 20));  // sparse: quick to make
    }
    for (const QString& target : {fifo, big, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(target.toStdString());
        const IniSettings ini(target);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Setup"), QStringLiteral("ThreadMode"), 3), 3);
        EXPECT_EQ(ini.ReadString(QStringLiteral("Setup"), QStringLiteral("Snap"), QStringLiteral("BMP")),
                  QStringLiteral("BMP"));
        // Writing must throw for each of the three targets, rather than block or swap in a regular
        // file.
        EXPECT_THROW(ini.WriteInteger(QStringLiteral("Setup"), QStringLiteral("ThreadMode"), 2), SettingsWriteError);
    }
    // After the failed writes, the FIFO is still not a regular file and big.ini keeps its exact
    // size, so neither was replaced.
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_EQ(QFileInfo(big).size(), qint64(2) << 20);
}

}  // namespace
}  // namespace corvane
