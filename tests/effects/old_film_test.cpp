// The old-film look: scratch lines, speckle, the film clip and its resize.
#include "effects/old_film.h"

#include "effect_test_util.h"
#include "layers/pixel_ops.h"

#include <gtest/gtest.h>

#include <QFile>

#include <set>

namespace corvane {
namespace {

using test::Ch;
using test::Px;
using test::RandomPicture;

// The clip is read from the source tree named by the CORVANE_SOURCE_DIR environment variable, so
// tests that use it depend on how the run is launched.
QString ClipPath() { return qEnvironmentVariable("CORVANE_SOURCE_DIR") + QStringLiteral("/data/oldfilm.dat"); }

// Makes an opaque RGB32 picture of one colour; the alpha byte is forced to 0xFF, so only the rgb
// argument differs between calls.
QImage Flat(int width, int height, uint32_t rgb) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFF000000u | rgb);
    return image;
}

TEST(OldFilm, ScratchLineDrawsAtItsRoundedColumnThenDrifts) {
    struct Case {
        double x;
        int column;  // -1: outside the picture
    };
    // The expected columns follow rounding of halves to the even number: 2.5 gives 2, 3.5 gives 4,
    // and 9.5 gives 10, which is past the last column of a 10-wide picture, just as -0.6 rounding
    // to -1 is before the first.
    for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{4.4, 4}, Case{0, 0}, Case{9.49, 9}, Case{-0.6, -1},
                          Case{9.5, -1}}) {
        QImage image = Flat(10, 4, 0xFFFFFF);
        TOLDLine line;
        line.X = c.x;
        line.Drift = -0.4;
        line.Life = 2;
        line.Color = 0x0000FF;  // red, 0x00BBGGRR
        line.Draw(image);
        // The line colour keeps red in its low byte, so a red line reads back as 0xFF0000 in the
        // picture; every other pixel must stay white.
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 4; ++y)
                ASSERT_EQ(Px(image, x, y), x == c.column ? 0xFF0000u : 0xFFFFFFu) << c.x << " at " << x;
        // One Draw moves X by Drift (2.5 becomes 2.1) and spends one frame of Life; Finished turns
        // true only on the Draw that brings Life to 0.
        EXPECT_DOUBLE_EQ(line.X, c.x - 0.4);
        EXPECT_EQ(line.Life, 1);
        EXPECT_FALSE(line.Finished);
        line.Draw(image);
        EXPECT_EQ(line.Life, 0);
        EXPECT_TRUE(line.Finished);
    }
}

TEST(OldFilm, NewScratchLinesTakeEveryValueOfTheirRanges) {
    EffectRandom random(11);
    std::set<int> columns, drifts, lives;
    // 5000 draws on a 16-column picture are expected to reach every whole column 0 to 15, every
    // drift step and every life from 10 to 99.
    for (int i = 0; i < 5000; ++i) {
        const TOLDLine line = TOLDLine::Random(random, 16);
        ASSERT_GE(line.X, 0);
        ASSERT_LE(line.X, 15);
        ASSERT_EQ(line.X, static_cast<int>(line.X));
        columns.insert(static_cast<int>(line.X));
        // Scaling the drift by 5 and rounding sorts it into steps of 0.2, so the ten buckets -5 to
        // 4 stand for drifts from -1.0 to 0.8.
        drifts.insert(static_cast<int>(std::lround(line.Drift * 5)));
        lives.insert(line.Life);
        // Every new line must start black and unfinished.
        ASSERT_EQ(line.Color, 0);
        ASSERT_FALSE(line.Finished);
    }
    EXPECT_EQ(columns.size(), 16u);
    EXPECT_EQ(*drifts.begin(), -5);  // -1.0
    EXPECT_EQ(*drifts.rbegin(), 4);  // 0.8
    EXPECT_EQ(drifts.size(), 10u);
    EXPECT_EQ(*lives.begin(), 10);
    EXPECT_EQ(*lives.rbegin(), 99);
    EXPECT_EQ(lives.size(), 90u);
}

TEST(OldFilm, ScratchesBreakIntoSpeckleAndTheRestStays) {
    // Without the clip: black scratches on white, each byte of them put
    // back with the chance of 1 - (1 - 1/(3WH))^(WH), about 28.3 %.
    const int W = 200, H = 3000;
    QImage image = Flat(W, H, 0xFFFFFF);
    EffectRandom random(12);
    std::vector<TOLDLine> lines;
    // Each of these columns is 10 more than a multiple of 40, which is what the onScratch check
    // below picks out.
    for (int x : {10, 50, 90, 130, 170}) {
        TOLDLine line;
        line.X = x;
        line.Life = 50;
        lines.push_back(line);
    }
    // With no clip, only the scratch lines and their speckle touch the picture.
    ApplyOldFilmOverlay(image, lines, nullptr, random);
    int restored = 0, scratched = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t p = Px(image, x, y);
            const bool onScratch = x % 40 == 10;
            if (!onScratch) {
                ASSERT_EQ(p, 0xFFFFFFu) << x << "," << y;
                continue;
            }
            // The blue, green and red bytes on a scratch column are counted one by one, and each
            // must be either fully black or put back to white.
            for (int shift : {0, 8, 16}) {
                const int c = Ch(p, shift);
                ASSERT_TRUE(c == 0 || c == 255);
                (c == 255 ? restored : scratched) += 1;
            }
        }
    const double fraction = static_cast<double>(restored) / (restored + scratched);
    // With W times H at 600000, the chance from the comment above is close to 1 - e^(-1/3), about
    // 0.2835; the 0.01 tolerance leaves room for the random draws.
    EXPECT_NEAR(fraction, 0.2835, 0.01);
    // Every line moved on by its drift and lost a frame of life.
    for (const TOLDLine& line : lines) EXPECT_EQ(line.Life, 49);
}

