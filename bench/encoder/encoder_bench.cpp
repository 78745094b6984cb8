// Benchmarks of the conversion engine: the option interpreter, and a short
// 1080p conversion with the watermark hook converting whole frames or only
// the regions the watermark covers (the difference is what the hook costs),
// and with a text whose fields change every frame against a fixed text.
#include "bench_design.h"

#include "media/ff_encoder.h"
#include "media/option_parser.h"
#include "output/design_hook.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

#include <functional>

#include <benchmark/benchmark.h>

namespace {

using namespace corvane;

// A 2-s 1080p25 H.264 clip and a logo, made once with the ffmpeg tool.
QString MediaDir() {
    static const QString dir = [] {
        const QString d = QStringLiteral(CORVANE_BENCH_MEDIA_DIR) + QStringLiteral("/encoder");
        QDir().mkpath(d);
        auto make = [](const QString& out, const QStringList& args) {
            if (QFileInfo::exists(out)) return;
            QProcess p;
            p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                                                          QStringLiteral("error"), QStringLiteral("-y")} +
                                                  args + QStringList{out});
            p.waitForFinished(300000);
        };
        make(d + QStringLiteral("/clip_1080p_2s.mp4"),
             {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
              QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
        make(d + QStringLiteral("/logo.png"),
             {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("color=c=orange@0.7:size=240x120,format=rgba"), QStringLiteral("-frames:v"),
              QStringLiteral("1")});
        return d;
    }();
    return dir;
}

void BM_ParseOutputOptions(benchmark::State& state) {
    const QString text = QStringLiteral(
        " -b:v 500k -b:a 128k -ac 2 -r 23.976 -c:a aac -astrict experimental -aspect 1.77777777777778 "
        "-vf \"pad=1024:576:152:0:black,scale=1280:720\" -c:v libx264 -threads 2 -sn");
    for (auto _ : state) {
        OutputSettings s;
        benchmark::DoNotOptimize(ParseOutputOptions(text, &s));
    }
}
BENCHMARK(BM_ParseOutputOptions);

// Converts the 1080p clip to MPEG-4 at 25 fps with `encoder`, calling
// `beforeStart` with the task's index once it is set up. False when the
// conversion could not start.
bool ConvertClip(FFEncoder& encoder, bool hooked, const std::function<void(int task)>& beforeStart) {
    const QString dir = MediaDir();
    const QString in = dir + QStringLiteral("/clip_1080p_2s.mp4");
    const int task = encoder.AddTask(in, TInputOptions{in, {}});
    TOutputOptions out;
    out.Options = QStringLiteral(" -c:v mpeg4 -b:v 8000k -r 25");
    out.VideoInputHook = hooked;
    if (task < 0 || encoder.SetOutput(task, dir + QStringLiteral("/out.avi"), out) < 0) return false;
    beforeStart(task);
    if (!encoder.StartTask(1)) return false;
    // Waiting in an event loop, not polling, so that the measuring thread
    // takes no processor time from the conversion.
    QEventLoop loop;
    QObject::connect(&encoder, &FFEncoder::terminated, &loop, [&loop](const TTerminateInfo& info) {
        if (info.TaskIndex < 0) loop.quit();
    });
    loop.exec();
    return true;
}

// Converts the 1080p clip to MPEG-4 (a fast encoder, so that the hook's
// share shows): 0 = no hook, 1 = hook on whole frames, 2 = hook on regions.
void BM_ConvertWithHook(benchmark::State& state) {
    const QString dir = MediaDir();
    const auto design = bench::WatermarkDesign(dir + QStringLiteral("/logo.png"), QStringLiteral("Corvane watermark"));
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        FFEncoder encoder;
        if (mode > 0) bench::UseDesign(encoder, design, mode == 2);
        if (!ConvertClip(encoder, mode > 0, [](int) {})) {
            state.SkipWithError("could not start the conversion");
            return;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(50.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertWithHook)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same conversion (regions) with the text "{timecode} #{index}"
// filled per frame (1), against the design with that text written out (0).
// A per-frame field may cost at most 5 % of the fixed text's time.
void BM_ConvertWithFields(benchmark::State& state) {
    const QString dir = MediaDir();
    const bool fields = state.range(0) == 1;
    const auto design = bench::WatermarkDesign(
        dir + QStringLiteral("/logo.png"),
        fields ? QStringLiteral("Corvane {timecode} #{index}") : QStringLiteral("Corvane 00:00:01:13 #1"));
    for (auto _ : state) {
        FFEncoder encoder;
        SetDesignHook(encoder, *design);
        const bool ok = ConvertClip(encoder, true, [&](int task) {
            if (fields)
                SetDesignTaskHook(encoder, task, *design,
                                  JobFieldValues(QStringLiteral("clip_1080p_2s.mp4"), 1, QDateTime::currentDateTime(), 25));
        });
        if (!ok) {
            state.SkipWithError("could not start the conversion");
            return;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(50.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertWithFields)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
