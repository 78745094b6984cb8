// The output profile's lists: what the window shows first and what a format
// change puts into them.
#include "output/output_profile.h"
#include "platform/ini_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace corvane {
namespace {

// Splits a '|'-separated Latin-1 list into items; "Auto|PAL|NTSC" gives three items, and a string
// with no '|' such as "Auto" gives a one-item list.
QStringList Split(const char* items) { return QString::fromLatin1(items).split(QLatin1Char('|')); }

// Checks the profile as first built, before any format change: the contents of every list, and
// each list at index 0.
TEST(OutputProfile, InitialWindowState) {
    const OutputProfile p = InitialOutputProfile(QStringLiteral("/out/"));
    // The format list's text is its first item in full, while FormatNames gives only the short
    // names, sixteen of them, in the same order.
    EXPECT_EQ(p.ComboBox_format.Text(), QStringLiteral("AVI  (*.avi) Audio Video Interleaved"));
    EXPECT_EQ(p.ComboBox_format.Items.size(), 16);
    EXPECT_EQ(FormatNames(), Split("AVI|MPG|MP4|WMV|MKV|MOV|RM|3GP|FLV|SWF|VCD|DVD|MP4 HEVC|WebM|MKV AV1|MOV ProRes"));
    EXPECT_EQ(p.Video_Encoder.Items, Split("Auto|DivX|XviD|H264|MPEG4"));
    EXPECT_EQ(p.Audio_Encoder.Items, Split("Auto|AAC|AC3|FLAC|MP3"));
    // Only the count and a few items of the long lists are pinned: 21 frame sizes ending at
    // 1920x1080, and 28 bit rates whose second is "Same as source" and whose last is 50000.
    EXPECT_EQ(p.cboFrameSize.Items.size(), 21);
    EXPECT_EQ(p.cboFrameSize.Items.last(), QStringLiteral("1920x1080"));
    EXPECT_EQ(p.VideoBitrate.Items.size(), 28);
    EXPECT_EQ(p.VideoBitrate.Items.at(1), QStringLiteral("Same as source"));
    EXPECT_EQ(p.Quality.Items, Split("Bit rate|High|Good|Small"));
    EXPECT_EQ(p.Speed.Items, Split("Default|Fast|Faster|Fastest"));
    EXPECT_FALSE(p.HardwareEncoding);
    EXPECT_EQ(p.VideoBitrate.Items.last(), QStringLiteral("50000"));
    EXPECT_EQ(p.grpFrameRate.Items, Split("Keep Original|10|12|15|23.97|25|29.97|30"));
    EXPECT_EQ(p.grpAspectRatio.Items, Split("Auto|4:3|16:9|37:20|47:20"));
    EXPECT_EQ(p.Norm.Items, Split("Auto|PAL|NTSC"));
    EXPECT_EQ(p.grpAudioChannels.Items, Split("Keep Original|Mono|Stereo|5.1 Channel Surround"));
    EXPECT_EQ(p.AudioBitrate.Items, Split("Smart Fit|16|32|64|80|96|128|160|192|256|320|360|400|480"));
    EXPECT_EQ(p.Audio_SampleRate.Items, Split("Keep Original|8000|11025|22050|44100|48000"));
    EXPECT_EQ(p.AudioVolume.Items, Split("Keep Original|255|225|200|180|150|100|50|0"));
    // All fourteen lists start at index 0; on a failure, the streamed Text() shows which list is
    // off.
    for (const ChoiceList* list : {&p.ComboBox_format, &p.Video_Encoder, &p.cboFrameSize, &p.VideoBitrate,
                                   &p.grpFrameRate, &p.grpAspectRatio, &p.Norm, &p.grpAudioChannels,
                                   &p.AudioBitrate, &p.Audio_Encoder, &p.Audio_SampleRate, &p.AudioVolume,
                                   &p.Quality, &p.Speed})
        EXPECT_EQ(list->ItemIndex, 0) << list->Text().toStdString();
    EXPECT_FALSE(p.VBR_CHECK);
    EXPECT_TRUE(p.text_check);
    EXPECT_EQ(p.OutputTo, Destination::NewFolder);
    // The folder passed to InitialOutputProfile is kept as given, trailing slash included.
    EXPECT_EQ(p.Edit1, QStringLiteral("/out/"));
}

TEST(OutputProfile, FormatChangeRebuildsTheFormatsLists) {
    // A marker compared by pointer, not by text: a case field holding this pointer means the list
    // must equal StandardFrameSizes or StandardFrameRates instead of a split string.
    const char* standard = "standard";
    // One row per format index: its key, the rebuilt encoder, size, rate and norm lists, and the
    // size and norm selected after the change.
    const struct {
        int format;
        const char* key;
        const char* video;
        const char* audio;
        const char* sizes;
        const char* size;
        const char* rates;
        const char* norms;
        const char* norm;
    } cases[] = {
        {0, ".avi", "Auto|DivX|XviD|MPEG4|H264", "Auto|MP3", standard, "Keep Original", standard, "Auto|PAL|NTSC", "Auto"},
        {1, ".mpg", "Auto|MPEG1VIDEO|MPEG2VIDEO", "Auto", standard, "Keep Original", standard, "Auto|PAL|NTSC", "NTSC"},
        {2, ".mp4", "Auto|MPEG4|H264", "Auto|AAC|AC3|MP3", standard, "Keep Original", standard, "Auto|PAL|NTSC", "Auto"},
        {3, ".wmv", "Auto|WMV1|WMV2|WMV3", "Auto|WMAV1|WMAV2", standard, "Keep Original", standard, "Auto|PAL|NTSC", "Auto"},
        {4, ".mkv", "Auto|H264|AVC1", "Auto|AAC|AC3", standard, "Keep Original", standard, "Auto|PAL|NTSC", "Auto"},
        {5, ".mov", "Auto|MPEG4|H264", "Auto|AAC|AC3|MP3", standard, "Keep Original", standard, "Auto|PAL|NTSC", "Auto"},
        {6, ".rm", "Auto|RV10|RV20", "Auto", standard, "Keep Original", standard, "Auto|PAL|NTSC", "Auto"},
        {7, ".3gp", "Auto|H263", "Auto", "128x96|176x144|352x288|704x576", "176x144", standard, "Auto|PAL|NTSC", "Auto"},
        {8, ".flv", "Auto|FLV", "Auto|AAC|MP3", standard, "Keep Original", standard, "Auto|PAL|NTSC", "Auto"},
        {9, ".swf", "Auto|FLV", "Auto|MP3", standard, "Keep Original", standard, "Auto|PAL|NTSC", "Auto"},
        {10, ".vcd", "Auto", "Auto", "Auto", "Auto", "Auto", "PAL|NTSC", "NTSC"},
        {11, ".dvd", "Auto", "Auto", "Auto", "Auto", "Auto", "PAL|NTSC", "NTSC"},
        {12, ".mp4", "Auto|HEVC", "Auto|AAC|AC3|MP3", standard, "Keep Original", standard, "Auto|PAL|NTSC", "Auto"},
        {13, ".webm", "Auto|VP9", "Auto|Opus|Vorbis", standard, "Keep Original", standard, "Auto|PAL|NTSC", "Auto"},
        {14, ".mkv", "Auto|AV1", "Auto|Opus|AAC|AC3", standard, "Keep Original", standard, "Auto|PAL|NTSC", "Auto"},
        {15, ".mov", "Auto|ProRes", "Auto|PCM|AAC", standard, "Keep Original", standard, "Auto|PAL|NTSC", "Auto"},
    };
    // Each case starts from a fresh profile, so the selections from one format cannot carry into
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        OutputProfile p = InitialOutputProfile(QStringLiteral("/out/"));
        // Choices the user made before, in lists that a format change keeps
        // or rebuilds.
        p.Video_Encoder.ItemIndex = 1;
        p.Audio_Encoder.ItemIndex = 1;
        // Size index 4 and rate index 3 are set directly; after the change, the size shows "Keep
        // Original" or the format's own default, and the rate is back at index 0, even where the
        // rebuilt list equals the old one.
        p.cboFrameSize.ItemIndex = 4;
        p.grpFrameRate.ItemIndex = 3;
        p.Norm.ItemIndex = 1;
        // Selecting by text and asserting it took keeps a missing item from being mistaken for a
        // list that the format change rebuilt.
        ASSERT_TRUE(p.AudioBitrate.Select(QStringLiteral("192")));
        ASSERT_TRUE(p.grpAspectRatio.Select(QStringLiteral("16:9")));
        ASSERT_TRUE(p.grpAudioChannels.Select(QStringLiteral("Mono")));
        ASSERT_TRUE(p.Audio_SampleRate.Select(QStringLiteral("22050")));
        ASSERT_TRUE(p.AudioVolume.Select(QStringLiteral("50")));
        ASSERT_TRUE(p.VideoBitrate.Select(QStringLiteral("900")));

        // The index is set directly and the change handler is then called explicitly, as the
        // window would call it on a change.
        p.ComboBox_format.ItemIndex = c.format;
        ComboBox_formatChange(p);

        // Keys can repeat: indices 2 and 12 both give ".mp4", 4 and 14 ".mkv", and 5 and 15
        // ".mov".
        EXPECT_EQ(FormatKey(p), QLatin1String(c.key));
        EXPECT_EQ(p.Video_Encoder.Items, Split(c.video));
        // Whatever encoder was picked before, the rebuilt list is back on Auto.
        EXPECT_EQ(p.Video_Encoder.Text(), QStringLiteral("Auto"));
        EXPECT_EQ(p.Audio_Encoder.Items, Split(c.audio));
        EXPECT_EQ(p.Audio_Encoder.Text(), QStringLiteral("Auto"));
        // 3GP gets its own four sizes with 176x144 selected, while VCD and DVD get a size list and
        // a rate list of just Auto.
        EXPECT_EQ(p.cboFrameSize.Items, c.sizes == standard ? StandardFrameSizes() : Split(c.sizes));
        EXPECT_EQ(p.cboFrameSize.Text(), QLatin1String(c.size));
        EXPECT_EQ(p.grpFrameRate.Items, c.rates == standard ? StandardFrameRates() : Split(c.rates));
        EXPECT_EQ(p.grpFrameRate.ItemIndex, 0);
        EXPECT_EQ(p.Norm.Items, Split(c.norms));
        // VCD and DVD drop Auto from the norms and land on NTSC, as MPG does with the full list;
        // every other format shows Auto, although PAL was chosen before.
        EXPECT_EQ(p.Norm.Text(), QLatin1String(c.norm));
        // Never rebuilt.
        EXPECT_EQ(p.AudioBitrate.Text(), QStringLiteral("192"));
        EXPECT_EQ(p.grpAspectRatio.Text(), QStringLiteral("16:9"));
        EXPECT_EQ(p.grpAudioChannels.Text(), QStringLiteral("Mono"));
        EXPECT_EQ(p.Audio_SampleRate.Text(), QStringLiteral("22050"));
        EXPECT_EQ(p.AudioVolume.Text(), QStringLiteral("50"));
        EXPECT_EQ(p.VideoBitrate.Text(), QStringLiteral("900"));
    }
}

