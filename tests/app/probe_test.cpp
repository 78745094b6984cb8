// The probe: summary readers and record values on their own, then whole
// probes of generated media checked against ffprobe.
#include "app/probe.h"
#include "app/short_path.h"
#include "fixtures/media_fixtures.h"
#include "media/ff_decoder.h"
#include "media/summary_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

namespace corvane {
namespace {

using test::FFprobe;
using test::FFprobeStream;
using test::Fixture;
using test::ProbeInt;
using test::ProbeMicroseconds;

// Builds a summary text like the one the decoder's summary readers parse. Lines end in CRLF, and
// the audio line is left out when empty. The file name holds a comma, which lets tests check that
// a comma stops a value.
QString Summary(const QString& durationLine, const QString& videoLine, const QString& audioLine = QString(),
                const QString& size = QStringLiteral("1.23 MB")) {
    QString s = QStringLiteral("File Size: ") + size + QStringLiteral("\r\nFormat: mp4\r\n") + durationLine +
                QStringLiteral("\r\n") + videoLine + QStringLiteral("\r\n");
    if (!audioLine.isEmpty()) s += audioLine + QStringLiteral("\r\n");
    return s + QStringLiteral("File Name: /v/a, b.mp4\r\n");
}

// A video line whose codec carries a profile in parentheses and is followed by a comma. An audio
// line in the same form follows.
const QString kVideo = QStringLiteral("Stream #0:0: Video: h264 (High), yuv420p, 1280x720, 25 fps");
const QString kAudio = QStringLiteral("Stream #0:1: Audio: aac (LC), 44100 Hz, stereo, fltp, 128 kb/s");

// The duration text drops the milliseconds ("01:02:03.456" becomes "01:02:03"), and the size text
// is upper-cased ("900 Byte" becomes "900 BYTE"). CodecFromSummary returns only the codec word,
// without "(High)".
TEST(ProbeSummary, DurationSizeAndCodecs) {
    const QString s =
        Summary(QStringLiteral("Duration: 01:02:03.456, start: 0.000000, bitrate: 150 kb/s"), kVideo, kAudio);
    EXPECT_EQ(SummaryDurationWithMs(s), QStringLiteral("01:02:03.456"));
    EXPECT_EQ(DurationTextFromSummary(s), QStringLiteral("01:02:03"));
    EXPECT_EQ(FileSizeTextFromSummary(s), QStringLiteral("1.23 MB"));
    EXPECT_EQ(FileSizeTextFromSummary(Summary(QStringLiteral("Duration: N/A"), kVideo, kAudio, QStringLiteral("900 Byte"))),
              QStringLiteral("900 BYTE"));
    EXPECT_EQ(CodecFromSummary(s, QStringLiteral("Video: ")), QStringLiteral("h264"));
    EXPECT_EQ(CodecFromSummary(s, QStringLiteral("Audio: ")), QStringLiteral("aac"));
}

// A duration of "N/A" is passed through as it stands, and a label that does not occur gives an
// empty string.
TEST(ProbeSummary, UnknownDurationAndMissingLines) {
    const QString s = Summary(QStringLiteral("Duration: N/A, bitrate: N/A"),
                              QStringLiteral("Stream #0:0: Video: mpeg4, yuv420p, 320x240"));
    EXPECT_EQ(DurationTextFromSummary(s), QStringLiteral("N/A"));
    EXPECT_EQ(CodecFromSummary(s, QStringLiteral("Video: ")), QStringLiteral("mpeg4"));
    EXPECT_EQ(CodecFromSummary(s, QStringLiteral("Audio: ")), QString());
    // A comma further than 51 characters from the label is not looked for.
    const QString far = Summary(QStringLiteral("Duration: 00:00:01.000"),
                                QStringLiteral("Stream #0:0: Video: ") + QString(50, QLatin1Char('x')) +
                                    QStringLiteral(", yuv420p"));
    EXPECT_EQ(CodecFromSummary(far, QStringLiteral("Video: ")), QString());
}

// SummaryValue returns the text after the label up to the first of the stop characters. "/v/a,
// b.mp4" stops at its comma, giving "/v/a". With only "," as stop, the video value keeps "(High)".
TEST(ProbeSummary, ValueAfterALabelAsTheInformationWindowReadsIt) {
    const QString s =
        Summary(QStringLiteral("Duration: 00:00:02.005, start: 0.000000, bitrate: 455 kb/s"), kVideo, kAudio);
    const QString stops = QStringLiteral(",\r");
    // The fourth argument is given only for the file name; the other calls use its default.
    EXPECT_EQ(SummaryValue(s, QStringLiteral("File Name: "), stops, 256), QStringLiteral("/v/a"));
    EXPECT_EQ(SummaryValue(s, QStringLiteral("Duration: "), stops), QStringLiteral("00:00:02.005"));
    EXPECT_EQ(SummaryValue(s, QStringLiteral("bitrate: "), stops), QStringLiteral("455 kb/s"));
    EXPECT_EQ(SummaryValue(s, QStringLiteral("File Size: "), stops), QStringLiteral("1.23 MB"));
    EXPECT_EQ(SummaryValue(s, QStringLiteral("Video: "), QStringLiteral(",")), QStringLiteral("h264 (High)"));
    // A label that is not in the text gives an empty string, not a failure.
    EXPECT_EQ(SummaryValue(s, QStringLiteral("Subtitle: "), stops), QString());
}

// One case: the text after "bitrate: " in the duration line, the stream's own bit rate in bit/s (0
// for none), and the expected text in kb/s.
struct VideoRateCase {
    const char* bitrateField;  // after "bitrate: " in the duration line
    std::int64_t streamBitRate;
    const char* text;
};

// The stream figure is used when it is strictly between 1000 and 5000000 bit/s; otherwise the
// container's kb/s is used. The result is kept when within 200..5000 kb/s inclusive and replaced
// by "1000" otherwise. For example, 4999999 bit/s truncates to "4999", and 1001 bit/s gives 1
// kb/s, which becomes "1000".
TEST(ProbeValues, VideoBitrateStaysWithin200To5000) {
    const VideoRateCase cases[] = {
        {"150 kb/s", 0, "1000"},          // container too low, no stream figure
        {"150 kb/s", 2500000, "2500"},    // the stream's figure wins
        {"3000 kb/s", 0, "3000"},
        {"3000 kb/s", 1000, "3000"},      // 1000 bit/s is not above 1000
        {"3000 kb/s", 1001, "1000"},      // 1 kb/s: below 200
        {"3000 kb/s", 5000000, "3000"},   // 5000000 bit/s is not below 5000000
        {"3000 kb/s", 4999999, "4999"},
        {"200 kb/s", 0, "200"},
        {"199 kb/s", 0, "1000"},
        {"5000 kb/s", 0, "5000"},
        {"5001 kb/s", 0, "1000"},
        {"13531 kb/s", 13422640, "1000"},
        {"N/A", 0, "1000"},
        {"N/A", 700000, "700"},
    };
    for (const VideoRateCase& c : cases) {
        const QString s = Summary(QStringLiteral("Duration: 00:00:10.005, start: 0.000000, bitrate: ") +
                                      QString::fromLatin1(c.bitrateField),
                                  kVideo);
        EXPECT_EQ(VideoBitrateText(s, c.streamBitRate), QString::fromLatin1(c.text))
            << c.bitrateField << " " << c.streamBitRate;
    }
}

// The rate in bit/s divided by 1000 in its shortest decimal form: 127999 gives "127.999", 64 gives
// "0.064". A rate of -1 gives the default "128", while 0 stays "0".
TEST(ProbeValues, AudioBitrateInShortestForm) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {-1, "128"}, {128000, "128"}, {127999, "127.999"}, {96000, "96"}, {0, "0"},
        {64, "0.064"}, {1, "0.001"}, {122655, "122.655"}, {384000, "384"},
    };
    for (const auto& [rate, text] : cases) EXPECT_EQ(AudioBitrateText(rate), QString::fromLatin1(text)) << rate;
}

