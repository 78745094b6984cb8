// FFDecoder on generated media, checked against ffprobe and the ffmpeg tool.
#include "fixtures/media_fixtures.h"
#include "media/ff_decoder.h"
#include "media/summary_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <vector>

extern "C" {
#include <libavutil/error.h>
}

namespace corvane {
namespace {

using test::FFprobe;
using test::FFprobeStream;
using test::Fixture;
using test::ProbeInt;
using test::ProbeMicroseconds;

// Covers several containers and codecs, portrait, odd-sized and 1080p pictures, a file without
// audio and a non-ASCII file name, which is turned into a path with fromUtf8.
const char* const kVideoFixtures[] = {
    "h264_aac.mp4",   "mpeg4_mp3.avi", "mpeg2_mp2.mpg",  "wmv2_wmav2.wmv",   "flv1_mp3.flv",
    "h263_aac.3gp",   "h264_ac3_51.mkv", "mpeg4_silent.mov", "portrait.mp4",  "odd_size.avi",
    "h264_1080p.mp4", "Été, Ünïcode clip.mp4",
};

// ffprobe leaves the sample aspect ratio empty or prints N/A when it is unknown; both are mapped
// to "0:1", the text the decoder's unknown ratio gives.
QString Sar(const QJsonObject& stream) {
    const QString sar = stream.value(QStringLiteral("sample_aspect_ratio")).toString();
    return sar.isEmpty() || sar == QLatin1String("N/A") ? QStringLiteral("0:1") : sar;
}

// Every container, video and audio fact the decoder reports is checked against ffprobe's view of
// the same file.
TEST(FFDecoder, FactsAgreeWithFFprobe) {
    for (const char* name : kVideoFixtures) {
        SCOPED_TRACE(name);
        const QString path = Fixture(QString::fromUtf8(name));
        const QJsonObject probe = FFprobe(path);
        ASSERT_FALSE(probe.isEmpty());
        const QJsonObject format = probe.value(QStringLiteral("format")).toObject();
        FFDecoder d;
        ASSERT_NO_THROW(d.Open(path));
        EXPECT_TRUE(d.IsOpen());

        const ContainerInfo& c = d.Container();
        // Times are compared in microseconds, so the decoder's duration and start must match
        // ffprobe's exactly, not just approximately.
        EXPECT_EQ(c.durationUs, ProbeMicroseconds(format, "duration"));
        EXPECT_EQ(c.fileSize, ProbeInt(format, "size"));
        // Where ffprobe gives no bit rate, the expectation falls back to 0, so the decoder must
        // report 0 for an unknown rate.
        EXPECT_EQ(c.bitRate, ProbeInt(format, "bit_rate", 0));
        EXPECT_EQ(c.formatName, format.value(QStringLiteral("format_name")).toString());
        EXPECT_EQ(c.startUs, ProbeMicroseconds(format, "start_time"));

        const QJsonObject v = FFprobeStream(probe, QStringLiteral("video"));
        const VideoStreamInfo& vi = d.Video();
        EXPECT_EQ(vi.streamIndex, ProbeInt(v, "index"));
        EXPECT_EQ(vi.codecName, v.value(QStringLiteral("codec_name")).toString());
        EXPECT_EQ(vi.width, ProbeInt(v, "width"));
        EXPECT_EQ(vi.height, ProbeInt(v, "height"));
        // The rate is compared as text, so the numerator and denominator must each match what
        // ffprobe prints, not just their ratio.
        EXPECT_EQ(QStringLiteral("%1/%2").arg(vi.frameRateNum).arg(vi.frameRateDen),
                  v.value(QStringLiteral("r_frame_rate")).toString());
        EXPECT_EQ(vi.bitRate, ProbeInt(v, "bit_rate", 0));
        EXPECT_EQ(QStringLiteral("%1:%2").arg(vi.sampleAspectNum).arg(vi.sampleAspectDen), Sar(v));
        EXPECT_EQ(vi.pixelFormat, v.value(QStringLiteral("pix_fmt")).toString());

        const QJsonObject a = FFprobeStream(probe, QStringLiteral("audio"));
        const AudioStreamInfo& ai = d.Audio();
        // Without an audio stream, every numeric audio field is -1 and the codec name is empty.
        if (a.isEmpty()) {
            EXPECT_EQ(ai.streamIndex, -1);
            EXPECT_EQ(ai.channels, -1);
            EXPECT_EQ(ai.sampleRate, -1);
            EXPECT_EQ(ai.bitRate, -1);
            EXPECT_TRUE(ai.codecName.isEmpty());
        } else {
            EXPECT_EQ(ai.streamIndex, ProbeInt(a, "index"));
            EXPECT_EQ(ai.codecName, a.value(QStringLiteral("codec_name")).toString());
            EXPECT_EQ(ai.channels, ProbeInt(a, "channels"));
            EXPECT_EQ(ai.sampleRate, ProbeInt(a, "sample_rate"));
            EXPECT_EQ(ai.bitRate, ProbeInt(a, "bit_rate", 0));
        }
    }
}

TEST(FFDecoder, SummaryLinesInOrder) {
    const QString path = Fixture(QStringLiteral("h264_aac.mp4"));
    const QJsonObject probe = FFprobe(path);
    const QJsonObject format = probe.value(QStringLiteral("format")).toObject();
    const QJsonObject v = FFprobeStream(probe, QStringLiteral("video"));
    const QJsonObject a = FFprobeStream(probe, QStringLiteral("audio"));
    FFDecoder d;
    d.Open(path);
    // The summary lines end with CR LF. Bit rates are whole kilobits, from integer division by
    // 1000: for example, 128999 b/s prints as 128.
    const QString expected =
        QStringLiteral("File Size: ") + SummaryFileSize(ProbeInt(format, "size")) + QStringLiteral("\r\n") +
        QStringLiteral("Format: mov,mp4,m4a,3gp,3g2,mj2 (QuickTime / MOV)\r\n") +
        QStringLiteral("Duration: 00:00:02.005, start: 0.000000, bitrate: %1 kb/s\r\n")
            .arg(ProbeInt(format, "bit_rate") / 1000) +
        QStringLiteral("Stream #0:0: Video: h264 (High), yuv420p, 320x240 [SAR 1:1 DAR 4:3], %1 kb/s, 25 fps, 25 tbr\r\n")
            .arg(ProbeInt(v, "bit_rate") / 1000) +
        QStringLiteral("Stream #0:1: Audio: aac (LC), 44100 Hz, stereo, fltp, %1 kb/s\r\n").arg(ProbeInt(a, "bit_rate") / 1000) +
        QStringLiteral("File Name: ") + path + QStringLiteral("\r\n");
    EXPECT_EQ(d.SummaryText(), expected);
}

TEST(FFDecoder, SummaryOfEveryFixtureHasTheLinesTheProbeReads) {
    for (const char* name : kVideoFixtures) {
        SCOPED_TRACE(name);
        const QString path = Fixture(QString::fromUtf8(name));
        FFDecoder d;
        d.Open(path);
        // Splitting on CR LF leaves an empty last element when the text ends with a break. That is
        // why the file name line is second from the end and the duration line is at index 2, after
        // size and format.
        const QStringList lines = d.SummaryText().split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 5);
        EXPECT_TRUE(lines.last().isEmpty());  // the text ends with a line break
        EXPECT_EQ(lines.first(), QStringLiteral("File Size: ") + SummaryFileSize(d.Container().fileSize));
        EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("File Name: ") + path);
        EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("Duration: ") + SummaryDuration(d.Container().durationUs) +
                                           QStringLiteral(", start: ")));
        EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral(", bitrate: ") + SummaryBitrate(d.Container().bitRate)));
        // The codec name after "Video: " ends at a blank or comma soon after.
        const int at = d.SummaryText().indexOf(QStringLiteral("Video: "));
        ASSERT_GE(at, 0);
        const int comma = d.SummaryText().indexOf(QLatin1Char(','), at);
        // The first comma after "Video: " comes within 51 characters of it, so the codec name is
        // followed soon by the next field.
        EXPECT_LE(comma - at, 51);
        EXPECT_TRUE(d.SummaryText().mid(at + 7).startsWith(d.Video().codecName));
    }
}

