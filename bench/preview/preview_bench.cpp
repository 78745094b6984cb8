// The preview player under a real load: a 10-s 1080p30 H.264/AAC file (2-s
// key frame interval) played with the benchmarks' watermark (a 48-px text
// line with a shadow and a picture logo) into a 400 x 300 display, sound
// through SDL's dummy driver. Each run reports what a user would feel:
// frames shown and dropped, picture-to-sound offset, time from Open to the
// first picture, hook + scale time per frame, and how long a seek takes to
// show its frame (a knob drag step: key frame; the release: exact).
//
//   preview_bench [--media=FILE] [--runs=N] [--picture=FILE.png] [--screen=WxH]
//
// --screen sets the display's size (400x300 by default, the main window's
// at its default size; a maximised window's preview is larger).
// --picture saves the display's last picture of the first run, to look at.
//
// Without --media the file is made once with the ffmpeg tool under the
// build tree. Figures are medians over the runs; the machine's load average
// is printed with them, since other work on the machine shows in every one.
#include "bench_design.h"

#include "media/ff_player.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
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

QString MakeMedia() {
    const QString out = MediaDir() + QStringLiteral("/h264_aac_1080p30_10s_gop2s.mp4");
    const bool ok = RunFFmpeg(
        out, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=10"), QStringLiteral("-f"), QStringLiteral("lavfi"),
              QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=48000:duration=10"),
              QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
              QStringLiteral("-g"), QStringLiteral("60"), QStringLiteral("-keyint_min"), QStringLiteral("60"),
              QStringLiteral("-sc_threshold"), QStringLiteral("0"), QStringLiteral("-b:v"), QStringLiteral("4000k"),
              QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
              QStringLiteral("-b:a"), QStringLiteral("128k"), QStringLiteral("-ac"), QStringLiteral("2")});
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
    explicit BenchSink(FFPlayer& player) : player_(player) {}

    void Present(const QImage& picture) override {
        const std::int64_t now = NowUs();
        const PlayerStatistics stats = player_.Statistics();
        const std::lock_guard lock(mutex_);
        last_ = picture;
        ++presented_;
        lastAt_ = now;
        if (stats.LastHookAndScaleUs > 0) hookAndScaleUs_.push_back(stats.LastHookAndScaleUs);
        // The first picture after an open or a seek sets the clock by itself.
        if (presented_ > 1 && recordOffsets_) offsetsUs_.push_back(std::llabs(stats.LastAvOffsetUs));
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
    std::vector<std::int64_t> HookAndScale() {
        const std::lock_guard lock(mutex_);
        return hookAndScaleUs_;
    }

private:
    FFPlayer& player_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int presented_ = 0;
    QImage last_;
    std::int64_t lastAt_ = 0;
    bool recordOffsets_ = true;
    std::vector<std::int64_t> offsetsUs_;
    std::vector<std::int64_t> hookAndScaleUs_;
};

