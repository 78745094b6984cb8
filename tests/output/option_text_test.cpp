// Number texts, the pad filter and the option string's growth.
#include "output/option_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Each case's text is the exact expected string, so a value such as 23.976 checks that no binary
// rounding tail appears, while 4/3 and 16/9 show the cut at fifteen significant digits with the
// last one rounded (…777778).
TEST(FloatToDotStr, FifteenSignificantDigitsWithADot) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {23.976, "23.976"},
        {4.0 / 3.0, "1.33333333333333"},
        {16.0 / 9.0, "1.77777777777778"},
        {1280.0 / 720.0, "1.77777777777778"},
        {176.0 / 144.0, "1.22222222222222"},
        {25, "25"},
        {0.5, "0.5"},
        {-1.5, "-1.5"},
        {12.04, "12.04"},
        // A 32-bit float's value is written as it is, not as typed.
        {static_cast<double>(16.0f / 9.0f), "1.77777779102325"},
    };
    // Streaming the expected text into the failure message names the failing case, since the loop
    // itself gives no case index.
    for (const auto& c : cases) EXPECT_EQ(FloatToDotStr(c.value), QLatin1String(c.text)) << c.text;
}

// The width grows by left plus right and the height by top plus bottom; left and top become the
// picture's offset, e.g. 720 + 152 + 152 = 1024 with offset 152:0.
TEST(MakePadFilter, EvenAmountsAroundThePicture) {
    const struct {
        int w, h, top, left, right, bottom;
        const char* text;
    } cases[] = {
        {1280, 720, 120, 0, 0, 120, "pad=1280:960:0:120:black"},
        {720, 576, 0, 152, 152, 0, "pad=1024:576:152:0:black"},
        // Odd amounts lose their odd pixel, toward zero.
        {1280, 720, 121, 0, 0, 121, "pad=1280:960:0:120:black"},
        {320, 240, 0, 53, 53, 0, "pad=424:240:52:0:black"},
        // One positive amount is enough.
        {100, 100, 0, 0, 4, 0, "pad=104:100:0:0:black"},
        // Nothing to add.
        {640, 480, 0, 0, 0, 0, ""},
        {640, 480, 1, 1, -1, 1, ""},
        {640, 480, -8, -2, -2, -8, ""},
    };
    // The third "nothing" case shows rounding before the check: 1, 1 and 1 drop to 0 and −1
    // truncates toward zero to 0, so every amount is zero and the result is empty.
    for (const auto& c : cases)
        EXPECT_EQ(MakePadFilter(c.w, c.h, c.top, c.left, c.right, c.bottom), QLatin1String(c.text)) << c.text;
}

// AddOption puts one blank before each option and keeps the option's own spacing, so the trailing
// blank of "-qscale 6 " becomes the double blank before "-r 25".
TEST(OptionText, OptionsBeginWithABlankAndFiltersJoinWithCommas) {
    OptionText text;
    text.AddOption(QStringLiteral("-b:v 500k"));
    text.AddOption(QStringLiteral("-qscale 6 "));
    text.AddOption(QStringLiteral("-r 25"));
    EXPECT_EQ(text.Options, QStringLiteral(" -b:v 500k -qscale 6  -r 25"));

    // An empty filter adds neither text nor a comma, whether it comes first or between two real
    // filters.
    text.AddFilter(QString());
    EXPECT_EQ(text.Filters, QString());
    text.AddFilter(QStringLiteral("pad=1280:960:0:120:black"));
    text.AddFilter(QString());
    text.AddFilter(QStringLiteral("scale=640:480"));
    EXPECT_EQ(text.Filters, QStringLiteral("pad=1280:960:0:120:black,scale=640:480"));
}

}  // namespace
}  // namespace corvane
