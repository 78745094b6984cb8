// FFPlayer playing generated media with SDL's dummy sound driver (or no
// sound device at all), checked through its events, its hook and its sink.
#include "fixtures/media_fixtures.h"
#include "media/ff_decoder.h"
#include "media/ff_player.h"
#include "media/player_picture.h"
#include "media/player_session.h"
#include "media/player_sound.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane {
namespace {

using test::Fixture;

// What the player told the main thread.
struct Events {
    std::vector<PlayState> states;
    std::vector<std::int64_t> durations;
    std::vector<std::int64_t> positions;

    explicit Events(FFPlayer& player) {
        QObject::connect(&player, &FFPlayer::State, [this](PlayState s) { states.push_back(s); });
        QObject::connect(&player, &FFPlayer::FileOpen, [this](std::int64_t d) { durations.push_back(d); });
        QObject::connect(&player, &FFPlayer::Position, [this](std::int64_t p) { positions.push_back(p); });
    }
    bool Has(PlayState s) const { return std::find(states.begin(), states.end(), s) != states.end(); }
    bool WaitFor(PlayState s, int ms = 15000) const {
        return QTest::qWaitFor([&] { return Has(s); }, ms);
    }
};

// The hook's view: every call's time and frame shape.
struct HookLog {
    struct Call {
        std::int64_t pts;
        QSize size;
        QImage::Format format;
    };
    mutable std::mutex mutex;
    std::vector<Call> calls;

    PlayerHookFunction Hook() {
        return [this](QImage& frame, std::int64_t pts) {
            const std::lock_guard lock(mutex);
            calls.push_back({pts, frame.size(), frame.format()});
        };
    }
    std::vector<Call> Calls() const {
        const std::lock_guard lock(mutex);
        return calls;
    }
    std::size_t Count() const {
        const std::lock_guard lock(mutex);
        return calls.size();
    }
    void Clear() {
        const std::lock_guard lock(mutex);
        calls.clear();
    }
};

// The display: keeps the pictures' sizes and the newest picture.
class TestSink : public PlayerFrameSink {
public:
    void Present(const QImage& picture) override {
        const std::lock_guard lock(mutex_);
        ++presented_;
        last_ = picture;
        if (closed_) ++afterClear_;
    }
    void Clear() override {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    void Reopen() {
        const std::lock_guard lock(mutex_);
        closed_ = false;
    }
    QImage Last() const {
        const std::lock_guard lock(mutex_);
        return last_;
    }
    int Presented() const {
        const std::lock_guard lock(mutex_);
        return presented_;
    }
    int PresentedAfterClear() const {
        const std::lock_guard lock(mutex_);
        return afterClear_;
    }

private:
    mutable std::mutex mutex_;
    QImage last_;
    int presented_ = 0;
    int afterClear_ = 0;
    bool closed_ = false;
};

// Opens the file with the hook, lets it play three frames and pauses, as a
// user does before seeking.
void OpenAndPause(FFPlayer& player, HookLog& hook, TestSink& sink, const QString& file) {
    player.SetVideoHook(hook.Hook());
    ASSERT_TRUE(player.Open(file, &sink, QSize(400, 300)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hook.Count() >= 3; }, 10000));
    player.Pause();
    QTest::qWait(200);
}

// Frame times and key frame times of the video stream, from ffprobe.
struct FrameTimes {
    std::vector<std::int64_t> all;
    std::vector<std::int64_t> keys;
};

FrameTimes ProbeFrameTimes(const QString& path) {
    const test::ToolRun run = test::RunTool(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
         QStringLiteral("-show_entries"), QStringLiteral("frame=best_effort_timestamp_time,key_frame"),
         QStringLiteral("-print_format"), QStringLiteral("json"), path},
        60000);
    // Our times count from the container's start.
    const std::int64_t start = std::max<std::int64_t>(
        test::ProbeMicroseconds(test::FFprobe(path).value(QStringLiteral("format")).toObject(), "start_time"), 0);
    FrameTimes times;
    const QJsonArray frames =
        QJsonDocument::fromJson(run.out).object().value(QStringLiteral("frames")).toArray();
    for (const QJsonValue& f : frames) {
        const std::int64_t t = test::ProbeMicroseconds(f.toObject(), "best_effort_timestamp_time") - start;
        times.all.push_back(t);
        if (f.toObject().value(QStringLiteral("key_frame")).toInt() == 1) times.keys.push_back(t);
    }
    return times;
}

