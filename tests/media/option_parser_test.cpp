// The option strings of encoder tasks: what the program writes is read with
// the ffmpeg tool's meaning, and anything else is refused with a reason.
#include "media/option_parser.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

// Each row pairs an option string with checks run on the settings parsed from it; captureless
// lambdas fit the std::function.
struct Accepted {
    const char* text;
    std::function<void(const OutputSettings&)> check;
};

class AcceptedOutputOptions : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedOutputOptions, ReadWithTheToolsMeaning) {
    OutputSettings s;
    // An empty QString means the parser accepted the text; any other text is its error message.
    ASSERT_EQ(ParseOutputOptions(QString::fromUtf8(GetParam().text), &s), QString()) << GetParam().text;
    GetParam().check(s);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedOutputOptions,
    ::testing::Values(
        // A typical MP4 string with its leading blank.
        Accepted{" -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental",
                 [](const OutputSettings& s) {
                     // The k suffix multiplies by 1000, so 500k is 500000.
                     EXPECT_EQ(s.videoBitRate, 500000);
                     EXPECT_EQ(s.audioBitRate, 128000);
                     EXPECT_EQ(s.channels, 2);
                     EXPECT_EQ(s.frameRate, (Ratio{25, 1}));
                     EXPECT_EQ(s.audioCodec, QStringLiteral("aac"));
                     // Named strictness levels become the numbers libavcodec uses for
                     // strict_std_compliance, with experimental as -2.
                     EXPECT_EQ(s.audioStrict, -2);
                     // qscale is optional and stays unset unless -qscale appears.
                     EXPECT_FALSE(s.qscale.has_value());
                 }},
        // VBR with its trailing blank; the fixed quantiser.
        Accepted{" -qscale 6 ", [](const OutputSettings& s) { EXPECT_EQ(s.qscale, 6.0); }},
        // 3GP: k is 1000, fractions kept.
        Accepted{" -b:a 12.2k -ac 1 -ar 8000",
                 [](const OutputSettings& s) {
                     // 12.2k keeps its fraction: 12.2 * 1000 = 12200.
                     EXPECT_EQ(s.audioBitRate, 12200);
                     EXPECT_EQ(s.channels, 1);
                     EXPECT_EQ(s.sampleRate, 8000);
                 }},
        // Rates as av_parse_video_rate reads them, not as NTSC fractions.
        Accepted{"-r 23.976", [](const OutputSettings& s) { EXPECT_EQ(s.frameRate, (Ratio{2997, 125})); }},
        Accepted{"-r 29.97", [](const OutputSettings& s) { EXPECT_EQ(s.frameRate, (Ratio{2997, 100})); }},
        Accepted{"-r 25 -r 30", [](const OutputSettings& s) { EXPECT_EQ(s.frameRate, (Ratio{30, 1})); }},
        // DivX: mpeg4 with a fourcc read little-endian.
        Accepted{" -c:v mpeg4 -tag:v DIVX -vstrict unofficial",
                 [](const OutputSettings& s) {
                     EXPECT_EQ(s.videoCodec, QStringLiteral("mpeg4"));
                     // The tag's four characters are packed little-endian, first character in the
                     // low byte.
                     EXPECT_EQ(s.videoTag, 0x58564944u);
                     // unofficial is -1 on the same scale as experimental.
                     EXPECT_EQ(s.videoStrict, -1);
                 }},
        Accepted{"-aspect 1.33333333333333", [](const OutputSettings& s) { EXPECT_EQ(s.aspect, (Ratio{4, 3})); }},
        Accepted{"-aspect 1.77777777777778", [](const OutputSettings& s) { EXPECT_EQ(s.aspect, (Ratio{16, 9})); }},
        Accepted{"-aspect 37:20", [](const OutputSettings& s) { EXPECT_EQ(s.aspect, (Ratio{37, 20})); }},
        // The quoted filter chain comes without its quotes.
        Accepted{" -vf \"pad=1024:576:152:0:black,scale=1280:720\" -threads 2",
                 [](const OutputSettings& s) {
                     // The outer quotes are removed, while the commas and colons inside stay as
                     // written.
                     EXPECT_EQ(s.videoFilters, QStringLiteral("pad=1024:576:152:0:black,scale=1280:720"));
                     EXPECT_EQ(s.threads, 2);
                 }},
        Accepted{"-t 12.5 -map 0:0 -map 1:0",
                 [](const OutputSettings& s) {
                     // -t takes seconds and is stored in microseconds: 12.5 s is 12500000.
                     EXPECT_EQ(s.durationUs, 12500000);
                     ASSERT_EQ(s.maps.size(), 2u);
                     // 0:0 means file 0, stream 0, with 0 as the type when none is given.
                     EXPECT_EQ(s.maps[0], (StreamMapping{0, 0, 0}));
                     EXPECT_EQ(s.maps[1], (StreamMapping{1, 0, 0}));
                 }},
        Accepted{"-map 0 -map 1:a -map 0:v:0",
                 [](const OutputSettings& s) {
                     ASSERT_EQ(s.maps.size(), 3u);
                     // With no stream index the index is -1, taking every stream of the file or
                     // type.
                     EXPECT_EQ(s.maps[0], (StreamMapping{0, 0, -1}));
                     // A stream type keeps its letter as the type value.
                     EXPECT_EQ(s.maps[1], (StreamMapping{1, 'a', -1}));
                     EXPECT_EQ(s.maps[2], (StreamMapping{0, 'v', 0}));
                 }},
        Accepted{" -vol 200 -c:a copy -sn",
                 [](const OutputSettings& s) {
                     // -vol is kept as the integer given.
                     EXPECT_EQ(s.volume, 200);
                     EXPECT_EQ(s.audioCodec, QStringLiteral("copy"));
                     EXPECT_TRUE(s.noSubtitles);
                     // -sn sets only noSubtitles; audio stays on unless -an is given.
                     EXPECT_FALSE(s.noAudio);
                 }},
        Accepted{" -an", [](const OutputSettings& s) { EXPECT_TRUE(s.noAudio); }},
        Accepted{"", [](const OutputSettings& s) { EXPECT_EQ(s.videoCodec, QString()); }},
        // The full disc presets.
        Accepted{" -target pal-dvd",
                 [](const OutputSettings& s) {
                     // A target preset sets the muxer, codecs, size, rates and mux fields in one
                     // go.
                     EXPECT_EQ(s.muxer, QStringLiteral("dvd"));
                     EXPECT_EQ(s.videoCodec, QStringLiteral("mpeg2video"));
                     EXPECT_EQ(s.audioCodec, QStringLiteral("ac3"));
                     EXPECT_EQ(s.pixelFormat, QStringLiteral("yuv420p"));
                     EXPECT_EQ(s.width, 720);
                     EXPECT_EQ(s.height, 576);
                     EXPECT_EQ(s.frameRate, (Ratio{25, 1}));
                     EXPECT_EQ(s.gopSize, 15);
                     EXPECT_EQ(s.videoBitRate, 6000000);
                     EXPECT_EQ(s.maxRate, 9000000);
                     EXPECT_EQ(s.minRate, 0);
                     EXPECT_EQ(s.bufferSize, 1835008);
                     EXPECT_EQ(s.audioBitRate, 448000);
                     EXPECT_EQ(s.sampleRate, 48000);
                     // Unlike ntsc-vcd below, this preset leaves the channel count at 0.
                     EXPECT_EQ(s.channels, 0);  // kept from the source
                     EXPECT_EQ(s.packetSize, 2048);
                     EXPECT_EQ(s.muxRate, 10080000);
                     // The dvd preset sets no preload, while the vcd one sets 440000 microseconds.
                     EXPECT_FALSE(s.preloadUs.has_value());
                 }},
        Accepted{" -target ntsc-vcd",
                 [](const OutputSettings& s) {
                     EXPECT_EQ(s.muxer, QStringLiteral("vcd"));
                     EXPECT_EQ(s.videoCodec, QStringLiteral("mpeg1video"));
                     EXPECT_EQ(s.audioCodec, QStringLiteral("mp2"));
                     EXPECT_EQ(s.width, 352);
                     EXPECT_EQ(s.height, 240);
                     // The preset gives the exact NTSC rate 30000/1001, unlike -r 29.97, which is
                     // read as 2997/100.
                     EXPECT_EQ(s.frameRate, (Ratio{30000, 1001}));
                     EXPECT_EQ(s.gopSize, 18);
                     EXPECT_EQ(s.videoBitRate, 1150000);
                     EXPECT_EQ(s.maxRate, 1150000);
                     EXPECT_EQ(s.minRate, 1150000);
                     EXPECT_EQ(s.bufferSize, 327680);
                     EXPECT_EQ(s.audioBitRate, 224000);
                     EXPECT_EQ(s.sampleRate, 44100);
                     EXPECT_EQ(s.channels, 2);
                     EXPECT_EQ(s.packetSize, 2324);
                     EXPECT_EQ(s.muxRate, 1411200);
                     EXPECT_EQ(s.preloadUs, 440000);
                 }},
        // A preset replaces what came before it (the program writes the
        // bit rate first) ...
        Accepted{" -b:v 400k -r 30 -ac 1 -target pal-vcd",
                 [](const OutputSettings& s) {
                     // The earlier -b:v 400k, -r 30 and -ac 1 are all replaced by the preset's
                     // values.
                     EXPECT_EQ(s.videoBitRate, 1150000);
                     EXPECT_EQ(s.frameRate, (Ratio{25, 1}));
                     EXPECT_EQ(s.channels, 2);
                 }},
        // ... and what comes after it replaces the preset's values.
        Accepted{" -target pal-dvd -ac 2 -r 30 -b:v 5000k -c:a copy -aspect 1.33333333333333",
                 [](const OutputSettings& s) {
                     EXPECT_EQ(s.channels, 2);
                     EXPECT_EQ(s.frameRate, (Ratio{30, 1}));
                     EXPECT_EQ(s.videoBitRate, 5000000);
                     EXPECT_EQ(s.audioCodec, QStringLiteral("copy"));
                     EXPECT_EQ(s.aspect, (Ratio{4, 3}));
                     // Max rate comes from the preset because no later option replaces it.
                     EXPECT_EQ(s.maxRate, 9000000);
                 }},
        // The newer formats: the encoder's own options in order, the last
        // value of one winning; VP9's constant quality with no bit rate.
        Accepted{" -crf 32 -b:v 0 -c:v libvpx-vp9 -deadline realtime -cpu-used 8",
                 [](const OutputSettings& s) {
                     // A video bit rate of 0 is accepted, though -b:a 0 is refused.
                     EXPECT_EQ(s.videoBitRate, 0);
                     using Options = std::vector<std::pair<QString, QString>>;
                     // Encoder-specific options are kept as name and value pairs in the order they
                     // appear in the text.
                     EXPECT_EQ(s.videoEncoderOptions, (Options{{"crf", "32"}, {"deadline", "realtime"}, {"cpu-used", "8"}}));
                 }},
        Accepted{" -crf 26 -c:v libx265 -tag:v hvc1 -preset ultrafast -crf 20.5",
                 [](const OutputSettings& s) {
                     // The tag is packed the same little-endian way as DIVX.
                     EXPECT_EQ(s.videoTag, 0x31637668u);
                     using Options = std::vector<std::pair<QString, QString>>;
                     // The second -crf replaces the first one's value but keeps its place ahead of
                     // preset.
                     EXPECT_EQ(s.videoEncoderOptions, (Options{{"crf", "20.5"}, {"preset", "ultrafast"}}));
                 }},
        Accepted{" -c:v libsvtav1 -preset 13 -crf 40",
                 [](const OutputSettings& s) {
                     using Options = std::vector<std::pair<QString, QString>>;
                     EXPECT_EQ(s.videoEncoderOptions, (Options{{"preset", "13"}, {"crf", "40"}}));
                 }},
        Accepted{" -c:v prores_ks -profile:v 3 -c:a pcm_s16le",
                 [](const OutputSettings& s) {
                     using Options = std::vector<std::pair<QString, QString>>;
                     // -profile:v is stored under the plain name profile, while a bare -profile is
                     // refused.
                     EXPECT_EQ(s.videoEncoderOptions, (Options{{"profile", "3"}}));
                     EXPECT_EQ(s.audioCodec, QStringLiteral("pcm_s16le"));
                 }}));

