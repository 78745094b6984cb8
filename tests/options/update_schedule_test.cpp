/*
 * Checks RecordDayOfUse, which counts distinct days of use in Setup.ini and reports when an update
 * check is due, for the interval settings 0, 1 and 2. RunStarts replays starts against a fresh
 * settings file and, after each one, checks the due flag and that Date holds the day just given.
 */
#include "options/update_schedule.h"

#include "app/shell_state.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace corvane {
namespace {

struct Start {
    const char* day;
    bool due;
};

// Runs a series of program starts against a fresh settings file.
void RunStarts(int interval, const std::vector<Start>& starts) {
    QTemporaryDir dir;
    const IniSettings setup(dir.filePath(QStringLiteral("Setup.ini")));
    for (const Start& s : starts) {
        SCOPED_TRACE(s.day);
        EXPECT_EQ(RecordDayOfUse(setup, QDate::fromString(QLatin1String(s.day), Qt::ISODate), interval), s.due);
        EXPECT_EQ(setup.ReadString(kSetupSection, QStringLiteral("Date"), {}), QLatin1String(s.day));
    }
}

TEST(UpdateScheduleTest, EveryDayChecksOnTheFirstStartOfEachNewDay) {
    RunStarts(0, {{"2026-12-01", true}, {"2026-12-01", false}, {"2026-12-01", false}, {"2026-12-02", true},
                  {"2026-12-09", true}, {"2026-12-09", false}});
}

// Only new days count: repeats of a day add nothing, so the seventh distinct day is due even
// though it comes many calendar days after the first. The next new day after that starts the count
// again.
TEST(UpdateScheduleTest, EveryWeekChecksOnTheSeventhDistinctDayOfUse) {
    RunStarts(1, {{"2026-12-01", false}, {"2026-12-01", false}, {"2026-12-05", false}, {"2026-12-20", false},
                  {"2026-12-21", false}, {"2026-12-21", false}, {"2026-12-22", false}, {"2026-12-23", false},
                  {"2026-12-30", true}, {"2026-12-30", false}, {"2026-12-31", false}});
}

// Starts fall every other day, so start index 29 is the thirtieth distinct day and the only one
// due.
TEST(UpdateScheduleTest, EveryMonthChecksOnTheThirtiethDayOfUse) {
    std::vector<std::string> days;
    std::vector<Start> starts;
    for (int i = 0; i < 31; ++i)
        days.push_back(QDate(2027, 1, 1).addDays(i * 2).toString(Qt::ISODate).toStdString());
    // days is filled completely before any c_str() is taken, so growth of the vector cannot leave
    // a Start pointing at moved storage.
    for (int i = 0; i < 31; ++i) starts.push_back({days[static_cast<size_t>(i)].c_str(), i == 29});
    RunStarts(2, starts);
}

TEST(UpdateScheduleTest, FirstStartWritesTodayAndOneDayOfUse) {
    QTemporaryDir dir;
    const IniSettings setup(dir.filePath(QStringLiteral("Setup.ini")));
    // The first start with no saved day counts as day one and is not due, even with the weekly
    // setting.
    EXPECT_FALSE(RecordDayOfUse(setup, QDate(2026, 12, 13), 1));
    EXPECT_EQ(setup.ReadString(kSetupSection, QStringLiteral("Date"), {}), QStringLiteral("2026-12-13"));
    EXPECT_EQ(setup.ReadInteger(kSetupSection, QStringLiteral("Date_count"), -1), 1);

    // A reset stores the given day with a count of 0.
    ResetUpdateSchedule(setup, QDate(2026, 12, 14));
    EXPECT_EQ(setup.ReadString(kSetupSection, QStringLiteral("Date"), {}), QStringLiteral("2026-12-14"));
    EXPECT_EQ(setup.ReadInteger(kSetupSection, QStringLiteral("Date_count"), -1), 0);
    EXPECT_EQ(UpdateIntervalDays(-1), 7);  // a hand-edited interval falls back to a week
}

}  // namespace
}  // namespace corvane