struct Decoded {
    std::int64_t position;
    QImage image;
};

// Decodes until DecodeNextVideoFrame reports no more frames, keeping each frame's position and a
// copy of its picture. The copy is needed because the next decode replaces the current frame.
std::vector<Decoded> DecodeAll(FFDecoder& d) {
    std::vector<Decoded> frames;
    while (d.DecodeNextVideoFrame()) frames.push_back({d.FramePosition(), d.CopyFrameImage()});
    return frames;
}

TEST(FFDecoder, DecodesEveryFrameInOrderThenReportsTheEnd) {
    const char* const names[] = {"h264_aac.mp4", "mpeg4_mp3.avi", "mpeg2_mp2.mpg", "wmv2_wmav2.wmv", "h264_ac3_51.mkv",
                                 "flv1_mp3.flv"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString path = Fixture(QString::fromUtf8(name));
        const QJsonObject probe = FFprobe(path, {QStringLiteral("-count_frames")});
        const QJsonObject v = FFprobeStream(probe, QStringLiteral("video"));
        const QJsonObject format = probe.value(QStringLiteral("format")).toObject();
        FFDecoder d;
        d.Open(path);
        // Right after Open, no frame has been decoded, so the position is -1.
        EXPECT_EQ(d.FramePosition(), -1);
        const std::vector<Decoded> frames = DecodeAll(d);
        // The frame count must equal ffprobe's -count_frames result, so no frame may be dropped or
        // repeated.
        ASSERT_EQ(static_cast<std::int64_t>(frames.size()), ProbeInt(v, "nb_read_frames"));
        // Positions are relative to the container's start, so the first frame lies at the stream's
        // start minus the container's start.
        EXPECT_EQ(frames.front().position,
                  ProbeMicroseconds(v, "start_time") - ProbeMicroseconds(format, "start_time"));
        for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GT(frames[i].position, frames[i - 1].position) << i;
        // Once the frames are exhausted, the decoder reports the end, holds no frame (position -1,
        // null image) and keeps answering false.
        EXPECT_TRUE(d.EndOfStream());
        EXPECT_EQ(d.FramePosition(), -1);
        EXPECT_TRUE(d.CopyFrameImage().isNull());
        EXPECT_FALSE(d.DecodeNextVideoFrame());
    }
}

