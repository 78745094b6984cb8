// Profile files: JSON naming the items of the output window's lists.
#include "media/codec_lookup.h"
#include "output/profile_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>

namespace corvane {
namespace {

// Every test of this file that calls Parse uses these two folders. "/profiles" is the base a
// relative "folder" value is resolved against: "out/videos" becomes "/profiles/out/videos" in
// EveryKey. "/default/out/" is what Edit1 takes when the JSON has no "folder" key.
bool Parse(const char* json, OutputProfile* profile, QString* error) {
    return ParseProfile(QByteArray(json), QStringLiteral("/profiles"), QStringLiteral("/default/out/"), profile, error);
}

// Each case sets at most the format. The lists that depend on it (frame size, norm, video
// encoders) must be those the format change leaves. Every other key falls back to the same value
// whatever the format: Smart Fit bitrate, VBR off, subtitles on, a new folder, and the default
// folder.
TEST(ProfileFile, MissingKeysTakeTheWindowsSelectionAfterTheFormatChange) {
    const struct {
        const char* json;
        int format;
        const char* size;
        const char* norm;
        // Holds the first and last items joined by one space, built the same way in the check on
        // the encoder list. For example, "Auto H263" means the 3GP list starts with "Auto" and
        // ends with "H263".
        const char* videoEncoders;  // first and last item
    } cases[] = {
        {"{}", 0, "Keep Original", "Auto", "Auto H264"},
        {R"({"format": "MPG"})", 1, "Keep Original", "NTSC", "Auto MPEG2VIDEO"},
        {R"({"format": "3GP"})", 7, "176x144", "Auto", "Auto H263"},
        {R"({"format": "DVD"})", 11, "Auto", "NTSC", "Auto Auto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        OutputProfile p;
        QString error;
        ASSERT_TRUE(Parse(c.json, &p, &error)) << error.toStdString();
        // Format indexes follow the order of names in the format error message: AVI is 0, MPG 1,
        // 3GP 7 and DVD 11.
        EXPECT_EQ(p.ComboBox_format.ItemIndex, c.format);
        EXPECT_EQ(p.cboFrameSize.Text(), QLatin1String(c.size));
        EXPECT_EQ(p.Norm.Text(), QLatin1String(c.norm));
        EXPECT_EQ(p.Video_Encoder.Items.first() + QLatin1Char(' ') + p.Video_Encoder.Items.last(),
                  QLatin1String(c.videoEncoders));
        // With no "videoEncoder" key the first item stays selected. In every case here that is
        // "Auto".
        EXPECT_EQ(p.Video_Encoder.ItemIndex, 0);
        EXPECT_EQ(p.VideoBitrate.Text(), QStringLiteral("Smart Fit"));
        EXPECT_FALSE(p.VBR_CHECK);
        // The "subtitles" key sets text_check, as EveryKey shows with false, so subtitles are on
        // when the key is absent.
        EXPECT_TRUE(p.text_check);
        EXPECT_EQ(p.OutputTo, Destination::NewFolder);
        EXPECT_EQ(p.Edit1, QStringLiteral("/default/out/"));
    }
}

// One value for each key the parser knows. Numbers such as 2500 and 29.97 are accepted where they
// match the text of a list item.
TEST(ProfileFile, EveryKey) {
    const char* json = R"({
        "format": "MP4", "videoEncoder": "H264", "frameSize": "1280x720", "videoBitrate": 2500, "vbr": true,
        "frameRate": 29.97, "aspectRatio": "16:9", "norm": "PAL", "audioChannels": "5.1 Channel Surround",
        "audioBitrate": "192", "audioEncoder": "AC3", "sampleRate": "48000", "volume": "150",
        "subtitles": false, "destination": "original", "folder": "out/videos"
    })";
    OutputProfile p;
    QString error;
    ASSERT_TRUE(Parse(json, &p, &error)) << error.toStdString();
    // The JSON names the format by its short name, but the selected item's text is the longer
    // label. The parser therefore maps names to items instead of comparing text.
    EXPECT_EQ(p.ComboBox_format.Text(), QStringLiteral("MP4  (*.mp4) Optimized for portable device"));
    EXPECT_EQ(p.Video_Encoder.Text(), QStringLiteral("H264"));
    EXPECT_EQ(p.cboFrameSize.Text(), QStringLiteral("1280x720"));
    // The number 2500 reads back as the item text "2500". A number with no such item, such as 500,
    // is rejected.
    EXPECT_EQ(p.VideoBitrate.Text(), QStringLiteral("2500"));
    EXPECT_TRUE(p.VBR_CHECK);
    EXPECT_EQ(p.grpFrameRate.Text(), QStringLiteral("29.97"));
    EXPECT_EQ(p.grpAspectRatio.Text(), QStringLiteral("16:9"));
    EXPECT_EQ(p.Norm.Text(), QStringLiteral("PAL"));
    EXPECT_EQ(p.grpAudioChannels.Text(), QStringLiteral("5.1 Channel Surround"));
    EXPECT_EQ(p.AudioBitrate.Text(), QStringLiteral("192"));
    EXPECT_EQ(p.Audio_Encoder.Text(), QStringLiteral("AC3"));
    EXPECT_EQ(p.Audio_SampleRate.Text(), QStringLiteral("48000"));
    EXPECT_EQ(p.AudioVolume.Text(), QStringLiteral("150"));
    EXPECT_FALSE(p.text_check);
    // "original" selects OriginalFolders. The only other accepted value is "new", as the
    // destination error states.
    EXPECT_EQ(p.OutputTo, Destination::OriginalFolders);
    // Relative to the profile's folder.
    EXPECT_EQ(p.Edit1, QStringLiteral("/profiles/out/videos"));
}

// Each expected message is only a prefix of the real one. This lets the cases fix the start of
// long messages, such as the full key list, without spelling them out.
TEST(ProfileFile, ErrorsNameTheKeyAndTheAllowedValues) {
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {"{\"format\": \"MP4\",\n \"vbr\": tru}", "line 2, column "},
        {"[1, 2]", "the profile must be a JSON object"},
        {R"({"videobitrate": "512"})", R"(unknown key "videobitrate"; the keys are "format", "videoEncoder", )"},
        {R"({"format": "mp4"})",
         R"(format: "mp4" is not one of "AVI", "MPG", "MP4", "WMV", "MKV", "MOV", "RM", "3GP", "FLV", "SWF", "VCD", "DVD", )"
         R"("MP4 HEVC", "WebM", "MKV AV1", "MOV ProRes")"},
        {R"({"format": "HEVC"})", R"(format: "HEVC" is not one of "AVI", )"},
        {R"({"format": ["MP4"]})", R"(format: must be one of "AVI", )"},
        // Lists are those after the format change.
        {R"({"format": "VCD", "frameSize": "640x480"})", R"(frameSize: "640x480" is not one of "Auto")"},
        {R"({"format": "3GP", "frameSize": "Keep Original"})",
         R"(frameSize: "Keep Original" is not one of "128x96", "176x144", "352x288", "704x576")"},
        {R"({"format": "MP4", "videoEncoder": "DivX"})", R"(videoEncoder: "DivX" is not one of "Auto", "MPEG4", "H264")"},
        {R"({"format": "AVI", "audioEncoder": "AAC"})", R"(audioEncoder: "AAC" is not one of "Auto", "MP3")"},
        {R"({"videoBitrate": 500})", R"(videoBitrate: "500" is not one of "Smart Fit", "Same as source", "64", )"},
        {R"({"quality": "best"})", R"(quality: "best" is not one of "Bit rate", "High", "Good", "Small")"},
        {R"({"speed": "ludicrous"})", R"(speed: "ludicrous" is not one of "Default", "Fast", "Faster", "Fastest")"},
        // A constant quality where the encoder has none.
        {R"({"format": "AVI", "quality": "High"})", R"(quality: "High" needs an H.264, HEVC, VP9 or AV1 encoder)"},
        {R"({"format": "MP4", "videoEncoder": "MPEG4", "quality": "Good"})", R"(quality: "Good" needs an H.264, )"},
        {R"({"format": "MOV ProRes", "quality": "Small"})", R"(quality: "Small" needs an H.264, )"},
        {R"({"format": "WebM", "audioEncoder": "AAC"})", R"(audioEncoder: "AAC" is not one of "Auto", "Opus", "Vorbis")"},
        {R"({"volume": null})", R"(volume: must be one of "Keep Original", )"},
        {R"({"vbr": "yes"})", "vbr: must be true or false"},
        {R"({"subtitles": 1})", "subtitles: must be true or false"},
        {R"({"destination": "elsewhere"})", R"(destination: must be "new" or "original")"},
        {R"({"folder": 5})", "folder: must be the path of a folder"},
        {R"({"folder": ""})", "folder: must be the path of a folder"},
    };
    // The expected messages show that lists such as frameSize and audioEncoder are checked against
    // the list for the format given in the same object.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The profile starts with a distinctive folder and VBR on. A parse that wrote any field
        // before failing would show in the two checks at the end.
        OutputProfile p = InitialOutputProfile(QStringLiteral("/untouched/"));
        p.VBR_CHECK = true;
        QString error;
        EXPECT_FALSE(Parse(c.json, &p, &error));
        EXPECT_TRUE(error.startsWith(QLatin1String(c.error))) << error.toStdString();
        // A failed read changes nothing.
        EXPECT_EQ(p.Edit1, QStringLiteral("/untouched/"));
        EXPECT_TRUE(p.VBR_CHECK);
    }
}

