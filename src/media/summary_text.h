#pragma once
// The number formats of the decoder's probe summary, kept free of libav so
// that they can be checked on their own. Every text uses "." as decimal
// separator whatever the user's locale.

#include <QString>

#include <cstdint>

namespace corvane {

// "900 Byte" up to 1024 bytes, then "%.2f KB" up to 1024^2 bytes,
// "%.2f MB" up to 1024^3 bytes and "%.2f GB" above; the real number is the
// size divided by the unit.
QString SummaryFileSize(std::int64_t bytes);

// "HH:MM:SS.mmm" of the duration plus 5 ms (hours not wrapped), or "N/A"
// when the duration is negative (unknown).
QString SummaryDuration(std::int64_t microseconds);

// Start time as seconds with six decimals, e.g. "0.000000", "-0.040000".
QString SummaryStart(std::int64_t microseconds);

// "%d kb/s" of the bit rate divided by 1000, or "N/A" below 1 bit/s.
QString SummaryBitrate(std::int64_t bitsPerSecond);

}  // namespace corvane