// In every test the display, the hook and what they use are made before
// the player, so that they outlive its playback.
//
// Every test plays sound through SDL's dummy driver unless it says otherwise.
class FFPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("SDL_AUDIODRIVER", "dummy"); }
    void TearDown() override { qunsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(FFPlayerTest, StatesFollowPlayPauseResumeStopAndPlayAgainFromTheStart) {
    const QString file = Fixture(QStringLiteral("h264_aac.mp4"));
    HookLog hook;
    TestSink sink;
    FFPlayer player;
    Events events(player);
    player.SetVideoHook(hook.Hook());
    EXPECT_TRUE(player.Paused());
    EXPECT_EQ(player.CurrentVideoStream(), -1);
    EXPECT_EQ(player.CurrentAudioStream(), -1);

    ASSERT_TRUE(player.Open(file, &sink, QSize(400, 300)));
    EXPECT_EQ(player.FileName(), file);
    EXPECT_EQ(player.CurrentVideoStream(), 0);
    EXPECT_EQ(player.CurrentAudioStream(), 1);
    EXPECT_FALSE(player.Paused());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hook.Count() >= 5; }, 10000));
    ASSERT_TRUE(events.WaitFor(PlayState::psPlay));
    ASSERT_EQ(events.durations.size(), 1U);
    EXPECT_NEAR(static_cast<double>(events.durations[0]), 2.0e6, 0.1e6);

    player.Pause();
    EXPECT_TRUE(player.Paused());
    ASSERT_TRUE(events.WaitFor(PlayState::psPause));
    QTest::qWait(150);  // a frame already on its way may still land
    const std::size_t pausedAt = hook.Count();
    QTest::qWait(300);
    EXPECT_EQ(hook.Count(), pausedAt) << "frames went on while paused";

    player.Resume();
    EXPECT_FALSE(player.Paused());
    ASSERT_TRUE(events.WaitFor(PlayState::psResume));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hook.Count() > pausedAt + 3; }, 10000));

    player.Stop(true);
    ASSERT_TRUE(events.WaitFor(PlayState::psStop));
    EXPECT_TRUE(player.Paused());
    EXPECT_TRUE(player.FileName().isEmpty());
    EXPECT_EQ(player.CurrentVideoStream(), -1);
    EXPECT_EQ(player.CurrentAudioStream(), -1);
    EXPECT_TRUE(player.CurrentFrame().isNull());

    const std::vector<PlayState> expected{PlayState::psPlay, PlayState::psPause, PlayState::psResume,
                                          PlayState::psStop};
    EXPECT_EQ(events.states, expected);

    hook.Clear();
    sink.Reopen();
    ASSERT_TRUE(player.Open(file, &sink, QSize()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hook.Count() >= 1; }, 10000));
    EXPECT_EQ(hook.Calls().front().pts, 0) << "a new Open starts from the beginning";
    EXPECT_TRUE(events.WaitFor(PlayState::psPlay));
    EXPECT_EQ(std::count(events.states.begin(), events.states.end(), PlayState::psPlay), 2);
}

// FileOpen gives the container's duration, or -1 for a file that does not
// tell it (a bare H.264 stream, which cannot seek either); both play to
// their end, and from their start again after it.
TEST_F(FFPlayerTest, FileOpenGivesTheDurationOrMinusOne) {
    const QString withDuration = Fixture(QStringLiteral("mpeg4_mp3.avi"));
    const std::int64_t probed =
        test::ProbeMicroseconds(test::FFprobe(withDuration).value(QStringLiteral("format")).toObject(), "duration");
    ASSERT_GT(probed, 0);
    const std::pair<QString, std::int64_t> cases[] = {
        {withDuration, probed},
        {Fixture(QStringLiteral("bare.h264")), -1},
    };
    for (const auto& [file, duration] : cases) {
        SCOPED_TRACE(file.toStdString());
        TestSink sink;
        FFPlayer player;
        Events events(player);
        ASSERT_TRUE(player.Open(file, &sink, QSize(400, 300)));
        ASSERT_TRUE(events.WaitFor(PlayState::psEnd));
        ASSERT_EQ(events.durations.size(), 1U);
        EXPECT_EQ(events.durations[0], duration);
        EXPECT_GT(sink.Presented(), 10);
        // Play again after the end: from the start, to the end again.
        const int firstRound = sink.Presented();
        player.Resume();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::count(events.states.begin(), events.states.end(), PlayState::psEnd) == 2; }, 15000));
        EXPECT_GT(sink.Presented(), firstRound + 10);
    }
}

// Every frame of the file either reaches the hook (full size, 32-bit, times
// rising) or is counted as dropped; the display gets the fitted picture.
TEST_F(FFPlayerTest, HookSeesEveryShownFrameFullSizeWithRisingTimes) {
    struct Case {
        const char* file;
        QSize frame;
        QRect picture;  // where the frame lands in the 400 x 300 display
    };
    const Case cases[] = {
        {"h264_aac.mp4", {320, 240}, {0, 0, 400, 300}},
        {"portrait.mp4", {240, 320}, {87, 0, 225, 300}},
        {"mpeg4_silent.mov", {320, 240}, {0, 0, 400, 300}},
        {"mpeg2_mp2.mpg", {352, 288}, {0, 37, 400, 225}},  // 16:9 through its sample aspect
        {"turned_90.mp4", {240, 320}, {87, 0, 225, 300}},  // stored 320x240, shown turned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = Fixture(QString::fromUtf8(c.file));
        const FrameTimes times = ProbeFrameTimes(file);
        const std::size_t frameCount = times.all.size();
        ASSERT_GT(frameCount, 0U);
        HookLog hook;
        TestSink sink;
        FFPlayer player;
        Events events(player);
        player.SetVideoHook(hook.Hook());
        ASSERT_TRUE(player.Open(file, &sink, QSize(400, 300)));
        ASSERT_TRUE(events.WaitFor(PlayState::psEnd));

        const auto calls = hook.Calls();
        const PlayerStatistics stats = player.Statistics();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().pts, times.all.front());
        EXPECT_EQ(static_cast<std::int64_t>(calls.size()), stats.FramesShown);
        EXPECT_EQ(stats.FramesShown + stats.FramesDropped, static_cast<std::int64_t>(frameCount));
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].size, c.frame) << "call " << i;
            EXPECT_EQ(calls[i].format, QImage::Format_RGB32) << "call " << i;
            if (i > 0) {
                EXPECT_GT(calls[i].pts, calls[i - 1].pts) << "call " << i;
            }
        }
        EXPECT_GE(stats.FirstFrameDelayUs, 0);

        const QImage shown = sink.Last();
        ASSERT_EQ(shown.size(), QSize(400, 300));
        const QRect& p = c.picture;
        if (p.x() > 2) {
            EXPECT_EQ(shown.pixel(p.x() - 2, p.center().y()), 0xFF000000u) << "black at the left";
        }
        if (p.y() > 2) {
            EXPECT_EQ(shown.pixel(p.center().x(), p.y() - 2), 0xFF000000u) << "black at the top";
        }
        // The test picture has no black rows at its edges.
        EXPECT_NE(shown.pixel(p.center().x(), p.y() + 2) & 0xFFFFFFu, 0u) << "picture at its top edge";
        EXPECT_NE(shown.pixel(p.x() + 2, p.center().y()) & 0xFFFFFFu, 0u) << "picture at its left edge";
    }
}

