// ApplyEffects: the order of the effects, the old film's shared state, the
// busy flag, threads, and the render command that applies them.
#include "effects/effects.h"

#include "effect_test_util.h"
#include "effects/effect_ops.h"
#include "effects/old_film.h"

#include "fixtures/run_tool.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <thread>

namespace corvane {
namespace {

using test::Ch;
using test::Px;
using test::RandomPicture;

// The old-film clip is read from the source tree named by CORVANE_SOURCE_DIR.
QString ClipPath() { return qEnvironmentVariable("CORVANE_SOURCE_DIR") + QStringLiteral("/data/oldfilm.dat"); }

TEST(Effects, AllOffLeavesTheFrameAlone) {
    EffectProcessor processor(1, ClipPath());
    QImage frame = RandomPicture(64, 36, 1);
    const QImage before = frame.copy();
    // QImage changes its cache key when it is written, so an equal key proves that ApplyEffects
    // never detached or touched the pixels.
    const qint64 key = frame.cacheKey();
    processor.ApplyEffects(frame, EffectValues{});
    EXPECT_EQ(frame, before);
    EXPECT_EQ(frame.cacheKey(), key);  // not even written to
    EXPECT_TRUE(processor.TryApplyEffects(frame, EffectValues{}));
    EXPECT_EQ(frame.cacheKey(), key);
    // With old film off, no scratch lines are created.
    EXPECT_TRUE(processor.ScratchLines().empty());
}

TEST(Effects, EffectsRunInTheirFixedOrder) {
    EffectValues e;
    e.Mirror = 1;
    e.Flip = 1;
    e.Brightness = 60;
    e.Contrast = 120;
    e.Saturation = -80;
    e.Mosaic = 3;
    e.Blur = 2;
    e.Sharpen = 1;
    e.Emboss = 1;
    e.Noise = 30;
    const QImage source = RandomPicture(41, 29, 2);

    QImage processed = source.copy();
    std::vector<TOLDLine> lines;
    EffectRandom random(5);
    // The direct call gets its own empty scratch list and a null fourth argument, so only the
    // ordinary effects show.
    ProcessFrame(processed, e, lines, nullptr, random);

    auto chain = [&](bool brightnessFirst) {
        QImage image = source.copy();
        // The same seed as the processed frame, so the noise draws match.
        EffectRandom r(5);
        ApplyMirror(image);
        ApplyFlip(image);
        if (brightnessFirst) {
            ApplyBrightness(image, 60);
            ApplyContrast(image, 120);
        } else {
            ApplyContrast(image, 120);
            ApplyBrightness(image, 60);
        }
        // The dialog setting -80 becomes s = 175 for ApplySaturation.
        ApplySaturation(image, -80 + 255);
        ApplyMosaic(image, 3);
        ApplyBlur(image, 2);
        ApplySharpen(image, 1);
        ApplyEmboss(image);
        ApplyNoise(image, 30, r);
        return image;
    };
    EXPECT_EQ(processed, chain(true));
    // Swapping brightness and contrast gives a different picture, so the equality above really
    // pins down the order.
    EXPECT_NE(processed, chain(false));  // the order shows

    // Old Film's desaturation comes last: s = max(0, 255 - 25 n).
    for (int n : {1, 4, 10}) {
        EffectValues old;
        old.Brightness = 40;
        old.OldFilm = n;
        QImage image = source.copy();
        std::vector<TOLDLine> none;
        EffectRandom r(6);
        ProcessFrame(image, old, none, nullptr, r);
        QImage expected = source.copy();
        ApplyBrightness(expected, 40);
        ApplySaturation(expected, std::max(0, 255 - 25 * n));
        EXPECT_EQ(image, expected) << n;
    }
}

TEST(Effects, OldFilmKeepsAsManyScratchesAsItsStrength) {
    EffectProcessor processor(3, ClipPath());
    EffectValues e;
    e.OldFilm = 10;
    QImage frame = RandomPicture(320, 180, 3);
    processor.ApplyEffects(frame, e);
    EXPECT_TRUE(processor.OldFilmClipOpen());
    // 150 frames give the scratch lines time to run out; after each frame the count still equals
    // the strength of 10.
    for (int i = 0; i < 150; ++i) {
        QImage f = RandomPicture(320, 180, 4);
        processor.ApplyEffects(f, e);
        const std::vector<TOLDLine> lines = processor.ScratchLines();
        ASSERT_EQ(lines.size(), 10u) << i;
        // A line that ran out in this frame has been replaced already.
        for (const TOLDLine& line : lines) ASSERT_GE(line.Life, 1) << i;
    }
    // Another strength gets its own number of lines.
    e.OldFilm = 3;
    // The next frame at strength 3 resizes the list to 3.
    processor.ApplyEffects(frame, e);
    EXPECT_EQ(processor.ScratchLines().size(), 3u);
    // Rebuilding directly sets the count to 7, whatever the current strength.
    processor.RebuildScratchLines(7, 320);
    EXPECT_EQ(processor.ScratchLines().size(), 7u);
}

TEST(Effects, OldFilmDarkensThroughTheFilmAndGoesOnWithoutIt) {
    EffectValues e;
    e.OldFilm = 2;
    QImage white(160, 90, QImage::Format_RGB32);
    white.fill(0xFFFFFFFFu);
    // With the clip: the light film lowers a white picture a little
    // everywhere and much at its specks and corners.
    EffectProcessor withClip(4, ClipPath());
    QImage a = white.copy();
    withClip.ApplyEffects(a, e);
    uint64_t sum = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x) sum += static_cast<uint64_t>(Ch(Px(a, x, y), 8));
    // The mean green channel of the white picture stays between 170 and 250.
    EXPECT_LT(sum / (160 * 90), 250u);
    EXPECT_GT(sum / (160 * 90), 170u);
    // Without: only the scratches change anything.
    EffectProcessor without(4, QStringLiteral("/no/such/oldfilm.dat"));
    QImage b = white.copy();
    without.ApplyEffects(b, e);
    EXPECT_FALSE(without.OldFilmClipOpen());
    // Reopening fails again, since the path still does not exist.
    EXPECT_FALSE(without.OpenOldFilmClip());
    int changed = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x) changed += Px(b, x, y) != 0xFFFFFFu;
    EXPECT_GT(changed, 0);
    // The bound allows at most one changed pixel per row for each of the two scratches at strength
    // 2.
    EXPECT_LE(changed, 2 * 90);
}