// After a seek the decoder shows the frame on show at that time: the same
// position and the same picture as decoding from the start.
TEST(FFDecoder, SeekLandsOnTheFrameOnShow) {
    const char* const names[] = {"h264_aac.mp4", "mpeg2_mp2.mpg", "h264_ac3_51.mkv", "mpeg4_mp3.avi"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        FFDecoder d;
        d.Open(Fixture(QString::fromUtf8(name)));
        const std::vector<Decoded> frames = DecodeAll(d);
        ASSERT_GT(frames.size(), 20u);
        const std::int64_t last = frames.back().position;
        const std::int64_t step = frames[1].position - frames[0].position;
        // The targets are: before the start, zero, one microsecond before the second frame,
        // exactly on it, midway through frame 13's span, a tenth of the duration, the last frame,
        // and half a step past it.
        const std::int64_t targets[] = {-500000,
                                        0,
                                        frames[0].position + step - 1,
                                        frames[0].position + step,
                                        frames[13].position + step / 2,
                                        d.Container().durationUs / 10,
                                        last,
                                        last + step / 2};
        for (const std::int64_t t : targets) {
            SCOPED_TRACE(t);
            // The expected frame is the last one whose position is at or before the target. For
            // -500000 none qualifies, so it stays frame 0. With frames at 0 and 40000, a target of
            // 39999 expects frame 0, and 40000 expects frame 1.
            std::size_t want = 0;
            for (std::size_t i = 0; i < frames.size(); ++i)
                if (frames[i].position <= t) want = i;
            d.Seek(t);
            // A seek drops the current frame; the position is -1 until the next decode.
            EXPECT_EQ(d.FramePosition(), -1);
            ASSERT_TRUE(d.DecodeNextVideoFrame());
            EXPECT_EQ(d.FramePosition(), frames[want].position);
            EXPECT_TRUE(d.CopyFrameImage() == frames[want].image);
            EXPECT_FALSE(d.EndOfStream());
        }
        // Past the last frame nothing decodes; a seek back recovers.
        d.Seek(last + step + 10000);
        EXPECT_FALSE(d.DecodeNextVideoFrame());
        EXPECT_TRUE(d.EndOfStream());
        d.Seek(0);
        EXPECT_FALSE(d.EndOfStream());
        ASSERT_TRUE(d.DecodeNextVideoFrame());
        EXPECT_EQ(d.FramePosition(), frames[0].position);
    }
}

