#pragma once
// The random numbers of the effects (noise, scratch lines, film speckle).
//
// A small, fast generator (SplitMix64): one draw per noise channel of every
// pixel must cost next to nothing. Not thread-safe: the effect processor
// owns one and uses it under its lock.

#include <cstdint>

namespace corvane {

class EffectRandom {
public:
    explicit EffectRandom(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A whole number in 0..n-1 (0 when n is 0).
    uint32_t Below(uint32_t n) { return Scale(static_cast<uint32_t>(Next() >> 32), n); }

    // 32 random bits scaled to 0..n-1.
    static uint32_t Scale(uint32_t bits, uint32_t n) {
        return static_cast<uint32_t>((static_cast<uint64_t>(bits) * n) >> 32);
    }

    // A seed from the clock and the address space layout.
    static uint64_t ClockSeed();

private:
    uint64_t state_;
};

}  // namespace corvane