// A format change sets the quality: constant for the newer formats, the
// bit rate for the twelve; the speed is the user's and stays.
TEST(OutputProfile, FormatChangeSetsTheQualityAndWhereItApplies) {
    const struct {
        int format;
        const char* encoder;  // selected after the change
        const char* quality;  // after the change
        // Per the cases, quality applies to AVI with H264, MP4 with Auto, MKV with AVC1, MOV with
        // H264, and the HEVC, VP9 and AV1 encoders; it does not apply to AVI's Auto, MP4's MPEG4,
        // MPEG2VIDEO, DVD's Auto or ProRes's Auto.
        bool quality_applies;
        bool bitrate_applies;  // at that quality
    } cases[] = {
        {0, "Auto", "Bit rate", false, true},    {0, "H264", "Bit rate", true, true},
        {2, "Auto", "Bit rate", true, true},     {2, "MPEG4", "Bit rate", false, true},
        {4, "AVC1", "Bit rate", true, true},     {5, "H264", "Bit rate", true, true},
        {1, "MPEG2VIDEO", "Bit rate", false, true}, {11, "Auto", "Bit rate", false, true},
        {12, "Auto", "Good", true, false},       {12, "HEVC", "Good", true, false},
        {13, "VP9", "Good", true, false},        {14, "AV1", "Good", true, false},
        {15, "Auto", "Good", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        OutputProfile p = InitialOutputProfile(QStringLiteral("/out/"));
        // Starting at Small and Faster lets the test see the change overwrite the quality but
        // leave the speed alone.
        ASSERT_TRUE(p.Quality.Select(QStringLiteral("Small")));
        ASSERT_TRUE(p.Speed.Select(QStringLiteral("Faster")));
        p.ComboBox_format.ItemIndex = c.format;
        ComboBox_formatChange(p);
        // The encoder is chosen only after the change, because the change rebuilds the encoder
        // list and resets it to Auto.
        ASSERT_TRUE(p.Video_Encoder.Select(QLatin1String(c.encoder)));
        EXPECT_EQ(p.Quality.Text(), QLatin1String(c.quality));
        EXPECT_EQ(p.Speed.Text(), QStringLiteral("Faster"));
        EXPECT_EQ(QualityApplies(p), c.quality_applies);
        EXPECT_EQ(VideoBitrateApplies(p), c.bitrate_applies);
        // "Bit rate" gives the bit rate list back, except to ProRes.
        ASSERT_TRUE(p.Quality.Select(QStringLiteral("Bit rate")));
        // ProRes (index 15) is the only case where "Bit rate" still leaves the bit rate list
        // unused.
        EXPECT_EQ(VideoBitrateApplies(p), c.format != 15);
    }
}

// The hardware item only where a device opened, and only for MP4 and
// MP4 HEVC.
TEST(OutputProfile, HardwareEncoderItemOnlyWithADevice) {
    // Every format is tried both with and without a device, so that the item's absence is checked
    // for all the other formats as well.
    for (const bool hardware : {false, true}) {
        for (int format = 0; format < FormatItems().size(); ++format) {
            OutputProfile p = InitialOutputProfile(QStringLiteral("/out/"));
            p.HardwareEncoding = hardware;
            p.ComboBox_format.ItemIndex = format;
            ComboBox_formatChange(p);
            const bool offered = p.Video_Encoder.Items.contains(HardwareEncoderItem());
            // Indices 2 and 12 are MP4 and MP4 HEVC, the only formats given the item, and only
            // when HardwareEncoding is set before the change.
            EXPECT_EQ(offered, hardware && (format == 2 || format == 12)) << format << " " << hardware;
            if (offered) {
                // The item comes after the format's other encoders, and choosing it turns
                // QualityApplies off.
                EXPECT_EQ(p.Video_Encoder.Items.last(), HardwareEncoderItem());
                ASSERT_TRUE(p.Video_Encoder.Select(HardwareEncoderItem()));
                EXPECT_FALSE(QualityApplies(p));
            }
        }
    }
}

TEST(OutputProfile, SelectTakesOnlyItemsOfTheList) {
    ChoiceList list;
    list.Reset(Split("Auto|PAL|NTSC"), 2);
    // Select matches the exact, case-sensitive text; a miss returns false and keeps the current
    // index, here 2, from Reset's second argument.
    EXPECT_FALSE(list.Select(QStringLiteral("pal")));
    EXPECT_FALSE(list.Select(QString()));
    EXPECT_EQ(list.ItemIndex, 2);
    EXPECT_TRUE(list.Select(QStringLiteral("PAL")));
    EXPECT_EQ(list.ItemIndex, 1);
    // The field accepts an index past the end (three items, index 3), and Text then returns an
    // empty string.
    list.ItemIndex = 3;
    EXPECT_EQ(list.Text(), QString());
}

// The folder is chosen in order of preference: the OutputDIR key in the Setup section of
// Setup.ini, then an existing OutputVideo folder under data, then the program's folder.
TEST(OutputProfile, InitialFolderFromTheSettings) {
    const QString root = qEnvironmentVariable("CORVANE_TEST_TMP") + QStringLiteral("/output_profile_folder/");
    // The test folder is wiped first, so an OutputVideo folder left from a previous run of this
    // test cannot change the first check.
    QDir(root).removeRecursively();
    const QString data = root + QStringLiteral("data/");
    const QString program = root + QStringLiteral("program/");
    ASSERT_TRUE(QDir().mkpath(data));
    const IniSettings setup(data + QStringLiteral("Setup.ini"));

    // No setting, no OutputVideo folder: the program's folder.
    EXPECT_EQ(InitialOutputFolder(setup, data, program), program);
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("OutputVideo")));
    // The OutputVideo path comes back with a trailing slash, while the setting is returned as
    // written, with no slash added.
    EXPECT_EQ(InitialOutputFolder(setup, data, program), data + QStringLiteral("OutputVideo/"));
    // WriteString is callable on the const IniSettings, and the next call sees the value at once,
    // so the setting takes precedence over the existing OutputVideo folder.
    setup.WriteString(QStringLiteral("Setup"), QStringLiteral("OutputDIR"), QStringLiteral("/videos/done"));
    EXPECT_EQ(InitialOutputFolder(setup, data, program), QStringLiteral("/videos/done"));
}

}  // namespace
}  // namespace corvane