// On a long GOP with B-frames an exact seek decodes from the key frame up to
// the target, skipping what nothing refers to and moving to frame threads
// on the way: it must still land on the very frame a straight decode gives,
// and decoding on must give the frames after it.
TEST(FFDecoder, ExactSeekOnALongGopMatchesAStraightDecode) {
    const QString path = Fixture(QStringLiteral("long_gop.mp4"));
    const QJsonObject probe =
        FFprobe(path, {QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_frames")});
    const std::int64_t start = ProbeMicroseconds(probe.value(QStringLiteral("format")).toObject(), "start_time");
    std::vector<std::int64_t> keys;
    std::vector<std::int64_t> bFrames;
    for (const QJsonValue& f : probe.value(QStringLiteral("frames")).toArray()) {
        const std::int64_t t = ProbeMicroseconds(f.toObject(), "best_effort_timestamp_time") - start;
        if (f.toObject().value(QStringLiteral("key_frame")).toInt() == 1) keys.push_back(t);
        if (f.toObject().value(QStringLiteral("pict_type")).toString() == QLatin1String("B")) bFrames.push_back(t);
    }
    // The fixture must have exactly two key frames, so key is the start of the second GOP.
    ASSERT_EQ(keys.size(), 2u);
    const std::int64_t key = keys[1];
    // Returns the first B-frame time in the half-open range from to to, or -1 if there is none.
    auto bFrameIn = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t t : bFrames)
            if (t >= from && t < to) return t;
        return std::int64_t{-1};
    };
    // Looks for a B-frame within 0.4 seconds before the second key frame and another within 0.4
    // seconds after it; the test needs both.
    const std::int64_t lateB = bFrameIn(key - 400000, key);
    const std::int64_t bAfterKey = bFrameIn(key, key + 400000);
    ASSERT_GE(lateB, 0);
    ASSERT_GE(bAfterKey, 0);

    FFDecoder straight;
    straight.Open(path);
    const std::vector<Decoded> frames = DecodeAll(straight);
    ASSERT_GT(frames.size(), 140u);
    const std::int64_t step = frames[1].position - frames[0].position;
    const std::int64_t last = frames.back().position;

    struct Case {
        const char* what;
        std::int64_t target;
    };
    // In this order: short stretches first, then the long ones that move
    // the decoder to frame threads, then a short one again.
    const Case cases[] = {
        {"early, a few frames from the first key frame", 200000},
        {"on a B-frame late in the first GOP", lateB + step / 2},
        {"just before the second key frame", key - 1},
        {"on the second key frame", key},
        {"just after the second key frame", key + 1},
        {"on a B-frame after the second key frame", bAfterKey},
        {"on the last frame", last},
        {"within the last frame's span", last + step / 2},
        {"early again, after the long seeks", 200000},
        {"in the middle of the first GOP", 2 * key / 3},
    };
    // A single decoder takes every seek in turn, so state left over from one seek, such as the
    // thread mode, carries into the next.
    FFDecoder d;
    d.Open(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t want = 0;
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i].position <= c.target) want = i;
        d.Seek(c.target);
        ASSERT_TRUE(d.DecodeNextVideoFrame());
        EXPECT_EQ(d.FramePosition(), frames[want].position);
        EXPECT_TRUE(d.CopyFrameImage() == frames[want].image);
        // After landing, the next two frames must also match the straight decode; std::min stops
        // at the end of the file.
        for (std::size_t next = want + 1; next < std::min(want + 3, frames.size()); ++next) {
            ASSERT_TRUE(d.DecodeNextVideoFrame());
            EXPECT_EQ(d.FramePosition(), frames[next].position);
            EXPECT_TRUE(d.CopyFrameImage() == frames[next].image);
        }
        // When the landing frame is the last one, the following decode must report no frame.
        if (want + 1 == frames.size()) {
            EXPECT_FALSE(d.DecodeNextVideoFrame());
        }
    }
}

