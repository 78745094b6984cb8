#include "platform/terminal_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(TerminalText, ControlCharactersAndBrokenBytesAreShownEscaped) {
    const struct {
        QByteArray in;
        LineBreaks breaks;
        QByteArray shown;
    } cases[] = {
        {"/videos/plain name.mp4", LineBreaks::Escape, "/videos/plain name.mp4"},
        // A title-setting sequence, a bell, a carriage return, DEL.
        {"a\x1b]0;owned\x07.mp4", LineBreaks::Escape, "a\\x1b]0;owned\\x07.mp4"},
        {"over\rwrite\x7f", LineBreaks::Escape, "over\\x0dwrite\\x7f"},
        {"two\nlines\t", LineBreaks::Escape, "two\\x0alines\\x09"},
        {"two\nlines\t", LineBreaks::Keep, "two\nlines\\x09"},
        {QByteArray("nul\0byte", 8), LineBreaks::Escape, "nul\\x00byte"},
        // UTF-8 letters stay; the C1 control U+009B (a one-character CSI) does not.
        {"\xc3\x89t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xac", LineBreaks::Escape, "\xc3\x89t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xac"},
        {"csi\xc2\x9b" "2J", LineBreaks::Escape, "csi\\xc2\\x9b2J"},
        // Not UTF-8: a stray byte, an overlong slash, a surrogate, a cut sequence.
        {"bad\xffname", LineBreaks::Escape, "bad\\xffname"},
        {"\xc0\xaf", LineBreaks::Escape, "\\xc0\\xaf"},
        {"\xed\xa0\x80", LineBreaks::Escape, "\\xed\\xa0\\x80"},
        {"cut\xe2\x82", LineBreaks::Escape, "cut\\xe2\\x82"},
        {"", LineBreaks::Escape, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(TerminalSafe(QByteArrayView(c.in), c.breaks), c.shown);
    }
    // Text the program holds takes the same way.
    EXPECT_EQ(TerminalSafe(QStringLiteral("\u00e9\u001b[31m\u009b")), QStringLiteral("\u00e9\\x1b[31m\\xc2\\x9b"));
}

}  // namespace
}  // namespace corvane