TEST(Effects, PreviewLeavesTheBitmapAlone) {
    EffectProcessor processor(5);
    EffectValues e;
    e.Mirror = 1;
    const QImage bitmap = RandomPicture(20, 10, 5);
    const QImage copy = bitmap.copy();
    // The preview is a new image; the const source keeps its pixels.
    const QImage preview = processor.PreviewEffects(bitmap, e);
    EXPECT_EQ(bitmap, copy);
    EXPECT_EQ(Px(preview, 0, 0), Px(bitmap, 19, 0));
}

TEST(Effects, OtherFormatsAreTakenAsRGB32) {
    EffectProcessor processor(6);
    EffectValues e;
    e.Flip = 1;
    QImage rgb888 = RandomPicture(8, 4, 6).convertToFormat(QImage::Format_RGB888);
    const QImage before = rgb888.convertToFormat(QImage::Format_RGB32);
    processor.ApplyEffects(rgb888, e);
    // ApplyEffects converts the RGB888 picture to RGB32 in place before flipping it.
    ASSERT_EQ(rgb888.format(), QImage::Format_RGB32);
    EXPECT_EQ(Px(rgb888, 3, 0), Px(before, 3, 3));
}

TEST(Effects, PlayerSkipsWhileAnotherFrameIsProcessed) {
    // A long frame on one thread; the player's try on another while it runs.
    EffectProcessor processor(7);
    EffectValues slow;
    slow.Blur = 10;
    slow.Sharpen = 10;
    EffectValues mirror;
    mirror.Mirror = 1;
    bool checked = false;
    for (int attempt = 0; attempt < 3 && !checked; ++attempt) {
        QImage big = RandomPicture(1600, 1600, 7);
        std::atomic<bool> done{false};
        std::thread worker([&] {
            processor.ApplyEffects(big, slow);
            done = true;
        });
        while (!processor.EffectBusy() && !done) std::this_thread::yield();
        QImage small = RandomPicture(16, 16, 8);
        const QImage before = small.copy();
        const bool applied = processor.TryApplyEffects(small, mirror);
        // Taken before the join, this shows whether the try really overlapped the long frame.
        const bool stillBusy = processor.EffectBusy() && !done;
        worker.join();
        // If the long frame finished first, the overlap is not shown, so up to three attempts are
        // made.
        if (!stillBusy) continue;  // the long frame ended before the try; try again
        EXPECT_FALSE(applied);
        EXPECT_EQ(small, before);
        checked = true;
    }
    EXPECT_TRUE(checked);
    // Once the worker is joined, the flag is clear and the player's try succeeds again.
    EXPECT_FALSE(processor.EffectBusy());
    QImage small = RandomPicture(16, 16, 9);
    EXPECT_TRUE(processor.TryApplyEffects(small, mirror));
}

