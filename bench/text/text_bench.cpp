// Cost of drawing one text layer into a 1920 x 1080 frame, as the frame
// hooks do for every frame of a conversion (frames 40 ms apart). Run with
// --benchmark_repetitions=N for medians.
#include "layers/compose.h"
#include "layers/text_layer.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include "bench_frame.h"

namespace {

using namespace corvane;

constexpr int kWidth = bench::kFrameWidth;
constexpr int kHeight = bench::kFrameHeight;

QImage Frame() { return bench::GradientFrame(); }

std::unique_ptr<TTextLayer> Text(const QStringList& lines) {
    auto layer = std::make_unique<TTextLayer>(lines);
    layer->State = NewTextState();
    layer->State.PosX = 10;
    layer->State.PosY = 80;
    layer->State.FontSize = 48;
    layer->State.Color = 0xFFFFFF;
    return layer;
}

// `asHook`: the conversion's hook asks for the covered region first, then
// composes the frame at the same time.
void DrawDesign(benchmark::State& state, Design& design, bool asHook = false) {
    QImage frame = Frame();
    int64_t time = 0;
    for (auto _ : state) {
        if (asHook) benchmark::DoNotOptimize(CoveredRegion(design, frame.size(), time, false));
        ComposeFrame(design, frame, time);
        time += 40000;
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_Line48WithShadow(benchmark::State& state) {
    Design design;
    auto layer = Text({QStringLiteral("Copyright 2024 Example Films Ltd.")});
    layer->State.Shadow = true;
    design.InsertLayer(std::move(layer));
    DrawDesign(state, design);
}

void BM_TwoOutlinedLines48(benchmark::State& state) {
    Design design;
    auto layer = Text({QStringLiteral("Copyright 2024 Example Films"), QStringLiteral("Preview copy, not for sale")});
    layer->State.Outline = true;
    layer->State.OutlineWidth = 2;
    layer->State.OutlineFill = true;
    design.InsertLayer(std::move(layer));
    DrawDesign(state, design);
}

void BM_TiledTextTurned30(benchmark::State& state) {
    Design design;
    auto layer = Text({QStringLiteral("Copyright Example")});
    layer->State.FontSize = 36;
    layer->State.Tile = true;
    layer->State.TileGap = 30;
    layer->State.Angle = 30;
    layer->State.Opacity = 160;
    layer->State.Shadow = true;
    design.InsertLayer(std::move(layer));
    DrawDesign(state, design);
}

void BM_ScrollingBand(benchmark::State& state) {
    Design design;
    auto layer = Text({QStringLiteral("Breaking news: a scrolling ticker along the bottom")});
    layer->State.Scroll = true;
    layer->State.BandLength = 1600;
    layer->State.ScrollSpeed = 10;
    layer->State.ScrollLoop = true;
    layer->State.FadeIn = true;
    layer->State.FadeOut = true;
    layer->State.Shadow = true;
    design.InsertLayer(std::move(layer));
    DrawDesign(state, design);
}

void BM_ArcText(benchmark::State& state) {
    Design design;
    auto layer = Text({QStringLiteral("Distorted text along an arc"), QStringLiteral("second line")});
    layer->State.Arc = true;
    layer->State.ArcRadiusX = 300;
    layer->State.ArcRadiusY = 200;
    layer->State.PosX = 50;
    layer->State.PosY = 50;
    layer->State.Shadow = true;
    design.InsertLayer(std::move(layer));
    DrawDesign(state, design);
}

// A shadowed line with a file name and a running timecode filled per frame
// (1) against the same line written out (0): what the per-frame fields add.
// The second argument 1: as the conversion's hook draws it, region first.
void BM_LineWithFields(benchmark::State& state) {
    Design design;
    const bool fields = state.range(0) == 1;
    auto layer = Text({fields ? QStringLiteral("Copyright 2024 {file} {timecode}")
                              : QStringLiteral("Copyright 2024 Example Films 00:00:01:13")});
    layer->State.Shadow = true;
    design.InsertLayer(std::move(layer));
    SetSourceFields(design.Fields, QStringLiteral("/media/Example Films.mp4"));
    design.Fields.FrameRate = 25;
    DrawDesign(state, design, state.range(1) == 1);
}

BENCHMARK(BM_Line48WithShadow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineWithFields)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoOutlinedLines48)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledTextTurned30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollingBand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArcText)->Unit(benchmark::kMillisecond);

}  // namespace