// A key-frame seek lands on the key frame at or before the time, as ffprobe
// lists them, and decoding goes on from there in order.
TEST(FFDecoder, KeyFrameSeekLandsOnTheKeyFrameBefore) {
    struct Case {
        const char* name;
        bool indexed;  // without an index an earlier key frame is allowed
    };
    const Case cases[] = {{"h264_aac.mp4", true}, {"mpeg4_mp3.avi", true}, {"h264_ac3_51.mkv", true},
                          {"mpeg2_mp2.mpg", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Fixture(QString::fromUtf8(c.name));
        const QJsonObject probe =
            FFprobe(path, {QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_frames")});
        const std::int64_t start = ProbeMicroseconds(probe.value(QStringLiteral("format")).toObject(), "start_time");
        std::vector<std::int64_t> keys;
        for (const QJsonValue& f : probe.value(QStringLiteral("frames")).toArray())
            if (f.toObject().value(QStringLiteral("key_frame")).toInt() == 1)
                keys.push_back(ProbeMicroseconds(f.toObject(), "best_effort_timestamp_time") - start);
        ASSERT_FALSE(keys.empty());

        FFDecoder d;
        d.Open(path);
        const std::vector<Decoded> frames = DecodeAll(d);
        for (const std::int64_t t : {std::int64_t{0}, std::int64_t{700000}, std::int64_t{1300000}, std::int64_t{1900000}}) {
            SCOPED_TRACE(t);
            // The expected key frame is the last one at or before t, or the first key frame when t
            // precedes them all.
            std::int64_t want = keys.front();
            for (const std::int64_t k : keys)
                if (k <= t) want = k;
            d.Seek(t, FFDecoder::SeekMode::KeyFrame);
            ASSERT_TRUE(d.DecodeNextVideoFrame());
            const std::int64_t landed = d.FramePosition();
            if (c.indexed) {
                EXPECT_EQ(landed, want);
            } else {
                // Without an index, the landing may be an earlier key frame, but it must still be
                // one of ffprobe's key frames.
                EXPECT_LE(landed, want);
                EXPECT_NE(std::find(keys.begin(), keys.end(), landed), keys.end());
            }
            // The following frames are the ones decoding from the start gives.
            std::size_t i = 0;
            while (i < frames.size() && frames[i].position != landed) ++i;
            ASSERT_LT(i + 2, frames.size());
            EXPECT_TRUE(d.CopyFrameImage() == frames[i].image);
            for (std::size_t next = i + 1; next <= i + 2; ++next) {
                ASSERT_TRUE(d.DecodeNextVideoFrame());
                EXPECT_EQ(d.FramePosition(), frames[next].position);
                EXPECT_TRUE(d.CopyFrameImage() == frames[next].image);
            }
        }
    }
}

// The picture against the ffmpeg tool's own conversion of the same frame.
TEST(FFDecoder, CopyMatchesTheToolsConversion) {
    const char* const names[] = {"h264_aac.mp4", "odd_size.avi", "mpeg2_mp2.mpg", "tiny_4x4.mp4", "tiny_15x9.avi"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString path = Fixture(QString::fromUtf8(name));
        FFDecoder d;
        d.Open(path);
        ASSERT_TRUE(d.DecodeNextVideoFrame());
        const QImage image = d.CopyFrameImage();
        ASSERT_EQ(image.format(), QImage::Format_RGB32);
        ASSERT_EQ(image.width(), d.Video().width);
        ASSERT_EQ(image.height(), d.Video().height);

        // The ffmpeg tool converts the first frame to BGRA with bilinear scaling, which is
        // compared byte for byte with the image's scan lines.
        const test::ToolRun ff = test::RunTool(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-frames:v"),
             QStringLiteral("1"), QStringLiteral("-sws_flags"), QStringLiteral("bilinear"), QStringLiteral("-f"),
             QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("bgra"), QStringLiteral("-")},
            60000);
        ASSERT_TRUE(ff.Succeeded()) << ff.err.toStdString();
        const QByteArray& raw = ff.out;
        ASSERT_EQ(raw.size(), image.width() * image.height() * 4);
        int worst = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* ours = image.constScanLine(y);
            const auto* theirs = reinterpret_cast<const uchar*>(raw.constData()) + static_cast<qsizetype>(y) * image.width() * 4;
            for (int x = 0; x < image.width() * 4; ++x) {
                // Every fourth byte is alpha. The decoder's picture must be fully opaque there,
                // and that byte is left out of the colour comparison.
                if (x % 4 == 3) {
                    ASSERT_EQ(ours[x], 0xFF) << "alpha at " << x / 4 << "," << y;
                    continue;
                }
                worst = std::max(worst, std::abs(int(ours[x]) - int(theirs[x])));
            }
        }
        // No colour channel may differ from the tool's conversion by more than 3.
        EXPECT_LE(worst, 3);
    }
}

TEST(FFDecoder, PictureSizeIsTheShownSize) {
    struct SizeCase {
        const char* name;
        int width, height;
    };
    // Includes odd sides, 2-pixel sides and sides that are not multiples of 16, which must all
    // come out at exactly the shown size.
    const SizeCase cases[] = {{"h264_1080p.mp4", 1920, 1080}, {"portrait.mp4", 240, 320}, {"odd_size.avi", 175, 97},
                              {"tiny_2x2.mp4", 2, 2},           {"tiny_4x4.mp4", 4, 4},   {"tiny_14x14.mp4", 14, 14},
                              {"tiny_16x16.mp4", 16, 16},       {"tiny_15x9.avi", 15, 9}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        FFDecoder d;
        d.Open(Fixture(QString::fromUtf8(c.name)));
        EXPECT_EQ(d.Video().width, c.width);
        EXPECT_EQ(d.Video().height, c.height);
        ASSERT_TRUE(d.DecodeNextVideoFrame());
        EXPECT_EQ(d.CopyFrameImage().size(), QSize(c.width, c.height));
    }
}

TEST(FFDecoder, FilesThatDoNotOpen) {
    // A named pipe at a fresh path. It is removed first so mkfifo does not fail on a leftover, and
    // removed again at the end.
    const QString fifo = test::EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/decoder-fifo.avi");
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QString path;
        int code;  // 0: any error
    };
    const Case cases[] = {
        {Fixture(QStringLiteral("empty.mp4")), 0},
        {Fixture(QStringLiteral("truncated.mp4")), 0},
        {Fixture(QStringLiteral("random_bytes.avi")), 0},
        {Fixture(QStringLiteral("no such file.mp4")), AVERROR(ENOENT)},
        {Fixture(QStringLiteral("folder")), AVERROR(EISDIR)},
        {fifo, AVERROR(EINVAL)},  // would block a plain open
        {QStringLiteral("/dev/zero"), AVERROR(EINVAL)},
    };
    FFDecoder d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            d.Open(c.path);
            ADD_FAILURE() << "opened";
        } catch (const MediaError& e) {
            // Error codes are negative AVERROR values. A case with code 0 accepts any such value.
            EXPECT_LT(e.code(), 0);
            if (c.code) {
                EXPECT_EQ(e.code(), c.code);
            }
            // The error message names the file that failed.
            EXPECT_TRUE(e.message().contains(c.path));
        }
        // The same decoder is reused across cases; after every failed Open it is closed, with an
        // empty summary and no video stream.
        EXPECT_FALSE(d.IsOpen());
        EXPECT_TRUE(d.SummaryText().isEmpty());
        EXPECT_EQ(d.Video().streamIndex, -1);
    }
    QFile::remove(fifo);
}

