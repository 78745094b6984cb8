// The preview player under a real load, on two 1080p H.264/AAC files made
// here: a 10-s 30-fps file with a key frame every 2 s, and a 20-s 25-fps
// file with a key frame every 10 s, as cameras and streaming encoders
// write them. Each is played with the benchmarks' watermark (a 48-px text
// line with a shadow and a picture logo) into a 400 x 300 display, sound
// through SDL's dummy driver. Each run reports what a user would feel:
// frames shown, dropped and shown late (more than one frame interval behind
// the clock), picture-to-sound offset, time from Open to the first picture,
// hook + scale time per frame, and how long a seek takes to show its frame:
// a knob drag step (key frame), and its release (exact) at times spread
// over the file and one frame before each key frame, each after a drag step
// to the same place, as a user drags and lets go: at once ("rel"), and
// after holding the knob still for a moment ("held", 200 ms), as a user who
// aims before letting go. "rel cpu ms" is the
// processor time the program spent per release (all threads): on a machine
// busy with other work the wait for a core shows in the times, not in it.
// "rel cont" counts the releases that went on from their drag step's
// decode instead of seeking again.
//
//   preview_bench [--media=FILE] [--runs=N] [--picture=FILE.png] [--screen=WxH]
//
// --media plays that one file instead of the two; --picture saves the
// display's last picture of the first run, to look at. --screen sets the
// display's size (400x300 by default, the main window's at its default
// size; a maximised window's preview is larger).
//
// The files are made once with the ffmpeg tool under the build tree.
// Figures are medians over the runs, with the worst run beside them; the
// machine's load average is printed with them, since other work on the
// machine shows in every one.
#include "bench_design.h"

#include "media/ff_decoder.h"
#include "media/ff_player.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace corvane;

std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool RunFFmpeg(const QString& out, const QStringList& args) {
    if (QFileInfo::exists(out)) return true;
    const QString part = out + QStringLiteral(".part.") + QFileInfo(out).suffix();
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} +
                args + QStringList{part});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return false;
    return QFile::rename(part, out);
}

QString MediaDir() {
    const QString d = QStringLiteral(CORVANE_BENCH_MEDIA_DIR) + QStringLiteral("/preview");
    QDir().mkpath(d);
    return d;
}

struct Clip {
    QString path;
    std::int64_t keyIntervalUs = 0;  // 0: not known (a file given with --media)
};

// A 1080p H.264/AAC file with key frames exactly every `gop` frames.
QString MakeMedia(const QString& name, int rate, int seconds, int gop) {
    const QString out = MediaDir() + QLatin1Char('/') + name;
    const QString source = QStringLiteral("testsrc2=size=1920x1080:rate=%1:duration=%2").arg(rate).arg(seconds);
    const QString tone = QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds);
    const bool ok = RunFFmpeg(
        out, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source, QStringLiteral("-f"),
              QStringLiteral("lavfi"), QStringLiteral("-i"), tone, QStringLiteral("-c:v"), QStringLiteral("libx264"),
              QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-g"), QString::number(gop),
              QStringLiteral("-keyint_min"), QString::number(gop), QStringLiteral("-sc_threshold"), QStringLiteral("0"),
              QStringLiteral("-b:v"), QStringLiteral("4000k"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
              QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"),
              QStringLiteral("-ac"), QStringLiteral("2")});
    return ok ? out : QString();
}

QString MakeLogo() {
    const QString out = MediaDir() + QStringLiteral("/logo.png");
    const bool ok = RunFFmpeg(out, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("color=c=orange@0.7:size=240x120,format=rgba"),
                                    QStringLiteral("-frames:v"), QStringLiteral("1")});
    return ok ? out : QString();
}