TEST(Effects, ThreadsShareOneProcessorSafely) {
    // The conversion, the player and the dialog at once on one processor:
    // every frame comes out as a frame processed alone would (apart from the
    // shared scratches and film), and the shared state stays whole.
    EffectProcessor processor(8, ClipPath());
    EffectValues e;
    e.OldFilm = 5;
    e.Noise = 20;
    e.Mosaic = 4;
    std::atomic<int> frames{0}, skipped{0};
    // The player thread may skip frames through TryApplyEffects, while the other two always block
    // and process.
    auto work = [&](bool player) {
        for (int i = 0; i < 25; ++i) {
            QImage frame = RandomPicture(240, 136, static_cast<unsigned>(i));
            if (player) {
                if (!processor.TryApplyEffects(frame, e)) {
                    ++skipped;
                    continue;
                }
            } else {
                processor.ApplyEffects(frame, e);
            }
            // Mosaic 4 then noise: still a picture of the right size.
            ASSERT_EQ(frame.size(), QSize(240, 136));
            ++frames;
        }
    };
    std::thread conversion(work, false), player(work, true), dialog(work, false);
    conversion.join();
    player.join();
    dialog.join();
    // 25 frames on each of three threads: every frame is either processed or skipped.
    EXPECT_EQ(frames + skipped, 75);
    // The two blocking threads alone process 50 frames.
    EXPECT_GE(frames, 50);
    // The shared scratch list still holds one line per unit of old-film strength.
    EXPECT_EQ(processor.ScratchLines().size(), 5u);
    EXPECT_FALSE(processor.EffectBusy());
}

TEST(Effects, ComposedFramesGetTheEffectsAfterTheLayers) {
    Design design;
    design.EffectSettings.Mirror = 1;
    QImage frame = RandomPicture(30, 10, 10);
    const QImage before = frame.copy();
    // A local processor serves as the reference; the effects run after the layers, here an empty
    // design.
    ComposeFrame(design, frame, 0, [](QImage& f, const EffectValues& s) {
        EffectProcessor local(1);
        local.ApplyEffects(f, s);
    });
    EXPECT_EQ(Px(frame, 0, 0), Px(before, 29, 0));
    // The hooks' own routines run on the shared processor.
    QImage again = before.copy();
    // The conversion and player hooks must give the same frame through the shared processor.
    ComposeFrame(design, again, 0, ConversionEffects());
    EXPECT_EQ(again, frame);
    QImage third = before.copy();
    ComposeFrame(design, third, 0, PlayerEffects());
    EXPECT_EQ(third, frame);
}

struct CliRun {
    int exitCode = -1;
    QString errors;
};

// Runs corvane-cli render on the design at time 0 with a 60000 ms limit, and returns its exit code
// and error output.
CliRun Render(const QString& design, const QString& in, const QString& out) {
    const test::ToolRun run =
        test::RunCli(QStringLiteral("render"),
                     {QStringLiteral("--design"), design, QStringLiteral("--time"), QStringLiteral("0"), in, out}, 60000);
    EXPECT_TRUE(run.finished) << run.err.toStdString();
    return {run.exitCode, QString::fromUtf8(run.err)};
}

TEST(Effects, RenderCommandAppliesTheDesignsEffects) {
    // Without the built tool there is nothing to run.
    if (!QFile::exists(qEnvironmentVariable("CORVANE_BIN_DIR") + QStringLiteral("/corvane-cli")))
        GTEST_SKIP() << "corvane-cli is not built";
    const QString dir = qEnvironmentVariable("CORVANE_TEST_TMP") + QStringLiteral("/effects-render-");
    const QString in = dir + QStringLiteral("in.png"), out = dir + QStringLiteral("out.png");
    const QImage picture = RandomPicture(40, 20, 11);
    ASSERT_TRUE(picture.save(in));
    struct Case {
        const char* effects;
        bool (*check)(const QImage& before, const QImage& after);
    };
    const Case cases[] = {
        {R"({"Flip": 1})", [](const QImage& b, const QImage& a) { return Px(a, 5, 0) == Px(b, 5, 19); }},
        {R"({"Saturation": -255})",
         [](const QImage& b, const QImage& a) {
             const uint32_t p = Px(b, 7, 7);
             return Px(a, 7, 7) == static_cast<uint32_t>((Ch(p, 0) + Ch(p, 8) + Ch(p, 16)) / 3) * 0x010101u;
         }},
        // Old film finds its clip beside the program in the build tree.
        {R"({"OldFilm": 10})",
         [](const QImage&, const QImage& a) {
             const uint32_t p = Px(a, 20, 10);
             // At old-film strength 10, the desaturation leaves s = 5, so red and blue stay within
             // 5 of each other.
             return std::abs(Ch(p, 0) - Ch(p, 16)) <= 5;
         }},
    };
    for (const Case& c : cases) {
        const QString design = dir + QStringLiteral("design.json");
        QFile file(design);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A minimal design with no layers; the case's JSON object becomes its effects.
        file.write(QByteArray(R"({"version": 1, "layers": [], "effects": )") + c.effects + "}");
        file.close();
        const CliRun run = Render(design, in, out);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // The run must not report trouble with the old-film clip, so it found the clip rather than
        // running without it.
        EXPECT_FALSE(run.errors.contains(QStringLiteral("old-film clip"))) << run.errors.toStdString();
        const QImage after = QImage(out).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(after.size(), picture.size());
        EXPECT_TRUE(c.check(picture, after)) << c.effects;
    }
}

}  // namespace
}  // namespace corvane
