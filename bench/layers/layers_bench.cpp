// Cost of drawing layers into one 1920 x 1080 frame, as the frame hooks do
// for every frame of a conversion (successive frames 40 ms apart). Run with
// --benchmark_repetitions for medians; each iteration draws into the same
// frame (the cost does not depend on what the frame shows).
#include "layers/compose.h"
#include "layers/image_layer.h"
#include "layers/sign_layer.h"

#include <QDir>
#include <QImage>

#include <benchmark/benchmark.h>

#include "bench_frame.h"

namespace {

using namespace corvane;

constexpr int kWidth = bench::kFrameWidth;
constexpr int kHeight = bench::kFrameHeight;

QImage Frame() { return bench::GradientFrame(); }

// A 300 x 150 PNG with a soft alpha edge, read from a file as a user's logo is.
QString LogoFile() {
    static const QString path = [] {
        QImage logo(300, 150, QImage::Format_ARGB32);
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 300; ++x) {
                const int edge = std::min({x, y, 299 - x, 149 - y});
                logo.setPixel(x, y, qRgba(30 + x / 3, 200 - y, 90, std::min(255, edge * 16)));
            }
        const QString file = QDir::temp().filePath(QStringLiteral("corvane-bench-logo.png"));
        logo.save(file);
        return file;
    }();
    return path;
}

std::unique_ptr<TImageLayer> Logo() {
    auto layer = std::make_unique<TImageLayer>(QImage(), QImage(), LogoFile());
    layer->State = NewImageState();
    layer->State.PosX = 70;
    layer->State.PosY = 80;
    layer->State.Opacity = 200;
    return layer;
}

TFixedPoint Px(int x, int y) { return {x * kFixedOne, y * kFixedOne}; }

std::unique_ptr<TSignLayer> FilledRectangle() {
    auto layer = std::make_unique<TSignLayer>(kShapeRectangle);
    layer->State = NewSignState();
    layer->State.Points = {Px(200, 150), Px(700, 450)};
    layer->State.Filled = true;
    layer->State.LineWidth = 4;
    return layer;
}

std::unique_ptr<TSignLayer> ArrowedCurve() {
    auto layer = std::make_unique<TSignLayer>(kShapeCurve);
    layer->State = NewSignState();
    layer->State.Points = {Px(300, 900), Px(600, 650), Px(900, 850), Px(1200, 600), Px(1500, 800)};
    layer->State.Arrow = true;
    layer->State.ArrowSize = 12;
    layer->State.LineWidth = 6;
    return layer;
}

void DrawDesign(benchmark::State& state, Design& design) {
    QImage frame = Frame();
    int64_t time = 0;
    for (auto _ : state) {
        ComposeFrame(design, frame, time);
        time += 40000;  // 25 frames per second
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_Png300x150WithAlpha(benchmark::State& state) {
    Design design;
    design.InsertLayer(Logo());
    DrawDesign(state, design);
}

void BM_FilledRectangleAndArrowedCurve(benchmark::State& state) {
    Design design;
    design.InsertLayer(FilledRectangle());
    design.InsertLayer(ArrowedCurve());
    DrawDesign(state, design);
}

void BM_PngAndShapesTogether(benchmark::State& state) {
    Design design;
    design.InsertLayer(FilledRectangle());
    design.InsertLayer(ArrowedCurve());
    design.InsertLayer(Logo());
    DrawDesign(state, design);
}

void BM_TiledPictureTurned30(benchmark::State& state) {
    Design design;
    auto layer = Logo();
    layer->State.Tile = true;
    layer->State.TileGap = 20;
    layer->State.Angle = 30;
    design.InsertLayer(std::move(layer));
    DrawDesign(state, design);
}

// The same tiling turning all the time (keys from 0 to 360 degrees over a
// minute), so that every frame is sampled afresh.
void BM_TiledPictureTurning(benchmark::State& state) {
    Design design;
    auto layer = Logo();
    layer->State.Tile = true;
    layer->State.TileGap = 20;
    layer->State.KeyTime = 0;
    layer->State.Angle = 0;
    layer->AddKey();
    layer->State.KeyTime = 60000000;
    layer->State.Angle = 360;
    layer->AddKey();
    design.InsertLayer(std::move(layer));
    DrawDesign(state, design);
}

BENCHMARK(BM_Png300x150WithAlpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilledRectangleAndArrowedCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngAndShapesTogether)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledPictureTurned30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledPictureTurning)->Unit(benchmark::kMillisecond);

}  // namespace