// The rate is num/den rounded to at most three decimals, with trailing zeros and a leading zero
// dropped. So 30000/1001 = 29.97003 gives "29.97" and 1/2 gives ".5". Anything that rounds to zero
// (1/2001 = 0.0005), or has a zero numerator or denominator, gives an empty string.
TEST(ProbeValues, FrameRateWithUpToThreeDecimals) {
    struct Case {
        int num, den;
        const char* text;
    };
    const Case cases[] = {
        {25, 1, "25"},       {30000, 1001, "29.97"}, {24000, 1001, "23.976"}, {2997, 100, "29.97"},
        {15, 1, "15"},       {50, 3, "16.667"},      {1, 2, ".5"},            {1, 2000, ".001"},
        {1, 2001, ""},       {0, 1, ""},              {0, 0, ""},              {200, 7, "28.571"},
        {60000, 1001, "59.94"}, {1000, 1, "1000"},
    };
    for (const Case& c : cases) EXPECT_EQ(FrameRateText(c.num, c.den), QString::fromLatin1(c.text)) << c.num << "/" << c.den;
}

// The expected value is width·sarNum / (height·sarDen). For example, 16:11 at 352x288 gives
// 5632/3168 = 16/9, and 1067:1050 at 175x97 gives 7469/4074 = 11/6. A zero sample-aspect
// numerator, or a 0x0 size, gives -1.
TEST(ProbeValues, AspectRatioFromSampleAspectAndSize) {
    struct Case {
        int sarNum, sarDen, width, height;
        float aspect;
    };
    const Case cases[] = {
        {1, 1, 320, 240, 4.0f / 3.0f},     {16, 11, 352, 288, 16.0f / 9.0f}, {1067, 1050, 175, 97, 11.0f / 6.0f},
        {1, 1, 1920, 1080, 16.0f / 9.0f},  {1, 1, 240, 320, 0.75f},          {0, 1, 320, 240, -1.0f},
        {64, 45, 720, 576, 16.0f / 9.0f},  {1, 1, 0, 0, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AspectRatioOf(c.sarNum, c.sarDen, c.width, c.height), c.aspect)
            << c.sarNum << ":" << c.sarDen << " " << c.width << "x" << c.height;
}

// A frame of one colour, so every pixel of the thumbnail is either the picture or the black
// border.
QImage Solid(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The frame is scaled down to fit 100x80 with its shape kept, is never enlarged, and is centred on
// black. For 1920x1080 the scale is 100/1920, giving a height of 56 and a top of (80-56)/2 = 12.
// For 64x48 the frame stays at its own size, at left 18 and top 16.
TEST(ProbeValues, ThumbnailFitsTheFrameOnBlack) {
    struct Case {
        QSize frame;
        QRect picture;  // where the frame lands inside 100 x 80
    };
    const Case cases[] = {
        {{1920, 1080}, {0, 12, 100, 56}},  // wide: bands above and below
        {{240, 320}, {20, 0, 60, 80}},     // portrait: bands left and right
        {{500, 400}, {0, 0, 100, 80}},     // same shape: fills it
        {{64, 48}, {18, 16, 64, 48}},      // small: kept, centred
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.width());
        const QImage thumb = MakeThumbnail(Solid(c.frame.width(), c.frame.height(), Qt::red));
        ASSERT_EQ(thumb.size(), QSize(100, 80));
        EXPECT_EQ(thumb.format(), QImage::Format_RGB32);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) {
                const QRgb want = c.picture.contains(x, y) ? qRgb(255, 0, 0) : qRgb(0, 0, 0);
                // The comparison is exact, so the edges of a solid frame must not blend into the
                // border.
                ASSERT_EQ(thumb.pixel(x, y), want) << x << "," << y;
            }
    }
    // A null frame gives a null thumbnail, not a black one.
    EXPECT_TRUE(MakeThumbnail(QImage()).isNull());
}

