#include "app/preview_knobs.h"

#include <algorithm>
#include <cstdint>

namespace corvane {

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

int SeekKnobLeftFor(std::int64_t positionUs, std::int64_t durationUs) {
    if (durationUs <= 0) return kSeekKnobLeft;
    // Clamp the position first so that the product cannot overflow and the
    // knob never leaves the bar.
    const std::int64_t position = std::clamp<std::int64_t>(positionUs, 0, durationUs);
    // Files longer than any real one (beyond 2^63 / 370 µs) go through long
    // double rather than overflow.
    const std::int64_t offset =
        position <= INT64_MAX / kSeekTravel
            ? (kSeekTravel * position) / durationUs
            : static_cast<std::int64_t>(static_cast<long double>(kSeekTravel) * position / durationUs);
    return std::min(kSeekKnobLeft + static_cast<int>(offset), kSeekKnobRight);
}

std::int64_t SeekTargetFor(int knobLeft, std::int64_t durationUs) {
    return static_cast<std::int64_t>(knobLeft - kSeekKnobLeft) * RoundHalfEven(durationUs, kSeekTravel);
}

int DraggedLeft(int left, int dx, int lowExclusive, int highExclusive) {
    const int moved = left + dx;
    return (moved > lowExclusive && moved < highExclusive) ? moved : left;
}

int VolumeForKnob(int knobLeft) { return (knobLeft - kVolumeKnobLeft) * kVolumeStep; }

}  // namespace corvane