TEST(FFDecoder, FilesThatOpenWithoutAFrame) {
    FFDecoder d;
    // This file opens, but its first decode already reports the end without a frame.
    d.Open(Fixture(QStringLiteral("truncated.avi")));
    EXPECT_FALSE(d.DecodeNextVideoFrame());
    EXPECT_TRUE(d.EndOfStream());

    // Opening a second file on the same decoder replaces the first. Here it has no video, so the
    // video fields are -1 and only an Audio line appears in the summary.
    d.Open(Fixture(QStringLiteral("audio_only.mp4")));
    EXPECT_EQ(d.Video().streamIndex, -1);
    EXPECT_EQ(d.Video().width, -1);
    EXPECT_EQ(d.Audio().channels, 1);
    EXPECT_TRUE(d.SummaryText().contains(QStringLiteral("Audio: aac")));
    EXPECT_FALSE(d.SummaryText().contains(QStringLiteral("Video: ")));
    // Decoding a file without video throws AVERROR_STREAM_NOT_FOUND instead of just returning
    // false.
    try {
        d.DecodeNextVideoFrame();
        ADD_FAILURE() << "decoded";
    } catch (const MediaError& e) {
        EXPECT_EQ(e.code(), AVERROR_STREAM_NOT_FOUND);
    }
}