struct RunFigures {
    std::int64_t shown = 0;
    std::int64_t dropped = 0;
    std::int64_t offsetMedianUs = 0;
    std::int64_t offsetWorstUs = 0;
    std::int64_t firstFrameUs = 0;
    std::int64_t hookAndScaleUs = 0;
    std::int64_t dragStepMedianUs = 0;
    std::int64_t dragStepWorstUs = 0;
    std::int64_t releaseMedianUs = 0;
    std::int64_t releaseWorstUs = 0;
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

// One seek while paused: the time until its picture is on the display.
std::int64_t TimeSeek(FFPlayer& player, BenchSink& sink, std::int64_t target, FFPlayer::SeekMode mode) {
    const int before = sink.Presented();
    const std::int64_t start = NowUs();
    player.Seek(target, mode);
    const std::int64_t at = sink.WaitBeyond(before, 5000);
    return at < 0 ? -1 : at - start;
}

RunFigures PlayOnce(const QString& media, const std::shared_ptr<Design>& design, const QString& pictureFile,
                    QSize screen) {
    RunFigures figures;
    FFPlayer player;
    BenchSink sink(player);
    player.SetVideoHook([design](QImage& frame, std::int64_t pts) { ComposeFrame(*design, frame, pts); });
    if (!player.Open(media, &sink, screen)) return figures;
    if (!WaitForState(player, PlayState::psEnd, 60000)) return figures;
    sink.StopRecordingOffsets();
    const PlayerStatistics stats = player.Statistics();
    figures.shown = stats.FramesShown;
    figures.dropped = stats.FramesDropped;
    figures.firstFrameUs = stats.FirstFrameDelayUs;
    std::vector<std::int64_t> offsets = sink.Offsets();
    figures.offsetMedianUs = Median(offsets);
    figures.offsetWorstUs = Worst(offsets);
    figures.hookAndScaleUs = Median(sink.HookAndScale());
    if (!pictureFile.isEmpty()) sink.Last().save(pictureFile);

    // The knob dragged across the file (key frames), and released between
    // key frames, where the exact frame is furthest from the key frame.
    std::vector<std::int64_t> steps;
    for (std::int64_t t = 300'000; t < 10'000'000; t += 700'000) {
        const std::int64_t us = TimeSeek(player, sink, t, FFPlayer::SeekMode::KeyFrame);
        if (us < 0) return figures;
        steps.push_back(us);
    }
    std::vector<std::int64_t> releases;
    for (std::int64_t t = 1'950'000; t < 10'000'000; t += 2'000'000) {
        const std::int64_t us = TimeSeek(player, sink, t, FFPlayer::SeekMode::Exact);
        if (us < 0) return figures;
        releases.push_back(us);
    }
    figures.dragStepMedianUs = Median(steps);
    figures.dragStepWorstUs = Worst(steps);
    figures.releaseMedianUs = Median(releases);
    figures.releaseWorstUs = Worst(releases);
    player.Stop(true);
    figures.ok = true;
    return figures;
}

double Ms(std::int64_t us) { return static_cast<double>(us) / 1000.0; }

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
            std::fprintf(stderr, "usage: %s [--media=FILE] [--runs=N] [--picture=FILE.png] [--screen=WxH]\n",
                         argv[0]);
            return 2;
        }
    }
    if (media.isEmpty()) media = MakeMedia();
    const QString logo = MakeLogo();
    if (media.isEmpty() || logo.isEmpty()) {
        std::fprintf(stderr, "could not make the benchmark media (is the ffmpeg tool installed?)\n");
        return 1;
    }
    const auto design = bench::WatermarkDesign(logo, QStringLiteral("Corvane watermark"));

    std::printf("preview of %s into %dx%d, %d runs, load average before: %s\n", qPrintable(media), screen.width(),
                screen.height(), runs, qPrintable(LoadAverage()));
    std::printf("%-4s %6s %8s %11s %10s %11s %11s %12s %12s %12s %12s\n", "run", "shown", "dropped", "|av| med ms",
                "|av| max ms", "first ms", "hook+sc ms", "drag med ms", "drag max ms", "rel med ms", "rel max ms");
    std::vector<RunFigures> all;
    for (int r = 1; r <= runs; ++r) {
        const RunFigures f = PlayOnce(media, design, r == 1 ? picture : QString(), screen);
        if (!f.ok) {
            std::fprintf(stderr, "run %d failed\n", r);
            return 1;
        }
        all.push_back(f);
        std::printf("%-4d %6lld %8lld %11.1f %10.1f %11.1f %11.2f %12.1f %12.1f %12.1f %12.1f\n", r,
                    static_cast<long long>(f.shown), static_cast<long long>(f.dropped), Ms(f.offsetMedianUs),
                    Ms(f.offsetWorstUs), Ms(f.firstFrameUs), Ms(f.hookAndScaleUs), Ms(f.dragStepMedianUs),
                    Ms(f.dragStepWorstUs), Ms(f.releaseMedianUs), Ms(f.releaseWorstUs));
        std::fflush(stdout);
    }
    auto median = [&](std::int64_t RunFigures::*field) {
        std::vector<std::int64_t> v;
        for (const RunFigures& f : all) v.push_back(f.*field);
        return Median(v);
    };
    std::printf("%-4s %6lld %8lld %11.1f %10.1f %11.1f %11.2f %12.1f %12.1f %12.1f %12.1f\n", "med",
                static_cast<long long>(median(&RunFigures::shown)), static_cast<long long>(median(&RunFigures::dropped)),
                Ms(median(&RunFigures::offsetMedianUs)), Ms(median(&RunFigures::offsetWorstUs)),
                Ms(median(&RunFigures::firstFrameUs)), Ms(median(&RunFigures::hookAndScaleUs)),
                Ms(median(&RunFigures::dragStepMedianUs)), Ms(median(&RunFigures::dragStepWorstUs)),
                Ms(median(&RunFigures::releaseMedianUs)), Ms(median(&RunFigures::releaseWorstUs)));
    std::printf("targets: dropped <= 3 of 300, |av| median <= 20 ms and worst <= 45 ms, first <= 250 ms, "
                "drag step <= 100 ms, release <= 400 ms\n");
    std::printf("load average after: %s\n", qPrintable(LoadAverage()));
    return 0;
}
