#pragma once
// Time texts shared by the windows.

#include <QString>
#include <cstdint>

namespace corvane {

// Microseconds as "HH:MM:SS": whole seconds = T div 1000000, then hours
// (not wrapped: 100 hours give "100:00:00"), minutes and seconds, each at
// least two digits. Division truncates toward zero, so negative times keep
// their sign in each field.
QString FormatClock(std::int64_t microseconds);

}  // namespace corvane
