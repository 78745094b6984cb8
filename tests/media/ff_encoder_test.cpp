// FFEncoder's behaviour: the video hook, pause, resume and stop, the task
// list's events, failures of inputs and outputs, subtitles, frame rates,
// lengths and thread priorities.
#include "encoder_test_util.h"
#include "media/ff_encoder.h"
#include "media/log_sink.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace corvane {
namespace {

using test::EncoderFixture;
using test::FFprobe;
using test::ProbeNumber;
using test::FFprobeStream;
using test::ProbeStreams;

QString Src() { return EncoderFixture(QStringLiteral("av.mp4")); }

// One frame of a file, decoded by the ffmpeg tool into raw pixels.
QByteArray RawFrame(const QString& path, int index, const char* pixelFormat) {
    return test::RunTool(QStringLiteral("ffmpeg"),
                         {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                          path, QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,%1)").arg(index),
                          QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                          QStringLiteral("-pix_fmt"), QString::fromLatin1(pixelFormat), QStringLiteral("-")},
                         60000)
        .out;
}

int Frames(const QString& path) {
    return static_cast<int>(ProbeNumber(FFprobeStream(FFprobe(path, {QStringLiteral("-count_frames")}), QStringLiteral("video")),
                                        "nb_read_frames"));
}

TEST(EncoderHook, SeesEveryFrameInOrderAndItsDrawingIsEncoded) {
    const QString out = test::ScratchDir(QStringLiteral("hook")) + QStringLiteral("/out.mp4");
    FFEncoder encoder;
    std::vector<std::int64_t> times;
    QSize size;
    encoder.SetVideoInputHook([&](QImage& frame, std::int64_t pts) {
        times.push_back(pts);
        size = frame.size();
        EXPECT_EQ(frame.format(), QImage::Format_RGB32);
        QPainter(&frame).fillRect(QRect(0, 0, 64, 48), Qt::white);
    });
    const auto events = test::RunTasks(encoder, {{Src(), {}, out, QStringLiteral(" -b:v 400k -r 25"), true, {}}});
    ASSERT_TRUE(events.ended);
    ASSERT_TRUE(events.terminations[0].Finished);
    // 2 s at 25 fps: 50 frames, 40 ms apart from 0.
    ASSERT_EQ(times.size(), 50u);
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], static_cast<std::int64_t>(i) * 40000) << i;
    EXPECT_EQ(size, QSize(320, 240));
    // Back in the decoder's 4:2:0 format (not the 4:4:4 that RGB would pick).
    const QJsonObject v = FFprobeStream(FFprobe(out), QStringLiteral("video"));
    EXPECT_EQ(v.value(QStringLiteral("pix_fmt")).toString(), QStringLiteral("yuv420p"));
    const QByteArray rgb = RawFrame(out, 25, "rgb24");
    ASSERT_EQ(rgb.size(), 320 * 240 * 3);
    for (int c = 0; c < 3; ++c) EXPECT_GT(static_cast<unsigned char>(rgb[(20 * 320 + 30) * 3 + c]), 235);
}

// With a region, only that part goes through 32-bit pixels: with a lossless
// encoder every other pixel comes out exactly as decoded, while the whole-
// frame path rounds them through RGB.
TEST(EncoderHook, RegionLeavesOtherPixelsUntouched) {
    const QRect mark(100, 60, 40, 30);
    struct Case {
        bool region;
        bool untouched;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        const QString out = test::ScratchDir(QStringLiteral("region")) + QStringLiteral("/out.mkv");
        FFEncoder encoder;
        encoder.SetVideoInputHook([&](QImage& frame, std::int64_t) { QPainter(&frame).fillRect(mark, Qt::white); },
                                  c.region ? VideoHookRegionFunction([&](const QSize&, std::int64_t) { return QRegion(mark); })
                                           : VideoHookRegionFunction());
        const auto events = test::RunTasks(encoder, {{Src(), {}, out, QStringLiteral(" -c:v ffv1 -r 25 -an"), true, {}}});
        ASSERT_TRUE(events.ended);
        ASSERT_TRUE(events.terminations[0].Finished) << events.terminations[0].Message.toStdString();
        const QByteArray source = RawFrame(Src(), 10, "yuv420p");
        const QByteArray output = RawFrame(out, 10, "yuv420p");
        ASSERT_EQ(source.size(), 320 * 240 * 3 / 2);
        ASSERT_EQ(output.size(), source.size());
        int changedOutside = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                // Luma outside the aligned neighbourhood of the mark.
                if (x >= 96 && x < 144 && y >= 60 && y < 92) continue;
                if (source[y * 320 + x] != output[y * 320 + x]) ++changedOutside;
            }
        if (c.untouched)
            EXPECT_EQ(changedOutside, 0);
        else
            EXPECT_GT(changedOutside, 0);
        const QByteArray rgb = RawFrame(out, 10, "rgb24");
        for (int ch = 0; ch < 3; ++ch) EXPECT_GT(static_cast<unsigned char>(rgb[(75 * 320 + 120) * 3 + ch]), 240);
    }
}

