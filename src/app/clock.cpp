/*
 * Splits a microsecond count into hours, minutes and seconds, each printed with at least two
 * digits.
 */
#include "app/clock.h"

namespace corvane {

QString FormatClock(std::int64_t microseconds) {
    const std::int64_t s = microseconds / 1000000;
    return QString::asprintf("%.2lld:%.2lld:%.2lld", static_cast<long long>(s / 3600),
                             static_cast<long long>((s / 60) % 60), static_cast<long long>(s % 60));
}

}  // namespace corvane