// --- Whole probes -------------------------------------------------------------

struct FixtureCase {
    // The frame rate text and aspect expected for each fixture; -1 is the aspect AspectRatioOf
    // gives when it cannot work one out.
    const char* name;
    const char* frameRate;
    float aspect;
};

// The 34 ms and 36 ms clips give rates of 1/0.034 = 29.412 and 1/0.036 = 27.778.
const FixtureCase kProbed[] = {
    {"h264_aac.mp4", "25", 4.0f / 3.0f},        {"mpeg4_mp3.avi", "29.97", 4.0f / 3.0f},
    {"mpeg2_mp2.mpg", "25", 16.0f / 9.0f},      {"wmv2_wmav2.wmv", "25", 4.0f / 3.0f},
    {"flv1_mp3.flv", "25", -1.0f},              {"h263_aac.3gp", "15", 11.0f / 9.0f},
    {"h264_ac3_51.mkv", "23.976", 4.0f / 3.0f}, {"mpeg4_silent.mov", "25", 4.0f / 3.0f},
    {"portrait.mp4", "25", 0.75f},              {"odd_size.avi", "25", 11.0f / 6.0f},
    {"h264_1080p.mp4", "25", 16.0f / 9.0f},     {"Été, Ünïcode clip.mp4", "25", 4.0f / 3.0f},
    {"clip_34ms.mp4", "29.412", 4.0f / 3.0f},   {"clip_36ms.mp4", "27.778", 4.0f / 3.0f},
};