template <typename T>
T Median(std::vector<T> v) {
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename T>
T Worst(const std::vector<T>& v) {
    return v.empty() ? T{} : *std::max_element(v.begin(), v.end());
}

QString LoadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The display: notes when each picture arrives, with the player's figures
// of that moment.
class BenchSink : public PlayerFrameSink {
public:
    BenchSink(FFPlayer& player, std::int64_t frameIntervalUs) : player_(player), frameIntervalUs_(frameIntervalUs) {}

    void Present(const QImage& picture) override {
        const std::int64_t now = NowUs();
        const PlayerStatistics stats = player_.Statistics();
        const std::lock_guard lock(mutex_);
        last_ = picture;
        ++presented_;
        lastAt_ = now;
        if (stats.LastHookAndScaleUs > 0) hookAndScaleUs_.push_back(stats.LastHookAndScaleUs);
        // The first picture after an open or a seek sets the clock by itself.
        if (presented_ > 1 && recordOffsets_) {
            offsetsUs_.push_back(std::llabs(stats.LastAvOffsetUs));
            if (-stats.LastAvOffsetUs > frameIntervalUs_) ++late_;
        }
        changed_.notify_all();
    }

    // Waits for a picture after the count given; its arrival time, or -1.
    std::int64_t WaitBeyond(int count, int timeoutMs) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return presented_ > count; })) return -1;
        return lastAt_;
    }

    int Presented() {
        const std::lock_guard lock(mutex_);
        return presented_;
    }
    QImage Last() {
        const std::lock_guard lock(mutex_);
        return last_;
    }
    void StopRecordingOffsets() {
        const std::lock_guard lock(mutex_);
        recordOffsets_ = false;
    }
    std::vector<std::int64_t> Offsets() {
        const std::lock_guard lock(mutex_);
        return offsetsUs_;
    }
    std::int64_t Late() {
        const std::lock_guard lock(mutex_);
        return late_;
    }
    std::vector<std::int64_t> HookAndScale() {
        const std::lock_guard lock(mutex_);
        return hookAndScaleUs_;
    }

private:
    FFPlayer& player_;
    const std::int64_t frameIntervalUs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int presented_ = 0;
    QImage last_;
    std::int64_t lastAt_ = 0;
    bool recordOffsets_ = true;
    std::int64_t late_ = 0;
    std::vector<std::int64_t> offsetsUs_;
    std::vector<std::int64_t> hookAndScaleUs_;
};

struct RunFigures {
    std::int64_t shown = 0;
    std::int64_t dropped = 0;
    std::int64_t late = 0;
    std::int64_t offsetMedianUs = 0;
    std::int64_t offsetWorstUs = 0;
    std::int64_t firstFrameUs = 0;
    std::int64_t hookAndScaleUs = 0;
    std::int64_t dragStepMedianUs = 0;
    std::int64_t dragStepWorstUs = 0;
    std::int64_t releaseMedianUs = 0;
    std::int64_t releaseWorstUs = 0;
    std::int64_t releaseCpuUs = 0;  // processor time of the program per release (median)
    std::int64_t releasesContinued = 0;  // releases that went on from their drag step's decode
    std::int64_t heldReleaseMedianUs = 0;
    std::int64_t heldReleaseWorstUs = 0;
    bool ok = false;
};

