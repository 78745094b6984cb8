// Editor responsiveness on a 10-s 1080p H.264 file with a 2-s GOP and a
// design of three text layers (one outlined, one on an arc, one scrolling):
//  - BM_TimelinePressToCanvas: a press on the timeline strip until the
//    canvas has painted the new frame (seek, decode, compose, show);
//  - BM_PlaybackTick: one playback tick at 30 fps (decode, compose, show).
// Each reports the median of its samples in milliseconds (median_ms).
#include "editors/ui/text_editor.h"
#include "editors/ui/timeline_strip.h"
#include "fixtures/run_tool.h"
#include "layers/text_layer.h"
#include "media/ff_decoder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace corvane {
namespace {

constexpr int64_t kDuration = 10000000;

QString BenchClip() {
    const QString dir = QStringLiteral(CORVANE_BENCH_MEDIA_DIR);
    const QString path = dir + QStringLiteral("/editor_1080p_10s_gop2.mp4");
    if (QFileInfo(path).size() > 0) return path;
    QDir().mkpath(dir);
    const QString part = path + QStringLiteral(".part.mp4");
    const test::ToolRun run = test::RunTool(QStringLiteral("ffmpeg"),
                                            {QStringLiteral("-hide_banner"),
                                             QStringLiteral("-nostdin"),
                                             QStringLiteral("-loglevel"),
                                             QStringLiteral("error"),
                                             QStringLiteral("-y"),
                                             QStringLiteral("-f"),
                                             QStringLiteral("lavfi"),
                                             QStringLiteral("-i"),
                                             QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=10"),
                                             QStringLiteral("-c:v"),
                                             QStringLiteral("libx264"),
                                             QStringLiteral("-preset"),
                                             QStringLiteral("veryfast"),
                                             QStringLiteral("-g"),
                                             QStringLiteral("50"),
                                             QStringLiteral("-keyint_min"),
                                             QStringLiteral("50"),
                                             QStringLiteral("-sc_threshold"),
                                             QStringLiteral("0"),
                                             QStringLiteral("-pix_fmt"),
                                             QStringLiteral("yuv420p"),
                                             QStringLiteral("-b:v"),
                                             QStringLiteral("4000k"),
                                             part},
                                            600000);
    if (!run.Succeeded()) throw std::runtime_error("ffmpeg could not make the benchmark clip");
    QFile::rename(part, path);
    return path;
}

// The editor opened on the clip with the three layers.
struct Session {
    QTemporaryDir data;
    ShellState shell;
    Jobs jobs;
    FFDecoder decoder;
    Design design;
    EditorState state;
    TADD_TEXT_Form editor{EditorContext{design, jobs, decoder, shell, state}};