TEST_F(FFPlayerTest, CurrentFrameIsTheFullFrameAfterTheHook) {
    TestSink sink;
    std::atomic<std::int64_t> lastHookPts{-1};
    FFPlayer player;
    // The hook paints a red square into the top left corner.
    player.SetVideoHook([&](QImage& frame, std::int64_t pts) {
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) frame.setPixel(x, y, 0xFFFF0000u);
        lastHookPts = pts;
    });
    ASSERT_TRUE(player.Open(Fixture(QStringLiteral("h264_1080p.mp4")), &sink, QSize(400, 300)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastHookPts.load() >= 0 && !player.CurrentFrame().isNull(); }, 10000));
    player.Pause();
    QTest::qWait(200);
    const QImage frame = player.CurrentFrame();
    ASSERT_EQ(frame.size(), QSize(1920, 1080));
    EXPECT_EQ(frame.pixel(10, 10), 0xFFFF0000u);
    EXPECT_NE(frame.pixel(960, 540), 0xFFFF0000u);
    // The display picture is the same frame made smaller: 40 of 1920 pixels
    // are 8 of 400, below the top black band of 37 rows.
    const QImage shown = sink.Last();
    ASSERT_EQ(shown.size(), QSize(400, 300));
    const QRgb corner = shown.pixel(3, 37 + 3);
    EXPECT_GT(qRed(corner), 200);
    EXPECT_LT(qGreen(corner), 40);
    EXPECT_EQ(shown.pixel(3, 20), 0xFF000000u);
}

// A hook slower than the frame rate: late frames are dropped before it and
// counted, the ones it gets still rise in time, and a picture still comes
// several times a second.
TEST_F(FFPlayerTest, LateFramesAreDroppedBeforeTheHook) {
    const QString file = Fixture(QStringLiteral("h264_aac.mp4"));
    const std::size_t frameCount = ProbeFrameTimes(file).all.size();
    HookLog log;
    TestSink sink;
    FFPlayer player;
    Events events(player);
    const PlayerHookFunction record = log.Hook();
    player.SetVideoHook([&](QImage& frame, std::int64_t pts) {
        record(frame, pts);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    });
    ASSERT_TRUE(player.Open(file, &sink, QSize(400, 300)));
    ASSERT_TRUE(events.WaitFor(PlayState::psEnd));
    const PlayerStatistics stats = player.Statistics();
    const auto calls = log.Calls();
    EXPECT_EQ(static_cast<std::int64_t>(calls.size()), stats.FramesShown);
    EXPECT_EQ(stats.FramesShown + stats.FramesDropped, static_cast<std::int64_t>(frameCount));
    EXPECT_GE(stats.FramesDropped, static_cast<std::int64_t>(frameCount) / 3);
    EXPECT_GE(stats.FramesShown, 6);
    for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_GT(calls[i].pts, calls[i - 1].pts);
}

// The display size comes from Open, else from ScreenSize, else it is the
// main window's 400 x 300; AspectRatio, when set, wins over the file's.
TEST_F(FFPlayerTest, DisplaySizeAndAspectRatio) {
    struct Case {
        QSize openSize;
        QSize screenSize;
        float aspect;
        QSize picture;
        QRect frameArea;
    };
    const Case cases[] = {
        {{640, 360}, {400, 300}, 0, {640, 360}, {80, 0, 480, 360}},
        {{}, {200, 100}, 0, {200, 100}, {33, 0, 133, 100}},
        {{}, {0, 0}, 0, {400, 300}, {0, 0, 400, 300}},
        {{400, 300}, {}, 16.0F / 9, {400, 300}, {0, 37, 400, 225}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.openSize.width() << "x" << c.openSize.height() << " screen "
                                        << c.screenSize.width() << "x" << c.screenSize.height() << " " << c.aspect);
        TestSink sink;
        FFPlayer player;
        player.SetScreenSize(c.screenSize);
        player.SetAspectRatio(c.aspect);
        EXPECT_EQ(player.AspectRatio(), c.aspect);
        ASSERT_TRUE(player.Open(Fixture(QStringLiteral("h264_aac.mp4")), &sink, c.openSize));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sink.Presented() >= 2; }, 10000));
        player.Stop(true);
        const QImage shown = sink.Last();
        ASSERT_EQ(shown.size(), c.picture);
        const QRect& a = c.frameArea;
        EXPECT_NE(shown.pixel(a.center()) & 0xFFFFFFu, 0u);
        if (a.y() > 1) {
            EXPECT_EQ(shown.pixel(a.center().x(), a.y() - 2), 0xFF000000u);
        }
        if (a.x() > 1) {
            EXPECT_EQ(shown.pixel(a.x() - 2, a.center().y()), 0xFF000000u);
            EXPECT_EQ(shown.pixel(a.right() + 2, a.center().y()), 0xFF000000u);
        }
    }
}

