#pragma once
// A knob's track and the rule of a drag along it: pure arithmetic, shared
// by the knob slider and by the windows' tables of knob values.

#include <optional>

namespace corvane {

struct KnobTrack {
    int from;  // leftmost left edge L
    int to;    // rightmost L
};

// The new left edge of a knob dragged by dx, when it lies strictly inside
// the track widened by one on each side; nullopt otherwise (the move is
// ignored).
inline std::optional<int> KnobDragTo(int left, int dx, const KnobTrack& track) {
    const int L = left + dx;
    if (L > track.from - 1 && L < track.to + 1) return L;
    return std::nullopt;
}

}  // namespace corvane