struct Refused {
    const char* text;
    // Only a substring of the message is compared, so the message may say more.
    const char* reason;  // part of the message
};

class RefusedOutputOptions : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedOutputOptions, SayWhy) {
    OutputSettings s;
    const QString error = ParseOutputOptions(QString::fromUtf8(GetParam().text), &s);
    // The output shows the input and the actual message when the expected reason is missing.
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().reason))) << GetParam().text << " -> " << error.toStdString();
}

// Rows cover options meant for inputs or in another spelling, missing and malformed values,
// out-of-range encoder settings, unknown targets, filters other than pad and scale, a bad filter
// option, an open quote and extra arguments.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedOutputOptions,
    ::testing::Values(Refused{"-s 640x480", "Unrecognized option '-s' for an output"},
                      Refused{"-f avi", "Unrecognized option '-f' for an output"},
                      Refused{"-b 500k", "Unrecognized option '-b'"},
                      Refused{"-q:v 3", "Unrecognized option '-q:v'"},
                      Refused{" -b:v", "Missing argument for option '-b:v'"},
                      Refused{"-b:v abc", "Invalid value 'abc' for option '-b:v'"},
                      Refused{"-b:v 12x", "Invalid value '12x' for option '-b:v'"},
                      Refused{"-b:a -64k", "Invalid value '-64k' for option '-b:a'"},
                      Refused{"-r 0", "Invalid value '0' for option '-r'"},
                      Refused{"-r fast", "Invalid value 'fast' for option '-r'"},
                      Refused{"-ac 0", "Invalid value '0' for option '-ac'"},
                      Refused{"-ar 44.1k", "Invalid value '44.1k' for option '-ar'"},
                      Refused{"-aspect -1", "Invalid value '-1' for option '-aspect'"},
                      Refused{"-vstrict sloppy", "Invalid value 'sloppy' for option '-vstrict'"},
                      Refused{"-tag:v TOOLONG", "Invalid value 'TOOLONG' for option '-tag:v'"},
                      Refused{"-t -5", "Invalid value '-5' for option '-t'"},
                      Refused{"-vol loud", "Invalid value 'loud' for option '-vol'"},
                      Refused{"-map x", "Invalid value 'x' for option '-map'"},
                      Refused{"-map 0:q:1", "Invalid value '0:q:1' for option '-map'"},
                      Refused{"-target film-dvd", "Unknown target 'film-dvd'"},
                      Refused{"-target pal-svcd", "Unknown target 'pal-svcd'"},
                      Refused{"-vf \"drawtext=text=x\"", "Filter 'drawtext' is not supported"},
                      Refused{"-vf \"scale=640:480,hflip\"", "Filter 'hflip' is not supported"},
                      Refused{"-vf \"scale=640:480:bogus=1\"", "Invalid filter chain 'scale=640:480:bogus=1'"},
                      Refused{"-vf \"pad=640:480", "Unclosed quote"},
                      Refused{"foo", "Unexpected argument 'foo'"},
                      Refused{"-b:v 500k 600k", "Unexpected argument '600k'"},
                      Refused{"-b:a 0", "Invalid value '0' for option '-b:a'"},
                      Refused{"-crf 64", "Invalid value '64' for option '-crf'"},
                      Refused{"-crf -1", "Invalid value '-1' for option '-crf'"},
                      Refused{"-crf good", "Invalid value 'good' for option '-crf'"},
                      Refused{"-preset 14", "Invalid value '14' for option '-preset'"},
                      Refused{"-preset warp", "Invalid value 'warp' for option '-preset'"},
                      Refused{"-profile:v 6", "Invalid value '6' for option '-profile:v'"},
                      Refused{"-profile:v a;b", "Invalid value 'a;b' for option '-profile:v'"},
                      Refused{"-deadline soon", "Invalid value 'soon' for option '-deadline'"},
                      Refused{"-cpu-used 9", "Invalid value '9' for option '-cpu-used'"},
                      Refused{"-profile 3", "Unrecognized option '-profile'"},
                      Refused{"-x265-params crf=20", "Unrecognized option '-x265-params'"},
                      Refused{"-row-mt 1", "Unrecognized option '-row-mt'"}));