// Seeks while paused show one frame: the one on show at the target (exact)
// or the key frame at or before it (key frame, as while the knob is dragged).
TEST_F(FFPlayerTest, SeekShowsTheExactFrameOrTheKeyFrameBeforeIt) {
    const QString file = Fixture(QStringLiteral("h264_aac.mp4"));
    const FrameTimes times = ProbeFrameTimes(file);
    ASSERT_GE(times.keys.size(), 2U);
    auto onShow = [&](std::int64_t target, const std::vector<std::int64_t>& list) {
        std::int64_t best = list.front();
        for (std::int64_t t : list)
            if (t <= target) best = t;
        return best;
    };
    struct Case {
        std::int64_t target;
        FFPlayer::SeekMode mode;
    };
    const Case cases[] = {
        {1'030'000, FFPlayer::SeekMode::Exact},   {1'030'000, FFPlayer::SeekMode::KeyFrame},
        {1'000'000, FFPlayer::SeekMode::Exact},   {130'000, FFPlayer::SeekMode::Exact},
        {1'900'000, FFPlayer::SeekMode::KeyFrame}, {0, FFPlayer::SeekMode::Exact},
        {1'990'000, FFPlayer::SeekMode::Exact},   // the last frame covers the end
        {-500, FFPlayer::SeekMode::Exact},
        {1'700'000, FFPlayer::SeekMode::Exact},   // after a run of drag steps below
    };
    HookLog hook;
    TestSink sink;
    FFPlayer player;
    Events events(player);
    ASSERT_NO_FATAL_FAILURE(OpenAndPause(player, hook, sink, file));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        SCOPED_TRACE(c.mode == FFPlayer::SeekMode::Exact ? "exact" : "key frame");
        if (c.target == 1'700'000)
            for (std::int64_t step = 200'000; step < 1'700'000; step += 300'000)
                player.Seek(step, FFPlayer::SeekMode::KeyFrame);
        hook.Clear();
        player.Seek(c.target, c.mode);
        const std::int64_t clamped = std::max<std::int64_t>(c.target, 0);
        const std::int64_t expected =
            onShow(clamped, c.mode == FFPlayer::SeekMode::Exact ? times.all : times.keys);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto calls = hook.Calls();
                return !calls.empty() && calls.back().pts == expected;
            },
            10000));
        QTest::qWait(150);
        const auto calls = hook.Calls();
        EXPECT_EQ(calls.back().pts, expected);
        EXPECT_TRUE(player.Paused());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.positions.empty() && events.positions.back() == expected; },
                                    2000));
    }
    // Playing on from a seek goes on from the frame after it.
    hook.Clear();
    player.Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hook.Count() >= 2; }, 10000));
    EXPECT_GT(hook.Calls().front().pts, 1'700'000);
}

// Every frame of a file from a straight decode, with its picture.
struct Decoded {
    std::int64_t pts;
    QImage image;
};

std::vector<Decoded> DecodeAllFrames(const QString& file) {
    FFDecoder straight;
    straight.Open(file);
    std::vector<Decoded> frames;
    while (straight.DecodeNextVideoFrame()) frames.push_back({straight.FramePosition(), straight.CopyFrameImage()});
    return frames;
}

// The index of the frame on show at `us`.
std::size_t FrameAt(const std::vector<Decoded>& frames, std::int64_t us) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].pts <= us) at = i;
    return at;
}

// On a long GOP with B-frames a knob release decodes the whole way from the
// key frame (skipping what nothing refers to, on several threads): the frame
// shown must be the very picture a straight decode gives at the target,
// whether the knob was dragged there first or not.
TEST_F(FFPlayerTest, ExactSeekOnALongGopShowsTheFrameOfAStraightDecode) {
    const QString file = Fixture(QStringLiteral("long_gop.mp4"));
    const std::vector<Decoded> frames = DecodeAllFrames(file);
    ASSERT_GT(frames.size(), 140u);
    const std::int64_t step = frames[1].pts - frames[0].pts;
    const FrameTimes times = ProbeFrameTimes(file);
    ASSERT_EQ(times.keys.size(), 2u);
    const std::int64_t key = times.keys[1];

    struct Case {
        const char* what;
        std::int64_t target;
        bool draggedFirst;  // key-frame seeks to the target before the release
    };
    const Case cases[] = {
        {"late in the first GOP", key - step - step / 2, true},
        {"just before the second key frame", key - 1, false},
        {"on the second key frame", key, true},
        {"just after the second key frame", key + 1, false},
        {"the last frame", frames.back().pts + step / 2, true},
        {"in the middle of the first GOP", key / 2 + step / 3, false},
    };
    HookLog hook;
    TestSink sink;
    FFPlayer player;
    ASSERT_NO_FATAL_FAILURE(OpenAndPause(player, hook, sink, file));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t want = FrameAt(frames, c.target);
        if (c.draggedFirst)
            for (std::int64_t at = c.target - 3 * step; at <= c.target; at += step)
                player.Seek(at, FFPlayer::SeekMode::KeyFrame);
        hook.Clear();
        player.Seek(c.target, FFPlayer::SeekMode::Exact);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto calls = hook.Calls();
                return !calls.empty() && calls.back().pts == frames[want].pts;
            },
            15000)) << [&] {
            std::string seen;
            for (const auto& call : hook.Calls()) seen += std::to_string(call.pts) + " ";
            return "wanted " + std::to_string(frames[want].pts) + ", the hook saw " + seen;
        }();
        QTest::qWait(100);
        EXPECT_EQ(hook.Calls().back().pts, frames[want].pts);
        EXPECT_TRUE(player.CurrentFrame() == frames[want].image);
        EXPECT_TRUE(player.Paused());
    }
}