// Where the encoder takes another pixel format than the decoder gives (an
// encoder without 4:2:0, or a preset's pixel format), the region path draws in
// the decoder's format and the filters convert afterwards; the picture must
// come out as the whole-frame path draws it straight into the encoder's
// format. Marks at the corners and at odd places with odd sizes, where the
// region's alignment and the shared chroma matter; lossless encoders, so
// that what differs is the path (and ProRes, whose loss is slight).
TEST(EncoderHook, RegionIntoAnotherEncoderFormatLooksLikeTheWholeFrame) {
    struct Case {
        const char* name;
        QRect mark;
        const char* options;
        const char* extension;
    };
    const Case cases[] = {
        {"top left, 4:2:2", QRect(0, 0, 13, 9), " -c:v huffyuv -r 25 -an", "avi"},
        {"odd middle, 4:2:2", QRect(101, 57, 33, 19), " -c:v huffyuv -r 25 -an", "avi"},
        {"bottom right, 4:2:2", QRect(307, 231, 13, 9), " -c:v huffyuv -r 25 -an", "avi"},
        {"odd middle, RGB", QRect(101, 57, 33, 19), " -c:v png -r 25 -an", "mov"},
        {"right edge, RGB", QRect(305, 3, 15, 231), " -c:v png -r 25 -an", "mov"},
        {"odd middle, ProRes 4:2:2 10-bit", QRect(57, 101, 19, 33), " -c:v prores_ks -profile:v 3 -r 25 -an", "mov"},
    };
    const QString dir = test::ScratchDir(QStringLiteral("region-format"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray rgb[2];
        QString pixelFormat[2];
        for (const bool region : {false, true}) {
            const QString out =
                dir + (region ? QStringLiteral("/region.") : QStringLiteral("/whole.")) + QLatin1String(c.extension);
            QFile::remove(out);
            FFEncoder encoder;
            // Half-transparent over the picture, so the source shows through.
            encoder.SetVideoInputHook(
                [&](QImage& frame, std::int64_t) { QPainter(&frame).fillRect(c.mark, QColor(255, 40, 40, 160)); },
                region ? VideoHookRegionFunction([&](const QSize&, std::int64_t) { return QRegion(c.mark); })
                       : VideoHookRegionFunction());
            QString setupError;
            const auto events =
                test::RunTasks(encoder, {{Src(), {}, out, QString::fromLatin1(c.options), true, {}}}, &setupError);
            ASSERT_TRUE(events.ended) << setupError.toStdString();
            ASSERT_TRUE(events.terminations[0].Finished) << events.terminations[0].Message.toStdString();
            rgb[region] = RawFrame(out, 10, "rgb24");
            pixelFormat[region] = FFprobeStream(FFprobe(out), QStringLiteral("video")).value(QStringLiteral("pix_fmt")).toString();
        }
        // Both paths end in what the encoder was asked for.
        EXPECT_EQ(pixelFormat[1], pixelFormat[0]);
        ASSERT_EQ(rgb[0].size(), 320 * 240 * 3);
        ASSERT_EQ(rgb[1].size(), rgb[0].size());
        const auto at = [](const QByteArray& p, int x, int y, int ch) {
            return static_cast<int>(static_cast<unsigned char>(p[(y * 320 + x) * 3 + ch]));
        };
        // Inside the mark, two pixels in from its border (chroma near it is
        // shared with the outside, and scaled up 4:2:0 chroma reaches a
        // row further): the same colour within rounding.
        long long insideSum = 0;
        int inside = 0, insideWorst = 0;
        // Over the whole picture the paths differ by their rounding only.
        long long allSum = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const int d = std::abs(at(rgb[1], x, y, ch) - at(rgb[0], x, y, ch));
                    allSum += d;
                    if (c.mark.adjusted(2, 2, -2, -2).contains(x, y)) {
                        insideSum += d;
                        ++inside;
                        insideWorst = std::max(insideWorst, d);
                    }
                }
        ASSERT_GT(inside, 0);
        EXPECT_LE(static_cast<double>(insideSum) / inside, 5.0);
        EXPECT_LE(insideWorst, 24);
        EXPECT_LE(static_cast<double>(allSum) / rgb[0].size(), 2.0);
        // And the mark is there: red over what the source had.
        const QPoint centre = c.mark.center();
        const QByteArray source = RawFrame(Src(), 10, "rgb24");
        EXPECT_GT(at(rgb[1], centre.x(), centre.y(), 0), at(source, centre.x(), centre.y(), 0) / 2 + 80);
    }
}

// The hook holds frame 10 until the test has paused the run.
struct HeldHook {
    std::atomic<int> seen{0};
    QSemaphore reached;
    QSemaphore release;
    std::atomic<int> holdAt{10};
    void operator()(QImage&, std::int64_t) {
        if (seen.fetch_add(1) == holdAt.load()) {
            reached.release();
            release.acquire();
        }
    }
};

bool WaitFor(QSemaphore& s, int ms) {
    QElapsedTimer t;
    t.start();
    while (!s.tryAcquire(1, 10)) {
        QCoreApplication::processEvents();
        if (t.elapsed() > ms) return false;
    }
    return true;
}