    Session() {
        TList_item item;
        item.FileName = BenchClip();
        item.Duration = kDuration;
        item.Width = 1920;
        item.Height = 1080;
        jobs.JobList.push_back(item);
        jobs.CurrentJob = 0;
        state.Zoom = TimelineZoom::Seconds;
        // The scrolling layer's one-time notice has been seen already.
        shell.DataFolder = data.path() + QLatin1Char('/');
        shell.Setup().WriteString(kSetupSection, QStringLiteral("ScrollTip"), QStringLiteral("1"));
        {
            std::lock_guard lock(design.Mutex);
            auto add = [&](const char* text, auto tweak) {
                auto layer = std::make_unique<TTextLayer>(QStringList{QLatin1String(text)});
                layer->State = NewTextState();
                layer->State.FontSize = 64;
                tweak(layer->State);
                design.InsertLayer(std::move(layer));
            };
            add("Outlined watermark", [](TMyTEXT_LAYER& s) {
                s.Outline = true;
                s.OutlineWidth = 3;
                s.OutlineFill = true;
                s.PosY = 20;
            });
            add("Text laid along an arc", [](TMyTEXT_LAYER& s) {
                s.Arc = true;
                s.ArcRadiusX = 300;
                s.ArcRadiusY = 200;
                s.PosX = 50;
                s.PosY = 50;
            });
            add("Scrolling news band", [](TMyTEXT_LAYER& s) {
                s.Scroll = true;
                s.BandLength = 1200;
                s.PosY = 85;
            });
        }
        editor.show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        if (editor.DecodedFrame().isNull()) throw std::runtime_error("the editor could not open the clip");
    }
};

// Made on first use and ended in main while the application still lives: a
// window outliving QApplication crashes on the way out.
std::unique_ptr<Session>& SharedSlot() {
    static std::unique_ptr<Session> session;
    return session;
}

Session& Shared() {
    auto& session = SharedSlot();
    if (!session) session = std::make_unique<Session>();
    return *session;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_TimelinePressToCanvas(benchmark::State& st) {
    Session& s = Shared();
    std::vector<double> samples;
    // Spread over the strip so that most presses need a seek to another GOP.
    unsigned x = 12345;
    for (auto _ : st) {
        x = x * 1103515245u + 12345u;
        const int px = 10 + static_cast<int>((x >> 8) % 500);
        const auto t0 = std::chrono::steady_clock::now();
        s.editor.TimeLineMouseDown(QPoint(px, 70), Qt::NoModifier);
        s.editor.TimeLineMouseUp();
        s.editor.display->repaint();
        const auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    st.counters["median_ms"] = Median(samples);
}
BENCHMARK(BM_TimelinePressToCanvas)->Unit(benchmark::kMillisecond)->Iterations(60);

// One step of a play-head drag to the right (2 pixels, 40 ms at seconds
// zoom) until the canvas is painted.
void BM_TimelineDragStep(benchmark::State& st) {
    Session& s = Shared();
    std::vector<double> samples;
    auto grab = [&s] {
        s.editor.TimeLineMouseDown(QPoint(20, 70), Qt::NoModifier);  // the cursor to x 20
        s.editor.TimeLineMouseUp();
        const QPoint head(s.state.CursorX, 5);
        s.editor.TimeLineMouseMove(head);  // hover: the head
        s.editor.TimeLineMouseDown(head, Qt::NoModifier);
    };
    grab();
    for (auto _ : st) {
        if (s.state.CursorX > 500) {
            st.PauseTiming();
            s.editor.TimeLineMouseUp();
            grab();
            st.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        s.editor.TimeLineMouseMove(QPoint(s.state.LastMouseX + 2, 5));
        s.editor.display->repaint();
        const auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    s.editor.TimeLineMouseUp();
    st.counters["median_ms"] = Median(samples);
}
BENCHMARK(BM_TimelineDragStep)->Unit(benchmark::kMillisecond)->Iterations(200);

// The parts of a press: the exact seek with its decode and 32-bit copy, and
// composing the three layers and painting the canvas.
void BM_SeekDecodeCopy(benchmark::State& st) {
    Session& s = Shared();
    std::vector<double> samples;
    unsigned x = 777;
    for (auto _ : st) {
        x = x * 1103515245u + 12345u;
        const int64_t t = static_cast<int64_t>((x >> 8) % 500) * kDuration / 500;
        const auto t0 = std::chrono::steady_clock::now();
        s.decoder.Seek(t);
        s.decoder.DecodeNextVideoFrame();
        benchmark::DoNotOptimize(s.decoder.CopyFrameImage());
        const auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    st.counters["median_ms"] = Median(samples);
}
BENCHMARK(BM_SeekDecodeCopy)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_ComposeAndShow(benchmark::State& st) {
    Session& s = Shared();
    std::vector<double> samples;
    for (auto _ : st) {
        const auto t0 = std::chrono::steady_clock::now();
        s.editor.RefreshCanvas();
        s.editor.display->repaint();
        const auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    st.counters["median_ms"] = Median(samples);
}
BENCHMARK(BM_ComposeAndShow)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_PlaybackTick(benchmark::State& st) {
    Session& s = Shared();
    s.editor.Stop_ButtonClick();
    s.editor.speed_box->setCurrentIndex(0);  // 30 fps
    s.editor.Play_ButtonClick();
    s.editor.PLAY_Timer.stop();  // ticks are driven here, one per iteration
    std::vector<double> samples;
    for (auto _ : st) {
        const auto t0 = std::chrono::steady_clock::now();
        s.editor.PLAY_TimerTimer();
        s.editor.display->repaint();
        const auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    st.counters["median_ms"] = Median(samples);
}
BENCHMARK(BM_PlaybackTick)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    corvane::SharedSlot().reset();
    benchmark::Shutdown();
    return 0;
}
