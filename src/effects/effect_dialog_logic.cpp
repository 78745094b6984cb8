/*
 * Turns the effect dialog's knob positions into effect values and seek times, and back again.
 * ScaleOf holds three things for each effect: the value per pixel, its inverse, and the left edge
 * that means 0. Both conversion directions read ScaleOf, so a scale is changed in one place. The
 * position and back-off functions return nullopt for a duration of 0 or less.
 */
#include "effects/effect_dialog_logic.h"

#include "layers/numeric.h"

#include <algorithm>
#include <array>

namespace corvane {

namespace {

constexpr std::array<const char*, kDialogEffectCount> kNames{
    "Brightness", "Contrast", "Saturation", "Mosaic", "Blur", "Sharpen", "Emboss", "Noise", "Old Film"};

// This is the middle of the value track, (108 + 524) / 2, so the signed effects reach 255 over the
// 208 pixels on either side.
constexpr int kSignedZero = 316;

// Value per pixel and pixel per value of each scale, as extended-precision constants.
struct Scale {
    Real valuePerPixel;
    Real pixelPerValue;
    int zero;
};

Scale ScaleOf(int effect) {
    switch (effect) {
        // Example: effect 0 at left 524 gives (524 - 316) * 255 / 208 = 255. Effects 4, 5, 6 and
        // 8, and any other number, take the default scale.
        case 0:
        case 1:
        case 2: return {Real(255) / 208, Real(208) / 255, kSignedZero};
        case 3: return {Real(100) / 416, Real(415) / 100, kValueKnobFrom};
        case 7: return {Real(255) / 416, Real(415) / 255, kValueKnobFrom};
        default: return {Real(10) / 416, Real(415) / 10, kValueKnobFrom};
    }
}

}  // namespace

const char* DialogEffectName(int effect) {
    return kNames[static_cast<size_t>(std::clamp(effect, 0, kDialogEffectCount - 1))];
}

int32_t& EffectSetting(EffectValues& s, int effect) {
    switch (effect) {
        case 0: return s.Brightness;
        case 1: return s.Contrast;
        case 2: return s.Saturation;
        case 3: return s.Mosaic;
        case 4: return s.Blur;
        case 5: return s.Sharpen;
        case 6: return s.Emboss;
        case 7: return s.Noise;
        default: return s.OldFilm;
    }
}

int32_t EffectSetting(const EffectValues& s, int effect) { return EffectSetting(const_cast<EffectValues&>(s), effect); }

int EffectValueAtLeft(int effect, int L) {
    const Scale s = ScaleOf(effect);
    return RoundEven32(Real(L - s.zero) * s.valuePerPixel);
}

int EffectLeftForValue(int effect, int value) {
    const Scale s = ScaleOf(effect);
    return RoundEven32(Real(value) * s.pixelPerValue) + s.zero;
}

int EffectZeroLeft(int effect) { return ScaleOf(effect).zero; }

std::optional<int64_t> DialogSeekTime(int L, int64_t D) {
    if (D <= 0) return std::nullopt;
    // Example: D = 57000 gives a step of 100 per pixel, so L = 138 seeks to 10000.
    return int64_t(L - kPositionRestLeft) * RoundEven(Real(D) / 570);
}

std::optional<int> DialogKnobForPosition(int64_t p, int64_t D) {
    if (D <= 0) return std::nullopt;
    const int64_t clamped = std::clamp<int64_t>(p, 0, D);
    return static_cast<int>((571 * clamped) / D + 37);
}

bool DialogKnobInTrack(int L) { return L > kPositionKnobFrom - 1 && L < kPositionKnobTo + 1; }

bool ValueKnobInTrack(int L) { return L > kValueKnobFrom - 1 && L < kValueKnobTo + 1; }

// Example: D = 25000 gives 25000, 15000 and 5000, then 0 at step 3 and nullopt from step 4 on.
// When D is a multiple of 10000, 0 still comes only once.
std::optional<int64_t> BackOffTime(int64_t D, int step) {
    if (D <= 0 || step < 0) return std::nullopt;
    const int64_t t = D - int64_t(step) * 10000;
    if (t > 0) return t;
    // The last try is the very start; after it the search gives up.
    if (t > -10000) return 0;
    return std::nullopt;
}

}  // namespace corvane