// Bit/s to kb/s with up to 15 significant digits, matching AudioBitrateText's shortest form, e.g.
// 122655 gives "122.655".
QString Kbps(std::int64_t bitRate) { return QString::number(static_cast<double>(bitRate) / 1000.0, 'g', 15); }

TEST(ProbeFile, RecordAgreesWithFFprobe) {
    FFDecoder decoder;
    for (const FixtureCase& c : kProbed) {
        SCOPED_TRACE(c.name);
        const QString path = Fixture(QString::fromUtf8(c.name));
        const QJsonObject probe = FFprobe(path);
        const QJsonObject format = probe.value(QStringLiteral("format")).toObject();
        const QJsonObject v = FFprobeStream(probe, QStringLiteral("video"));
        const QJsonObject a = FFprobeStream(probe, QStringLiteral("audio"));
        const std::optional<TList_item> job = ProbeFile(decoder, path);
        ASSERT_TRUE(job.has_value());
        // ProbeFile leaves the shared decoder closed after each call, so one decoder can serve the
        // whole loop.
        EXPECT_FALSE(decoder.IsOpen());

        EXPECT_EQ(job->FileName, path);
        EXPECT_EQ(job->DisplayName, ShortenPath(path));
        EXPECT_FALSE(job->Selected);
        EXPECT_TRUE(job->InputFormat.isEmpty());

        const std::int64_t duration = ProbeMicroseconds(format, "duration");
        EXPECT_EQ(job->Duration, duration);
        // Whole seconds rounded at 5 ms: 1.995 s gives (1995000 + 5000) / 1000000 = 2, while 1.994
        // s gives 1.
        const std::int64_t s = (duration + 5000) / 1000000;
        EXPECT_EQ(job->DurationText, QString::asprintf("%02d:%02d:%02d", int(s / 3600), int(s / 60 % 60), int(s % 60)));
        // The size text is the summary's byte-count form, upper-cased, as in the summary tests.
        EXPECT_EQ(job->FileSizeText, SummaryFileSize(ProbeInt(format, "size")).toUpper());

        EXPECT_EQ(job->VideoCodec, v.value(QStringLiteral("codec_name")).toString());
        EXPECT_EQ(job->Width, ProbeInt(v, "width"));
        EXPECT_EQ(job->Height, ProbeInt(v, "height"));
        const QStringList rate = v.value(QStringLiteral("r_frame_rate")).toString().split(QLatin1Char('/'));
        ASSERT_EQ(rate.size(), 2);
        EXPECT_EQ(FrameRateText(rate[0].toInt(), rate[1].toInt()), QString::fromLatin1(c.frameRate));
        EXPECT_EQ(job->FrameRateText, QString::fromLatin1(c.frameRate));
        EXPECT_EQ(job->AspectRatio, c.aspect);

        // The same rule as in VideoBitrateStaysWithin200To5000, worked out from ffprobe's figures.
        const std::int64_t streamRate = ProbeInt(v, "bit_rate", 0);
        const std::int64_t kbps =
            streamRate > 1000 && streamRate < 5000000 ? streamRate / 1000 : ProbeInt(format, "bit_rate", 0) / 1000;
        EXPECT_EQ(job->VideoBitrateText, kbps >= 200 && kbps <= 5000 ? QString::number(kbps) : QStringLiteral("1000"));

        // A file with no audio stream still gets a record: no codec, -1 channels and the default
        // bit rate "128".
        if (a.isEmpty()) {
            EXPECT_EQ(job->AudioCodec, QString());
            EXPECT_EQ(job->AudioChannels, -1);
            EXPECT_EQ(job->AudioBitrateText, QStringLiteral("128"));
        } else {
            EXPECT_EQ(job->AudioCodec, a.value(QStringLiteral("codec_name")).toString());
            EXPECT_EQ(job->AudioChannels, ProbeInt(a, "channels"));
            EXPECT_EQ(job->AudioBitrateText, Kbps(ProbeInt(a, "bit_rate", 0)));
        }

        // The thumbnail is the key frame at 10 % of the duration.
        ASSERT_EQ(job->Thumbnail.size(), QSize(100, 80));
        // The expected thumbnail is rebuilt the same way: a key-frame seek to round(duration ×
        // 0.1) µs, the next video frame, then MakeThumbnail. The decoder is closed again
        // afterwards so the next ProbeFile starts closed.
        decoder.Open(path);
        decoder.Seek(static_cast<std::int64_t>(std::nearbyint(static_cast<double>(duration) * 0.1)),
                     FFDecoder::SeekMode::KeyFrame);
        ASSERT_TRUE(decoder.DecodeNextVideoFrame());
        EXPECT_TRUE(job->Thumbnail == MakeThumbnail(decoder.CopyFrameImage()));
        decoder.Close();
    }
}