TEST(FFDecoder, TimeLimitEndsEveryReadingCall) {
    FFDecoder d;
    // A limit of zero ends the reading calls inside Open at once: AVERROR_EXIT is thrown and
    // nothing stays open.
    d.SetTimeLimit(std::chrono::milliseconds(0));
    try {
        d.Open(Fixture(QStringLiteral("h264_aac.mp4")));
        ADD_FAILURE() << "opened";
    } catch (const MediaError& e) {
        EXPECT_EQ(e.code(), AVERROR_EXIT);
    }
    EXPECT_FALSE(d.IsOpen());

    d.SetTimeLimit(FFDecoder::kDefaultTimeLimit);
    d.Open(Fixture(QStringLiteral("h264_aac.mp4")));
    // The limit also applies to calls on an already open file. Restoring the default lets the same
    // file decode again without reopening it.
    d.SetTimeLimit(std::chrono::milliseconds(0));
    try {
        d.DecodeNextVideoFrame();
        ADD_FAILURE() << "decoded";
    } catch (const MediaError& e) {
        EXPECT_EQ(e.code(), AVERROR_EXIT);
    }
    d.SetTimeLimit(FFDecoder::kDefaultTimeLimit);
    EXPECT_TRUE(d.DecodeNextVideoFrame());
}