TEST(EncoderControl, PauseHaltsEveryStageAndResumeFinishes) {
    const QString out = test::ScratchDir(QStringLiteral("pause")) + QStringLiteral("/out.avi");
    FFEncoder encoder;
    test::EventRecorder recorder(encoder);
    auto hook = std::make_shared<HeldHook>();
    encoder.SetVideoInputHook([hook](QImage& f, std::int64_t t) { (*hook)(f, t); });
    const int task = encoder.AddTask(Src(), {});
    ASSERT_GE(task, 0);
    TOutputOptions o;
    o.Options = QStringLiteral(" -b:v 800k -r 25");
    o.VideoInputHook = true;
    ASSERT_EQ(encoder.SetOutput(task, out, o), 0);
    ASSERT_TRUE(encoder.StartTask(1));
    ASSERT_TRUE(WaitFor(hook->reached, 30000));
    encoder.Pause();
    EXPECT_TRUE(encoder.IsPaused());
    hook->release.release();
    // Let work in flight settle, then nothing may move.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    const int seen = hook->seen.load();
    const qint64 size = QFileInfo(out).size();
    const std::size_t progressEvents = recorder.events.positions.size();
    for (int i = 0; i < 20; ++i) {
        QThread::msleep(50);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(hook->seen.load(), seen);
    EXPECT_EQ(seen, 11);
    EXPECT_EQ(QFileInfo(out).size(), size);
    EXPECT_EQ(recorder.events.positions.size(), progressEvents);
    EXPECT_TRUE(encoder.IsWorking());
    EXPECT_FALSE(recorder.events.ended);

    encoder.Resume();
    ASSERT_TRUE(recorder.WaitForEnd());
    EXPECT_EQ(hook->seen.load(), 50);
    EXPECT_TRUE(recorder.events.terminations[0].Finished);
    EXPECT_FALSE(encoder.IsWorking());
    EXPECT_EQ(Frames(out), 50);
}

TEST(EncoderControl, StopInTheMiddleEndsEveryThreadAndSendsNothingMore) {
    const QString dir = test::ScratchDir(QStringLiteral("stop"));
    FFEncoder encoder;
    test::EventRecorder recorder(encoder);
    auto hook = std::make_shared<HeldHook>();
    encoder.SetVideoInputHook([hook](QImage& f, std::int64_t t) { (*hook)(f, t); });
    for (int i = 0; i < 2; ++i) {
        const int task = encoder.AddTask(Src(), {});
        TOutputOptions o;
        o.Options = QStringLiteral(" -b:v 800k -r 25");
        o.VideoInputHook = true;
        ASSERT_EQ(encoder.SetOutput(task, dir + QStringLiteral("/out%1.avi").arg(i), o), 0);
    }
    ASSERT_TRUE(encoder.StartTask(1));
    ASSERT_TRUE(WaitFor(hook->reached, 30000));
    // The hook is still held: stop must not wait for the run to drain.
    hook->holdAt.store(-1);
    std::thread releaser([hook] {
        QThread::msleep(100);
        hook->release.release();
    });
    QElapsedTimer timer;
    timer.start();
    encoder.Stop(true);
    releaser.join();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(encoder.IsWorking());
    const int seen = hook->seen.load();
    for (int i = 0; i < 10; ++i) {
        QThread::msleep(30);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(hook->seen.load(), seen);
    EXPECT_TRUE(recorder.events.terminations.empty());
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/out1.avi")));

    // The same list runs again from the start.
    hook->seen.store(0);
    ASSERT_TRUE(encoder.StartTask(1));
    ASSERT_TRUE(recorder.WaitForEnd());
    ASSERT_EQ(recorder.events.terminations.size(), 3u);
    EXPECT_TRUE(recorder.events.terminations[0].Finished);
    EXPECT_TRUE(recorder.events.terminations[1].Finished);
    EXPECT_EQ(Frames(dir + QStringLiteral("/out1.avi")), 50);
}

// libx264 given every core, as the program writes it: the video is then
// decoded on one thread with a single frame between the stages, and every
// frame still arrives, in order, also when -t ends the encoder early.
TEST(EncoderControl, EncoderGivenEveryCoreGetsEveryFrameInOrder) {
    const QString dir = test::ScratchDir(QStringLiteral("lean"));
    const struct {
        const char* name;
        bool hook;
        const char* extra;
        int frames;
    } cases[] = {
        {"plain.mp4", false, "", 50},
        {"hooked.mp4", true, "", 50},
        {"hooked_t1.mp4", true, " -t 1", 25},
        {"plain_t1.mp4", false, " -t 1", 25},
    };
    for (const auto& c : cases) {
        const QString out = dir + QLatin1Char('/') + QString::fromUtf8(c.name);
        FFEncoder encoder;
        std::vector<std::int64_t> times;
        encoder.SetVideoInputHook([&](QImage& frame, std::int64_t pts) {
            times.push_back(pts);
            QPainter(&frame).fillRect(QRect(0, 0, 32, 32), Qt::white);
        });
        const QString options = QStringLiteral(" -b:v 400k -r 25 -c:v libx264 -threads %1").arg(QThread::idealThreadCount()) +
                                QString::fromUtf8(c.extra);
        const auto events = test::RunTasks(encoder, {{Src(), {}, out, options, c.hook, {}}});
        ASSERT_TRUE(events.ended) << c.name;
        ASSERT_TRUE(events.terminations[0].Finished) << c.name << events.terminations[0].Message.toStdString();
        EXPECT_EQ(Frames(out), c.frames) << c.name;
        EXPECT_NEAR(ProbeNumber(FFprobeStream(FFprobe(out), QStringLiteral("audio")), "duration"), c.frames / 25.0, 0.08)
            << c.name;
        if (c.hook) {
            // The hook may see a frame or two past -t before the end reaches it.
            ASSERT_GE(times.size(), static_cast<std::size_t>(c.frames)) << c.name;
            for (std::size_t i = 0; i < times.size(); ++i)
                EXPECT_EQ(times[i], static_cast<std::int64_t>(i) * 40000) << c.name << " " << i;
        } else {
            EXPECT_TRUE(times.empty()) << c.name;
        }
    }
}

// The checksums of a file's video packets, as the ffmpeg tool lists them.
QByteArray VideoPacketSums(const QString& path) {
    const QByteArray listing =
        test::RunTool(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                       QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-c"), QStringLiteral("copy"),
                       QStringLiteral("-f"), QStringLiteral("framemd5"), QStringLiteral("-")},
                      60000)
            .out;
    QByteArray sums;
    for (const QByteArray& line : listing.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#')) sums += line.mid(line.lastIndexOf(',') + 1).trimmed() + '\n';
    return sums;
}

// The newer formats' encoders take every core by themselves (no -threads):
// their pictures are then decoded on one thread and handed on one at a
// time, by reference. Every picture still arrives in order with the hook's
// drawing, and ProRes, whose pictures are coded alone, writes the same
// bytes as with the encoder on one thread, where pictures are decoded on
// frame threads and queue up between the stages.
TEST(EncoderControl, EncodersTakingEveryCoreThemselvesGetEveryPictureIntact) {
    const QString dir = test::ScratchDir(QStringLiteral("self-threaded"));
    const struct {
        const char* name;
        const char* options;
        bool sameBytesOnOneThread;
    } cases[] = {
        {"prores.mov", " -r 25 -c:a pcm_s16le -c:v prores_ks -profile:v 3", true},
        {"hevc.mp4", " -crf 26 -r 25 -c:a aac -c:v libx265 -tag:v hvc1 -preset ultrafast", false},
        {"vp9.webm", " -crf 32 -b:v 0 -r 25 -c:a libopus -c:v libvpx-vp9 -deadline realtime -cpu-used 8", false},
        {"av1.mkv", " -crf 32 -r 25 -c:a libopus -c:v libsvtav1 -preset 13", false},
    };
    // A white square, 6 pixels further right each frame: a picture lost or
    // taken out of order shows another frame's square. A picture drawn on
    // while the decoder still predicts from it changes ProRes' bytes.
    const auto square = [](std::int64_t pts) { return QRect(static_cast<int>(pts / 40000) * 6, 104, 12, 12); };
    // The mean brightness of the 12 x 12 block at (x, 104) of a grey picture.
    const auto blockMean = [](const QByteArray& grey, int x) {
        int sum = 0;
        for (int y = 104; y < 116; ++y)
            for (int i = x; i < x + 12; ++i) sum += static_cast<unsigned char>(grey[y * 320 + i]);
        return sum / 144;
    };
    const auto convert = [&](const QString& out, const QString& options) {
        FFEncoder encoder;
        std::vector<std::int64_t> times;
        // Drawn by region, as designs are: only the square's part of the
        // picture is converted, in the decoded picture itself when nothing
        // else holds it.
        encoder.SetVideoInputHook(
            [&](QImage& frame, std::int64_t pts) {
                times.push_back(pts);
                QPainter(&frame).fillRect(square(pts), Qt::white);
            },
            [&](const QSize&, std::int64_t pts) { return QRegion(square(pts)); });
        const auto events = test::RunTasks(encoder, {{Src(), {}, out, options, true, {}}});
        EXPECT_TRUE(events.ended && events.terminations[0].Finished) << out.toStdString();
        return times;
    };
    for (const auto& c : cases) {
        const QString out = dir + QLatin1Char('/') + QString::fromUtf8(c.name);
        const std::vector<std::int64_t> times = convert(out, QString::fromUtf8(c.options));
        ASSERT_EQ(times.size(), 50u) << c.name;
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_EQ(times[i], static_cast<std::int64_t>(i) * 40000) << c.name << " " << i;
        EXPECT_EQ(Frames(out), 50) << c.name;
        EXPECT_EQ(test::DecodeErrors(out), QString()) << c.name;
        for (const int n : {0, 24, 49}) {
            const QByteArray grey = RawFrame(out, n, "gray");
            const QByteArray source = RawFrame(Src(), n, "gray");
            ASSERT_EQ(grey.size(), 320 * 240) << c.name << " frame " << n;
            ASSERT_EQ(source.size(), 320 * 240) << c.name << " frame " << n;
            // This frame's square is white; where the square of two frames
            // before (or after) was, the source shows through.
            EXPECT_GT(blockMean(grey, n * 6), 200) << c.name << " frame " << n;
            const int other = n >= 2 ? (n - 2) * 6 : (n + 2) * 6;
            EXPECT_NEAR(blockMean(grey, other), blockMean(source, other), 24) << c.name << " frame " << n;
        }
        if (c.sameBytesOnOneThread) {
            const QString single = dir + QStringLiteral("/one-thread-") + QString::fromUtf8(c.name);
            convert(single, QString::fromUtf8(c.options) + QStringLiteral(" -threads 1"));
            const QByteArray sums = VideoPacketSums(out);
            EXPECT_EQ(sums.count('\n'), 50) << c.name;
            EXPECT_EQ(sums.toStdString(), VideoPacketSums(single).toStdString()) << c.name;
        }
    }
}

TEST(EncoderTasks, AFailingTaskInTheMiddleIsReportedAndTheNextRuns) {
    const QString dir = test::ScratchDir(QStringLiteral("three"));
    FFEncoder encoder;
    const auto events = test::RunTasks(
        encoder, {{Src(), {}, dir + QStringLiteral("/a.mp4"), QStringLiteral(" -b:v 400k -r 25"), false, {}},
                  {EncoderFixture(QStringLiteral("broken.avi")), {}, dir + QStringLiteral("/b.mp4"),
                   QStringLiteral(" -b:v 400k -r 25"), false, {}},
                  {Src(), {}, dir + QStringLiteral("/c.avi"), QStringLiteral(" -b:v 800k -r 25"), false, {}}});
    ASSERT_TRUE(events.ended);
    ASSERT_EQ(events.terminations.size(), 4u);
    const int expectedIndex[] = {0, 1, 2, -1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(events.terminations[i].TaskIndex, expectedIndex[i]);
    EXPECT_TRUE(events.terminations[0].Finished);
    EXPECT_FALSE(events.terminations[1].Finished);
    EXPECT_TRUE(events.terminations[1].Error);
    EXPECT_TRUE(events.terminations[1].Message.contains(QStringLiteral("could be decoded")))
        << events.terminations[1].Message.toStdString();
    EXPECT_TRUE(events.terminations[2].Finished);
    EXPECT_EQ(Frames(dir + QStringLiteral("/a.mp4")), 50);
    EXPECT_EQ(Frames(dir + QStringLiteral("/c.avi")), 50);
    EXPECT_EQ(test::DecodeErrors(dir + QStringLiteral("/c.avi")), QString());
}

// A file cut in the middle: what decodes is converted and the task says so.
TEST(EncoderTasks, TruncatedSourceConvertsWhatDecodes) {
    const QString out = test::ScratchDir(QStringLiteral("cut")) + QStringLiteral("/out.mp4");
    FFEncoder encoder;
    const auto events = test::RunTasks(
        encoder, {{EncoderFixture(QStringLiteral("cut.avi")), {}, out, QStringLiteral(" -b:v 400k -r 25"), false, {}}});
    ASSERT_TRUE(events.ended);
    EXPECT_TRUE(events.terminations[0].Finished) << events.terminations[0].Message.toStdString();
    const int frames = Frames(out);
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 40);
    EXPECT_EQ(test::DecodeErrors(out), QString());
}

TEST(EncoderTasks, InputsThatCannotBeOpenedAreRefusedWithTheReason) {
    const QString dir = test::ScratchDir(QStringLiteral("inputs"));
    QFile noise(dir + QStringLiteral("/noise.avi"));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    noise.write(QByteArray(4096, '\x5a'));
    noise.close();
    const struct {
        QString file;
        QString options;
        const char* reason;
    } cases[] = {
        {dir + QStringLiteral("/missing.mp4"), {}, "No such file or directory"},
        {dir + QStringLiteral("/noise.avi"), {}, "Invalid data found"},
        {QStringLiteral("999999"), QStringLiteral("-f waveinput"), "Invalid WaveInputAdapter"},
        {Src(), QStringLiteral("-vf scale=1:1"), "Unrecognized option '-vf' for an input"},
    };
    for (const auto& c : cases) {
        FFEncoder encoder;
        LogSink log;
        QStringList lines;
        QObject::connect(&log, &LogSink::lineLogged, [&](const QString& line) { lines << line; });
        encoder.SetLogSink(&log);
        EXPECT_LT(encoder.AddTask(c.file, TInputOptions{c.file, c.options}), 0);
        EXPECT_TRUE(encoder.LastErrorMessage().contains(QString::fromUtf8(c.reason)))
            << encoder.LastErrorMessage().toStdString();
        EXPECT_EQ(encoder.TaskCount(), 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(lines.join('\n').contains(QString::fromUtf8(c.reason)));
    }
}

TEST(EncoderTasks, OutputsThatCannotBeMadeFailAtSetOutputWithTheReason) {
    const QString dir = test::ScratchDir(QStringLiteral("outputs"));
    const struct {
        QString file;
        QString options;
        bool hook;
        const char* reason;
    } cases[] = {
        {dir + QStringLiteral("/no/such/folder/out.mp4"), {}, false, "does not exist"},
        {dir + QStringLiteral("/out.xyz"), {}, false, "Unable to find a suitable output format"},
        {dir + QStringLiteral("/out.mp4"), QStringLiteral(" -foo 1"), false, "Unrecognized option '-foo'"},
        {dir + QStringLiteral("/out.wmv"), QStringLiteral(" -c:v wmv3"), false, "Unknown encoder 'wmv3'"},
        {dir + QStringLiteral("/out.mkv"), QStringLiteral(" -c:v avc1"), false, "Unknown encoder 'avc1'"},
        {dir + QStringLiteral("/out.mp4"), QStringLiteral(" -map 1:0"), false, "Invalid input file index 1"},
        {dir + QStringLiteral("/out.mp4"), QStringLiteral(" -map 0:7"), false, "matches no streams"},
        {dir + QStringLiteral("/out.mp4"), QStringLiteral(" -c:v copy"), true, "video hook"},
        {dir + QStringLiteral("/out.avi"), QStringLiteral(" -c:v copy -vf \"scale=160:120\""), false, "-vf"},
        {Src(), QStringLiteral(" -b:v 400k"), false, "also an input"},
    };
    for (const auto& c : cases) {
        FFEncoder encoder;
        LogSink log;
        QStringList lines;
        QObject::connect(&log, &LogSink::lineLogged, [&](const QString& line) { lines << line; });
        encoder.SetLogSink(&log);
        const int task = encoder.AddTask(Src(), {});
        ASSERT_EQ(task, 0);
        TOutputOptions o;
        o.Options = c.options;
        o.VideoInputHook = c.hook;
        EXPECT_LT(encoder.SetOutput(task, c.file, o), 0) << c.file.toStdString() << c.options.toStdString();
        QCoreApplication::processEvents();
        EXPECT_TRUE(lines.join('\n').contains(QString::fromUtf8(c.reason))) << lines.join('\n').toStdString();
        EXPECT_FALSE(encoder.StartTask(1));
    }
}

// A write that fails ends the task with the system's reason and leaves no
// partial file behind; an output name held by a symbolic link is never
// written through. A file size limit stands in for a full disk here: it
// fails the writes of this process alone.
TEST(EncoderTasks, FailedWritesLeaveNoPartialFileAndLinksAreNotFollowed) {
    const QString dir = test::ScratchDir(QStringLiteral("full"));
    struct WriteCase {
        const char* name;
        const char* linkTarget;  // the output is a link to this, when set
        rlim_t sizeLimit;        // RLIM_INFINITY: none
        const char* reason;
    };
    const WriteCase cases[] = {
        {"limited.avi", nullptr, 65536, "File too large"},
        {"limited.mp4", nullptr, 200, "File too large"},
        {"dangling.avi", "elsewhere.avi", RLIM_INFINITY, "symbolic link"},
        {"device.avi", "/dev/full", RLIM_INFINITY, "symbolic link"},
    };
    const QString src = Src();
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir + QLatin1Char('/') + QLatin1String(c.name);
        const QString target = c.linkTarget && c.linkTarget[0] != '/' ? dir + QLatin1Char('/') + QLatin1String(c.linkTarget)
                                                                    : QString::fromLatin1(c.linkTarget);
        if (c.linkTarget) {
            ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(out).constData()), 0);
        }
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto previous = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old;
        limited.rlim_cur = c.sizeLimit;
        setrlimit(RLIMIT_FSIZE, &limited);
        FFEncoder encoder;
        const auto events = test::RunTasks(encoder, {{src, {}, out, QStringLiteral(" -b:v 800k -r 25"), false, {}}});
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, previous);
        ASSERT_TRUE(events.ended);
        ASSERT_EQ(events.terminations.size(), 2u);
        const TTerminateInfo& t = events.terminations[0];
        EXPECT_TRUE(t.Error);
        EXPECT_FALSE(t.Finished);
        EXPECT_TRUE(t.Message.contains(QLatin1String(c.reason))) << t.Message.toStdString();
        EXPECT_FALSE(t.Message.contains(QLatin1String("incorrect codec parameters"))) << t.Message.toStdString();
        if (c.linkTarget) {
            EXPECT_TRUE(QFileInfo(out).isSymLink());
            if (c.linkTarget[0] != '/') {
                EXPECT_FALSE(QFileInfo::exists(target));
            }
        } else {
            EXPECT_FALSE(QFileInfo::exists(out));
            EXPECT_TRUE(t.Message.contains(QLatin1String("was removed"))) << t.Message.toStdString();
        }
    }
}