TEST(ProbeFile, FullHdRecordShowsTheShownSizeAndCapsTheBitrate) {
    FFDecoder decoder;
    const std::optional<TList_item> job = ProbeFile(decoder, Fixture(QStringLiteral("h264_1080p.mp4")));
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->Width, 1920);
    EXPECT_EQ(job->Height, 1080);
    // The container reports about 13 Mbit/s, above the 5000 kb/s ceiling, so the text falls back
    // to "1000".
    EXPECT_EQ(job->VideoBitrateText, QStringLiteral("1000"));  // 13 Mbit/s is above the range
    EXPECT_EQ(job->AudioChannels, 1);
}

// A stream whose duration is unknown keeps Duration -1 and "N/A", but still gets a codec, a bit
// rate and a thumbnail.
TEST(ProbeFile, StreamWithoutADurationStillBecomesAJob) {
    FFDecoder decoder;
    const std::optional<TList_item> job = ProbeFile(decoder, Fixture(QStringLiteral("bare.h264")));
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->Duration, -1);
    EXPECT_EQ(job->DurationText, QStringLiteral("N/A"));
    EXPECT_EQ(job->VideoCodec, QStringLiteral("h264"));
    EXPECT_EQ(job->VideoBitrateText, QStringLiteral("1000"));
    EXPECT_EQ(job->Thumbnail.size(), QSize(100, 80));
}

