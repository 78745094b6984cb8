// The number formats of the decoder's summary, the error type and the
// fraction reduction.
#include "media/media_error.h"
#include "media/rational.h"
#include "media/summary_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>

extern "C" {
#include <libavutil/error.h>
}

namespace corvane {
namespace {

// One expected rendering of SummaryFileSize for a byte count.
struct SizeCase {
    std::int64_t bytes;
    const char* text;
};

// A count stays in the smaller unit up to and including 1024 of it, so 1024 is "1024 Byte" and
// 1025 is "1.00 KB", and 1048576 is still "1024.00 KB"; above bytes two decimals are shown, e.g.
// 12636 / 1024 = 12.339... prints "12.34 KB".
TEST(SummaryText, FileSizeUnitsAndBoundaries) {
    const SizeCase cases[] = {
        {0, "0 Byte"},
        {900, "900 Byte"},
        {1024, "1024 Byte"},
        {1025, "1.00 KB"},
        {12636, "12.34 KB"},
        {1048576, "1024.00 KB"},
        {1048577, "1.00 MB"},
        {12939428, "12.34 MB"},
        {1073741824, "1024.00 MB"},
        {1073741825, "1.00 GB"},
        {5368709120LL, "5.00 GB"},
    };
    for (const SizeCase& c : cases) EXPECT_EQ(SummaryFileSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

struct DurationCase {
    std::int64_t us;
    const char* text;
};

TEST(SummaryText, DurationAddsFiveMillisecondsAndKeepsHours) {
    const DurationCase cases[] = {
        {-1, "N/A"},
        {0, "00:00:00.005"},
        {34000, "00:00:00.039"},
        {35000, "00:00:00.040"},
        {35999, "00:00:00.040"},
        {36000, "00:00:00.041"},
        {2000000, "00:00:02.005"},
        {2037551, "00:00:02.042"},
        {3599995000LL, "01:00:00.000"},
        {3723456000LL, "01:02:03.461"},
        {360000000000LL, "100:00:00.005"},
    };
    for (const DurationCase& c : cases) EXPECT_EQ(SummaryDuration(c.us), QString::fromLatin1(c.text)) << c.us;
}

// SummaryStart prints microseconds as seconds with six decimals, sign kept; SummaryBitrate divides
// by 1000 and truncates, so 1 gives "0 kb/s", while zero or negative rates give "N/A".
TEST(SummaryText, StartAndBitrate) {
    EXPECT_EQ(SummaryStart(0), QStringLiteral("0.000000"));
    EXPECT_EQ(SummaryStart(1400000), QStringLiteral("1.400000"));
    EXPECT_EQ(SummaryStart(-40000), QStringLiteral("-0.040000"));
    EXPECT_EQ(SummaryBitrate(0), QStringLiteral("N/A"));
    EXPECT_EQ(SummaryBitrate(-5), QStringLiteral("N/A"));
    EXPECT_EQ(SummaryBitrate(1), QStringLiteral("0 kb/s"));
    EXPECT_EQ(SummaryBitrate(455516), QStringLiteral("455 kb/s"));
}

// The message joins the context, ": " and the FFmpeg library's own text for the code.
TEST(MediaError, CarriesCodeContextAndLibraryText) {
    const MediaError e(AVERROR(ENOENT), QStringLiteral("opening /nowhere.mp4"));
    EXPECT_EQ(e.code(), AVERROR(ENOENT));
    EXPECT_EQ(e.context(), QStringLiteral("opening /nowhere.mp4"));
    EXPECT_EQ(e.message(), QStringLiteral("opening /nowhere.mp4: ") + MediaErrorText(AVERROR(ENOENT)));
    EXPECT_EQ(MediaErrorText(AVERROR_INVALIDDATA), QStringLiteral("Invalid data found when processing input"));
}

struct FractionCase {
    std::int64_t num, den, max;
    std::int64_t wantNum, wantDen;
};

// Terms that fit are reduced by their greatest common divisor, as 5632/3168 over 352 gives 16/9;
// 0/0 yields 0/1; when the reduced terms exceed `max` the closest fraction with terms within it is
// expected, as 355/113 for 314159265/100000000 with a limit of 1000.
TEST(ReduceFraction, ExactWhenTermsFitClosestOtherwise) {
    const FractionCase cases[] = {
        {5632, 3168, 1 << 20, 16, 9},            // 352x288 at SAR 16:11
        {186725, 101850, 1 << 20, 11, 6},        // 175x97 at SAR 1067:1050
        {1920, 1080, 1 << 20, 16, 9},
        {0, 0, 1 << 20, 0, 1},
        {1000001, 1000000, 1000, 1, 1},          // terms too big: nearest that fits
        {314159265, 100000000, 1000, 355, 113},
    };
    for (const FractionCase& c : cases) {
        const Fraction f = ReduceFraction(c.num, c.den, c.max);
        // The input fraction is printed with each failure so the case can be found.
        EXPECT_EQ(f.num, c.wantNum) << c.num << "/" << c.den;
        EXPECT_EQ(f.den, c.wantDen) << c.num << "/" << c.den;
    }
}

}  // namespace
}  // namespace corvane
