/*
 * Checks ParseUpdateText, which turns a fetched update text into an UpdateOffer of one kind, and
 * ReadVersionNumber, which reads its first line. The version is compared with the local one; the
 * message follows, then either a link after <link> or address and folder-line pairs between
 * <download> and <end>. The table test covers each kind, and the others pin the size cap and a
 * version reading that ignores the locale.
 */
#include "options/update_text.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <vector>

namespace corvane {
namespace {

// The local version: 5.4 is newer, while 5.3 and below are not.
constexpr double kLocal = 5.3;
// Passed with sizeof - 1, so the embedded NUL and the bytes after it stay in the body.
constexpr char kStray[] = "5.4\n\0\xff\xfe<download>\n\xff\n\x01\n<end>\n";

// Defaulted fields let short cases give only a name, a body and a kind.
struct ParseCase {
    const char* name;
    QByteArray body;
    UpdateOfferKind kind;
    QString message = {};
    QString link = {};
    std::vector<UpdateFilePair> files = {};
};

// A link wins over any list. An unreadable version counts as 1.0 and so is never newer. CR LF ends
// lines as LF does. A missing <end>, an unpaired address, an empty list or text on the marker line
// gives Malformed but keeps the message. Lines after <end> are ignored, and bytes that are not
// valid UTF-8 still parse.
TEST(UpdateTextTest, ReadsEveryShapeOfText) {
    const std::vector<ParseCase> cases = {
        {"the documented example", "5.4\nA better version.\n<download>\nhttps://h/u/a.bin\nPrefix::\n<end>\n",
         UpdateOfferKind::Files, "A better version.", {}, {{"https://h/u/a.bin", "Prefix::"}}},
        {"two files, a multi-line message",
         "5.4\nLine one\nLine two\n<download>\nhttps://h/a\nPrefix::\nhttps://h/b\nPrefix::\\sub\n<end>\n",
         UpdateOfferKind::Files, "Line one\nLine two", {},
         {{"https://h/a", "Prefix::"}, {"https://h/b", "Prefix::\\sub"}}},
        {"a link", "5.4\nSee our page<link>https://h/news\n<download>\n", UpdateOfferKind::Link, "See our page",
         "https://h/news"},
        {"a link makes the list ignored", "5.4\nSee<link>https://h/n\n<download>\nhttps://h/a\nPrefix::\n<end>\n",
         UpdateOfferKind::Link, "See", "https://h/n"},
        {"abc reads as 1.0", "abc\nmsg\n<download>\nhttps://h/a\nPrefix::\n<end>\n", UpdateOfferKind::NotNewer},
        {"the same version", "5.3\nmsg\n<download>\nhttps://h/a\nPrefix::\n<end>\n", UpdateOfferKind::NotNewer},
        {"an older version", "5.2\n", UpdateOfferKind::NotNewer},
        {"a comma is no decimal separator", "5,4\nmsg\n<download>\n", UpdateOfferKind::NotNewer},
        {"an empty body", "", UpdateOfferKind::NotNewer},
        {"CR LF line ends", "5.4\r\nmsg\r\n<download>\r\nhttps://h/a\r\nPrefix::\r\n<end>\r\n",
         UpdateOfferKind::Files, "msg", {}, {{"https://h/a", "Prefix::"}}},
        {"newer without a marker", "5.4\nJust news.\n", UpdateOfferKind::NothingOffered},
        {"the marker at the very end", "5.4\nmsg\n<download>", UpdateOfferKind::Malformed, "msg"},
        {"text after the marker on its line", "5.4\nmsg\n<download>https://h/a\nPrefix::\n<end>\n",
         UpdateOfferKind::Malformed, "msg"},
        {"no end line", "5.4\nmsg\n<download>\nhttps://h/a\nPrefix::\n", UpdateOfferKind::Malformed, "msg"},
        {"an address without its folder line", "5.4\nmsg\n<download>\nhttps://h/a\nPrefix::\nhttps://h/b\n",
         UpdateOfferKind::Malformed, "msg"},
        {"the end line taken as a folder line", "5.4\nmsg\n<download>\nhttps://h/a\n<end>\n",
         UpdateOfferKind::Malformed, "msg"},
        {"an empty list", "5.4\nmsg\n<download>\n<end>\n", UpdateOfferKind::Malformed, "msg"},
        {"lines after the end are ignored", "5.4\nm\n<download>\nhttps://h/a\nP\n<end>\nhttps://h/x\n",
         UpdateOfferKind::Files, "m", {}, {{"https://h/a", "P"}}},
        {"Latin-1 bytes", "5.4\nNeu: \xe4\xf6\xfc\n", UpdateOfferKind::NothingOffered},
        {"UTF-8 text", "5.4\nNeu: \xc3\xa4\n<download>\nhttps://h/a\nP\n<end>\n", UpdateOfferKind::Files,
         QString::fromUtf8("Neu: \xc3\xa4"), {}, {{"https://h/a", "P"}}},
        {"stray NUL and high bytes", QByteArray(kStray, sizeof(kStray) - 1), UpdateOfferKind::Files,
         QString::fromLatin1("\0\xff\xfe", 3), {}, {{QString::fromLatin1("\xff"), QStringLiteral("\x01")}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateOffer offer = ParseUpdateText(c.body, kLocal);
        EXPECT_EQ(offer.Kind, c.kind);
        // A NotNewer offer is judged by its kind alone.
        if (c.kind == UpdateOfferKind::NotNewer) continue;
        EXPECT_EQ(offer.Link, c.link);
        if (c.kind == UpdateOfferKind::Files || c.kind == UpdateOfferKind::Link) {
            // Messages are compared trimmed, so a trailing line break in the parsed message does
            // not matter.
            EXPECT_EQ(offer.Message.trimmed(), c.message.trimmed());
        }
        // ASSERT stops the case before the loop indexes past a short Files list.
        ASSERT_EQ(offer.Files.size(), c.files.size());
        for (size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(offer.Files[i].Address, c.files[i].Address);
            EXPECT_EQ(offer.Files[i].FolderLine, c.files[i].FolderLine);
        }
    }
}

// A valid text padded to 10 MiB past the cap is Malformed, whatever it holds.
TEST(UpdateTextTest, RefusesATextOverTheCapWhateverItHolds) {
    QByteArray big = "9.9\nmsg\n<download>\nhttps://h/a\nPrefix::\n<end>\n";
    big.append(QByteArray(10 * 1024 * 1024, 'x'));
    EXPECT_EQ(ParseUpdateText(big, kLocal).Kind, UpdateOfferKind::Malformed);

    QByteArray atCap = "9.9\nmsg\n<download>\nhttps://h/a\nPrefix::\n<end>\n";
    // Newline padding brings the size to exactly kMaxUpdateTextBytes, which still parses; one more
    // byte goes past the cap.
    atCap.append(QByteArray(kMaxUpdateTextBytes - atCap.size(), '\n'));
    EXPECT_EQ(ParseUpdateText(atCap, kLocal).Kind, UpdateOfferKind::Files);
    atCap.append('\n');
    EXPECT_EQ(ParseUpdateText(atCap, kLocal).Kind, UpdateOfferKind::Malformed);
}

TEST(UpdateTextTest, VersionNumbersReadTheSameInEveryLocale) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"5.4", 5.4}, {" 5.40 ", 5.4}, {"5", 5.0}, {"abc", 1.0}, {"", 1.0},
                 {"5,4", 1.0}, {"nan", 1.0}, {"inf", 1.0}, {"1e3", 1000.0}};
    // A default-constructed QLocale copies the current default, so that default can be restored
    // afterwards.
    const QLocale previous;
    // German uses a decimal comma, so a locale-aware read would take "5,4" as 5.4. The
    // expectations hold it to 1.0 like any unreadable text, and nan and inf as well, while an
    // exponent is read.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ReadVersionNumber(QString::fromLatin1(c.text)), c.value);
    }
    // Restoring keeps later tests in the process on the earlier locale; EXPECTs do not return
    // early, so this line always runs.
    QLocale::setDefault(previous);
}

}  // namespace
}  // namespace corvane
