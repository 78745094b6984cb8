/*
 * Turns byte counts, microseconds and bit rates into the summary's texts with QString::number and
 * QString::asprintf, both using "." as decimal separator.
 */
#include "media/summary_text.h"

#include <cstdlib>

namespace corvane {

QString SummaryFileSize(std::int64_t bytes) {
    constexpr double kKilo = 1024.0;
    // Bounds are inclusive: 1024 gives "1024 Byte", 1025 gives "1.00 KB".
    if (bytes <= 1024) return QStringLiteral("%1 Byte").arg(bytes);
    if (bytes <= 1024 * 1024) return QString::number(static_cast<double>(bytes) / kKilo, 'f', 2) + QStringLiteral(" KB");
    if (bytes <= 1024 * 1024 * 1024)
        return QString::number(static_cast<double>(bytes) / (kKilo * kKilo), 'f', 2) + QStringLiteral(" MB");
    return QString::number(static_cast<double>(bytes) / (kKilo * kKilo * kKilo), 'f', 2) + QStringLiteral(" GB");
}

QString SummaryDuration(std::int64_t microseconds) {
    if (microseconds < 0) return QStringLiteral("N/A");
    // The 5 ms round the shown milliseconds the way a reader expects from
    // container durations that sit a hair below a whole frame.
    const std::int64_t ms = (microseconds + 5000) / 1000;
    const std::int64_t seconds = ms / 1000;
    // %.2lld pads to at least two digits; hours are not wrapped, so 100 hours shows "100".
    return QString::asprintf("%.2lld:%.2lld:%.2lld.%.3lld", static_cast<long long>(seconds / 3600),
                             static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                             static_cast<long long>(ms % 1000));
}

QString SummaryStart(std::int64_t microseconds) {
    // The sign is written apart: for -40000 the whole seconds are 0, which would lose it, so the
    // text is "-0.040000".
    const std::int64_t magnitude = microseconds < 0 ? -microseconds : microseconds;
    return QString::asprintf("%s%lld.%06lld", microseconds < 0 ? "-" : "", static_cast<long long>(magnitude / 1000000),
                             static_cast<long long>(magnitude % 1000000));
}

QString SummaryBitrate(std::int64_t bitsPerSecond) {
    if (bitsPerSecond < 1) return QStringLiteral("N/A");
    // Truncated to whole kb/s: 999 bits/s gives "0 kb/s".
    return QStringLiteral("%1 kb/s").arg(bitsPerSecond / 1000);
}

}  // namespace corvane