// A knob drag step whose key frame is already on show, then the release (as
// a user drags, holds the knob a moment and lets go): where the release
// lands in the step's GOP at or after the step's time it goes on from the
// step's decode instead of seeking again, and either way the frame shown is
// the very picture a straight decode gives at the target.
TEST_F(FFPlayerTest, ReleaseAfterAShownDragStepShowsTheFrameOfAStraightDecode) {
    enum class Goes { On, Again, Either };
    struct Case {
        const char* what;
        const char* file;
        // In frame intervals from the file's second key frame (or, with
        // `fromStart`, from its start); fractions land inside a frame.
        double stepAt;
        double targetAt;
        bool fromStart;
        int holdMs;  // between the step's picture and the release
        Goes goes;
    };
    const Case cases[] = {
        {"just after the key frame", "long_gop.mp4", 1.5, 1.5, false, 0, Goes::On},
        {"in the middle of the GOP", "long_gop.mp4", 50.3, 50.3, true, 0, Goes::On},
        {"in the middle, the knob held still first", "long_gop.mp4", 60.7, 60.7, true, 400, Goes::On},
        {"one frame before the next key frame", "long_gop.mp4", -0.5, -0.5, false, 0, Goes::On},
        {"a little after the step's time", "long_gop.mp4", 25.2, 35.6, true, 200, Goes::On},
        {"before the step's time", "long_gop.mp4", 50.5, 30.5, true, 200, Goes::Again},
        {"in the GOP after the step's", "long_gop.mp4", -10.5, 3.5, false, 0, Goes::Again},
        {"on the step's key frame itself", "long_gop.mp4", 0.25, 0.25, false, 0, Goes::Again},
        {"in the last GOP, the file read to its end while the knob rested", "long_gop.mp4", 20.5, 30.5, false, 600,
         Goes::On},
        {"the last frame", "long_gop.mp4", 49.5, 49.5, false, 0, Goes::Either},
        {"video without sound", "mpeg4_silent.mov", 2.5, 6.5, true, 100, Goes::On},
    };
    QString openFile;
    std::vector<Decoded> frames;
    FrameTimes times;
    std::unique_ptr<HookLog> hook;
    std::unique_ptr<TestSink> sink;
    std::unique_ptr<FFPlayer> player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = Fixture(QString::fromLatin1(c.file));
        if (file != openFile) {
            player.reset();
            hook = std::make_unique<HookLog>();
            sink = std::make_unique<TestSink>();
            player = std::make_unique<FFPlayer>();
            frames = DecodeAllFrames(file);
            times = ProbeFrameTimes(file);
            ASSERT_GT(frames.size(), 40u);
            ASSERT_GE(times.keys.size(), 2u);
            ASSERT_NO_FATAL_FAILURE(OpenAndPause(*player, *hook, *sink, file));
            openFile = file;
        }
        const auto interval = static_cast<double>(frames[1].pts - frames[0].pts);
        const std::int64_t origin = c.fromStart ? frames[0].pts : times.keys[1];
        const std::int64_t stepUs = origin + static_cast<std::int64_t>(c.stepAt * interval);
        const std::int64_t targetUs = origin + static_cast<std::int64_t>(c.targetAt * interval);
        std::int64_t stepKey = times.keys.front();
        for (std::int64_t k : times.keys)
            if (k <= stepUs) stepKey = k;

        hook->Clear();
        player->Seek(stepUs, FFPlayer::SeekMode::KeyFrame);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto calls = hook->Calls();
                return !calls.empty() && calls.back().pts == stepKey;
            },
            15000));
        QTest::qWait(c.holdMs);
        const std::int64_t continuedBefore = player->Statistics().ExactSeeksContinued;
        const std::size_t want = FrameAt(frames, targetUs);
        hook->Clear();
        player->Seek(targetUs, FFPlayer::SeekMode::Exact);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto calls = hook->Calls();
                return !calls.empty() && calls.back().pts == frames[want].pts;
            },
            15000)) << [&] {
            std::string seen;
            for (const auto& call : hook->Calls()) seen += std::to_string(call.pts) + " ";
            return "wanted " + std::to_string(frames[want].pts) + ", the hook saw " + seen;
        }();
        QTest::qWait(100);
        const auto calls = hook->Calls();
        ASSERT_EQ(calls.size(), 1u) << "one picture for the release";
        EXPECT_EQ(calls.back().pts, frames[want].pts);
        EXPECT_TRUE(player->CurrentFrame() == frames[want].image);
        EXPECT_TRUE(player->Paused());
        const std::int64_t continued = player->Statistics().ExactSeeksContinued - continuedBefore;
        if (c.goes != Goes::Either) {
            EXPECT_EQ(continued, c.goes == Goes::On ? 1 : 0) << "1: went on from the drag step's decode";
        }
    }
}

