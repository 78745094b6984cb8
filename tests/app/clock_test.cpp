#include "app/clock.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(FormatClockTest, HoursMinutesSecondsTruncated) {
    const struct {
        std::int64_t us;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {999999, "00:00:00"},
        {1000000, "00:00:01"},
        {59'999'999, "00:00:59"},
        {3'599'000'000, "00:59:59"},
        {3'600'000'000, "01:00:00"},
        {360'000'000'000, "100:00:00"},  // hours are not wrapped
        {-1'500'000, "00:00:-01"},  // "%.2d" keeps two digits after the sign
        {-61'000'000, "00:-01:-01"},
        {INT64_MAX, "2562047788:00:54"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatClock(c.us), QLatin1String(c.text)) << c.us;
}

}  // namespace
}  // namespace corvane