// A source whose data ends well before the length its file states is
// converted as far as it goes and reported with both times; whole files
// and files shortened by -t are not.
TEST(EncoderTasks, ASourceThatEndsEarlyIsReportedWithItsTimes) {
    const QString dir = test::ScratchDir(QStringLiteral("early"));
    struct EarlyCase {
        const char* source;
        const char* options;
        std::int64_t endedMin, endedMax;  // -1, -1: not reported
        std::int64_t expected;
    };
    const EarlyCase cases[] = {
        {"cut_faststart.mp4", " -b:v 400k", 1500000, 4500000, 6000000},
        {"av.mp4", " -b:v 400k", -1, -1, -1},
        {"av.mp4", " -b:v 400k -t 1", -1, -1, -1},
        {"tiny_15x9.avi", " -c:v ffv1", -1, -1, -1},
    };
    for (const EarlyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << c.options);
        const QString out = dir + QStringLiteral("/out.mkv");
        QFile::remove(out);
        FFEncoder encoder;
        const auto events = test::RunTasks(
            encoder, {{EncoderFixture(QLatin1String(c.source)), {}, out, QLatin1String(c.options), false, {}}});
        ASSERT_TRUE(events.ended);
        const TTerminateInfo& t = events.terminations[0];
        ASSERT_TRUE(t.Finished) << t.Message.toStdString();
        if (c.endedMin < 0) {
            EXPECT_EQ(t.SourceEndedUs, -1);
            EXPECT_EQ(t.SourceExpectedUs, -1);
            continue;
        }
        EXPECT_GE(t.SourceEndedUs, c.endedMin);
        EXPECT_LE(t.SourceEndedUs, c.endedMax);
        EXPECT_NEAR(static_cast<double>(t.SourceExpectedUs), static_cast<double>(c.expected), 100000.0);
        EXPECT_GT(Frames(out), 0);
    }
}

