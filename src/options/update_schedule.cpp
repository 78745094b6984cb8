/*
 * Keeps the automatic check's count of days of use in the Setup section. RecordDayOfUse runs per
 * start and ResetUpdateSchedule after a complete download; both store the date as yyyy-MM-dd text.
 */
#include "options/update_schedule.h"

#include "options/options_settings.h"

namespace corvane {

int UpdateIntervalDays(int intervalIndex) {
    switch (intervalIndex) {
        case 0: return 1;
        case 2: return 30;
        default: return 7;
    }
}

QString ScheduleDateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

bool RecordDayOfUse(const IniSettings& setup, const QDate& today, int intervalIndex) {
    const QString lastDay = setup.ReadString(kSetupSection, QLatin1String(kKeyDate), QLatin1String(kDefaultDate));
    int count = setup.ReadInteger(kSetupSection, QLatin1String(kKeyDateCount), 0);
    const QString todayText = ScheduleDateText(today);
    // Compared as text, so a second start on the same day adds nothing, while any other date
    // counts, even an earlier one.
    if (todayText != lastDay) {
        ++count;
        setup.WriteInteger(kSetupSection, QLatin1String(kKeyDateCount), count);
        setup.WriteString(kSetupSection, QLatin1String(kKeyDate), todayText);
    }
    // Weekly example: on the seventh distinct day the count reaches 7, is written back as 0, and
    // true is returned.
    if (count < UpdateIntervalDays(intervalIndex)) return false;
    setup.WriteInteger(kSetupSection, QLatin1String(kKeyDateCount), 0);
    return true;
}

void ResetUpdateSchedule(const IniSettings& setup, const QDate& today) {
    setup.WriteInteger(kSetupSection, QLatin1String(kKeyDateCount), 0);
    setup.WriteString(kSetupSection, QLatin1String(kKeyDate), ScheduleDateText(today));
}

}  // namespace corvane