// Played on from a release that went on from its drag step, picture and
// sound start together at the target: the frames follow on from it in
// order, and hardly any is late for the sound. The knob of a playing
// preview resumes play right after the release, before its frame is up.
TEST_F(FFPlayerTest, PlayingOnFromAContinuedReleaseKeepsPictureAndSoundTogether) {
    const QString file = Fixture(QStringLiteral("long_gop.mp4"));
    const std::vector<Decoded> frames = DecodeAllFrames(file);
    ASSERT_GT(frames.size(), 100u);
    for (const bool resumeAtOnce : {false, true}) {
        SCOPED_TRACE(resumeAtOnce ? "resumed with the release" : "resumed after the release's frame");
        HookLog hook;
        TestSink sink;
        FFPlayer player;
        ASSERT_NO_FATAL_FAILURE(OpenAndPause(player, hook, sink, file));
        hook.Clear();
        player.Seek(800'000, FFPlayer::SeekMode::KeyFrame);
        ASSERT_TRUE(QTest::qWaitFor([&] { return hook.Count() >= 1; }, 10000));
        const std::size_t want = FrameAt(frames, 2'610'000);
        hook.Clear();
        const std::int64_t droppedBefore = player.Statistics().FramesDropped;
        player.Seek(2'610'000, FFPlayer::SeekMode::Exact);
        if (!resumeAtOnce) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return hook.Count() >= 1; }, 15000));
            // Nothing else of the drag step played first, so the release surely went on from it.
            EXPECT_EQ(player.Statistics().ExactSeeksContinued, 1);
        }
        player.Resume();
        ASSERT_TRUE(QTest::qWaitFor([&] { return hook.Count() >= 25; }, 10000));
        player.Pause();
        // Resumed at once, a frame of the drag step may be hooked before the
        // release is acted on (never shown); from the release's frame on
        // the frames follow each other.
        const auto calls = hook.Calls();
        const auto release = std::find_if(calls.begin(), calls.end(),
                                          [&](const HookLog::Call& call) { return call.pts == frames[want].pts; });
        ASSERT_NE(release, calls.end());
        EXPECT_LE(release - calls.begin(), resumeAtOnce ? 2 : 0);
        ASSERT_GT(calls.end() - release, 20);
        // Sound off by a part of a second would leave many frames late; a
        // busy machine may make one or two late all the same.
        EXPECT_GT(release[1].pts, frames[want].pts);
        EXPECT_LE(release[1].pts, frames[want + 4].pts) << "playing on starts from the target";
        for (auto it = release + 1; it != calls.end(); ++it) EXPECT_GT(it->pts, it[-1].pts) << it - calls.begin();
        EXPECT_LE(player.Statistics().FramesDropped - droppedBefore, 4);
        EXPECT_LT(std::llabs(player.Statistics().LastAvOffsetUs), 100'000);
    }
}

// Sound alone has no drag step decode to go on from: a release seeks as
// ever and the position lands on the target.
TEST_F(FFPlayerTest, ReleaseOnSoundAloneSeeksAsEver) {
    TestSink sink;
    FFPlayer player;
    Events events(player);
    ASSERT_TRUE(player.Open(Fixture(QStringLiteral("audio_only.mp4")), &sink, QSize(400, 300)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.positions.empty() && events.positions.back() > 200'000; }, 10000));
    player.Pause();
    player.Seek(600'000, FFPlayer::SeekMode::KeyFrame);
    QTest::qWait(200);
    player.Seek(900'000, FFPlayer::SeekMode::Exact);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.positions.empty() && events.positions.back() == 900'000; }, 5000))
        << (events.positions.empty() ? -1 : events.positions.back());
    EXPECT_EQ(player.Statistics().ExactSeeksContinued, 0);
    EXPECT_TRUE(player.Paused());
}

TEST_F(FFPlayerTest, EndKeepsTheLastFrameAndPlayStartsAgain) {
    const QString file = Fixture(QStringLiteral("h264_aac.mp4"));
    const FrameTimes times = ProbeFrameTimes(file);
    HookLog hook;
    TestSink sink;
    FFPlayer player;
    Events events(player);
    player.SetVideoHook(hook.Hook());
    ASSERT_TRUE(player.Open(file, &sink, QSize(400, 300)));
    ASSERT_TRUE(events.WaitFor(PlayState::psEnd));
    EXPECT_EQ(hook.Calls().back().pts, times.all.back());
    EXPECT_TRUE(player.Paused());
    EXPECT_EQ(player.FileName(), file);
    EXPECT_EQ(player.CurrentFrame().size(), QSize(320, 240));
    EXPECT_FALSE(sink.Last().isNull());
    const int presented = sink.Presented();
    QTest::qWait(300);
    EXPECT_EQ(sink.Presented(), presented) << "nothing is shown after the end";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.positions.empty() && events.positions.back() == times.all.back(); },
                                2000));

    // The main window's Play on the same file resumes: from the beginning.
    hook.Clear();
    player.Resume();
    ASSERT_TRUE(events.WaitFor(PlayState::psResume));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hook.Count() >= 2; }, 10000));
    EXPECT_EQ(hook.Calls().front().pts, 0);
    EXPECT_FALSE(player.Paused());

    // A seek after the end plays on from there, not from the beginning.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::count(events.states.begin(), events.states.end(), PlayState::psEnd) == 2; },
                                15000));
    hook.Clear();
    player.Seek(1'000'000, FFPlayer::SeekMode::Exact);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hook.Count() >= 1; }, 10000));
    player.Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hook.Count() >= 3; }, 10000));
    EXPECT_EQ(hook.Calls().front().pts, 1'000'000);
    EXPECT_GT(hook.Calls()[1].pts, 1'000'000);
}