// The four newest formats have indexes 12 to 15. Their defaults differ: MP4 HEVC starts at quality
// "Good", MKV at "Bit rate", and speed starts at "Default" in every case. AVI accepts a quality
// once its encoder is H264, though the AVI default encoder is refused one in the error cases.
TEST(ProfileFile, NewerFormatsQualityAndSpeed) {
    const struct {
        const char* json;
        int format;
        const char* quality;
        const char* speed;
    } cases[] = {
        {R"({"format": "MP4 HEVC"})", 12, "Good", "Default"},
        {R"({"format": "WebM", "quality": "High"})", 13, "High", "Default"},
        {R"({"format": "MKV AV1", "quality": "Small", "speed": "Fastest"})", 14, "Small", "Fastest"},
        {R"({"format": "MOV ProRes", "quality": "Bit rate"})", 15, "Bit rate", "Default"},
        {R"({"format": "MP4", "quality": "High", "speed": "Fast"})", 2, "High", "Fast"},
        {R"({"format": "MKV"})", 4, "Bit rate", "Default"},
        {R"({"format": "AVI", "videoEncoder": "H264", "quality": "Good"})", 0, "Good", "Default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        OutputProfile p;
        QString error;
        ASSERT_TRUE(Parse(c.json, &p, &error)) << error.toStdString();
        EXPECT_EQ(p.ComboBox_format.ItemIndex, c.format);
        EXPECT_EQ(p.Quality.Text(), QLatin1String(c.quality));
        EXPECT_EQ(p.Speed.Text(), QLatin1String(c.speed));
    }
}

// This machine has no VAAPI device: the hardware choice is not offered.
TEST(ProfileFile, NoHardwareEncoderWithoutADevice) {
    // The check only holds when MachineHardwareEncoders() is empty. Otherwise the VAAPI item may
    // be a valid choice, so the test skips.
    if (!MachineHardwareEncoders().isEmpty()) GTEST_SKIP() << "this machine has a VAAPI encoder";
    // The delimiter x is needed because `)"` occurs inside "Hardware (VAAPI)"}, which would end a
    // plain R"( literal.
    for (const char* json : {R"x({"format": "MP4", "videoEncoder": "Hardware (VAAPI)"})x",
                             R"x({"format": "MP4 HEVC", "videoEncoder": "Hardware (VAAPI)"})x"}) {
        OutputProfile p;
        QString error;
        EXPECT_FALSE(Parse(json, &p, &error)) << json;
        EXPECT_TRUE(error.startsWith(QStringLiteral("videoEncoder: \"Hardware (VAAPI)\" is not one of"))) << error.toStdString();
    }
}

// What the output window remembers between starts is a profile file: each
// format with a choice away from the default in every list reads back the
// same.
TEST(ProfileFile, WrittenAndReadBackForEveryFormat) {
    // Covers every choice list except ComboBox_format, which the outer loop sets. The pointers are
    // to const ChoiceList, so writing through them needs the const_cast below.
    const ChoiceList OutputProfile::*lists[] = {
        &OutputProfile::Video_Encoder,  &OutputProfile::cboFrameSize,     &OutputProfile::VideoBitrate,
        &OutputProfile::grpFrameRate,   &OutputProfile::grpAspectRatio,   &OutputProfile::Norm,
        &OutputProfile::grpAudioChannels, &OutputProfile::AudioBitrate,   &OutputProfile::Audio_Encoder,
        &OutputProfile::Audio_SampleRate, &OutputProfile::AudioVolume,    &OutputProfile::Quality,
        &OutputProfile::Speed};
    // Two passes for each format. One selects the last item of every list; the other selects the
    // second item, or the only item where a list has just one.
    for (int format = 0; format < FormatItems().size(); ++format) {
        for (const bool last : {true, false}) {
            SCOPED_TRACE(FormatNames().at(format).toStdString() + (last ? " last items" : " second items"));
            OutputProfile p = InitialOutputProfile(QStringLiteral("/default/out/"));
            // Uses the same condition as NoHardwareEncoderWithoutADevice, namely whether
            // MachineHardwareEncoders() is empty.
            p.HardwareEncoding = !MachineHardwareEncoders().isEmpty();
            p.ComboBox_format.ItemIndex = format;
            // This must run after the format index is set and before items are chosen, because it
            // gives the lists their items for that format. Indexes chosen earlier would point into
            // the lists of the old format.
            ComboBox_formatChange(p);
            for (const auto list : lists) {
                ChoiceList& l = const_cast<ChoiceList&>(p.*list);
                // With 4 items, last gives 3 and second gives 1. With a one-item list, such as
                // VCD's frame size, both give 0 because of min(1, 0).
                l.ItemIndex = last ? static_cast<int>(l.Items.size()) - 1 : std::min<int>(1, l.Items.size() - 1);
            }
            // The three flags swap between passes, so each of their values is written and read
            // back once per format.
            p.VBR_CHECK = last;
            p.text_check = !last;
            p.OutputTo = last ? Destination::OriginalFolders : Destination::NewFolder;
            // Blanks and an ampersand check that the path survives JSON writing unchanged.
            p.Edit1 = QStringLiteral("/videos/with blanks & more/");

            const QByteArray json = ProfileToJson(p);
            OutputProfile back;
            QString error;
            // The written folder is absolute, so neither "/elsewhere" nor the default "/other/"
            // may show up in Edit1.
            ASSERT_TRUE(ParseProfile(json, QStringLiteral("/elsewhere"), QStringLiteral("/other/"), &back, &error))
                << error.toStdString() << "\n" << json.toStdString();
            EXPECT_EQ(back.ComboBox_format.ItemIndex, format);
            for (const auto list : lists) {
                // When the item is skipped, back keeps its own Quality, which need not equal the
                // item chosen for p.
                if (list == &OutputProfile::Quality && !QualityApplies(p)) continue;  // not written, see above
                EXPECT_EQ((back.*list).Text(), (p.*list).Text()) << json.toStdString();
            }
            EXPECT_EQ(back.VBR_CHECK, p.VBR_CHECK);
            EXPECT_EQ(back.text_check, p.text_check);
            EXPECT_EQ(back.OutputTo, p.OutputTo);
            // The trailing slash is gone after reading back. LoadFromAFile likewise expects a
            // cleanPath result.
            EXPECT_EQ(back.Edit1, QStringLiteral("/videos/with blanks & more"));
        }
    }
}

TEST(ProfileFile, LoadFromAFile) {
    const QString dir = qEnvironmentVariable("CORVANE_TEST_TMP") + QStringLiteral("/profile_file/");
    // Clears files left by earlier runs before the folder is made again.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("p.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"format": "FLV", "folder": "../out"})");
    file.close();

    OutputProfile p;
    QString error;
    // "/default/" goes unused here, because the file names a folder.
    ASSERT_TRUE(LoadProfileFile(path, QStringLiteral("/default/"), &p, &error)) << error.toStdString();
    EXPECT_EQ(p.ComboBox_format.ItemIndex, 8);
    // "../out" is resolved against the profile file's own folder and then cleaned, so
    // "profile_file/../out" becomes "out" inside the test folder.
    EXPECT_EQ(p.Edit1, QDir::cleanPath(dir + QStringLiteral("../out")));

    EXPECT_FALSE(LoadProfileFile(dir + QStringLiteral("missing.json"), QString(), &p, &error));
    // A read failure is reported with the file path and ": " before the reason.
    EXPECT_TRUE(error.startsWith(dir + QStringLiteral("missing.json: "))) << error.toStdString();
}

}  // namespace
}  // namespace corvane
