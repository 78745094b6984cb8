// Probing a video file as the job list does: the whole probe (open, first
// frame, summary, seek to 10 %, thumbnail), and its parts.
//
//   probe_bench [--media=FILE] [benchmark flags]
//
// Without --media the 10-s 1080p H.264/AAC file is made once (with the ffmpeg
// tool) under the build tree.
#include "app/probe.h"
#include "media/ff_decoder.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

QString g_media;

void BM_ProbeFile(benchmark::State& state) {
    corvane::FFDecoder decoder;
    for (auto _ : state) {
        auto job = corvane::ProbeFile(decoder, g_media);
        if (!job) {
            state.SkipWithError("the file was not recognised");
            break;
        }
        benchmark::DoNotOptimize(job);
    }
}

// What ffprobe -show_format -show_streams does: open and read the stream facts.
void BM_OpenAndClose(benchmark::State& state) {
    corvane::FFDecoder decoder;
    for (auto _ : state) {
        decoder.Open(g_media);
        benchmark::DoNotOptimize(decoder.SummaryText());
        decoder.Close();
    }
}

void BM_OpenAndFirstFrame(benchmark::State& state) {
    corvane::FFDecoder decoder;
    for (auto _ : state) {
        decoder.Open(g_media);
        benchmark::DoNotOptimize(decoder.DecodeNextVideoFrame());
        decoder.Close();
    }
}

// The probe's second frame: the key frame at 10 %, copied and shrunk.
void BM_KeyFrameSeekAndThumbnail(benchmark::State& state) {
    corvane::FFDecoder decoder;
    decoder.Open(g_media);
    const std::int64_t at = decoder.Container().durationUs / 10;
    for (auto _ : state) {
        decoder.Seek(at, corvane::FFDecoder::SeekMode::KeyFrame);
        decoder.DecodeNextVideoFrame();
        benchmark::DoNotOptimize(corvane::MakeThumbnail(decoder.CopyFrameImage()));
    }
}

// What an editor's seek costs on this file: every frame from the key frame
// before 10 % up to it is decoded.
void BM_ExactSeekAndCopy(benchmark::State& state) {
    corvane::FFDecoder decoder;
    decoder.Open(g_media);
    const std::int64_t at = decoder.Container().durationUs / 10;
    for (auto _ : state) {
        decoder.Seek(at);
        decoder.DecodeNextVideoFrame();
        benchmark::DoNotOptimize(decoder.CopyFrameImage());
    }
}

// Wall time is what the user waits; the CPU column counts every thread of
// the process (the decoder's too), which a busy machine does not inflate.
void Configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Repetitions(15)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ProbeFile)->Apply(Configure);
BENCHMARK(BM_OpenAndClose)->Apply(Configure);
BENCHMARK(BM_OpenAndFirstFrame)->Apply(Configure);
BENCHMARK(BM_KeyFrameSeekAndThumbnail)->Apply(Configure);
BENCHMARK(BM_ExactSeekAndCopy)->Apply(Configure);

QString MakeMedia() {
    const QString dir = QStringLiteral(CORVANE_BENCH_MEDIA_DIR);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral(CORVANE_SOURCE_DIR "/tests/fixtures/make_fixtures.sh"), dir,
                                     QStringLiteral("bench")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return {};
    return dir + QStringLiteral("/bench/h264_aac_1080p_10s.mp4");
}

}  // namespace

int main(int argc, char** argv) {
    // Thumbnails are painted with QPainter, which wants a GUI application
    // (never a display).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--media=", 8) == 0)
            g_media = QString::fromLocal8Bit(argv[i] + 8);
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    QGuiApplication app(restCount, rest.data());
    if (g_media.isEmpty()) g_media = MakeMedia();
    if (g_media.isEmpty()) {
        std::fprintf(stderr, "probe_bench: could not make the benchmark media\n");
        return 1;
    }
    std::fprintf(stderr, "probe_bench: %s\n", qPrintable(g_media));
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