// A file without sound follows the wall clock: two seconds of video take
// about two seconds, not as long as decoding takes.
TEST_F(FFPlayerTest, FileWithoutSoundPlaysByTheWallClock) {
    HookLog hook;
    TestSink sink;
    FFPlayer player;
    Events events(player);
    player.SetVideoHook(hook.Hook());
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(player.Open(Fixture(QStringLiteral("mpeg4_silent.mov")), &sink, QSize(400, 300)));
    EXPECT_EQ(player.CurrentAudioStream(), -1);
    EXPECT_EQ(player.CurrentVideoStream(), 0);
    ASSERT_TRUE(events.WaitFor(PlayState::psEnd));
    EXPECT_GE(timer.elapsed(), 1800);
    EXPECT_GE(events.positions.size(), 3U) << "position events a few times a second";
    EXPECT_TRUE(std::is_sorted(events.positions.begin(), events.positions.end()));
}

// Sound alone plays too, through SDL's dummy device or, when no device
// opens at all, paced by the wall clock; the position follows the sound.
TEST_F(FFPlayerTest, FileWithSoundOnlyPlaysWithAndWithoutADevice) {
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        qputenv("SDL_AUDIODRIVER", driver);
        HookLog hook;
        TestSink sink;
        FFPlayer player;
        Events events(player);
        player.SetVideoHook(hook.Hook());
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(player.Open(Fixture(QStringLiteral("audio_only.mp4")), &sink, QSize(400, 300)));
        EXPECT_EQ(player.CurrentVideoStream(), -1);
        EXPECT_EQ(player.CurrentAudioStream(), 0);
        ASSERT_TRUE(events.WaitFor(PlayState::psEnd));
        EXPECT_GE(timer.elapsed(), 1700);
        EXPECT_EQ(hook.Count(), 0U);
        EXPECT_TRUE(player.CurrentFrame().isNull());
        ASSERT_GE(events.positions.size(), 3U);
        EXPECT_TRUE(std::is_sorted(events.positions.begin(), events.positions.end()));
        EXPECT_GT(events.positions.back(), 1'500'000);
        EXPECT_LE(events.positions.back(), events.durations.at(0));
    }
}

TEST_F(FFPlayerTest, UnplayableFilesAreRefused) {
    const QString missing = QDir(test::FixtureDir()).filePath(QStringLiteral("no such file.mp4"));
    const QString cases[] = {
        Fixture(QStringLiteral("empty.mp4")),      Fixture(QStringLiteral("random_bytes.avi")),
        Fixture(QStringLiteral("truncated.mp4")),  missing,
        Fixture(QStringLiteral("folder")),         QStringLiteral("/dev/zero"),
    };
    for (const QString& file : cases) {
        SCOPED_TRACE(file.toStdString());
        TestSink sink;
        FFPlayer player;
        Events events(player);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(player.Open(file, &sink, QSize(400, 300)));
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_TRUE(player.FileName().isEmpty());
        EXPECT_TRUE(player.Paused());
        EXPECT_EQ(player.CurrentVideoStream(), -1);
        QTest::qWait(50);
        EXPECT_TRUE(events.states.empty());
        EXPECT_EQ(sink.Presented(), 0);
    }
}

// A file whose data breaks off after its header opens, and plays to its
// end at once: nothing to show, no thread left spinning.
TEST_F(FFPlayerTest, FileThatStopsDecodingEndsPlayback) {
    HookLog hook;
    TestSink sink;
    FFPlayer player;
    Events events(player);
    player.SetVideoHook(hook.Hook());
    ASSERT_TRUE(player.Open(Fixture(QStringLiteral("truncated.avi")), &sink, QSize(400, 300)));
    ASSERT_TRUE(events.WaitFor(PlayState::psEnd, 5000));
    EXPECT_TRUE(player.Paused());
    player.Resume();  // plays the same end again
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::count(events.states.begin(), events.states.end(), PlayState::psEnd) == 2; },
                                5000));
    player.Stop(true);
    EXPECT_TRUE(events.WaitFor(PlayState::psStop));
}

// The hook may be held up (by the design's lock): a stop without waiting
// returns at once, a stop with waiting returns once the hook has, and the
// display hears nothing from the player after either.
TEST_F(FFPlayerTest, StopWhileTheHookIsHeldUp) {
    for (const bool wait : {false, true}) {
        SCOPED_TRACE(wait ? "waiting" : "not waiting");
        TestSink sink;
        std::mutex mutex;
        std::condition_variable changed;
        bool inHook = false;
        bool release = false;
        int callsAfterRelease = 0;
        // Last, so that the playback ends before what its hook uses.
        FFPlayer player;
        player.SetVideoHook([&](QImage&, std::int64_t) {
            std::unique_lock lock(mutex);
            if (release) {
                ++callsAfterRelease;
                return;
            }
            inHook = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        });
        ASSERT_TRUE(player.Open(Fixture(QStringLiteral("h264_aac.mp4")), &sink, QSize(400, 300)));
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return inHook; }));
        }
        std::thread releaser;
        if (wait) {
            releaser = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const std::lock_guard lock(mutex);
                release = true;
                changed.notify_all();
            });
        }
        player.Stop(wait);
        if (!wait) {
            const std::lock_guard lock(mutex);
            EXPECT_FALSE(release) << "Stop without waiting returned only after the hook";
            release = true;
            changed.notify_all();
        }
        if (releaser.joinable()) releaser.join();
        EXPECT_TRUE(player.FileName().isEmpty());
        QTest::qWait(300);
        EXPECT_EQ(sink.PresentedAfterClear(), 0);
        const std::lock_guard lock(mutex);
        EXPECT_EQ(callsAfterRelease, 0) << "the hook was called after the stop";
    }
}