TEST(OldFilm, FinishedLinesAreReplacedAtTheEndOfTheList) {
    QImage image = Flat(100, 10, 0xFFFFFF);
    EffectRandom random(13);
    std::vector<TOLDLine> lines(3);
    for (int i = 0; i < 3; ++i) {
        lines[static_cast<size_t>(i)].X = 10.0 * (i + 1);
        lines[static_cast<size_t>(i)].Life = i == 1 ? 1 : 20;  // the middle one ends now
    }
    ApplyOldFilmOverlay(image, lines, nullptr, random);
    // The finished middle line is taken out and one new random line goes on the end, so the count
    // stays three and the survivors keep their order.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].X, 10);
    EXPECT_EQ(lines[1].X, 30);  // the third moved up
    // A new line's life comes from the 10 to 99 range checked above.
    EXPECT_GE(lines[2].Life, 10);  // a new one at the end
    EXPECT_FALSE(lines[2].Finished);
}

TEST(OldFilm, FilmFrameResizesLikeTheSmoothResize) {
    struct Case {
        int sw, sh, w, h;
    };
    for (const Case& c : {Case{48, 27, 192, 108}, Case{48, 27, 50, 31}, Case{100, 80, 37, 23}, Case{5, 5, 5, 5},
                          Case{1, 6, 4, 4}, Case{30, 20, 300, 20}}) {
        const QImage source = RandomPicture(c.sw, c.sh, static_cast<unsigned>(c.sw + c.w));
        std::vector<uint32_t> film;
        ResizeFilmFrame(source, c.w, c.h, film);
        ASSERT_EQ(film.size(), static_cast<size_t>(c.w * c.h));
        // At the same size the film is compared with the source itself, otherwise with
        // SmoothResize; only the low 24 bits are compared, so alpha may differ.
        const MaskedPicture reference = (c.sw == c.w && c.sh == c.h)
                                            ? MaskedPicture::FromImages(source, QImage())
                                            : SmoothResize(MaskedPicture::FromImages(source, QImage()), c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(film[static_cast<size_t>(y * c.w + x)] & 0xFFFFFFu, reference.pixel(x, y) & 0xFFFFFFu)
                    << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h << " at " << x << "," << y;
    }
}

TEST(OldFilm, TheClipLoopsTwoFramesAtATime) {
    ASSERT_TRUE(QFile::exists(ClipPath())) << ClipPath().toStdString();
    OldFilmClip clip;
    ASSERT_TRUE(clip.Open(ClipPath()));
    // Four seconds at 25 frames: 50 steps of two frames go round once.
    std::vector<std::vector<uint32_t>> firstRound;
    // Sixty steps are taken so that steps 50 to 59 can be checked against the first ten.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(clip.Advance(96, 54)) << i;
        ASSERT_EQ(clip.Film().size(), 96u * 54u);
        if (i < 50) firstRound.push_back(clip.Film());
        if (i >= 50) {
            // Step i from 50 on must repeat step i - 50, so the clip wraps after exactly 50 steps.
            EXPECT_EQ(clip.Film(), firstRound[static_cast<size_t>(i - 50)]) << i;
        }
    }
    // Neighbouring steps differ, so the film moves rather than holding one still frame.
    EXPECT_NE(firstRound[0], firstRound[1]);
    // Mostly light film: the picture is multiplied by it.
    uint64_t sum = 0;
    // The green byte of the first step is averaged; a mean above 180 of 255 means the film mostly
    // keeps the picture bright.
    for (uint32_t p : firstRound[0]) sum += static_cast<uint64_t>(Ch(p, 8));
    EXPECT_GT(sum / firstRound[0].size(), 180u);
    // Rewind brings the next Advance back to the first step of the loop.
    clip.Rewind();
    ASSERT_TRUE(clip.Advance(96, 54));
    EXPECT_EQ(clip.Film(), firstRound[0]);
}

TEST(OldFilm, MissingOrBrokenClipsDoNotOpen) {
    OldFilmClip clip;
    // A path that does not exist fails, leaves the clip closed, and Advance on a closed clip fails
    // too.
    EXPECT_FALSE(clip.Open(QStringLiteral("/no/such/oldfilm.dat")));
    EXPECT_FALSE(clip.IsOpen());
    EXPECT_FALSE(clip.Advance(10, 10));
    // 4096 bytes of 'x' in the test temporary folder make a file that exists but cannot be read as
    // a clip.
    const QString junk = qEnvironmentVariable("CORVANE_TEST_TMP") + QStringLiteral("/junk-oldfilm.dat");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_FALSE(clip.Open(junk));
    // The overlay then goes without the film.
    QImage image = Flat(20, 4, 0x808080);
    std::vector<TOLDLine> none;
    EffectRandom random(1);
    // With no lines and a clip that failed to open, the overlay must leave the grey picture
    // exactly as it was.
    ApplyOldFilmOverlay(image, none, &clip, random);
    EXPECT_EQ(image, Flat(20, 4, 0x808080));
}

}  // namespace
}  // namespace corvane
