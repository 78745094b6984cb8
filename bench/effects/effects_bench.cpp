// Cost of the video effects on one 1920 x 1080 frame, as the frame hooks
// apply them to every frame. Run with --benchmark_repetitions=N for medians.
#include "effects/effects.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

using namespace corvane;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Red takes the low byte of x XOR y, green ramps with y and blue with x, all fully opaque. For x
// 1000, y 500 that is red 540 & 255 = 28, green 500 * 255 / 1080 = 118, blue 1000 * 255 / 1920 =
// 132.
QImage Frame() {
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(frame.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = 0xFF000000u | static_cast<uint32_t>((((x ^ y) & 255) << 16) | ((y * 255 / kHeight) << 8) |
                                                         ((x * 255 / kWidth)));
    }
    return frame;
}

// Every iteration processes a fresh copy of the same frame (the copy is
// outside the timing).
void Apply(benchmark::State& state, EffectValues settings) {
    // Made once per benchmark, before the loop, so its setup is not part of any timed iteration.
    EffectProcessor processor(1, QStringLiteral(CORVANE_SOURCE_DIR "/data/oldfilm.dat"));
    const QImage source = Frame();
    // A copy with its own buffer, same size, format and stride as the source, so the memcpy below
    // can restore it byte for byte.
    QImage frame = source.copy();
    for (auto _ : state) {
        state.PauseTiming();
        // The effects change the frame, so without this restore each iteration would work on the
        // previous one's output.
        std::memcpy(frame.bits(), source.constBits(), static_cast<size_t>(source.sizeInBytes()));
        state.ResumeTiming();
        processor.ApplyEffects(frame, settings);
        // Keeps the compiler from dropping the effect work as unused.
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// The member pointer picks one int32_t setting and Value sets it; every other setting keeps what
// EffectValues starts with, so each benchmark times one effect alone.
template <int32_t EffectValues::*Field, int Value>
void BM_Effect(benchmark::State& state) {
    EffectValues settings;
    settings.*Field = Value;
    Apply(state, settings);
}

// The name carries the value, so Mosaic20 is the run with Mosaic set to 20.
BENCHMARK(BM_Effect<&EffectValues::Mirror, 1>)->Name("Mirror")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect<&EffectValues::Flip, 1>)->Name("Flip")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect<&EffectValues::Brightness, 100>)->Name("Brightness100")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect<&EffectValues::Contrast, 100>)->Name("Contrast100")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect<&EffectValues::Saturation, -100>)->Name("Saturation-100")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect<&EffectValues::Mosaic, 20>)->Name("Mosaic20")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect<&EffectValues::Blur, 10>)->Name("Blur10")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect<&EffectValues::Sharpen, 3>)->Name("Sharpen3")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect<&EffectValues::Emboss, 1>)->Name("Emboss")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect<&EffectValues::Noise, 100>)->Name("Noise100")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect<&EffectValues::OldFilm, 5>)->Name("OldFilm5")->Unit(benchmark::kMillisecond);

}  // namespace