// A missing file and a folder are rejected like damaged or audio-only files, and the decoder is
// left closed after each attempt.
TEST(ProbeFile, FilesThatAreNoVideoAreUnrecognised) {
    const char* const names[] = {"clip_35ms.mp4",  "audio_only.mp4", "empty.mp4", "random_bytes.avi",
                                 "truncated.mp4", "truncated.avi",  "no such file.mp4", "folder"};
    FFDecoder decoder;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ProbeFile(decoder, Fixture(QString::fromUtf8(name))).has_value());
        EXPECT_FALSE(decoder.IsOpen());
    }
    // The neighbours of 35 ms pass.
    EXPECT_TRUE(ProbeFile(decoder, Fixture(QStringLiteral("clip_34ms.mp4"))).has_value());
    EXPECT_TRUE(ProbeFile(decoder, Fixture(QStringLiteral("clip_36ms.mp4"))).has_value());
}

// Everything a record holds but the thumbnail, to compare probes by.
QStringList RecordFields(const TList_item& job) {
    return {job.FileName,         job.DisplayName,      job.DurationText,  job.FileSizeText,
            job.InputFormat,      job.FrameRateText,    job.VideoBitrateText, job.AudioBitrateText,
            job.AudioCodec,       job.VideoCodec,       QString::number(job.AudioChannels),
            QString::number(static_cast<double>(job.AspectRatio)), QString::number(job.Width),
            QString::number(job.Height), QString::number(job.Duration), job.Selected ? QStringLiteral("selected") : QString(),
            job.RunState};
}

// The command-line tool probes without thumbnails and several files at
// once: the records must be those of the window's probe, in the order of
// the names given, whatever the number of workers, with the unrecognised
// files in their places.
TEST(ProbeFiles, SameRecordsInOrderWithoutThumbnails) {
    // Recognised and unrecognised names are mixed, so every worker count must keep the gaps in
    // their places.
    QStringList paths;
    for (const char* name : {"h264_aac.mp4", "no such file.mp4", "mpeg4_mp3.avi", "bare.h264", "audio_only.mp4",
                             "h264_ac3_51.mkv", "odd_size.avi", "clip_35ms.mp4", "portrait.mp4"})
        paths << Fixture(QString::fromUtf8(name));
    FFDecoder decoder;
    // The reference records come from the window's probe, one file after another, with thumbnails.
    std::vector<std::optional<TList_item>> expected;
    for (const QString& path : paths) expected.push_back(ProbeFile(decoder, path));

    struct Case {
        int workers;
        ProbeThumbnail thumbnail;
    };
    // The worker counts include 20, more than there are files, and 0. Only the last case makes
    // thumbnails, and only there are they compared.
    for (const Case c : {Case{1, ProbeThumbnail::Skip}, Case{3, ProbeThumbnail::Skip},
                         Case{20, ProbeThumbnail::Skip}, Case{0, ProbeThumbnail::Skip}, Case{2, ProbeThumbnail::Make}}) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, thumbnail " << (c.thumbnail == ProbeThumbnail::Make));
        const std::vector<std::optional<TList_item>> records = ProbeFiles(paths, c.thumbnail, c.workers);
        ASSERT_EQ(records.size(), expected.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(paths[static_cast<qsizetype>(i)].toStdString());
            ASSERT_EQ(records[i].has_value(), expected[i].has_value());
            if (!records[i]) continue;
            EXPECT_EQ(RecordFields(*records[i]), RecordFields(*expected[i]));
            if (c.thumbnail == ProbeThumbnail::Skip) {
                EXPECT_TRUE(records[i]->Thumbnail.isNull());
            } else {
                EXPECT_FALSE(records[i]->Thumbnail.isNull());
                EXPECT_TRUE(records[i]->Thumbnail == expected[i]->Thumbnail);
            }
        }
    }
    // An empty list of names gives an empty result whatever the number of workers.
    EXPECT_TRUE(ProbeFiles({}, ProbeThumbnail::Skip, 4).empty());
}

