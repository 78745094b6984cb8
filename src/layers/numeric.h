#pragma once
// Number rules shared by the layer code: rounding to the nearest integer
// with ties to even, integer division truncating toward zero, and sine and
// cosine of whole-degree angles that are exact on the axes.

#include <cmath>
#include <cstdint>
#include <limits>

namespace corvane {

// Extended precision, as the layer arithmetic is defined in.
using Real = long double;

// Nearest integer, ties to even; saturates instead of overflowing.
inline int64_t RoundEven(Real v) {
    if (std::isnan(v)) return 0;
    const Real r = std::nearbyint(v);  // default rounding mode: ties to even
    if (r >= static_cast<Real>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
    if (r <= static_cast<Real>(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

inline int32_t RoundEven32(Real v) {
    const int64_t r = RoundEven(v);
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// Sine and cosine of an angle in degrees. Multiples of 90 give exact 0 and
// +-1 so that quarter turns move pixels without any interpolation blur.
struct SinCos {
    Real sin = 0;
    Real cos = 1;
};

inline SinCos SinCosDegrees(Real degrees) {
    const Real reduced = std::fmod(degrees, Real(360));
    if (reduced == std::floor(reduced) && std::fmod(reduced, Real(90)) == 0) {
        const int quarter = ((static_cast<int>(reduced) / 90) % 4 + 4) % 4;
        constexpr Real s[4] = {0, 1, 0, -1};
        constexpr Real c[4] = {1, 0, -1, 0};
        return {s[quarter], c[quarter]};
    }
    const Real radians = reduced * Real(3.14159265358979323846264338327950288L) / Real(180);
    return {std::sin(radians), std::cos(radians)};
}

}  // namespace corvane