// Pictures smaller than the scaler's vector blocks go through the hook,
// whole and by region, and come out drawn on.
TEST(EncoderHook, TinyAndOddPicturesAreDrawnOn) {
    const QString dir = test::ScratchDir(QStringLiteral("tiny"));
    struct TinyCase {
        const char* source;
        bool region;
        int frames;
    };
    const TinyCase cases[] = {{"tiny_4x4.mp4", false, 25}, {"tiny_4x4.mp4", true, 25},
                              {"tiny_15x9.avi", false, 25}, {"tiny_15x9.avi", true, 25}};
    for (const TinyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << (c.region ? " region" : " whole"));
        const QString out = dir + QStringLiteral("/out.mkv");
        QFile::remove(out);
        FFEncoder encoder;
        const QRect mark(0, 0, 2, 2);
        int calls = 0;
        encoder.SetVideoInputHook(
            [&](QImage& frame, std::int64_t) {
                ++calls;
                QPainter(&frame).fillRect(c.region ? mark : frame.rect(), Qt::white);
            },
            c.region ? VideoHookRegionFunction([&](const QSize&, std::int64_t) { return QRegion(mark); })
                     : VideoHookRegionFunction());
        const auto events = test::RunTasks(
            encoder, {{EncoderFixture(QLatin1String(c.source)), {}, out, QStringLiteral(" -c:v ffv1"), true, {}}});
        ASSERT_TRUE(events.ended);
        ASSERT_TRUE(events.terminations[0].Finished) << events.terminations[0].Message.toStdString();
        EXPECT_EQ(calls, c.frames);
        EXPECT_EQ(Frames(out), c.frames);
        // The corner pixel turned white (chroma shared with its neighbours
        // keeps it from exact white); in the source it is not.
        const auto whitish = [](const QByteArray& rgb) {
            return rgb.size() >= 3 && static_cast<unsigned char>(rgb[0]) >= 200 &&
                   static_cast<unsigned char>(rgb[1]) >= 200 && static_cast<unsigned char>(rgb[2]) >= 200;
        };
        ASSERT_FALSE(whitish(RawFrame(EncoderFixture(QLatin1String(c.source)), 0, "rgb24")));
        EXPECT_TRUE(whitish(RawFrame(out, 0, "rgb24")));
    }
}

