/*
 * Tests MakeInfoFields, which turns a media summary text and probed stream values into the strings
 * of an info window's fields. The shared summary holds CRLF-separated lines for size, format,
 * duration, two streams and the file name. Each test varies the stream values, the creation time
 * or the locale, and checks the fields that result.
 */
#include "app/info_fields.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// The file name holds a comma and a space, and its line has no trailing CRLF.
const QString kSummary = QStringLiteral(
    "File Size: 1.23 MB\r\n"
    "Format: avi (AVI (Audio Video Interleaved))\r\n"
    "Duration: 00:01:02.345, start: 0.000000, bitrate: 1234 kb/s\r\n"
    "Stream #0:0: Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, 640x480, 25 fps\r\n"
    "Stream #0:1: Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, stereo, fltp, 128 kb/s\r\n"
    "File Name: /home/u/My Videos/clip, with comma.avi");

// Only the size, the bit rate and the frame rate are set; the other members keep their defaults.
VideoStreamInfo Video(std::int64_t bitRate, int num, int den) {
    VideoStreamInfo v;
    v.width = 640;
    v.height = 480;
    v.bitRate = bitRate;
    v.frameRateNum = num;
    v.frameRateDen = den;
    return v;
}

AudioStreamInfo Audio(std::int64_t bitRate, int rate, int channels) {
    AudioStreamInfo a;
    a.bitRate = bitRate;
    a.sampleRate = rate;
    a.channels = channels;
    return a;
}

TEST(InfoFieldsTest, FieldsOfAFileWithSound) {
    const QDateTime created(QDate(2010, 2, 3), QTime(14, 5, 9));
    // A video bit rate of 0 makes Edit3 take the summary's overall "1234 kb/s".
    const InfoFields f = MakeInfoFields(kSummary, Video(0, 25, 1), Audio(128000, 44100, 2), created, QLocale::c());
    EXPECT_EQ(f.Edit1, QStringLiteral("clip, with comma.avi"));  // a comma in the name stays
    EXPECT_EQ(f.Edit2, QStringLiteral("00:01:02.345"));
    EXPECT_EQ(f.Edit3, QStringLiteral("1234 kb/s"));
    EXPECT_EQ(f.edit5, QStringLiteral("1.23 MB"));
    EXPECT_EQ(f.edit6, QStringLiteral("2010-02-03,14:05:09"));
    EXPECT_EQ(f.edit7, QStringLiteral("mpeg4"));
    EXPECT_EQ(f.edit8, QStringLiteral("640 X 480 pixels"));
    EXPECT_EQ(f.edit9, QStringLiteral("25 fps"));
    EXPECT_EQ(f.edit10, QStringLiteral("mp3"));
    EXPECT_EQ(f.edit11, QStringLiteral("128 kbps"));
    EXPECT_EQ(f.edit12, QStringLiteral("44100 Hz"));
    EXPECT_EQ(f.edit13, QStringLiteral("2"));
}

// A stream bit rate above 1000 shows as whole kbps, truncated (4999999 gives 4999, 1001 gives 1).
// Otherwise the summary's rate is used. The frame rate is num/den to two decimals without trailing
// zeros: 24000/1001 gives 23.98, and 1/2 gives ".5".
TEST(InfoFieldsTest, StreamBitRateAndFrameRateRules) {
    const struct {
        std::int64_t videoBitRate;
        int num, den;
        const char* bitrate;
        const char* fps;
    } cases[] = {
        {2500000, 30000, 1001, "2500 kbps", "29.97 fps"},
        {1000, 24000, 1001, "1234 kb/s", "23.98 fps"},     // 1000 is not above 1000
        {5000000, 1, 2, "1234 kb/s", ".5 fps"},            // no digit before the separator
        {4999999, 25, 1, "4999 kbps", "25 fps"},
        {1001, 50, 1, "1 kbps", "50 fps"},
    };
    for (const auto& c : cases) {
        const InfoFields f = MakeInfoFields(kSummary, Video(c.videoBitRate, c.num, c.den), Audio(96000, 48000, 6), {},
                                            QLocale::c());
        EXPECT_EQ(f.Edit3, QLatin1String(c.bitrate)) << c.videoBitRate;
        EXPECT_EQ(f.edit9, QLatin1String(c.fps)) << c.num << "/" << c.den;
        // A default QDateTime leaves the creation field empty.
        EXPECT_TRUE(f.edit6.isEmpty());
    }
}

// With a German locale both decimals use a comma; the audio rate 127999 shows as 127,999 kbps.
TEST(InfoFieldsTest, UsersDecimalSeparator) {
    const InfoFields f = MakeInfoFields(kSummary, Video(0, 30000, 1001), Audio(127999, 44100, 2), {},
                                        QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(f.edit9, QStringLiteral("29,97 fps"));
    EXPECT_EQ(f.edit11, QStringLiteral("127,999 kbps"));
}

TEST(InfoFieldsTest, NoSoundLeavesTheAudioFieldsEmpty) {
    QString silent = kSummary;
    // Removes the audio stream line with its CRLF; with a default AudioStreamInfo too, all four
    // audio fields stay empty while the video codec is still read.
    silent.remove(QRegularExpression(QStringLiteral("Stream #0:1: Audio[^\r]*\r\n")));
    const InfoFields f = MakeInfoFields(silent, Video(0, 25, 1), AudioStreamInfo{}, {}, QLocale::c());
    EXPECT_EQ(f.edit10, QString());
    EXPECT_EQ(f.edit11, QString());
    EXPECT_EQ(f.edit12, QString());
    EXPECT_EQ(f.edit13, QString());
    EXPECT_EQ(f.edit7, QStringLiteral("mpeg4"));
}

}  // namespace
}  // namespace corvane
