#pragma once
// How the preview player's sound level is applied. Internal to src/media.

#include <cstdint>

namespace corvane::player {

// The level the samples are played at, 0..128 (SDL's full level), from the
// player's AudioVolume and Mute. Volumes above 128 play at the full level:
// the sound is never amplified, so it never clips either.
int EffectiveVolume(int volume, bool mute);

// Writes `bytes` bytes of signed 16-bit native-endian samples from `in` to
// `out` at `level` (0..128, clamped): silence at 0, unchanged at 128.
void MixSamples(std::uint8_t* out, const std::uint8_t* in, int bytes, int level);

}  // namespace corvane::player