TEST(EncoderStreams, TextSubtitlesAreCarriedIntoMatroskaOnlyAndDroppedWithSn) {
    const QString dir = test::ScratchDir(QStringLiteral("subs"));
    const struct {
        const char* file;
        const char* options;
        int subtitleStreams;
    } cases[] = {
        {"out.mkv", " -b:v 400k -r 25 -c:a ac3", 1},
        {"out_sn.mkv", " -b:v 400k -r 25 -c:a ac3 -sn", 0},
        {"out.mp4", " -b:v 400k -r 25", 0},
        {"out.avi", " -b:v 800k -r 25", 0},
    };
    for (const auto& c : cases) {
        const QString out = dir + QLatin1Char('/') + QString::fromUtf8(c.file);
        FFEncoder encoder;
        const auto events = test::RunTasks(
            encoder, {{EncoderFixture(QStringLiteral("subs.mkv")), {}, out, QString::fromUtf8(c.options), false, {}}});
        ASSERT_TRUE(events.ended) << c.file;
        ASSERT_TRUE(events.terminations[0].Finished) << c.file << events.terminations[0].Message.toStdString();
        const QJsonObject probe = FFprobe(out);
        const auto subtitles = ProbeStreams(probe, QStringLiteral("subtitle"));
        ASSERT_EQ(static_cast<int>(subtitles.size()), c.subtitleStreams) << c.file;
        EXPECT_EQ(ProbeStreams(probe, QStringLiteral("audio")).size(), 1u);
        if (!subtitles.empty()) {
            EXPECT_EQ(subtitles[0].value(QStringLiteral("codec_name")).toString(), QStringLiteral("ass"));
            const QString srt = QString::fromUtf8(
                test::RunTool(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                               out, QStringLiteral("-map"), QStringLiteral("0:s:0"), QStringLiteral("-f"),
                               QStringLiteral("srt"), QStringLiteral("-")},
                              30000)
                    .out);
            // The cue keeps its length; its start moves with the streams'
            // start offsets exactly as the ffmpeg tool moves it.
            EXPECT_TRUE(srt.contains(QStringLiteral("00:00:00,229 --> 00:00:00,929"))) << srt.toStdString();
            EXPECT_TRUE(srt.contains(QStringLiteral("Second line"))) << srt.toStdString();
        }
    }
}

