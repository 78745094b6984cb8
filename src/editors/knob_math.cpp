/*
 * Converts between a knob's left edge L and the value it shows, and back, for the opacity,
 * rotation, tile gap and seek tracks, each measured from its track's `from` edge. Products are
 * worked in Real and rounded with RoundEven32 or RoundEven. PlaybackIntervalMs picks the timer
 * interval from a fixed table.
 */
#include "editors/knob_math.h"

#include "layers/numeric.h"

#include <algorithm>

namespace corvane {

// The track spans 160 pixels (551 to 711), so L = 551 gives 0 and L = 711 gives 160 * 255 / 160 =
// 255.
int OpacityAtLeft(int L) { return RoundEven32(static_cast<Real>(L - kOpacityTrack.from) * 255 / 160); }
int OpacityPercent(int opacity) { return RoundEven32(static_cast<Real>(opacity) * 100 / 255); }
// Opacity 255 gives 160 + 551 = 711, the track's right end.
int LeftForOpacity(int opacity) { return RoundEven32(static_cast<Real>(opacity) * 160 / 255) + kOpacityTrack.from; }

// 2.25 is 360 / 160, so the full track spans one turn: L = 711 gives 360.
int BaseAngleAtLeft(int L) { return RoundEven32(static_cast<Real>(L - kRotateTrack.from) * 2.25L); }
int64_t AngleAtLeft(int L, int turns) {
    // The unrounded per-pixel angle is multiplied by `turns` and rounded only once, so the result
    // can differ from BaseAngleAtLeft(L) * turns.
    return RoundEven(static_cast<Real>(L - kRotateTrack.from) * 2.25L * turns);
}
int LeftForBaseAngle(int baseAngle) {
    return RoundEven32(static_cast<Real>(baseAngle) * 160 / 360) + kRotateTrack.from;
}
// Integer division truncates toward zero: Angle 720 with BaseAngle 360 gives 2, and 700 gives 1.
// The clamp keeps the quotient within int.
int TurnsFor(int64_t angle, int baseAngle) {
    if (baseAngle == 0) return 1;
    return static_cast<int>(std::clamp<int64_t>(angle / baseAngle, -10000, 10000));
}

// The track spans 72 pixels (639 to 711), so L = 711 gives 100.
int TileGapAtLeft(int L) { return RoundEven32(static_cast<Real>(L - kTileGapTrack.from) * 100 / 72); }
int LeftForTileGap(int gap) { return RoundEven32(static_cast<Real>(gap) * 0.72L) + kTileGapTrack.from; }

// The per-pixel step D / 433 is rounded before it is multiplied. D = 8660 gives a step of 20, so L
// = 127 gives 100 * 20 = 2000.
std::optional<int64_t> SeekTimeAtLeft(int L, int64_t D) {
    if (D <= 0) return std::nullopt;
    return static_cast<int64_t>(L - kSeekTrack.from) * RoundEven(static_cast<Real>(D) / 433);
}

// p = 4330 and D = 8660 give 1874890 / 8660 = 216 after truncation, plus 27, so L = 243. The clamp
// keeps L between the rest place 26 and the track end 459.
std::optional<int> SeekLeftForPosition(int64_t p, int64_t D) {
    if (D <= 0) return std::nullopt;
    const int64_t L = (433 * p) / D + kSeekTrack.from;
    return static_cast<int>(std::clamp<int64_t>(L, kSeekRestLeft, kSeekTrack.to));
}

int PlaybackIntervalMs(int speedIndex) {
    static constexpr int kIntervals[] = {33, 40, 42, 66, 125, 250};
    // Any index outside the six entries falls back to the initial 30 ms interval.
    if (speedIndex < 0 || speedIndex >= 6) return kInitialPlaybackIntervalMs;
    return kIntervals[speedIndex];
}

}  // namespace corvane
