#include "app/preview_knobs.h"

#include <algorithm>
#include <cstdint>

namespace corvane {

int KnobBar::LeftForPress(int x, int knobWidth) const {
    return std::clamp(x - knobWidth / 2, knobLeft, End() - 1);
}

std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t q = numerator / denominator;
    std::int64_t r = numerator % denominator;  // same sign as the numerator
    if (r < 0) {
        // Work with a non-negative remainder: floor division.
        r += denominator;
        q -= 1;
    }
    const std::int64_t twice = 2 * r;
    if (twice > denominator || (twice == denominator && (q % 2 != 0))) q += 1;
    return q;
}

int SeekKnobLeftFor(std::int64_t positionUs, std::int64_t durationUs, const KnobBar& bar) {
    if (durationUs <= 0) return bar.knobLeft;
    // Clamp the position first so that the product cannot overflow and the
    // knob never leaves the bar.
    const std::int64_t position = std::clamp<std::int64_t>(positionUs, 0, durationUs);
    // Files longer than any real one (beyond 2^63 / travel µs) go through
    // long double rather than overflow.
    const std::int64_t travel = bar.travel;
    const std::int64_t offset =
        position <= INT64_MAX / travel
            ? (travel * position) / durationUs
            : static_cast<std::int64_t>(static_cast<long double>(travel) * position / durationUs);
    return bar.knobLeft + static_cast<int>(std::min(offset, travel - 1));
}

std::int64_t SeekTargetFor(int knobLeft, std::int64_t durationUs, const KnobBar& bar) {
    return static_cast<std::int64_t>(knobLeft - bar.knobLeft) * RoundHalfEven(durationUs, bar.travel);
}

int DraggedLeft(int left, int dx, int lowExclusive, int highExclusive) {
    const int moved = left + dx;
    return (moved > lowExclusive && moved < highExclusive) ? moved : left;
}

int VolumeForKnob(int knobLeft, const KnobBar& bar) {
    return (knobLeft - bar.knobLeft) * kVolumeAtRest / bar.travel;
}

int RescaledKnobLeft(int left, const KnobBar& from, const KnobBar& to) {
    if (left >= from.End()) return to.End() + (left - from.End());
    const std::int64_t offset = std::max(0, left - from.knobLeft);
    return to.knobLeft + static_cast<int>(offset * to.travel / from.travel);
}

}  // namespace corvane
