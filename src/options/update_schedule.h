#pragma once
// The automatic update check's schedule, counted in distinct days on which
// the program was started rather than in calendar days: with "Every Week"
// the check comes on the seventh day of use, however long that takes.
//
// Settings (section Setup): `Date` ("YYYY-MM-DD", the last day of use,
// default "2010-02-02") and `Date_count` (days of use since the last
// automatic check, default 0).
//
// Threads: main thread (settings file).

#include "platform/ini_settings.h"

#include <QDate>

namespace corvane {

// Days of use between checks for the interval list's index: 0 every day
// (1), 1 every week (7), 2 every month (30); any other index counts as a
// week.
int UpdateIntervalDays(int intervalIndex);

// Records today as a day of use and tells whether the check is due: a new
// day adds 1 to `Date_count` and writes today to `Date`; when the count has
// reached the interval it is set back to 0 and true is returned (the caller
// then checks when the automatic check is switched on). Throws
// SettingsWriteError when the settings file cannot be written.
bool RecordDayOfUse(const IniSettings& setup, const QDate& today, int intervalIndex);

// After a complete download: the count starts again from today.
void ResetUpdateSchedule(const IniSettings& setup, const QDate& today);

// Today as the settings file writes it, "YYYY-MM-DD".
QString ScheduleDateText(const QDate& date);

}  // namespace corvane
