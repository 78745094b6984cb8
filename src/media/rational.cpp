/*
 * Reduces a 64-bit fraction through libavutil's av_reduce, keeping both terms within a given
 * bound.
 */
#include "media/rational.h"

extern "C" {
#include <libavutil/rational.h>
}

namespace corvane {

Fraction ReduceFraction(std::int64_t num, std::int64_t den, std::int64_t max) {
    if (den == 0 && num == 0) return {0, 1};
    // av_reduce writes int terms, which is why max must not exceed INT32_MAX.
    int n = 0;
    int d = 1;
    av_reduce(&n, &d, num, den, max);
    return {n, d};
}

}  // namespace corvane
