#pragma once
// Fraction arithmetic of the media libraries, for code outside src/media.

#include <cstdint>

namespace corvane {

struct Fraction {
    std::int64_t num = 0;
    std::int64_t den = 1;
};

// num/den as the closest fraction whose terms are at most max in magnitude
// (exact when the reduced terms fit). den must not be 0 unless num is 0 too;
// 0/0 gives 0/1. max must be positive and at most INT32_MAX.
Fraction ReduceFraction(std::int64_t num, std::int64_t den, std::int64_t max);

}  // namespace corvane