TEST(InputOptions, WaveInputAndItsFormat) {
    InputSettings s;
    // -f is read for inputs, though output text refuses it.
    ASSERT_EQ(ParseInputOptions(QStringLiteral("-f waveinput -ar 44100 -ac 2 -sample_fmt s16"), &s), QString());
    EXPECT_EQ(s.format, QStringLiteral("waveinput"));
    EXPECT_EQ(s.sampleRate, 44100);
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.sampleFormat, QStringLiteral("s16"));
    InputSettings empty;
    // An empty string parses without error and leaves the format empty.
    ASSERT_EQ(ParseInputOptions(QString(), &empty), QString());
    EXPECT_TRUE(empty.format.isEmpty());
}

TEST(InputOptions, OutputOnlyOptionsAndBadValuesAreRefused) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"-vf scale=1:1", "Unrecognized option '-vf' for an input"},
        {"-b:v 500k", "Unrecognized option '-b:v' for an input"},
        {"-sample_fmt bogus", "Invalid value 'bogus' for option '-sample_fmt'"},
        {"-ar 0", "Invalid value '0' for option '-ar'"},
    };
    // Each case gets fresh settings, so a failed parse cannot leak into the next one.
    for (const auto& c : cases) {
        InputSettings s;
        const QString error = ParseInputOptions(QString::fromUtf8(c.text), &s);
        // As with outputs, the reason only has to appear somewhere in the message.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.text << " -> " << error.toStdString();
    }
}

}  // namespace
}  // namespace corvane