// A stop without waiting followed at once by the next file: the old
// playback winds down on its own while the new one plays.
TEST_F(FFPlayerTest, OpenRightAfterAStopWithoutWaiting) {
    HookLog hook;
    TestSink sink;
    FFPlayer player;
    Events events(player);
    player.SetVideoHook(hook.Hook());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(player.Open(Fixture(QString::fromLatin1(i % 2 ? "mpeg4_silent.mov" : "h264_aac.mp4")), &sink,
                                QSize(400, 300)));
        QTest::qWait(60);
        player.Stop(false);
        sink.Reopen();
    }
    hook.Clear();
    ASSERT_TRUE(player.Open(Fixture(QStringLiteral("portrait.mp4")), &sink, QSize(400, 300)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hook.Count() >= 3; }, 10000));
    for (const auto& call : hook.Calls()) EXPECT_EQ(call.size, QSize(240, 320));
}

TEST(FFPlayerSound, VolumeAboveFullPlaysAtFullLevelAndMuteIsSilence) {
    struct Case {
        int volume;
        bool mute;
        int level;
    };
    const Case cases[] = {{128, false, 128}, {240, false, 128}, {129, false, 128}, {64, false, 64},
                          {0, false, 0},     {-20, false, 0},   {128, true, 0},    {240, true, 0}};
    const std::int16_t in[] = {1000, -1000, 32767, -32768, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        SCOPED_TRACE(c.mute);
        const int level = player::EffectiveVolume(c.volume, c.mute);
        EXPECT_EQ(level, c.level);
        std::int16_t out[5];
        std::memset(out, 0x55, sizeof out);
        player::MixSamples(reinterpret_cast<std::uint8_t*>(out), reinterpret_cast<const std::uint8_t*>(in),
                           static_cast<int>(sizeof in), level);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], in[i] * c.level / 128) << "sample " << i;
    }
}

// The sound after a seek starts at the target, to the sample: what comes
// before it is cut off a decoded stretch of samples (also one already part
// played), and a stretch wholly before it goes.
TEST(FFPlayerSound, SamplesBeforeTheTargetAreCutOff) {
    constexpr int kRate = 1000;  // one sample a millisecond
    constexpr int kFrameBytes = 4;  // 16-bit stereo
    struct Case {
        const char* what;
        std::int64_t ptsUs;
        int samples;
        int usedSamples;
        std::int64_t targetUs;
        bool kept;
        std::int64_t keptPtsUs;
        int firstSample;  // the index of the first sample left
    };
    const Case cases[] = {
        {"wholly after", 500'000, 100, 0, 400'000, true, 500'000, 0},
        {"starting at the target", 500'000, 100, 0, 500'000, true, 500'000, 0},
        {"straddling", 500'000, 100, 0, 530'000, true, 530'000, 30},
        {"straddling, between two samples", 500'000, 100, 0, 530'600, true, 530'600, 30},
        {"ending at the target", 500'000, 100, 0, 600'000, false, 0, 0},
        {"wholly before", 500'000, 100, 0, 900'000, false, 0, 0},
        {"part played, straddling", 500'000, 100, 10, 530'000, true, 530'000, 30},
        {"part played past the target", 500'000, 100, 40, 530'000, true, 540'000, 40},
        {"played to the last sample", 500'000, 100, 100, 400'000, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player::SampleChunk chunk;
        chunk.ptsUs = c.ptsUs;
        chunk.used = static_cast<std::size_t>(c.usedSamples) * kFrameBytes;
        // Each sample's channels hold its index, so that what is left shows where the cut fell.
        for (int i = 0; i < c.samples; ++i)
            for (int b = 0; b < kFrameBytes; ++b) chunk.bytes.push_back(static_cast<std::uint8_t>(i));
        EXPECT_EQ(player::CutSamplesBefore(chunk, c.targetUs, kRate, kFrameBytes), c.kept);
        if (!c.kept) continue;
        EXPECT_EQ(chunk.ptsUs, c.keptPtsUs);
        EXPECT_EQ(chunk.used, 0u);
        ASSERT_EQ(chunk.bytes.size(), static_cast<std::size_t>(c.samples - c.firstSample) * kFrameBytes);
        EXPECT_EQ(chunk.bytes.front(), c.firstSample);
        EXPECT_EQ(chunk.bytes.back(), c.samples - 1);
    }
}

TEST(FFPlayerPicture, FitKeepsTheAspectAndCentres) {
    struct Case {
        QSize frame;
        double aspect;
        QSize screen;
        QRect expected;
    };
    const Case cases[] = {
        {{320, 240}, 0, {400, 300}, {0, 0, 400, 300}},
        {{1920, 1080}, 0, {400, 300}, {0, 37, 400, 225}},
        {{240, 320}, 0, {400, 300}, {87, 0, 225, 300}},
        {{720, 576}, 16.0 / 9, {400, 300}, {0, 37, 400, 225}},
        {{1920, 1080}, 4.0 / 3, {400, 300}, {0, 0, 400, 300}},
        {{4000, 10}, 0, {400, 300}, {0, 149, 400, 1}},
        {{1, 1}, 0, {400, 300}, {50, 0, 300, 300}},
        {{0, 0}, 0, {400, 300}, {}},
        {{320, 240}, 0, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width() << "x" << c.frame.height() << " " << c.aspect);
        EXPECT_EQ(player::FitPicture(c.frame, c.aspect, c.screen), c.expected);
    }
}

}  // namespace
}  // namespace corvane
