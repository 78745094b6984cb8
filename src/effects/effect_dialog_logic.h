#pragma once
// The effect dialog's arithmetic as plain functions: the value knob's scale
// for each of the nine effects, the position knob's time scale, and which
// setting an effect button edits.

#include "layers/design.h"

#include <cstdint>
#include <optional>

namespace corvane {

// The nine effects the value knob edits, in button order.
enum class DialogEffect : int32_t {
    Brightness = 0,
    Contrast,
    Saturation,
    Mosaic,
    Blur,
    Sharpen,
    Emboss,
    Noise,
    OldFilm,
};
constexpr int kDialogEffectCount = 9;

// The button caption, also its accessible name.
const char* DialogEffectName(int effect);

// The setting the effect edits in `settings`.
int32_t& EffectSetting(EffectValues& settings, int effect);
int32_t EffectSetting(const EffectValues& settings, int effect);

// The value knob moves between left edges 108 and 524.
constexpr int kValueKnobFrom = 108;
constexpr int kValueKnobTo = 524;
// The effect's value at knob left L, and the left edge for a value.
int EffectValueAtLeft(int effect, int L);
int EffectLeftForValue(int effect, int value);
// Where the knob stands for a value of 0: 316 for the three signed
// effects, 108 for the others.
int EffectZeroLeft(int effect);

// The position knob: at rest at 38, moving while 36 < L < 608.
constexpr int kPositionKnobFrom = 37;
constexpr int kPositionKnobTo = 607;
constexpr int kPositionRestLeft = 38;
constexpr int kPositionFillLeft = 38;
// Seek time at knob left L: (L - 38) * round(D / 570); nullopt when the
// duration is unknown.
std::optional<int64_t> DialogSeekTime(int L, int64_t D);
// Knob left for a decoded position p: (571 * p) div D + 37; nullopt when the
// duration is unknown.
std::optional<int> DialogKnobForPosition(int64_t p, int64_t D);
// Whether a new left edge of the position knob is taken.
bool DialogKnobInTrack(int L);
// Whether a new left edge of the value knob is taken.
bool ValueKnobInTrack(int L);

// The times the backward search past the end of a video tries: from D down
// in steps of 10 000 microseconds, the last one 0. Empty for an unknown D.
// `step` counts from 0; nullopt once the search has passed 0.
std::optional<int64_t> BackOffTime(int64_t D, int step);

}  // namespace corvane