bool WaitForState(FFPlayer& player, PlayState wanted, int timeoutMs) {
    QEventLoop loop;
    bool seen = false;
    const auto connection = QObject::connect(&player, &FFPlayer::State, &loop, [&](PlayState s) {
        if (s == wanted) {
            seen = true;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return seen;
}

// Processor time used by the whole program so far (every thread), in µs:
// on a machine shared with other work, what a seek costs apart from the
// waiting for a core.
std::int64_t ProcessCpuUs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000000LL + use.ru_utime.tv_usec + use.ru_stime.tv_usec;
}

// One seek while paused: the time until its picture is on the display.
std::int64_t TimeSeek(FFPlayer& player, BenchSink& sink, std::int64_t target, FFPlayer::SeekMode mode) {
    const int before = sink.Presented();
    const std::int64_t start = NowUs();
    player.Seek(target, mode);
    const std::int64_t at = sink.WaitBeyond(before, 30000);
    return at < 0 ? -1 : at - start;
}

// The file's length and frame interval, as the player's own decoder reads them.
struct ClipFacts {
    std::int64_t durationUs = 0;
    std::int64_t frameIntervalUs = 40000;
};

ClipFacts ReadFacts(const QString& media) {
    ClipFacts facts;
    FFDecoder decoder;
    decoder.Open(media);
    facts.durationUs = decoder.Container().durationUs;
    const VideoStreamInfo& v = decoder.Video();
    if (v.frameRateNum > 0 && v.frameRateDen > 0) facts.frameIntervalUs = 1000000LL * v.frameRateDen / v.frameRateNum;
    return facts;
}

// Where the knob is released: spread over the file, and one frame before
// each key frame after the first, where the exact frame is furthest from
// the key frame it is decoded from.
std::vector<std::int64_t> ReleaseTargets(const Clip& clip, const ClipFacts& facts) {
    std::vector<std::int64_t> targets;
    constexpr int kSpread = 10;
    for (int k = 0; k < kSpread; ++k) targets.push_back((2 * k + 1) * facts.durationUs / (2 * kSpread));
    if (clip.keyIntervalUs > 0)
        for (std::int64_t key = clip.keyIntervalUs; key < facts.durationUs; key += clip.keyIntervalUs)
            targets.push_back(key - facts.frameIntervalUs);
    return targets;
}

RunFigures PlayOnce(const Clip& clip, const ClipFacts& facts, const std::shared_ptr<Design>& design,
                    const QString& pictureFile, QSize screen) {
    RunFigures figures;
    FFPlayer player;
    BenchSink sink(player, facts.frameIntervalUs);
    player.SetVideoHook([design](QImage& frame, std::int64_t pts) { ComposeFrame(*design, frame, pts); });
    if (!player.Open(clip.path, &sink, screen)) return figures;
    const int playMs = static_cast<int>(facts.durationUs / 1000) * 3 + 30000;
    if (!WaitForState(player, PlayState::psEnd, playMs)) return figures;
    sink.StopRecordingOffsets();
    const PlayerStatistics stats = player.Statistics();
    figures.shown = stats.FramesShown;
    figures.dropped = stats.FramesDropped;
    figures.late = sink.Late();
    figures.firstFrameUs = stats.FirstFrameDelayUs;
    std::vector<std::int64_t> offsets = sink.Offsets();
    figures.offsetMedianUs = Median(offsets);
    figures.offsetWorstUs = Worst(offsets);
    figures.hookAndScaleUs = Median(sink.HookAndScale());
    if (!pictureFile.isEmpty()) sink.Last().save(pictureFile);

    // The knob dragged across the file (key frames).
    std::vector<std::int64_t> steps;
    for (std::int64_t t = 300'000; t < facts.durationUs; t += 700'000) {
        const std::int64_t us = TimeSeek(player, sink, t, FFPlayer::SeekMode::KeyFrame);
        if (us < 0) return figures;
        steps.push_back(us);
    }
    // Released: the last drag step lands on the key frame before the target,
    // then the release asks for the exact frame.
    std::vector<std::int64_t> releases;
    std::vector<std::int64_t> releaseCpu;
    for (const std::int64_t t : ReleaseTargets(clip, facts)) {
        if (TimeSeek(player, sink, t, FFPlayer::SeekMode::KeyFrame) < 0) return figures;
        const std::int64_t cpu0 = ProcessCpuUs();
        const std::int64_t us = TimeSeek(player, sink, t, FFPlayer::SeekMode::Exact);
        if (us < 0) return figures;
        releaseCpu.push_back(ProcessCpuUs() - cpu0);
        releases.push_back(us);
    }
    figures.releaseCpuUs = Median(releaseCpu);
    figures.releasesContinued = player.Statistics().ExactSeeksContinued;
    // The same releases after the knob rested a moment at the drag step.
    std::vector<std::int64_t> heldReleases;
    for (const std::int64_t t : ReleaseTargets(clip, facts)) {
        if (TimeSeek(player, sink, t, FFPlayer::SeekMode::KeyFrame) < 0) return figures;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::int64_t us = TimeSeek(player, sink, t, FFPlayer::SeekMode::Exact);
        if (us < 0) return figures;
        heldReleases.push_back(us);
    }
    figures.heldReleaseMedianUs = Median(heldReleases);
    figures.heldReleaseWorstUs = Worst(heldReleases);
    figures.dragStepMedianUs = Median(steps);
    figures.dragStepWorstUs = Worst(steps);
    figures.releaseMedianUs = Median(releases);
    figures.releaseWorstUs = Worst(releases);
    player.Stop(true);
    figures.ok = true;
    return figures;
}

double Ms(std::int64_t us) { return static_cast<double>(us) / 1000.0; }

void PrintRow(const char* label, const RunFigures& f) {
    std::printf("%-5s %6lld %8lld %5lld %11.1f %10.1f %9.1f %11.2f %12.1f %12.1f %11.1f %11.1f %11.1f %9lld %11.1f %11.1f\n", label,
                static_cast<long long>(f.shown), static_cast<long long>(f.dropped), static_cast<long long>(f.late),
                Ms(f.offsetMedianUs), Ms(f.offsetWorstUs), Ms(f.firstFrameUs), Ms(f.hookAndScaleUs),
                Ms(f.dragStepMedianUs), Ms(f.dragStepWorstUs), Ms(f.releaseMedianUs), Ms(f.releaseWorstUs),
                Ms(f.releaseCpuUs), static_cast<long long>(f.releasesContinued), Ms(f.heldReleaseMedianUs),
                Ms(f.heldReleaseWorstUs));
}

bool BenchClip(const Clip& clip, int runs, const std::shared_ptr<Design>& design, const QString& picture,
               QSize screen) {
    const ClipFacts facts = ReadFacts(clip.path);
    std::printf("\npreview of %s (key frame every %s) into %dx%d, %d runs, load average before: %s\n",
                qPrintable(clip.path),
                clip.keyIntervalUs > 0 ? qPrintable(QStringLiteral("%1 s").arg(clip.keyIntervalUs / 1e6)) : "?",
                screen.width(), screen.height(), runs,
                qPrintable(LoadAverage()));
    std::printf("%-5s %6s %8s %5s %11s %10s %9s %11s %12s %12s %11s %11s %11s %9s %11s %11s\n", "run", "shown", "dropped", "late",
                "|av| med ms", "|av| max ms", "first ms", "hook+sc ms", "drag med ms", "drag max ms", "rel med ms",
                "rel max ms", "rel cpu ms", "rel cont", "held med ms", "held max ms");
    std::vector<RunFigures> all;
    for (int r = 1; r <= runs; ++r) {
        const RunFigures f = PlayOnce(clip, facts, design, r == 1 ? picture : QString(), screen);
        if (!f.ok) {
            std::fprintf(stderr, "run %d failed\n", r);
            return false;
        }
        all.push_back(f);
        PrintRow(std::to_string(r).c_str(), f);
        std::fflush(stdout);
    }
    RunFigures median;
    RunFigures worst;
    for (std::int64_t RunFigures::*field :
         {&RunFigures::shown, &RunFigures::dropped, &RunFigures::late, &RunFigures::offsetMedianUs,
          &RunFigures::offsetWorstUs, &RunFigures::firstFrameUs, &RunFigures::hookAndScaleUs,
          &RunFigures::dragStepMedianUs, &RunFigures::dragStepWorstUs, &RunFigures::releaseMedianUs,
          &RunFigures::releaseWorstUs, &RunFigures::releaseCpuUs, &RunFigures::releasesContinued,
          &RunFigures::heldReleaseMedianUs, &RunFigures::heldReleaseWorstUs}) {
        std::vector<std::int64_t> v;
        for (const RunFigures& f : all) v.push_back(f.*field);
        median.*field = Median(v);
        worst.*field = Worst(v);
    }
    // The worst run has the fewest frames shown.
    std::vector<std::int64_t> shown;
    for (const RunFigures& f : all) shown.push_back(f.shown);
    worst.shown = *std::min_element(shown.begin(), shown.end());
    PrintRow("med", median);
    PrintRow("worst", worst);
    std::printf("load average after: %s\n", qPrintable(LoadAverage()));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QGuiApplication app(argc, argv);
    QString media;
    QString picture;
    int runs = 3;
    QSize screen(400, 300);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--media=", 8) == 0) media = QString::fromLocal8Bit(argv[i] + 8);
        else if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strncmp(argv[i], "--picture=", 10) == 0) picture = QString::fromLocal8Bit(argv[i] + 10);
        else if (std::sscanf(argv[i], "--screen=%dx%d", &screen.rwidth(), &screen.rheight()) == 2 && !screen.isEmpty())
            continue;
        else {
            std::fprintf(stderr, "usage: %s [--media=FILE] [--runs=N] [--picture=FILE.png] [--screen=WxH]\n", argv[0]);
            return 2;
        }
    }
    std::vector<Clip> clips;
    if (!media.isEmpty()) {
        clips.push_back(Clip{media, 0});
    } else {
        clips.push_back(Clip{MakeMedia(QStringLiteral("h264_aac_1080p30_10s_gop2s.mp4"), 30, 10, 60), 2'000'000});
        clips.push_back(Clip{MakeMedia(QStringLiteral("h264_aac_1080p25_20s_gop10s.mp4"), 25, 20, 250), 10'000'000});
    }
    const QString logo = MakeLogo();
    const bool made = std::all_of(clips.begin(), clips.end(), [](const Clip& c) { return !c.path.isEmpty(); });
    if (!made || logo.isEmpty()) {
        std::fprintf(stderr, "could not make the benchmark media (is the ffmpeg tool installed?)\n");
        return 1;
    }
    const auto design = bench::WatermarkDesign(logo, QStringLiteral("Corvane watermark"));
    for (const Clip& clip : clips)
        if (!BenchClip(clip, runs, design, picture, screen)) return 1;
    std::printf("\ntargets: dropped <= 3 of 300, |av| median <= 20 ms and worst <= 45 ms, first <= 250 ms, "
                "drag step <= 100 ms; release median <= 300 ms and worst <= 500 ms (10-s GOP), <= 400 ms (2-s GOP)\n");
    return 0;
}