// Rates, lengths and the choice of streams.
TEST(EncoderStreams, RatesLengthsAndStreamChoice) {
    const QString dir = test::ScratchDir(QStringLiteral("streams"));
    const struct {
        const char* name;
        QString second;
        const char* options;
        int frames;
        double audioSeconds;  // -1: no audio stream
    } cases[] = {
        // A constant-rate muxer duplicates frames to the cadence: 2 s x 29.97.
        {"r2997.mp4", {}, " -b:v 400k -r 29.97", 60, 2.0},
        // -t ends video and sound.
        {"t1.avi", {}, " -b:v 800k -r 25 -t 1", 25, 1.0},
        {"an.mp4", {}, " -b:v 400k -r 25 -an", 50, -1},
        // Without -map the first input's video and the only sound come in.
        {"two.mp4", EncoderFixture(QStringLiteral("av.mp4")), " -b:v 400k -r 25", 50, 2.0},
    };
    for (const auto& c : cases) {
        const QString out = dir + QLatin1Char('/') + QString::fromUtf8(c.name);
        FFEncoder encoder;
        const auto events = test::RunTasks(
            encoder, {{c.second.isEmpty() ? Src() : EncoderFixture(QStringLiteral("silent.mp4")), {}, out,
                       QString::fromUtf8(c.options), false, c.second}});
        ASSERT_TRUE(events.ended) << c.name;
        ASSERT_TRUE(events.terminations[0].Finished) << c.name << events.terminations[0].Message.toStdString();
        EXPECT_EQ(Frames(out), c.frames) << c.name;
        const QJsonObject a = FFprobeStream(FFprobe(out), QStringLiteral("audio"));
        if (c.audioSeconds < 0)
            EXPECT_TRUE(a.isEmpty()) << c.name;
        else
            EXPECT_NEAR(ProbeNumber(a, "duration"), c.audioSeconds, 0.05 + 0.03) << c.name;
        EXPECT_EQ(test::DecodeErrors(out), QString()) << c.name;
    }
}

