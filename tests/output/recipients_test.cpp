// Recipient lists: reading them, their file-name form and the names of
// their outputs.
#include "output/recipients.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane {
namespace {

QString Scratch(const QString& name) {
    const QString dir = qEnvironmentVariable("CORVANE_TEST_TMP", QDir::tempPath()) + QStringLiteral("/recipients/") +
                        QLatin1String(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // mkpath also makes any missing parent folders and reports success when the folder already
    // exists, so calling Scratch several times in one test is fine.
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// ASSERT_TRUE in a void helper only returns from this helper, so a failed open leaves the calling
// test running; its later reads then fail on their own checks. Truncate makes a rerun replace what
// an earlier run left behind.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(RecipientList, OneRecipientALineOrTheFirstColumn) {
    struct Case {
        const char* name;
        QString text;
        bool csv;
        QStringList expected;
    };
    // Text mode trims each line and drops blank ones, and any of \n, \r\n or a stray \r before a
    // tab counts as a line end. Repeats are dropped only when they match exactly after trimming,
    // so " ana" goes but "Ana" stays. In CSV mode a comma, semicolon or tab ends the first column,
    // but a space does not. Quotes may contain commas and doubled quotes, and the spaces around
    // them are trimmed. A first column that is empty, including a quoted single space, is skipped.
    // A last line without a line end is still read.
    const std::vector<Case> cases = {
        {"lines trimmed, blanks skipped, any line end", "ana\n\n  bob  \r\ncarol\r\t\n", false, {"ana", "bob", "carol"}},
        {"exact repeats kept once", "ana\nbob\n ana\nAna\n", false, {"ana", "bob", "Ana"}},
        {"a text list keeps commas", "Doe, Jane\n", false, {"Doe, Jane"}},
        {"first column", "ana@x.org,Ana,1\nbob@y.org , Bob\n", true, {"ana@x.org", "bob@y.org"}},
        {"quoted first column", "\"Doe, Jane\",x\n  \"Say \"\"hi\"\"\" ,y\n", true, {"Doe, Jane", "Say \"hi\""}},
        {"semicolons", "Müller;Hans\nDupont;Zoë\n", true, {"Müller", "Dupont"}},
        {"tabs", "a b\tc\nd\te\n", true, {"a b", "d"}},
        {"empty first columns skipped", ",x\n\"\",y\n \" \" ,z\nlast", true, {"last"}},
        {"unclosed quote takes the rest", "\"open, x", true, {"open, x"}},
        {"non-ASCII names", "李小龍\nZoë Ngô\nнаталья@пример.рф\n", true, {"李小龍", "Zoë Ngô", "наталья@пример.рф"}},
        {"nothing", "\n \r\n", true, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRecipientList(c.text, c.csv), c.expected) << c.name;
}

TEST(RecipientList, ReadsFilesByTheirKind) {
    // The upper-case extension is still taken as CSV. The UTF-8 byte-order mark is dropped before
    // the quoted first field is read, so it comes back as Zoë.
    const QString csv = Scratch(QStringLiteral("list.CSV"));
    Write(csv, "\xEF\xBB\xBF\"Zo\xC3\xAB\",1\nbob,2\n");
    const QString text = Scratch(QStringLiteral("list.txt"));
    Write(text, "Zo\xEB, Latin-1\n");  // not UTF-8: read as Latin-1
    const auto fromCsv = ReadRecipientFile(csv, nullptr);
    ASSERT_TRUE(fromCsv);
    EXPECT_EQ(*fromCsv, (QStringList{QStringLiteral("Zoë"), QStringLiteral("bob")}));
    const auto fromText = ReadRecipientFile(text, nullptr);
    ASSERT_TRUE(fromText);
    EXPECT_EQ(*fromText, QStringList{QStringLiteral("Zoë, Latin-1")});

    // Both a file that does not exist and the test's own folder must fail, and each error must
    // begin with "Cannot read '".
    for (const QString& bad : {Scratch(QStringLiteral("missing.txt")), Scratch(QString())}) {
        QString error;
        EXPECT_FALSE(ReadRecipientFile(bad, &error)) << bad.toStdString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot read '"))) << error.toStdString();
    }
}

TEST(RecipientFileName, KeepsLettersDigitsAndAFewMarks) {
    struct Case {
        QString recipient, expected;
    };
    // Output names keep at most 60 characters, and each character counts as one even when it takes
    // two UTF-16 units. For example, 59 'a' plus two emoji keeps room for one '_', and 59 'a' plus
    // two CJK letters keeps one letter. Dots survive, so ".." stays while the slashes around it
    // become '_'. An empty name becomes "_".
    const QString sixty(60, u'a');
    const std::vector<Case> cases = {
        {"ana@example.org", "ana@example.org"},
        {"Jane Doe-Smith_2", "Jane_Doe-Smith_2"},
        {"a/b\\c:d*?\"<>|", "a_b_c_d______"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"tab\there\nnewline", "tab_here_newline"},
        {"", "_"},
        {"Zoe\u0308 Ngô", "Zoë_Ngô"},  // decomposed and composed forms alike
        {"李小龍", "李小龍"},
        {"नमस्ते", "नमस्ते"},  // vowel signs are marks of the letters
        {"Ana 😀!", "Ana___"},  // one character, one '_'
        {sixty + "bcd", sixty},
        {QString(59, u'a') + "😀😀", QString(59, u'a') + "_"},
        {QString(59, u'a') + "夏夏", QString(59, u'a') + "夏"},
    };
    for (const Case& c : cases) EXPECT_EQ(RecipientFileName(c.recipient), c.expected) << c.recipient.toStdString();
}

TEST(RecipientFileName, OutputNamesForAListWithRepeatsAndUnsafeCharacters) {
    // The bob output is removed so a file left by an earlier run cannot push bob to a numbered
    // name. The carol output is written so a file already on disk counts as taken.
    const QString folder = Scratch(QString()).chopped(1);
    QFile::remove(folder + QStringLiteral("/clip_(bob).mp4"));
    Write(folder + QStringLiteral("/clip_(carol).mp4"), "already there");
    const QString base = folder + QStringLiteral("/clip");
    // As the run reads them: the exact repeat is gone; two names that only
    // differ in unsafe characters become the same safe name.
    const QStringList recipients = ParseRecipientList("Ana/Lú\nbob\nAna:Lú\nbob\ncarol\n", false);
    // Traced: Ana/Lú gives Ana_Lú. Ana:Lú gives the same safe name, which is already claimed, so
    // it gets _1 inside the brackets. carol's name exists on disk, so it becomes carol_1.
    const QStringList expected = {"clip_(Ana_Lú).mp4", "clip_(bob).mp4", "clip_(Ana_Lú_1).mp4", "clip_(carol_1).mp4"};
    // The loop adds each returned name to claimed, as the run would, so every later recipient sees
    // the earlier names as taken.
    QSet<QString> claimed;
    QStringList names;
    for (const QString& r : recipients) {
        const QString name = RecipientOutputName(base, r, QStringLiteral(".mp4"), claimed);
        claimed.insert(name);
        names.append(QFileInfo(name).fileName());
        EXPECT_TRUE(name.startsWith(folder + QLatin1Char('/')));
    }
    EXPECT_EQ(names, expected);
}

// Task k of a run: the copies of one job side by side.
TEST(RecipientTasks, CopiesOfAJobSitSideBySide) {
    struct Case {
        QStringList recipients;
        int task, job;
        QString recipient;
    };
    const QStringList three = {QStringLiteral("ana"), QStringLiteral("bob"), QStringLiteral("cy")};
    const std::vector<Case> cases = {
        {{}, 0, 0, {}},
        {{}, 4, 4, {}},
        {three, 0, 0, "ana"},
        {three, 2, 0, "cy"},
        {three, 3, 1, "ana"},
        {three, 5, 1, "cy"},
        {{QStringLiteral("solo")}, 7, 7, "solo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CopiesPerJob(c.recipients), std::max<qsizetype>(1, c.recipients.size()));
        EXPECT_EQ(JobOfTask(c.task, c.recipients), c.job) << c.task << " of " << c.recipients.join(u',').toStdString();
        EXPECT_EQ(RecipientOfTask(c.task, c.recipients), c.recipient) << c.task;
    }
}

}  // namespace
}  // namespace corvane