// Damaged files: every fixture cut short at several points, and noise under
// video extensions. None may crash (the sanitizer build runs this too); what
// the probe takes must be a usable record.
TEST(ProbeFile, CutAndNoiseFilesGiveARecordOrNothing) {
    // The scratch folder is cleared first, so files from an earlier run cannot change what is
    // accepted.
    const QString dir = test::EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/probe-damaged");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    QStringList accepted;
    FFDecoder decoder;
    // A file that must be rejected may give no record. Any record given, allowed or not, must have
    // a codec, a positive size, and either no thumbnail or a 100x80 one.
    auto check = [&](const QString& path, bool mustReject) {
        SCOPED_TRACE(path.toStdString());
        const std::optional<TList_item> job = ProbeFile(decoder, path);
        EXPECT_FALSE(decoder.IsOpen());
        if (mustReject) {
            EXPECT_FALSE(job.has_value());
        }
        if (!job) return;
        accepted << path;
        EXPECT_FALSE(job->VideoCodec.isEmpty());
        EXPECT_GT(job->Width, 0);
        EXPECT_GT(job->Height, 0);
        EXPECT_TRUE(job->Thumbnail.isNull() || job->Thumbnail.size() == QSize(100, 80));
    };
    for (const FixtureCase& c : kProbed) {
        QFile source(Fixture(QString::fromUtf8(c.name)));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray whole = source.readAll();
        for (const int percent : {1, 5, 20, 50, 80, 99}) {
            const QString path = dir + QStringLiteral("/cut%1_").arg(percent) + QString::fromUtf8(c.name);
            QFile cut(path);
            ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
            // The cut keeps the first size × percent / 100 bytes, rounded down.
            cut.write(whole.left(whole.size() * percent / 100));
            cut.close();
            // These MP4 files keep their index at the end, after the first half.
            check(path, percent <= 50 && QString::fromUtf8(c.name).endsWith(QLatin1String(".mp4")));
        }
    }
    // A fixed seed makes the noise, and so the outcome, the same on every run.
    QRandomGenerator random(20240611);
    for (const char* ext : {"mp4", "avi", "mkv", "mpg", "ts", "flv", "wmv", "mov", "3gp", "vob"}) {
        const QString path = dir + QStringLiteral("/noise.") + QLatin1String(ext);
        QByteArray bytes(48000, Qt::Uninitialized);
        for (char& b : bytes) b = static_cast<char>(random.bounded(256));
        QFile noise(path);
        ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
        noise.write(bytes);
        noise.close();
        check(path, true);
    }
    // Long enough cuts of the index-first containers still play.
    EXPECT_TRUE(accepted.contains(dir + QStringLiteral("/cut80_mpeg4_mp3.avi")));
}

// Pictures smaller than the scaler's vector blocks, and odd sizes, are
// probed with their thumbnail: the picture sits in the middle of the black
// 100 x 80 thumbnail at its own size.
TEST(ProbeFileTest, TinyAndOddVideosGetTheirThumbnail) {
    struct TinyCase {
        const char* name;
        int width, height;
    };
    // The 175x97 case is wider than the thumbnail and is scaled down, so only its size is checked.
    const TinyCase cases[] = {{"tiny_2x2.mp4", 2, 2},     {"tiny_4x4.mp4", 4, 4},   {"tiny_14x14.mp4", 14, 14},
                              {"tiny_16x16.mp4", 16, 16}, {"tiny_15x9.avi", 15, 9}, {"odd_size.avi", 175, 97}};
    FFDecoder decoder;
    for (const TinyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TList_item> job = ProbeFile(decoder, Fixture(QLatin1String(c.name)));
        ASSERT_TRUE(job.has_value());
        EXPECT_EQ(job->Width, c.width);
        EXPECT_EQ(job->Height, c.height);
        ASSERT_EQ(job->Thumbnail.size(), QSize(100, 80));
        if (c.width <= 100) {
            // testsrc2 has no black: the picture shows in the middle.
            EXPECT_NE(job->Thumbnail.pixel(50, 40) & 0xFFFFFF, 0u);
            EXPECT_EQ(job->Thumbnail.pixel(0, 0) & 0xFFFFFF, 0u);
        }
    }
}

}  // namespace
}  // namespace corvane