TEST(FFDecoder, StatesWithoutAFileAndAcrossFiles) {
    FFDecoder d;
    EXPECT_FALSE(d.IsOpen());
    // With no file open, Seek and decode throw, the copied image is null, the duration is -1, and
    // Close may be called repeatedly.
    EXPECT_THROW(d.Seek(0), MediaError);
    EXPECT_THROW(d.DecodeNextVideoFrame(), MediaError);
    EXPECT_TRUE(d.CopyFrameImage().isNull());
    EXPECT_EQ(d.Container().durationUs, -1);
    d.Close();
    d.Close();

    d.Open(Fixture(QStringLiteral("h264_aac.mp4")));
    ASSERT_TRUE(d.DecodeNextVideoFrame());
    d.Open(Fixture(QStringLiteral("mpeg4_silent.mov")));  // closes the first
    EXPECT_EQ(d.FramePosition(), -1);
    EXPECT_EQ(d.Video().codecName, QStringLiteral("mpeg4"));
    EXPECT_EQ(d.Audio().streamIndex, -1);
    ASSERT_TRUE(d.DecodeNextVideoFrame());
    // The first frame of the second file is at position 0.
    EXPECT_EQ(d.FramePosition(), 0);
    d.Close();
    EXPECT_FALSE(d.IsOpen());
    EXPECT_TRUE(d.SummaryText().isEmpty());
    EXPECT_EQ(d.Video().streamIndex, -1);
    EXPECT_EQ(d.FramePosition(), -1);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Which corners of a picture are red (the turned fixtures have one red
// square in a blue picture): "tl", "tr", "bl", "br", joined by blanks.
QString RedCorners(const QImage& image) {
    // Samples one point 5 pixels in from each corner. A point counts as red when its red channel
    // is above 200 and its blue below 60.
    const int w = image.width(), h = image.height();
    const struct {
        const char* name;
        int x, y;
    } corners[] = {{"tl", 5, 5}, {"tr", w - 6, 5}, {"bl", 5, h - 6}, {"br", w - 6, h - 6}};
    QStringList red;
    for (const auto& c : corners) {
        const QRgb p = image.pixel(c.x, c.y);
        if (qRed(p) > 200 && qBlue(p) < 60) red << QLatin1String(c.name);
    }
    return red.join(QLatin1Char(' '));
}

// A fixture with the size it should show and the corner where its stored top-left red square
// should appear once upright.
struct TurnCase {
    const char* file;
    int width, height;   // as shown
    const char* corner;  // where the stored top-left square is shown
};

// Runs DecodesUpright once for each row of the table below.
class TurnedVideo : public ::testing::TestWithParam<TurnCase> {};

// The display matrix decides the shown picture: sizes, the summary and
// every decoded frame (also after a seek) are upright, as the ffmpeg tool
// shows them.
TEST_P(TurnedVideo, DecodesUpright) {
    const TurnCase c = GetParam();
    FFDecoder d;
    ASSERT_NO_THROW(d.Open(Fixture(QLatin1String(c.file))));
    EXPECT_EQ(d.Video().width, c.width);
    EXPECT_EQ(d.Video().height, c.height);
    // The summary carries the upright size as well, for example ", 240x320" for a quarter turn.
    EXPECT_TRUE(d.SummaryText().contains(QStringLiteral(", %1x%2").arg(c.width).arg(c.height)))
        << d.SummaryText().toStdString();
    ASSERT_TRUE(d.DecodeNextVideoFrame());
    QImage first = d.CopyFrameImage();
    ASSERT_EQ(first.size(), QSize(c.width, c.height));
    EXPECT_EQ(RedCorners(first), QLatin1String(c.corner));
    // A seek to half a second must give a picture turned the same way as the first.
    d.Seek(500000);
    ASSERT_TRUE(d.DecodeNextVideoFrame());
    QImage later = d.CopyFrameImage();
    ASSERT_EQ(later.size(), QSize(c.width, c.height));
    EXPECT_EQ(RedCorners(later), QLatin1String(c.corner));
}

// The quarter-turn fixtures swap width and height. The stored top-left square shows bottom-left at
// 90, bottom-right at 180 and top-right at 270.
INSTANTIATE_TEST_SUITE_P(Table, TurnedVideo,
                         ::testing::Values(TurnCase{"turned_0.mp4", 320, 240, "tl"},
                                           TurnCase{"turned_90.mp4", 240, 320, "bl"},
                                           TurnCase{"turned_180.mp4", 320, 240, "br"},
                                           TurnCase{"turned_270.mp4", 240, 320, "tr"}));

}  // namespace
}  // namespace corvane
