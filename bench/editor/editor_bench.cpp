// Editor responsiveness on two 1080p25 H.264 files made here, a 10-s one
// with a key frame every 2 s and a 20-s one with a key frame every 10 s (as
// cameras and streaming encoders write them), with a design of three text
// layers (one outlined, one on an arc, one scrolling). Each benchmark runs
// on both (argument 0: 2-s GOP, 1: 10-s GOP):
//  - BM_TimelinePressToCanvas: a press on the timeline strip until the
//    canvas has painted the new frame (seek, decode, compose, show), with
//    no frame kept from earlier presses;
//  - BM_SecondPress: a press within the ten seconds before a press made a
//    moment earlier (once the window has kept that stretch in its idle
//    time; fill_ms is how long that took);
//  - BM_PlaybackTicks: playback ticks driven at the file's frame rate;
//    late counts the ticks that ended more than one frame interval after
//    their time;
//  - BM_TimelineDragStep, BM_SeekDecodeCopy, BM_ComposeAndShow: the parts.
// Each reports the median of its samples in milliseconds (median_ms) and
// the worst (worst_ms); the press also its processor time (cpu_ms, every
// thread), which a machine busy with other work does not inflate.
#include "editors/timeline_math.h"
#include "editors/ui/text_editor.h"
#include "editors/ui/timeline_strip.h"
#include "fixtures/run_tool.h"
#include "layers/text_layer.h"
#include "media/ff_decoder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace corvane {
namespace {

struct ClipSpec {
    const char* name;
    int seconds;
    int gop;  // frames between key frames
};
constexpr int kRate = 25;
constexpr ClipSpec kClips[] = {{"editor_1080p_10s_gop2.mp4", 10, 50}, {"editor_1080p25_20s_gop10.mp4", 20, 250}};

QString BenchClip(const ClipSpec& spec) {
    const QString dir = QStringLiteral(CORVANE_BENCH_MEDIA_DIR);
    const QString path = dir + QLatin1Char('/') + QLatin1String(spec.name);
    if (QFileInfo(path).size() > 0) return path;
    QDir().mkpath(dir);
    const QString part = path + QStringLiteral(".part.mp4");
    const test::ToolRun run = test::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
         QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=1920x1080:rate=%1:duration=%2").arg(kRate).arg(spec.seconds),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
         QStringLiteral("-g"), QString::number(spec.gop), QStringLiteral("-keyint_min"), QString::number(spec.gop),
         QStringLiteral("-sc_threshold"), QStringLiteral("0"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
         QStringLiteral("-b:v"), QStringLiteral("4000k"), part},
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

    const int64_t duration;

    explicit Session(const ClipSpec& spec) : duration(int64_t{spec.seconds} * 1000000) {
        TList_item item;
        item.FileName = BenchClip(spec);
        item.Duration = duration;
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
// window outliving QApplication crashes on the way out. One clip's editor
// at a time.
std::unique_ptr<Session>& SharedSlot() {
    static std::unique_ptr<Session> session;
    return session;
}

Session& Shared(const benchmark::State& st) {
    static int64_t clip = -1;
    auto& session = SharedSlot();
    if (!session || clip != st.range(0)) {
        session.reset();
        clip = st.range(0);
        session = std::make_unique<Session>(kClips[clip]);
    }
    return *session;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

void Report(benchmark::State& st, const std::vector<double>& samples) {
    st.counters["median_ms"] = Median(samples);
    st.counters["worst_ms"] = Worst(samples);
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Processor time of the whole program (every thread) in ms: what a press
// costs apart from waiting for a core on a shared machine.
double CpuMs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000.0 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000.0;
}

// The strip's pixel for a time, away from the ruler marks that a press
// snaps to.
int PixelAt(const Session& s, int64_t t) {
    const int w = s.editor.TimeLine->width();
    int x = CursorXAtPosition(t, w, s.duration).value_or(kTimelineMargin);
    const int fromMark = (x - kTimelineMargin) % kPixelsPerMark;
    if (fromMark <= kMarkSnap) x += kMarkSnap + 1 - fromMark;
    if (fromMark >= kPixelsPerMark - kMarkSnap) x -= fromMark - (kPixelsPerMark - kMarkSnap - 1);
    return x;
}

void Press(Session& s, int x) {
    s.editor.TimeLineMouseDown(QPoint(x, 70), Qt::NoModifier);
    s.editor.TimeLineMouseUp();
    s.editor.display->repaint();
}

// The benches' own repeatable sequence: the next of `x`, as a share of
// `parts` (0 to parts - 1).
int64_t NextShare(unsigned& x, int parts) {
    x = x * 1103515245u + 12345u;
    return static_cast<int64_t>((x >> 8) % static_cast<unsigned>(parts));
}

// A press timed on the clock and in processor time.
void TimedPress(Session& s, int px, std::vector<double>& wallMs, std::vector<double>& cpuMs) {
    const double cpu0 = CpuMs();
    const auto t0 = Clock::now();
    Press(s, px);
    wallMs.push_back(MsSince(t0));
    cpuMs.push_back(CpuMs() - cpu0);
}

// A press with nothing kept from earlier presses: the way from the key
// frame is decoded.
void BM_TimelinePressToCanvas(benchmark::State& st) {
    Session& s = Shared(st);
    std::vector<double> samples;
    std::vector<double> cpu;
    unsigned x = 12345;
    for (auto _ : st) {
        st.PauseTiming();
        s.editor.KeptFrames().Clear();
        const int px = PixelAt(s, NextShare(x, 1000) * (s.duration - 100000) / 1000);
        st.ResumeTiming();
        TimedPress(s, px, samples, cpu);
    }
    Report(st, samples);
    st.counters["cpu_ms"] = Median(cpu);
}
BENCHMARK(BM_TimelinePressToCanvas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// A first press, the window idle until it has kept the stretch around it,
// then the timed press within the ten seconds before the first.
void BM_SecondPress(benchmark::State& st) {
    Session& s = Shared(st);
    std::vector<double> samples;
    std::vector<double> fills;
    std::vector<double> cpu;
    unsigned x = 4242;
    for (auto _ : st) {
        st.PauseTiming();
        s.editor.KeptFrames().Clear();
        const int64_t first = NextShare(x, 1000) * (s.duration - 100000) / 1000;
        Press(s, PixelAt(s, first));
        const auto fill0 = Clock::now();
        while (s.editor.KeepingFrames()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        fills.push_back(MsSince(fill0));
        const int64_t back = std::min<int64_t>(first, 10'000'000);
        const int px = PixelAt(s, first - NextShare(x, 1000) * back / 1000);
        st.ResumeTiming();
        TimedPress(s, px, samples, cpu);
    }
    Report(st, samples);
    st.counters["fill_ms"] = Median(fills);
    st.counters["cpu_ms"] = Median(cpu);
}
BENCHMARK(BM_SecondPress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// One step of a play-head drag to the right (2 pixels, 40 ms at seconds
// zoom) until the canvas is painted.
void BM_TimelineDragStep(benchmark::State& st) {
    Session& s = Shared(st);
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
        const auto t0 = Clock::now();
        s.editor.TimeLineMouseMove(QPoint(s.state.LastMouseX + 2, 5));
        s.editor.display->repaint();
        samples.push_back(MsSince(t0));
    }
    s.editor.TimeLineMouseUp();
    Report(st, samples);
}
BENCHMARK(BM_TimelineDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);

// The parts of a press: the exact seek with its decode and 32-bit copy, and
// composing the three layers and painting the canvas.
void BM_SeekDecodeCopy(benchmark::State& st) {
    Session& s = Shared(st);
    std::vector<double> samples;
    unsigned x = 777;
    for (auto _ : st) {
        const int64_t t = NextShare(x, 500) * s.duration / 500;
        const auto t0 = Clock::now();
        s.decoder.Seek(t);
        s.decoder.DecodeNextVideoFrame();
        benchmark::DoNotOptimize(s.decoder.CopyFrameImage());
        samples.push_back(MsSince(t0));
    }
    Report(st, samples);
}
BENCHMARK(BM_SeekDecodeCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ComposeAndShow(benchmark::State& st) {
    Session& s = Shared(st);
    std::vector<double> samples;
    for (auto _ : st) {
        const auto t0 = Clock::now();
        s.editor.RefreshCanvas();
        s.editor.display->repaint();
        samples.push_back(MsSince(t0));
    }
    Report(st, samples);
}
BENCHMARK(BM_ComposeAndShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(100);

// Playback from the start, one tick per frame interval of the file, each
// given its time as the window's timer would: late counts the ticks whose
// picture was painted more than one interval after its time.
void BM_PlaybackTicks(benchmark::State& st) {
    Session& s = Shared(st);
    s.editor.Stop_ButtonClick();
    s.editor.Play_ButtonClick();
    s.editor.PLAY_Timer.stop();  // ticks are driven here
    const auto interval = std::chrono::microseconds(1000000 / kRate);
    std::vector<double> samples;
    int late = 0;
    Clock::time_point due = Clock::now();
    for (auto _ : st) {
        st.PauseTiming();
        due += interval;
        std::this_thread::sleep_until(due);
        st.ResumeTiming();
        const auto t0 = Clock::now();
        s.editor.PLAY_TimerTimer();
        s.editor.display->repaint();
        const auto t1 = Clock::now();
        samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (t1 > due + interval) {
            ++late;
            due = t1;  // as a timer does, the next tick comes an interval later
        }
    }
    s.editor.Pause_ButtonClick();
    Report(st, samples);
    st.counters["late"] = late;
}
BENCHMARK(BM_PlaybackTicks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(250);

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
