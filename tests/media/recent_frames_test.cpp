// RecentFrames and the reader that fills it, on the long-GOP fixture:
// what is kept must be the exact frame of a straight decode, the store must
// stay within its byte limit, and sources without a stretch of video keep
// nothing wrong.
#include "fixtures/media_fixtures.h"
#include "media/ff_decoder.h"
#include "media/recent_frame_filler.h"
#include "media/recent_frames.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace corvane {
namespace {

using test::Fixture;

struct Decoded {
    std::int64_t position;
    QImage image;
};

// Every frame of the file, each also kept in `kept`.
std::vector<Decoded> DecodeAndKeep(const QString& path, RecentFrames& kept) {
    FFDecoder d;
    d.Open(path);
    std::vector<Decoded> frames;
    while (d.DecodeNextVideoFrame()) {
        frames.push_back({d.FramePosition(), d.CopyFrameImage()});
        d.KeepFrameIn(kept);
    }
    return frames;
}

std::size_t OnShowAt(const std::vector<Decoded>& frames, std::int64_t t) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].position <= t) at = i;
    return at;
}

// Mean difference per channel of two pictures of one size.
double Difference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(ra[x]) - qRed(rb[x])) + std::abs(qGreen(ra[x]) - qGreen(rb[x])) +
                   std::abs(qBlue(ra[x]) - qBlue(rb[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

void Fill(RecentFrameFiller& filler) {
    for (int i = 0; i < 10000 && filler.Step(std::chrono::milliseconds(50)); ++i) {
    }
    ASSERT_FALSE(filler.Busy());
}

// After a visit the stretch from ten seconds before it (no earlier than the
// file's start) to a second after it is kept, across the key frame the
// visit's own GOP starts at; each kept frame is the one a straight decode
// shows at that time.
TEST(RecentFrames, AVisitKeepsTheExactFramesAroundIt) {
    const QString path = Fixture(QStringLiteral("long_gop.mp4"));
    RecentFrames straightKept;
    const std::vector<Decoded> frames = DecodeAndKeep(path, straightKept);
    ASSERT_GT(frames.size(), 140u);
    const std::int64_t step = frames[1].position - frames[0].position;
    const QSize size = frames[0].image.size();
    const std::int64_t key = 4'000'000;  // the fixture's second key frame

    struct Case {
        const char* what;
        std::int64_t visit;
        std::vector<std::int64_t> kept;
        std::vector<std::int64_t> notKept;
    };
    const Case cases[] = {
        {"just before the second key frame", key - 1, {0, step / 2, key / 2, key - 1, key, key + 900'000},
         {key + RecentFrameFiller::kLookAheadUs + step}},
        {"half a second after it: two passes", key + 500'000, {0, 3 * step + 1, key - 1, key, key + 1'400'000},
         {key + 1'500'000 + step}},
        {"the last frame", frames.back().position, {step, key - step, key, frames.back().position + step / 2},
         {frames.back().position + 2 * step}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecentFrames kept;
        RecentFrameFiller filler(kept);
        ASSERT_TRUE(filler.Open(path));
        filler.Visit(c.visit);
        EXPECT_TRUE(filler.Busy());
        Fill(filler);
        for (const std::int64_t t : c.kept) {
            SCOPED_TRACE(t);
            const std::size_t want = OnShowAt(frames, t);
            const RecentFrames::Found found = kept.At(t, size);
            ASSERT_FALSE(found.picture.isNull());
            EXPECT_EQ(found.startUs, frames[want].position);
            EXPECT_EQ(found.picture.size(), size);
            // The same small copy as keeping the straight decode's frame.
            EXPECT_TRUE(found.picture == straightKept.At(t, size).picture);
            // And not the copy of a neighbour.
            for (const std::size_t other : {want - 1, want + 1}) {
                if (other >= frames.size()) continue;
                EXPECT_FALSE(found.picture == straightKept.At(frames[other].position, size).picture) << other;
            }
        }
        for (const std::int64_t t : c.notKept) {
            SCOPED_TRACE(t);
            EXPECT_FALSE(kept.Covers(t));
            EXPECT_TRUE(kept.At(t, size).picture.isNull());
        }
        // A second visit inside the kept stretch has nothing left to do.
        filler.Visit(c.visit - step);
        EXPECT_FALSE(filler.Busy());
    }
}

// The store never holds more than its limit: the frames used least lately
// go first, and a frame looked at stays.
TEST(RecentFrames, StaysWithinItsLimitAndDropsTheLeastUsedFirst) {
    const QString path = Fixture(QStringLiteral("long_gop.mp4"));
    RecentFrames probe;
    FFDecoder d;
    d.Open(path);
    ASSERT_TRUE(d.DecodeNextVideoFrame());
    d.KeepFrameIn(probe);
    const std::size_t one = probe.Bytes();
    ASSERT_GT(one, 0u);
    // Under half of a 32-bit picture of the kept size (the 4:3 fixture
    // fills the whole 481 x 361).
    EXPECT_LE(one, static_cast<std::size_t>(481 * 361 * 4 / 2));

    constexpr std::size_t kRoom = 10;
    RecentFrames kept(RecentFrames::kDefaultKeepSize, kRoom * one);
    d.Seek(0);
    std::vector<std::int64_t> times;
    std::int64_t looked = -1;
    while (times.size() < 30 && d.DecodeNextVideoFrame()) {
        times.push_back(d.FramePosition());
        d.KeepFrameIn(kept);
        EXPECT_LE(kept.Bytes(), kRoom * one);
        EXPECT_LE(kept.Count(), kRoom);
        // Frame 2 is looked at again and again while the others come.
        if (times.size() > 2 && times.size() % 4 == 0) {
            looked = times[2];
            EXPECT_FALSE(kept.At(looked, QSize(64, 36)).picture.isNull());
        }
    }
    ASSERT_EQ(times.size(), 30u);
    EXPECT_EQ(kept.Count(), kRoom);
    EXPECT_TRUE(kept.Covers(looked));
    EXPECT_FALSE(kept.Covers(times[0]));
    EXPECT_FALSE(kept.Covers(times[3]));
    for (std::size_t i = times.size() - (kRoom - 1); i < times.size(); ++i) EXPECT_TRUE(kept.Covers(times[i])) << i;
    // Another keep size drops what was kept at the old one.
    kept.SetKeepSize(QSize(320, 180));
    EXPECT_EQ(kept.Count(), 0u);
    EXPECT_EQ(kept.Bytes(), 0u);
}

// Sources without a stretch of video: a file with sound only keeps nothing;
// a still picture keeps its one frame for its one frame's time.
TEST(RecentFrames, SourcesWithoutAStretchOfVideo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString still = dir.filePath(QStringLiteral("still.png"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 40));
    ASSERT_TRUE(picture.save(still));

    RecentFrames kept;
    RecentFrameFiller filler(kept);
    EXPECT_FALSE(filler.Open(Fixture(QStringLiteral("audio_only.mp4"))));
    filler.Visit(500'000);
    EXPECT_FALSE(filler.Busy());
    EXPECT_FALSE(filler.Step(std::chrono::milliseconds(50)));
    EXPECT_EQ(kept.Count(), 0u);

    ASSERT_TRUE(filler.Open(still));
    filler.Visit(0);
    Fill(filler);
    EXPECT_EQ(kept.Count(), 1u);
    const RecentFrames::Found found = kept.At(0, QSize(64, 48));
    ASSERT_FALSE(found.picture.isNull());
    EXPECT_EQ(found.startUs, 0);
    EXPECT_LT(Difference(found.picture, picture), 3.0);
    EXPECT_FALSE(kept.Covers(2'000'000));
}

}  // namespace
}  // namespace corvane
