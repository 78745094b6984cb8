// The run's numbers and texts: building gauge, clip and total percentages,
// the clip line and the clock's remaining-time estimate.
#include "output/run_progress.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <optional>

namespace corvane {
namespace {

TEST(RunProgress, BuildingGaugeGoesByWholeShares) {
    struct Case { int i, n, gauge; };
    for (const Case& c : {Case{0, 3, 0}, Case{1, 3, 33}, Case{2, 3, 66},  // three jobs: 0, 33, 66
                          Case{0, 1, 0}, Case{3, 7, 42},
                          Case{150, 200, 0}}) {                            // more than 100 jobs: 100 div n is 0
        EXPECT_EQ(BuildingGaugeValue(c.i, c.n), c.gauge) << c.i << "/" << c.n;
    }
}

TEST(RunProgress, ClipPercent) {
    struct Case { std::int64_t position, total; std::optional<int> percent; };
    const Case cases[] = {
        {0, 10000000, 0},
        {5000000, 10000000, 50},
        {1, 200, 0},             // 0.5 rounds to even
        {3, 200, 2},             // 1.5 rounds to even
        {5, 200, 2},             // 2.5 rounds to even
        {12000000, 8000000, 100},  // past the end counts as 100
        {-1, 1000, 0},           // -0.1 rounds to 0, which is not negative
        {-10, 1000, std::nullopt},  // negative: the display keeps what it shows
        {5, 0, std::nullopt},    // no length
        {5, -1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ClipPercent(c.position, c.total), c.percent) << c.position << "/" << c.total;
}

TEST(RunProgress, TotalPercent) {
    struct Case { int k, n, clip, total; };
    const Case cases[] = {
        {0, 3, 0, 0},   {1, 3, 0, 33},  {1, 3, 50, 50},  {2, 3, 100, 100},
        {2, 4, 50, 62},   // 62.5 rounds to even
        {1, 4, 50, 38},   // 37.5 rounds to even
        {0, 1, 73, 73}, {1, 2, 100, 100},
        {0, 0, 50, 0},    // no task
    };
    for (const Case& c : cases) EXPECT_EQ(TotalPercent(c.k, c.n, c.clip), c.total) << c.k << "/" << c.n << " at " << c.clip;
}

// Files side by side: the total weighs each by its length, so a long file
// half done counts more than a short one finished.
TEST(RunProgress, DurationTotalPercentWeighsFilesByLength) {
    constexpr std::int64_t kDone = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* what;
        std::vector<std::int64_t> done, length;
        int total;
    };
    const Case cases[] = {
        {"nothing yet", {0, 0}, {4'000'000, 12'000'000}, 0},
        {"the short one done", {kDone, 0}, {4'000'000, 12'000'000}, 25},
        {"the long one half done", {0, 6'000'000}, {4'000'000, 12'000'000}, 38},  // 37.5 rounds to even
        {"both done", {kDone, kDone}, {4'000'000, 12'000'000}, 100},
        {"a position past the length counts as the length", {9'000'000, 0}, {4'000'000, 4'000'000}, 50},
        {"a negative position counts as nothing", {-5, 2'000'000}, {4'000'000, 4'000'000}, 25},
        {"an unknown length weighs the mean known one", {0, kDone, 0}, {2'000'000, -1, 6'000'000}, 33},
        {"no length known at all", {kDone, 0}, {-1, 0}, 50},
        {"no task", {}, {}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DurationTotalPercent(c.done, c.length), c.total) << c.what;
}

TEST(RunProgress, ShortenClipTextHidesFoldersNearestTheFileFirst) {
    const QString a(30, QLatin1Char('a')), b(30, QLatin1Char('b')), c(30, QLatin1Char('c'));
    const QString a20(20, QLatin1Char('a')), b20(20, QLatin1Char('b'));
    const QString longName = QString(70, QLatin1Char('n')) + QStringLiteral(".mp4");
    const QString exact63 = QStringLiteral("/") + QString(56, QLatin1Char('x')) + QStringLiteral("/f.avi");
    const QString exact64 = QStringLiteral("/") + QString(57, QLatin1Char('x')) + QStringLiteral("/f.avi");
    struct Case { QString in, out; };
    const Case cases[] = {
        {QStringLiteral("/out/clip_(new).mp4"), QStringLiteral("/out/clip_(new).mp4")},
        {exact63, exact63},  // below 64 characters nothing changes
        // 64 characters: the only folder goes, the root stays.
        {exact64, QStringLiteral("/../f.avi")},
        // One level hidden is enough (79 characters become 51).
        {QStringLiteral("/%1/%2/%3/f.avi").arg(a20, b20, c), QStringLiteral("/%1/%2/../f.avi").arg(a20, b20)},
        // Still 71 after one level: the hidden ones merge into one "..".
        {QStringLiteral("/%1/%2/%3/f.avi").arg(a, b, c), QStringLiteral("/%1/../f.avi").arg(a)},
        {QStringLiteral("/%1/%2/%3/%4/f.avi").arg(a, b, c, c), QStringLiteral("/%1/../f.avi").arg(a)},
        // A name too long even alone is cut to 63 characters and "..".
        {QStringLiteral("/x/") + longName, (QStringLiteral("/../") + longName).left(63) + QStringLiteral("..")},
    };
    for (const Case& t : cases) {
        const QString shortened = ShortenClipText(t.in);
        EXPECT_EQ(shortened.toStdString(), t.out.toStdString()) << t.in.toStdString();
        EXPECT_LE(shortened.size(), 65);
    }
}

TEST(RunProgress, ClipLineAndFailedFileTexts) {
    EXPECT_EQ(InitialClipLine(3), QStringLiteral("Current Clip [1/3]: "));
    EXPECT_EQ(ClipLine(1, 3, QStringLiteral("/out/a_(new).mp4")), QStringLiteral("Current Clip [2/3]: /out/a_(new).mp4"));
    struct Case { QString output, shown; };
    for (const Case& c : {Case{QStringLiteral("/out/a_(new).mp4"), QStringLiteral("/out/a_(new).mp4")},
                          Case{QStringLiteral("/out/Disc_Title1_Title2_(new).mpg"), QStringLiteral("2_(new).mpg")}}) {
        EXPECT_EQ(FailedFileText(c.output), c.shown);
        EXPECT_EQ(FailedFileWarning(c.output), c.shown + QStringLiteral(" can not be convert, click 'Ok' button continue."));
    }
}

TEST(RunProgress, ClockEstimatesFromTheTotalGaugeAndCountsDown) {
    RunClock clock;
    EXPECT_EQ(clock.Label16, QStringLiteral("00:00:00"));
    EXPECT_EQ(clock.Label19, QStringLiteral("00:00:00"));
    struct Step { int value; const char* elapsed; const char* remaining; std::int64_t remainingUs; };
    const Step steps[] = {
        {0, "00:00:01", "??:??:??", 0},          // before any total progress
        {25, "00:00:02", "00:00:06", 6000000},   // 75 / 25 * 2 s
        // The gauge stands still: the estimate counts down, never up.
        {25, "00:00:03", "00:00:05", 5000000},
        {25, "00:00:04", "00:00:04", 4000000},
        {40, "00:00:05", "00:00:07", 7500000},   // moved: 60 / 40 * 5 s = 7.5 s
        {40, "00:00:06", "00:00:06", 6500000},
        {99, "00:00:07", "00:00:00", 70707},     // 1 / 99 * 7 s
        {99, "00:00:08", "00:00:00", 0},         // not below zero
        {100, "00:00:09", "00:00:00", 0},        // full: nothing remains
    };
    for (const Step& s : steps) {
        clock.Tick(100, s.value);
        EXPECT_EQ(clock.Label16, QLatin1String(s.elapsed));
        EXPECT_EQ(clock.Label19, QLatin1String(s.remaining)) << "at " << s.value << " after " << s.elapsed;
        EXPECT_EQ(clock.RemainingTime, s.remainingUs) << "after " << s.elapsed;
    }
    // A run whose last tick came before the end still ends at zero.
    clock.Reset();
    clock.Tick(100, 50);
    EXPECT_EQ(clock.Label19, QStringLiteral("00:00:01"));
    clock.Finish();
    EXPECT_EQ(clock.Label19, QStringLiteral("00:00:00"));
    EXPECT_EQ(clock.RemainingTime, 0);
    clock.Reset();
    EXPECT_EQ(clock.ElapsedTime, 0);
    EXPECT_EQ(clock.EstimatedAt, -1);
    EXPECT_EQ(clock.Label19, QStringLiteral("00:00:00"));
}

TEST(RunProgress, IncompleteSourceWarningGivesBothTimes) {
    struct Case { std::int64_t ended, expected; const char* times; };
    const Case cases[] = {
        {2680000, 6000000, "at 00:00:02.680 of the 00:00:06.000"},
        {0, 3723004999, "at 00:00:00.000 of the 01:02:03.005"},  // half a millisecond rounds up
        {-5, 1000, "at 00:00:00.000 of the 00:00:00.001"},
    };
    for (const Case& c : cases) {
        const QString text = IncompleteSourceWarning(QStringLiteral("/v/a.mp4"), c.ended, c.expected);
        EXPECT_EQ(text, QStringLiteral("The source '/v/a.mp4' ended early, %1 it states; the output holds what was there.")
                            .arg(QLatin1String(c.times)));
    }
}

}  // namespace
}  // namespace corvane