// The loudest sample of a file's sound in dB, as volumedetect reports it.
double MaxVolume(const QString& path) {
    const QString log = QString::fromUtf8(
        test::RunTool(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-nostdin"), QStringLiteral("-i"), path, QStringLiteral("-vn"), QStringLiteral("-af"),
                       QStringLiteral("volumedetect"), QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
                      60000)
            .err);
    const int at = log.indexOf(QStringLiteral("max_volume: "));
    return at < 0 ? 1000 : log.mid(at + 12).section(QLatin1Char(' '), 0, 0).toDouble();
}

// -vol N scales the sound by N/256.
TEST(EncoderStreams, VolumeScalesTheSound) {
    const QString dir = test::ScratchDir(QStringLiteral("volume"));
    const struct {
        int volume;
        double decibels;
    } cases[] = {{256, 0.0}, {128, -6.02}, {64, -12.04}};
    const double source = MaxVolume(Src());
    for (const auto& c : cases) {
        const QString out = dir + QStringLiteral("/v%1.avi").arg(c.volume);
        FFEncoder encoder;
        const auto events = test::RunTasks(
            encoder, {{Src(), {}, out, QStringLiteral(" -b:v 800k -r 25 -vol %1").arg(c.volume), false, {}}});
        ASSERT_TRUE(events.ended);
        ASSERT_TRUE(events.terminations[0].Finished);
        EXPECT_NEAR(MaxVolume(out) - source, c.decibels, 0.6) << c.volume;
    }
}

TEST(EncoderThreads, TaskThreadsRunAtTheNiceValueOfThePriority) {
    const int ownNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    const struct {
        int level;
        int nice;
    } cases[] = {{0, 19}, {1, 10}, {3, 0}};
    for (const auto& c : cases) {
        const QString out = test::ScratchDir(QStringLiteral("nice")) + QStringLiteral("/out.avi");
        FFEncoder encoder;
        encoder.SetThreadPriority(c.level);
        std::mutex mutex;
        std::vector<int> seen;
        encoder.SetVideoInputHook([&](QImage&, std::int64_t) {
            const std::lock_guard lock(mutex);
            seen.push_back(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
        });
        const auto events = test::RunTasks(encoder, {{Src(), {}, out, QStringLiteral(" -b:v 800k -r 25 -t 0.2"), true, {}}});
        ASSERT_TRUE(events.ended);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), c.nice) << c.level;
    }
    // The test's own thread keeps its priority.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), ownNice);
}

TEST(EncoderEvents, ProgressCountsUpToTheTasksLength) {
    const QString out = test::ScratchDir(QStringLiteral("progress")) + QStringLiteral("/out.mp4");
    FFEncoder encoder;
    std::vector<std::int64_t> durations;
    std::vector<std::int64_t> positions;
    QObject::connect(&encoder, &FFEncoder::progress, [&](int task, qint64 position, qint64 duration) {
        EXPECT_EQ(task, 0);
        positions.push_back(position);
        durations.push_back(duration);
    });
    // Slow the hook down so that the run spans a few progress intervals.
    encoder.SetVideoInputHook([](QImage&, std::int64_t) { QThread::msleep(30); });
    const auto events = test::RunTasks(encoder, {{Src(), {}, out, QStringLiteral(" -b:v 400k -r 25"), true, {}}});
    ASSERT_TRUE(events.ended);
    ASSERT_GE(positions.size(), 2u);
    for (std::size_t i = 1; i < positions.size(); ++i) EXPECT_GE(positions[i], positions[i - 1]);
    EXPECT_GT(positions.back(), 0);
    EXPECT_LE(positions.back(), 2000000);
    for (const std::int64_t d : durations) EXPECT_NEAR(static_cast<double>(d), 2000000.0, 50000.0);
    EXPECT_FALSE(encoder.IsWorking());
}

}  // namespace
}  // namespace corvane
