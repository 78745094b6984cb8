// The encoder options of one job, as exact option strings.
#include "app/job_list.h"
#include "media/option_parser.h"
#include "output/option_builder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>

#include <functional>
#include <ostream>

// Readable failure messages.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace corvane {
namespace {

// FFmpeg's answers on a build like this machine's (no libfaac, no AMR-NB
// encoder, no muxer for ".vcd"). RealFFmpegAnswersLikeTheTable checks them.
struct ContainerRow {
    // Muxer name returned for EncoderKind::Container.
    const char* container;
    // Video encoder returned for EncoderKind::Video. An empty string makes GuessEncoderName answer
    // an empty QString, as for "aac" or "opus" files.
    const char* video;
    // Audio encoder returned for every kind other than Container and Video. Empty for video-only
    // rows such as "3gp", "h264" and "hevc", which the 3GP case relies on.
    const char* audio;
};

// Built once on first use and keyed by the extension without its dot, as written in lower case.
// QHash lookups are case-sensitive, so ".AVI" finds no row. No "vcd" key exists, so ".vcd" gets
// empty answers for every kind, as the comment above the struct says.
const QHash<QString, ContainerRow>& ContainerTable() {
    static const QHash<QString, ContainerRow> table = {
        {"avi", {"avi", "mpeg4", "libmp3lame"}},   {"mpg", {"mpeg", "mpeg1video", "mp2"}},
        {"mp4", {"mp4", "libx264", "aac"}},        {"wmv", {"asf", "msmpeg4", "wmav2"}},
        {"mkv", {"matroska", "libx264", "libvorbis"}}, {"mov", {"mov", "libx264", "aac"}},
        {"rm", {"rm", "rv10", "ac3"}},             {"3gp", {"3gp", "h263", ""}},
        {"flv", {"flv", "flv", "libmp3lame"}},     {"swf", {"swf", "flv", "libmp3lame"}},
        {"dvd", {"dvd", "mpeg2video", "mp2"}},     {"mp3", {"mp3", "png", "libmp3lame"}},
        {"aac", {"adts", "", "aac"}},              {"ac3", {"ac3", "", "ac3"}},
        {"mp2", {"mp2", "", "mp2"}},               {"h264", {"h264", "libx264", ""}},
        {"h263", {"h263", "h263", ""}},             {"hevc", {"hevc", "libx265", ""}},
        {"opus", {"opus", "", "libopus"}},
    };
    // Returns a reference to the one static table, so the constFind and constEnd calls in
    // GuessEncoderName compare iterators of the same object.
    return table;
}

// Replaces InstalledEncoders() for the builder tests so the expected strings do not depend on the
// machine's FFmpeg build. The lambdas capture only values, so the returned callbacks stay valid
// after this function returns. libfaac only decides whether "libfaac" is reported as present.
EncoderQuestions TableEncoders(bool libfaac = false) {
    EncoderQuestions q;
    // The extension is the text after the last dot. "clip.mp4" gives "mp4", and
    // "my.holiday.clip.avi" gives "avi". "aaa." gives an empty key and "aaa.mpeg4" gives an
    // unknown one, so both answer an empty QString, as RealFFmpegAnswersLikeTheTable expects.
    q.GuessEncoderName = [](const QString& fileName, EncoderKind kind) {
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        // With no dot at all, as for an empty file name, a null QString is looked up; it is not a
        // key, so the answer is empty.
        const auto row = ContainerTable().constFind(dot < 0 ? QString() : fileName.mid(dot + 1));
        // An unknown extension answers the same empty QString as an empty column, so callers
        // cannot tell the two apart.
        if (row == ContainerTable().constEnd()) return QString();
        // The nested conditional sends any kind other than Container or Video to the audio column.
        // QString::fromLatin1 of "" yields an empty string.
        return QString::fromLatin1(kind == EncoderKind::Container ? row->container
                                   : kind == EncoderKind::Video   ? row->video
                                                                  : row->audio);
    };
    // Only two names can ever exist here: "aac" always, and "libfaac" only when the flag is set.
    // Every other name, the empty one included, answers false. So "aac" needs "-astrict
    // experimental" unless libfaac is reported, as TheTypicalAviToMp4 shows.
    q.EncoderExists = [libfaac](const QString& name) {
        return name == QLatin1String("aac") || (libfaac && name == QLatin1String("libfaac"));
    };
    return q;
}

// ProfileFor writes these values straight into ComboBox_format.ItemIndex, so their order must
// follow the window's format list: AVI is item 0 and PRORES is item 15. Inserting or reordering an
// entry shifts every later format a test picks. GP3 stands for 3GP because an identifier cannot
// start with a digit.
enum Format { AVI, MPG, MP4, WMV, MKV, MOV, RM, GP3, FLV, SWF, VCD, DVD, HEVC, WEBM, AV1, PRORES };

// An empty folder of the running test's own (cases run in parallel).
QString ScratchFolder(const char* name) {
    // The path is CORVANE_TEST_TMP, then option_builder, then the running test's name, then the
    // given name, with a trailing slash. Tests compare FileName with folder + bare file name, so
    // that slash is required. Including the test name keeps parallel tests out of each other's
    // folders.
    const QString dir = qEnvironmentVariable("CORVANE_TEST_TMP") + QStringLiteral("/option_builder/") +
                        QLatin1String(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                        QLatin1Char('/') + QLatin1String(name) + QLatin1Char('/');
    // Clears files left by an earlier run or an earlier case. Check calls this per case, so name
    // numbering such as clip_(new_1) always starts from clip_(new). mkpath then creates any
    // missing parent folders.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

// The order matters. The initial profile comes first, then the format index, then
// ComboBox_formatChange so the format's own lists and defaults are filled in. Build applies a
// case's profile edit only after this, so the edit overrides the format's defaults.
OutputProfile ProfileFor(Format format, const QString& folder) {
    OutputProfile p = InitialOutputProfile(folder);
    p.ComboBox_format.ItemIndex = format;
    ComboBox_formatChange(p);
    return p;
}

// The example source: an AVI with MPEG-4 video at 1000 kb/s, stereo MP3 at
// 128 kb/s, 25 fps, 640x480.
SourceFacts AviSource() {
    // Bit rates and the frame rate are held as text. That lets cases feed unparsable or fractional
    // values such as "N/A", "n/a" or "126.055" to the builder.
    SourceFacts f;
    f.SourceFile = QStringLiteral("/videos/clip.avi");
    // Given separately from SourceFile, with its dot and in lower case. The smart-fit cases change
    // it together with the codec (".mp4", ".rmvb", ".rm").
    f.SourceExt = QStringLiteral(".avi");
    f.SourceVideoCodec = QStringLiteral("mpeg4");
    f.SourceAudioCodec = QStringLiteral("mp3");
    f.SourceVideoBitrate = QStringLiteral("1000");
    f.SourceAudioBitrate = QStringLiteral("128");
    f.SourceFrameRate = QStringLiteral("25");
    f.SourceWidth = 640;
    f.SourceHeight = 480;
    f.SourceChannels = 2;
    // A float, not a double. The DVD case that keeps the source's aspect therefore expects the
    // widened float value 1.77777779102325 for 16:9, not 1.77777777777778.
    f.SourceAspect = 4.0f / 3.0f;
    f.SourceDuration = 10000000;
    return f;
}

// An MKV with H.264 at 2000 kb/s and stereo AAC, 1280x720.
SourceFacts MkvH264Source() {
    // Starts from AviSource and changes only what differs. The frame rate 25, the audio bit rate
    // "128" and the two channels carry over, which is why MKV cases from this source still expect
    // "-r 25" and "-ac 2".
    SourceFacts f = AviSource();
    f.SourceFile = QStringLiteral("/videos/clip.mkv");
    f.SourceExt = QStringLiteral(".mkv");
    f.SourceVideoCodec = QStringLiteral("h264");
    f.SourceAudioCodec = QStringLiteral("aac");
    f.SourceVideoBitrate = QStringLiteral("2000");
    f.SourceWidth = 1280;
    f.SourceHeight = 720;
    f.SourceAspect = 16.0f / 9.0f;
    return f;
}

using ProfileEdit = std::function<void(OutputProfile&)>;
using SourceEdit = std::function<void(SourceFacts&)>;

// Selects an item by its text in the ChoiceList member the pointer-to-member names. ASSERT_TRUE
// inside this void lambda only returns from the lambda, so a misspelled item fails the test with
// the text printed while Build goes on with the list unchanged. The text pointer is captured, so
// it must outlive the edit; string literals do.
ProfileEdit Pick(ChoiceList OutputProfile::*list, const char* text) {
    return [list, text](OutputProfile& p) { ASSERT_TRUE((p.*list).Select(QLatin1String(text))) << text; };
}
// Runs a before b on the same profile. When both touch one list, b's choice is the one kept.
// Copies of both std::function objects are captured, so the arguments may be temporaries.
ProfileEdit Both(ProfileEdit a, ProfileEdit b) {
    return [a, b](OutputProfile& p) {
        a(p);
        b(p);
    };
}
// Changes only width and height, not SourceAspect. The scale cases keep AviSource's 4:3 aspect,
// yet their expected pads follow these sizes, so the builder's padding is taken from width and
// height.
SourceEdit Size(int w, int h) {
    return [w, h](SourceFacts& f) {
        f.SourceWidth = w;
        f.SourceHeight = h;
    };
}
// Keeps the rate as text so that a value such as "N/A" reaches the builder unchanged.
SourceEdit Rate(const char* rate) {
    return [rate](SourceFacts& f) { f.SourceFrameRate = QLatin1String(rate); };
}
// [=] copies the two pointers and the channel count. Audio("", -1, "128") is how the cases
// describe a source with no audio codec and no channel count.
SourceEdit Audio(const char* codec, int channels, const char* bitrate) {
    return [=](SourceFacts& f) {
        f.SourceAudioCodec = QLatin1String(codec);
        f.SourceChannels = channels;
        f.SourceAudioBitrate = QLatin1String(bitrate);
    };
}

// One expected result for one profile and source pair. Cases are aggregate-initialised by
// position, so the field order here is the order every case list writes, and the trailing defaults
// let most cases stop after options or output.
struct Case {
    const char* name;
    Format format;
    // Applied after ProfileFor has run the format change, so it can override the format's
    // defaults. An empty std::function is skipped.
    ProfileEdit profile;  // after the format change; may be empty
    SourceFacts source;
    // Applied to a copy of source inside Build, so the Case itself is never changed.
    SourceEdit edit;      // may be empty
    // Passed as env.HookNeeded and expected back unchanged as VideoInputHook. In the cases, "-c:v
    // copy" appears only where this is false.
    bool hook;
    // Compared exactly, leading blank and doubled blanks included. A change of option order or
    // spacing in the builder fails the case.
    const char* options;
    // Relative to the scratch folder. When null, Check skips the file name check.
    const char* output = nullptr;  // the output's file name, when checked
    // Handed to TableEncoders, so true makes "libfaac" exist and changes the AAC encoder choice.
    bool libfaac = false;
    // Becomes env.ProcessorCount. At 4, libx264 cases end in "-threads 4"; at 1 the MKV case shows
    // no -threads at all.
    int processors = 4;
};

// Keeps the facts as they are after the build, because BuildOutputOptions writes back into them.
// The clamped audio bit rate and the channel count raised to 2 are read from here.
struct Built {
    TOutputOptions options;
    SourceFacts facts;
};

// Builds in a fixed order: the format profile, the case's profile edit, a copy of the source with
// its edit, then the environment. The copy f goes into BuildOutputOptions, so any write-back lands
// in the returned facts and never in c.source.
Built Build(const Case& c, const QString& folder) {
    OutputProfile p = ProfileFor(c.format, folder);
    if (c.profile) c.profile(p);
    SourceFacts f = c.source;
    if (c.edit) c.edit(f);
    BuildEnvironment env;
    env.Encoders = TableEncoders(c.libfaac);
    env.ProcessorCount = c.processors;
    env.HookNeeded = c.hook;
    TOutputOptions o = BuildOutputOptions(p, f, env);
    return {o, f};
}

// Runs one case end to end. SCOPED_TRACE puts the case name on every failure inside, so loops over
// many cases show which one broke.
void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    // A fresh, empty folder per case, so earlier cases' files cannot make the builder number this
    // name.
    const QString folder = ScratchFolder("cases");
    const Built built = Build(c, folder);
    EXPECT_EQ(built.options.Options, QLatin1String(c.options));
    if (c.output) {
        // Only checked when the case names an output; the builder returns the folder joined with
        // the file name.
        EXPECT_EQ(built.options.FileName, folder + QLatin1String(c.output));
    }
    EXPECT_EQ(built.options.VideoInputHook, c.hook);
    // Check expects 32 for every case, whatever the hook setting or format.
    EXPECT_EQ(built.options.VideoHookBitsPixel, 32);
    // Whatever the profile, the encoder must be able to read the string.
    OutputSettings settings;
    // An empty result is the success this test expects. Any other text means ParseOutputOptions
    // rejected the built string.
    EXPECT_EQ(ParseOutputOptions(built.options.Options, &settings), QString());
}

// The same profile and source with and without libfaac present. Without it the string ends in
// "-c:a aac -astrict experimental"; with it, "-c:a libfaac" and no strict flag. In both, 1000 kb/s
// of MPEG-4 becomes "-b:v 500k".
TEST(BuildOutputOptions, TheTypicalAviToMp4) {
    const Case cases[] = {
        {"no libfaac", MP4, {}, AviSource(), {}, true,
         " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental", "clip_(new).mp4"},
        {"with libfaac", MP4, {}, AviSource(), {}, true, " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a libfaac",
         "clip_(new).mp4", true},
    };
    for (const Case& c : cases) Check(c);
}

// Outside a copy, MP4 always ends in AAC: a chosen AC3, or MP3 over an AAC source, still gives
// aac. The sound is copied when the source codec matches what is wanted: MP3 over MP3, or AC3 and
// AAC under Auto. A chosen sample rate prevents any copy. A volume over copied audio writes no
// -vol.
TEST(BuildOutputOptions, Mp4AlwaysGetsAacUnlessTheAudioIsCopied) {
    const auto enc = [](const char* text) { return Pick(&OutputProfile::Audio_Encoder, text); };
    const char* aac = " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental";
    const char* copied = " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a copy";
    const Case cases[] = {
        {"AC3 chosen", MP4, enc("AC3"), AviSource(), {}, true, aac},
        {"MP3 chosen, AAC source", MP4, enc("MP3"), AviSource(), Audio("aac", 2, "128"), true, aac},
        {"MP3 chosen, MP3 source: copied", MP4, enc("MP3"), AviSource(), {}, true, copied},
        {"AC3 source under Auto: copied", MP4, {}, AviSource(), Audio("ac3", 2, "128"), true, copied},
        {"AAC source under Auto: copied", MP4, {}, AviSource(), Audio("aac", 2, "128"), true, copied},
        {"a sample rate chosen: never copied", MP4, Pick(&OutputProfile::Audio_SampleRate, "48000"), AviSource(),
         Audio("ac3", 2, "128"), true, " -b:v 500k -b:a 128k -ac 2 -ar 48000 -r 25 -c:a aac -astrict experimental"},
        {"volume with copied audio: none", MP4, Pick(&OutputProfile::AudioVolume, "200"), AviSource(),
         Audio("ac3", 2, "128"), true, copied},
    };
    for (const Case& c : cases) Check(c);
}

// MKV always writes "-c:v libx264", even for an H.264 MKV source without a hook that could be
// copied. The H.264 source keeps 2000k while the MPEG-4 source is halved to 500k. The AVI source's
// MP3 becomes AC3 rather than the table's libvorbis, and -b:a is 256k in all three.
TEST(BuildOutputOptions, MkvAlwaysEncodesWithLibx264) {
    const Case cases[] = {
        // Video and audio could both be copied; the video is encoded anyway.
        {"H.264 MKV source, no layer", MKV, {}, MkvH264Source(), {}, false,
         " -b:v 2000k -b:a 256k -ac 2 -r 25 -c:a copy -c:v libx264 -threads 4"},
        {"one processor: no -threads", MKV, {}, MkvH264Source(), {}, false,
         " -b:v 2000k -b:a 256k -ac 2 -r 25 -c:a copy -c:v libx264", nullptr, false, 1},
        {"AVI source with a layer", MKV, {}, AviSource(), {}, true,
         " -b:v 500k -b:a 256k -ac 2 -r 25 -c:a ac3 -c:v libx264 -threads 4", "clip_(new).mkv"},
    };
    for (const Case& c : cases) Check(c);
}

// For MP4, 29.97, 25 and 12 are kept, while 30, 50, 60, 11.988 and unreadable text become 23.976.
// A chosen rate is written as chosen. MPG bounds both source and chosen rates: 60 and 30 give
// 29.97, 10 gives 23.97, and "N/A" is read as 30 and so gives 29.97. A source 23.976 and a chosen
// 23.97 pass unchanged.
TEST(BuildOutputOptions, FrameRateKeptOrBounded) {
    // Builds the expected string at run time with QString::arg, which is why these cases hold a
    // QString rather than a const char*.
    const auto mp4 = [](const char* rate) {
        return QStringLiteral(" -b:v 500k -b:a 128k -ac 2 -r %1 -c:a aac -astrict experimental").arg(QLatin1String(rate));
    };
    const auto mpg = [](const char* rate) {
        return QStringLiteral(" -b:v 1000k -b:a 128k -ac 2 -r %1").arg(QLatin1String(rate));
    };
    // Picks a rate in the grpFrameRate list; the source's rate is then ignored for MP4.
    const auto chosen = [](const char* rate) { return Pick(&OutputProfile::grpFrameRate, rate); };
    const struct {
        const char* name;
        Format format;
        ProfileEdit profile;
        const char* sourceRate;
        QString options;
    } cases[] = {
        {"29.97 kept", MP4, {}, "29.97", mp4("29.97")},
        {"30 replaced", MP4, {}, "30", mp4("23.976")},
        {"50 replaced", MP4, {}, "50", mp4("23.976")},
        {"60 replaced", MP4, {}, "60", mp4("23.976")},
        {"unparsable replaced", MP4, {}, "N/A", mp4("23.976")},
        {"12 kept", MP4, {}, "12", mp4("12")},
        {"11.988 replaced", MP4, {}, "11.988", mp4("23.976")},
        {"chosen 10 written as chosen", MP4, chosen("10"), "25", mp4("10")},
        {"chosen 30 written as chosen", MP4, chosen("30"), "25", mp4("30")},
        {"MPG 25 kept", MPG, {}, "25", mpg("25")},
        {"MPG 23.976 kept", MPG, {}, "23.976", mpg("23.976")},
        {"MPG 60 bounded", MPG, {}, "60", mpg("29.97")},
        {"MPG 10 bounded", MPG, {}, "10", mpg("23.97")},
        {"MPG unparsable read as 30", MPG, {}, "N/A", mpg("29.97")},
        {"MPG chosen 30 bounded", MPG, chosen("30"), "25", mpg("29.97")},
        {"MPG chosen 10 bounded", MPG, chosen("10"), "25", mpg("23.97")},
        {"MPG chosen 23.97", MPG, chosen("23.97"), "60", mpg("23.97")},
        {"MPG chosen 25", MPG, chosen("25"), "60", mpg("25")},
    };
    for (const auto& c : cases) {
        // Case holds a raw const char*, so the Latin-1 bytes must live in this loop body until
        // Check returns; a temporary's constData would dangle.
        const QByteArray expected = c.options.toLatin1();
        Check(Case{c.name, c.format, c.profile, AviSource(), Rate(c.sourceRate), true, expected.constData()});
    }
}

// 1280x720 into 640x480: height 1280*3/4 = 960, top (960-720)/2 = 120. The odd case, 320x240 into
// 852x480, gives width 240*852/480 = 426 and half margin 53. That margin is odd, so it becomes 52
// and the pad is 320+2*52 = 424 wide. Portrait and square sources follow the same way (1704 wide
// at 492, 852 wide at 186). The same ratio gives scale only.
TEST(BuildOutputOptions, ScaleAndPadToTheChosenSize) {
    const auto size = [](const char* text) { return Pick(&OutputProfile::cboFrameSize, text); };
    const char* head = " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental";
    const struct {
        const char* name;
        const char* target;
        int w, h;
        const char* tail;
    } cases[] = {
        {"letter-box", "640x480", 1280, 720, " -aspect 1.33333333333333 -vf \"pad=1280:960:0:120:black,scale=640:480\""},
        {"pillar-box", "1280x720", 720, 576, " -aspect 1.77777777777778 -vf \"pad=1024:576:152:0:black,scale=1280:720\""},
        {"same ratio: scale only", "1280x720", 1920, 1080, " -aspect 1.77777777777778 -vf \"scale=1280:720\""},
        {"odd half made even", "852x480", 320, 240, " -aspect 1.775 -vf \"pad=424:240:52:0:black,scale=852:480\""},
        {"portrait source", "640x480", 720, 1280, " -aspect 1.33333333333333 -vf \"pad=1704:1280:492:0:black,scale=640:480\""},
        {"square source", "1280x720", 480, 480, " -aspect 1.77777777777778 -vf \"pad=852:480:186:0:black,scale=1280:720\""},
    };
    for (const auto& c : cases) {
        // The joined QByteArray keeps the bytes alive while Check reads the raw pointer.
        const QByteArray expected = QByteArray(head) + c.tail;
        Check(Case{c.name, MP4, size(c.target), AviSource(), Size(c.w, c.h), true, expected.constData()});
    }
}

// Any "WxH" entry works the same, also one the window's list lacks.
TEST(BuildOutputOptions, SameRatioToASizeOutsideTheList) {
    // Appends an entry and selects it by index instead of Select. This shows the builder works
    // from the selected item's "WxH" text, not from a fixed list of sizes. The size() result is
    // cast because ItemIndex is an int.
    const ProfileEdit size = [](OutputProfile& p) {
        p.cboFrameSize.Items << QStringLiteral("640x360");
        p.cboFrameSize.ItemIndex = static_cast<int>(p.cboFrameSize.Items.size()) - 1;
    };
    Check(Case{"1280x720 to 640x360", MP4, size, AviSource(), Size(1280, 720), true,
               " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -aspect 1.77777777777778"
               " -vf \"scale=640:360\""});
}

// A chosen aspect alone is written as picked, "-aspect 16:9". With a frame size also chosen, the
// size's ratio wins: 320/240 gives 1.33333333333333. Because the 640x480 source is already 4:3,
// that case gets scale only.
TEST(BuildOutputOptions, ChosenAspectAndTheChosenSizesAspect) {
    const auto aspect = [](const char* text) { return Pick(&OutputProfile::grpAspectRatio, text); };
    const Case cases[] = {
        {"aspect chosen", MP4, aspect("16:9"), AviSource(), {}, true,
         " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -aspect 16:9"},
        {"a chosen size's ratio wins", MP4, Both(aspect("16:9"), Pick(&OutputProfile::cboFrameSize, "320x240")),
         AviSource(), {}, true,
         " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -aspect 1.33333333333333 -vf \"scale=320:240\""},
    };
    for (const Case& c : cases) Check(c);
}

// Disc formats write "-target" from the norm plus the format, and the file name gets the same
// words as a suffix. With no norm picked, the DVD case gets NTSC. The aspect comes from
// SourceAspect, or from width/height when SourceAspect is -1 (640/480). A chosen VCD aspect is
// placed after "-ac 2".
TEST(BuildOutputOptions, DiscTargets) {
    const auto norm = [](const char* text) { return Pick(&OutputProfile::Norm, text); };
    const SourceEdit wide = [](SourceFacts& f) {
        f.SourceWidth = 1024;
        f.SourceHeight = 576;
        f.SourceAspect = 16.0f / 9.0f;
    };
    // The case name treats a negative SourceAspect as an aspect the probe did not know.
    const SourceEdit unknownAspect = [](SourceFacts& f) { f.SourceAspect = -1; };
    const Case cases[] = {
        {"DVD PAL, the source's aspect", DVD, norm("PAL"), AviSource(), wide, true,
         " -b:v 1000k -target pal-dvd -aspect 1.77777779102325 -ac 2", "clip_(new)_pal_dvd.mpg"},
        {"DVD NTSC, aspect from the size", DVD, {}, AviSource(), unknownAspect, true,
         " -b:v 1000k -target ntsc-dvd -aspect 1.33333333333333 -ac 2", "clip_(new)_ntsc_dvd.mpg"},
        {"VCD PAL, aspect chosen", VCD, Both(norm("PAL"), Pick(&OutputProfile::grpAspectRatio, "16:9")), AviSource(),
         {}, true, " -b:v 1000k -target pal-vcd -ac 2 -aspect 16:9", "clip_(new)_pal_vcd.mpg"},
    };
    for (const Case& c : cases) Check(c);
}

// Most real files report a fractional audio bit rate. Then nothing is taken
// over from the source's sound (copy, kept channels), but the user's choices
// and what the container needs stay.
TEST(BuildOutputOptions, AudioBitrateThatIsNoIntegerDropsOnlyWhatCameFromTheSource) {
    // A bit rate with a fraction. In the cases below, it drops "-b:a", the kept "-ac" and any
    // "-c:a copy" unless something else supplies them.
    const SourceEdit fractional = [](SourceFacts& f) { f.SourceAudioBitrate = QStringLiteral("126.055"); };
    // Six-channel AC3 with a fractional rate. RM then writes no audio options at all, as the RM
    // case shows.
    const SourceEdit surround48k = [](SourceFacts& f) {
        f.SourceAudioCodec = QStringLiteral("ac3");
        f.SourceChannels = 6;
        f.SourceAudioBitrate = QStringLiteral("127.999");
    };
    // Sets both the channel count and the sample rate, so the cases using it still show "-ac 1 -ar
    // 22050" despite the fractional source rate.
    const ProfileEdit explicitSound = [](OutputProfile& p) {
        ASSERT_TRUE(p.grpAudioChannels.Select(QStringLiteral("Mono")));
        ASSERT_TRUE(p.Audio_SampleRate.Select(QStringLiteral("22050")));
    };
    const auto enc = [](const char* text) { return Pick(&OutputProfile::Audio_Encoder, text); };
    // Each case keeps only what the user or the container supplies. MP4 keeps aac, MKV keeps ac3,
    // SWF keeps "-ar 44100", a chosen bit rate stays, and 3GP keeps its 12.2k mono 8000 Hz sound.
    // The 3GP pad of 524 rows at offset 22 centres the 480 source rows for 176x144.
    const Case cases[] = {
        {"AVI: the copy of the MP3 and the kept channels go", AVI, {}, AviSource(), fractional, true,
         " -b:v 1000k -r 25"},
        {"AVI: an explicit MP3 encoder stays", AVI, enc("MP3"), AviSource(), Audio("aac", 2, "126.055"), true,
         " -b:v 1000k -r 25 -c:a libmp3lame"},
        {"MP4 keeps its AAC", MP4, {}, AviSource(), fractional, true,
         " -b:v 500k -r 25 -c:a aac -astrict experimental"},
        {"MKV keeps AC3, not the container's Vorbis", MKV, {}, AviSource(), fractional, true,
         " -b:v 500k -r 25 -c:a ac3 -c:v libx264 -threads 4"},
        {"MKV: explicit AC3, mono, 22050 Hz", MKV, Both(enc("AC3"), explicitSound), AviSource(), fractional, true,
         " -b:v 500k -ac 1 -ar 22050 -r 25 -c:a ac3 -c:v libx264 -threads 4"},
        {"SWF keeps a sample rate it can write", SWF, {}, AviSource(), fractional, true,
         " -b:v 1000k -ar 44100 -r 25"},
        {"SWF: explicit MP3, mono, 22050 Hz", SWF, Both(enc("MP3"), explicitSound), AviSource(), fractional, true,
         " -b:v 1000k -ac 1 -ar 22050 -r 25 -c:a libmp3lame"},
        {"RM: six channels kept from the source go with the copy", RM, {}, AviSource(), surround48k, true,
         " -b:v 1000k -r 25"},
        {"MPG with a bit rate chosen", MPG, Pick(&OutputProfile::AudioBitrate, "160"), AviSource(), fractional, true,
         " -b:v 1000k -b:a 160k -r 25"},
        {"MP4 with a bit rate chosen", MP4, Pick(&OutputProfile::AudioBitrate, "128"), AviSource(), fractional, true,
         " -b:v 500k -b:a 128k -r 25 -c:a aac -astrict experimental"},
        {"3GP keeps its rules", GP3, {}, AviSource(), fractional, true,
         " -b:v 1000k -b:a 12.2k -ac 1 -ar 8000 -r 25 -aspect 1.22222222222222"
         " -vf \"pad=640:524:0:22:black,scale=176:144\""},
    };
    for (const Case& c : cases) Check(c);
}

// With subtitles off, "-sn" is the very last word, after "-vf" and "-threads". Choosing H264
// explicitly on MP4 writes "-c:v libx264", which MP4's Auto leaves out.
TEST(BuildOutputOptions, SubtitlesOffAddsSnLast) {
    const ProfileEdit profile = [](OutputProfile& p) {
        p.text_check = false;
        ASSERT_TRUE(p.Video_Encoder.Select(QStringLiteral("H264")));
        ASSERT_TRUE(p.cboFrameSize.Select(QStringLiteral("640x480")));
    };
    Check(Case{"-sn after -vf and -threads", MP4, profile, AviSource(), Size(1280, 720), true,
               " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -c:v libx264 -aspect 1.33333333333333"
               " -vf \"pad=1280:960:0:120:black,scale=640:480\" -threads 4 -sn"});
}

// 128x96 has the source's 4:3 ratio, so it gets scale only. With no size chosen, 3GP defaults to
// 176x144 with a pad. The codec-less source gives no copy because the container's audio column is
// empty too.
TEST(BuildOutputOptions, ThreeGp) {
    const Case cases[] = {
        {"128x96 chosen", GP3, Pick(&OutputProfile::cboFrameSize, "128x96"), AviSource(), {}, true,
         " -b:v 1000k -b:a 12.2k -ac 1 -ar 8000 -r 25 -aspect 1.33333333333333 -vf \"scale=128:96\"", "clip_(new).3gp"},
        // The container has no audio encoder, so nothing matches a source
        // without audio: an empty name is no match.
        {"no audio, no default audio encoder: no copy", GP3, {}, AviSource(), Audio("", -1, "128"), true,
         " -b:v 1000k -b:a 12.2k -ac 1 -ar 8000 -r 25 -aspect 1.22222222222222"
         " -vf \"pad=640:524:0:22:black,scale=176:144\""},
    };
    for (const Case& c : cases) Check(c);
}

// Encoder choices map to fixed names and flags. DivX is mpeg4 tagged DIVX, and WMV's default is
// wmv2. FLV writes "-ar 44100" whatever rate is chosen, and a chosen rate stops the copy. RM names
// no codecs. Volume 0 puts "-an" first and volume 200 puts "-vol 200" first, ahead of the usual
// options.
TEST(BuildOutputOptions, ContainerRulesAndEncoderNames) {
    const auto venc = [](const char* text) { return Pick(&OutputProfile::Video_Encoder, text); };
    const auto volume = [](const char* text) { return Pick(&OutputProfile::AudioVolume, text); };
    const auto rate = [](const char* text) { return Pick(&OutputProfile::Audio_SampleRate, text); };
    // Copied into each Case's source field, so sharing one value across cases is harmless.
    const SourceFacts avi = AviSource();
    const Case cases[] = {
        {"AVI to AVI without a layer: both copied", AVI, {}, avi, {}, false,
         " -b:v 1000k -b:a 128k -ac 2 -r 25 -c:a copy -c:v copy", "clip_(new).avi"},
        {"DivX", AVI, venc("DivX"), avi, {}, true,
         " -b:v 1000k -b:a 128k -ac 2 -r 25 -c:a copy -c:v mpeg4 -tag:v DIVX -vstrict unofficial"},
        {"XviD", AVI, venc("XviD"), avi, {}, true, " -b:v 1000k -b:a 128k -ac 2 -r 25 -c:a copy -c:v libxvid"},
        {"H264 into AVI: libx264 with threads", AVI, venc("H264"), avi, {}, true,
         " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a copy -c:v libx264 -threads 4"},
        {"WMV defaults", WMV, {}, avi, {}, true, " -b:v 1000k -b:a 128k -ac 2 -r 25 -c:a wmav2 -c:v wmv2"},
        {"WMV1 chosen", WMV, venc("WMV1"), avi, {}, true, " -b:v 1000k -b:a 128k -ac 2 -r 25 -c:a wmav2 -c:v wmv1"},
        {"FLV: 44100 when none", FLV, {}, avi, {}, true, " -b:v 1000k -b:a 128k -ac 2 -ar 44100 -r 25 -c:a copy"},
        {"FLV: 48000 becomes 44100", FLV, rate("48000"), avi, {}, true, " -b:v 1000k -b:a 128k -ac 2 -ar 44100 -r 25"},
        {"SWF: 22050 kept", SWF, rate("22050"), avi, {}, true, " -b:v 1000k -b:a 128k -ac 2 -ar 22050 -r 25"},
        {"MOV under Auto: AAC", MOV, {}, avi, {}, true,
         " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental"},
        {"MOV keeps MP3 when chosen", MOV, Pick(&OutputProfile::Audio_Encoder, "MP3"), AviSource(),
         Audio("aac", 2, "128"), true, " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a libmp3lame"},
        {"RM: nothing of its own", RM, {}, avi, {}, true, " -b:v 1000k -b:a 128k -ac 2 -r 25"},
        {"volume 0 drops the sound first", MP4, volume("0"), avi, {}, true,
         " -an -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental"},
        {"volume 200", MP4, volume("200"), avi, {}, true,
         " -vol 200 -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental"},
        {"VBR: fixed quantiser with its trailing blank", MP4, [](OutputProfile& p) { p.VBR_CHECK = true; }, avi, {}, true,
         " -qscale 6  -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental"},
        {"same size as the source: still copied, no filter", MP4, Pick(&OutputProfile::cboFrameSize, "1280x720"),
         MkvH264Source(), {}, false, " -b:v 2000k -b:a 128k -ac 2 -r 25 -c:a copy -c:v copy -aspect 1.77777777777778"},
    };
    for (const Case& c : cases) Check(c);
}

// A six-channel source keeps six channels into MP4 and MOV but gets two into AVI and AV1. The 448
// kb/s source is written as 256k. A 5.1 pick forces "-ac 6" for AAC but gives 2 with MP3. A mono
// pick gives "-ac 1", while a mono source is raised to "-ac 2".
TEST(BuildOutputOptions, Channels) {
    const auto channels = [](const char* text) { return Pick(&OutputProfile::grpAudioChannels, text); };
    const auto enc = [](const char* text) { return Pick(&OutputProfile::Audio_Encoder, text); };
    const SourceEdit ac3Surround = Audio("ac3", 6, "448");
    const SourceEdit aacSurround = Audio("aac", 6, "448");
    const Case cases[] = {
        {"5.1 into MP4: six channels of AAC", MP4, {}, AviSource(), ac3Surround, true,
         " -b:v 500k -b:a 256k -ac 6 -r 25 -c:a aac -astrict experimental"},
        {"5.1 into AVI: two channels", AVI, {}, AviSource(), ac3Surround, true,
         " -b:v 1000k -b:a 256k -ac 2 -r 25 -c:a copy"},
        {"5.1 into MOV with AC3 chosen", MOV, enc("AC3"), AviSource(), aacSurround, true,
         " -b:v 500k -b:a 256k -ac 6 -r 25 -c:a ac3"},
        {"5.1 Channel Surround chosen for a stereo source", MP4, channels("5.1 Channel Surround"), AviSource(), {}, true,
         " -b:v 500k -b:a 128k -ac 6 -r 25 -c:a aac -astrict experimental"},
        {"5.1 Channel Surround chosen with MP3", AVI, Both(channels("5.1 Channel Surround"), enc("MP3")), AviSource(),
         {}, true, " -b:v 1000k -b:a 128k -ac 2 -r 25 -c:a libmp3lame"},
        {"Mono", MP4, channels("Mono"), AviSource(), {}, true,
         " -b:v 500k -b:a 128k -ac 1 -r 25 -c:a aac -astrict experimental"},
        {"mono source: two channels", MP4, {}, AviSource(), Audio("mp3", 1, "96"), true,
         " -b:v 500k -b:a 96k -ac 2 -r 25 -c:a aac -astrict experimental"},
    };
    for (const Case& c : cases) Check(c);
}

// The word after an option in an option string; empty when absent.
QString ValueOf(const QString& options, const char* option) {
    const QStringList words = options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype at = words.indexOf(QLatin1String(option));
    return at >= 0 && at + 1 < words.size() ? words[at + 1] : QString();
}

// Smart fit starts from the source's 1000 or 800 kb/s. H.264 into an H.264 target is kept, and
// into any other target it is doubled. RealVideo doubles into H.264 targets and quadruples
// elsewhere (800 to 3200). Other codecs are halved into H.264 targets but kept for FLV. Unreadable
// text counts as 1000 and is halved to 500k for MP4.
TEST(BuildOutputOptions, VideoBitrateSmartFit) {
    const auto venc = [](const char* text) { return Pick(&OutputProfile::Video_Encoder, text); };
    const SourceEdit h264 = [](SourceFacts& f) {
        f.SourceVideoCodec = QStringLiteral("h264");
        f.SourceExt = QStringLiteral(".mp4");
    };
    // Only the codec changes and SourceExt stays ".avi", so the codec name alone makes the source
    // count as H.264.
    const SourceEdit avc1 = [](SourceFacts& f) { f.SourceVideoCodec = QStringLiteral("avc1"); };
    const SourceEdit rmvb = [](SourceFacts& f) {
        f.SourceVideoCodec = QStringLiteral("rv40");
        f.SourceExt = QStringLiteral(".rmvb");
        f.SourceVideoBitrate = QStringLiteral("800");
    };
    const SourceEdit rm = [](SourceFacts& f) {
        f.SourceVideoCodec = QStringLiteral("rv20");
        f.SourceExt = QStringLiteral(".rm");
        f.SourceVideoBitrate = QStringLiteral("800");
    };
    const SourceEdit unparsable = [](SourceFacts& f) { f.SourceVideoBitrate = QStringLiteral("n/a"); };
    const struct {
        const char* name;
        Format format;
        ProfileEdit profile;
        SourceEdit source;
        const char* bitrate;
    } cases[] = {
        {"H.264 into MP4 kept", MP4, {}, h264, "1000k"},
        {"H.264 into MKV as AVC1 kept", MKV, venc("AVC1"), h264, "1000k"},
        {"avc1 counts as H.264", MOV, {}, avc1, "1000k"},
        {"H.264 into AVI doubled", AVI, {}, h264, "2000k"},
        {"H.264 into AVI as H264 kept", AVI, venc("H264"), h264, "1000k"},
        {"H.264 into MPG doubled", MPG, {}, h264, "2000k"},
        {"H.264 into WMV doubled", WMV, {}, h264, "2000k"},
        {"H.264 into MP4 as MPEG4 doubled", MP4, venc("MPEG4"), h264, "2000k"},
        {"RMVB into MP4 doubled", MP4, {}, rmvb, "1600k"},
        {"RMVB into MKV doubled", MKV, {}, rmvb, "1600k"},
        {"RMVB into AVI as H264 doubled", AVI, venc("H264"), rmvb, "1600k"},
        {"RMVB into AVI four times", AVI, {}, rmvb, "3200k"},
        {"RMVB into MP4 as MPEG4 four times", MP4, venc("MPEG4"), rmvb, "3200k"},
        {"RM into FLV four times", FLV, {}, rm, "3200k"},
        {"other into MKV halved", MKV, {}, {}, "500k"},
        {"other into AVI as H264 halved", AVI, venc("H264"), {}, "500k"},
        {"other into FLV kept", FLV, {}, {}, "1000k"},
        {"unparsable read as 1000", MP4, {}, unparsable, "500k"},
        {"chosen", MP4, Pick(&OutputProfile::VideoBitrate, "2500"), {}, "2500k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty options text is never compared, because only Build runs here. Just the "-b:v"
        // word is checked, not the hook or the parse.
        const Built built = Build(Case{c.name, c.format, c.profile, AviSource(), c.source, true, ""}, ScratchFolder("bitrate"));
        EXPECT_EQ(ValueOf(built.options.Options, "-b:v"), QLatin1String(c.bitrate));
    }
}

// Chosen audio rates are clamped per format: MPG to 128..192, MKV to 128..256, MP4 to 64..256.
// Smart fit clamps the source's rate, and for MP4 writes the clamped value back into the facts (32
// becomes 64, 320 becomes 256). MPG and MKV smart fit leave it alone. DVD never writes "-b:a". A
// fractional or unknown source rate stops smart fit but not a chosen rate.
TEST(BuildOutputOptions, AudioBitrateClamps) {
    const auto chosen = [](const char* text) { return Pick(&OutputProfile::AudioBitrate, text); };
    const SourceEdit low = Audio("mp3", 2, "32");
    const SourceEdit high = Audio("mp3", 2, "320");
    const SourceEdit fractional = Audio("aac", 2, "127.393");
    const SourceEdit unknown = Audio("aac", 2, "");
    const struct {
        const char* name;
        Format format;
        ProfileEdit profile;
        SourceEdit source;
        const char* bitrate;       // "" when no -b:a
        const char* sourceAfter;   // SourceAudioBitrate after the build
    } cases[] = {
        {"MPG smart fit", MPG, {}, high, "128k", "320"},
        {"MPG below 128", MPG, chosen("96"), {}, "128k", "128"},
        {"MPG above 192", MPG, chosen("256"), {}, "192k", "128"},
        {"MPG in range", MPG, chosen("160"), {}, "160k", "128"},
        {"MKV smart fit", MKV, {}, low, "256k", "32"},
        {"MKV below 128", MKV, chosen("96"), {}, "128k", "128"},
        {"MKV above 256", MKV, chosen("320"), {}, "256k", "128"},
        {"MKV in range", MKV, chosen("192"), {}, "192k", "128"},
        {"MP4 smart fit raises the source's", MP4, {}, low, "64k", "64"},
        {"MP4 smart fit lowers the source's", MP4, {}, high, "256k", "256"},
        {"MP4 below 64", MP4, chosen("32"), {}, "64k", "128"},
        {"MP4 above 256", MP4, chosen("320"), {}, "256k", "128"},
        {"MP4 in range", MP4, chosen("160"), {}, "160k", "128"},
        {"DVD none", DVD, chosen("160"), {}, "", "128"},
        // A source rate that is a fraction or unknown: an explicit choice is
        // clamped as for a known rate; "Smart Fit" has nothing to go by.
        {"fraction: MP4 chosen", MP4, chosen("128"), fractional, "128k", "127.393"},
        {"fraction: MP4 chosen above 256", MP4, chosen("480"), fractional, "256k", "127.393"},
        {"fraction: MP4 chosen below 64", MP4, chosen("16"), fractional, "64k", "127.393"},
        {"fraction: MPG chosen below 128", MPG, chosen("64"), fractional, "128k", "127.393"},
        {"fraction: MKV chosen", MKV, chosen("192"), fractional, "192k", "127.393"},
        {"fraction: 3GP keeps its own", GP3, chosen("192"), fractional, "12.2k", "127.393"},
        {"fraction: DVD none", DVD, chosen("192"), fractional, "", "127.393"},
        {"fraction: MP4 smart fit none", MP4, {}, fractional, "", "127.393"},
        {"fraction: MKV smart fit none", MKV, {}, fractional, "", "127.393"},
        {"unknown: AVI chosen", AVI, chosen("96"), unknown, "96k", ""},
        {"unknown: AVI smart fit none", AVI, {}, unknown, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Built built = Build(Case{c.name, c.format, c.profile, AviSource(), c.source, true, ""}, ScratchFolder("audio"));
        EXPECT_EQ(ValueOf(built.options.Options, "-b:a"), QLatin1String(c.bitrate));
        // The facts after the build show which formats write a clamped rate back for the rest of
        // the job.
        EXPECT_EQ(built.facts.SourceAudioBitrate, QLatin1String(c.sourceAfter));
    }
}

// A source without a channel count (-1) leaves the build with SourceChannels 2; the mono source in
// Channels is raised to two channels as well.
TEST(BuildOutputOptions, ChannelsBelowTwoAreRaisedForTheRestOfTheJob) {
    const Built built = Build(Case{"", MP4, {}, AviSource(), Audio("", -1, "128"), true, ""}, ScratchFolder("raise"));
    EXPECT_EQ(built.facts.SourceChannels, 2);
}

// The newer formats at their defaults: constant quality, the format's own
// encoders, HEVC tagged for Apple's players, ProRes 422 HQ without a rate.
TEST(BuildOutputOptions, NewerFormatsAtTheirDefaults) {
    // HEVC uses "-crf 26" with libx265 tagged hvc1. WebM uses "-crf 32" plus "-b:v 0", and AV1
    // "-crf 32" with libsvtav1. ProRes writes no video or audio rate, only prores_ks profile 3
    // with pcm_s16le. A fractional source rate drops "-b:a" and "-ac" but keeps the format's own
    // audio codec.
    const Case cases[] = {
        {"MP4 HEVC", HEVC, {}, AviSource(), {}, true,
         " -crf 26 -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -c:v libx265 -tag:v hvc1", "clip_(new).mp4"},
        {"WebM", WEBM, {}, AviSource(), {}, true, " -crf 32 -b:v 0 -b:a 128k -ac 2 -r 25 -c:a libopus -c:v libvpx-vp9",
         "clip_(new).webm"},
        {"MKV AV1", AV1, {}, AviSource(), {}, true, " -crf 32 -b:a 128k -ac 2 -r 25 -c:a libopus -c:v libsvtav1",
         "clip_(new).mkv"},
        {"MOV ProRes", PRORES, {}, AviSource(), {}, true, " -ac 2 -r 25 -c:a pcm_s16le -c:v prores_ks -profile:v 3",
         "clip_(new).mov"},
        // The container's own sound would be Vorbis (MKV) or AAC (MOV).
        {"MKV AV1, fractional audio rate", AV1, {}, AviSource(), Audio("mp3", 2, "127.393"), true,
         " -crf 32 -r 25 -c:a libopus -c:v libsvtav1"},
        {"MOV ProRes, fractional audio rate", PRORES, {}, AviSource(), Audio("mp3", 2, "127.393"), true,
         " -r 25 -c:a pcm_s16le -c:v prores_ks -profile:v 3"},
        {"MP4 HEVC, AAC source copied", HEVC, {}, AviSource(), Audio("aac", 2, "128"), true,
         " -crf 26 -b:a 128k -ac 2 -r 25 -c:a copy -c:v libx265 -tag:v hvc1"},
        {"WebM, Opus source copied", WEBM, {}, AviSource(), Audio("opus", 2, "128"), true,
         " -crf 32 -b:v 0 -b:a 128k -ac 2 -r 25 -c:a copy -c:v libvpx-vp9"},
        {"MP4 HEVC, a size chosen", HEVC, Pick(&OutputProfile::cboFrameSize, "1280x720"), AviSource(), {}, true,
         " -crf 26 -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -c:v libx265 -tag:v hvc1"
         " -aspect 1.77777777777778 -vf \"pad=852:480:106:0:black,scale=1280:720\""},
        {"WebM, Vorbis chosen", WEBM, Pick(&OutputProfile::Audio_Encoder, "Vorbis"), AviSource(), {}, true,
         " -crf 32 -b:v 0 -b:a 128k -ac 2 -r 25 -c:a libvorbis -c:v libvpx-vp9"},
        {"MOV ProRes, AAC chosen", PRORES, Pick(&OutputProfile::Audio_Encoder, "AAC"), AviSource(), {}, true,
         " -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -c:v prores_ks -profile:v 3"},
        {"MKV AV1, 5.1 source: two channels of Opus", AV1, {}, AviSource(), Audio("ac3", 6, "448"), true,
         " -crf 32 -b:a 256k -ac 2 -r 25 -c:a libopus -c:v libsvtav1"},
    };
    for (const Case& c : cases) Check(c);
}

// Quality levels become fixed crf values. The H.264 formats use 18, 23 and 28 for High, Good and
// Small, HEVC uses 20, 26 and 30, and WebM and AV1 use 24, 32 and 40. A quality replaces "-b:v"
// and wins over VBR, but the mpeg4 encoder ignores it. HEVC with no pick behaves as Good. Only the
// "Bit rate" mode lets an HEVC source be copied.
TEST(BuildOutputOptions, QualityMode) {
    const auto quality = [](const char* text) { return Pick(&OutputProfile::Quality, text); };
    const auto venc = [](const char* text) { return Pick(&OutputProfile::Video_Encoder, text); };
    const SourceEdit hevcSource = [](SourceFacts& f) {
        f.SourceVideoCodec = QStringLiteral("hevc");
        f.SourceExt = QStringLiteral(".mkv");
    };
    const char* aacTail = " -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental";
    // Built before the cases, these byte arrays live for the whole test, so the constData pointers
    // stored in the cases stay valid.
    const QByteArray mp4High = QByteArray(" -crf 18") + aacTail;
    const QByteArray mp4SmallH264 = QByteArray(" -crf 28") + aacTail + " -c:v libx264 -threads 4";
    const QByteArray movGood = QByteArray(" -crf 23") + aacTail;
    const QByteArray hevcHigh = QByteArray(" -crf 20") + aacTail + " -c:v libx265 -tag:v hvc1";
    const QByteArray hevcSmall = QByteArray(" -crf 30") + aacTail + " -c:v libx265 -tag:v hvc1";
    const QByteArray hevcRate = QByteArray(" -b:v 500k") + aacTail + " -c:v libx265 -tag:v hvc1";
    const QByteArray hevcCopy = QByteArray(" -b:v 1000k") + aacTail + " -c:v copy";
    const Case cases[] = {
        // The twelve: libx264 wherever they write H.264.
        {"MP4 Auto High", MP4, quality("High"), AviSource(), {}, true, mp4High.constData()},
        {"MP4 H264 Small", MP4, Both(venc("H264"), quality("Small")), AviSource(), {}, true, mp4SmallH264.constData()},
        {"MOV Auto Good", MOV, quality("Good"), AviSource(), {}, true, movGood.constData()},
        {"MKV Good", MKV, quality("Good"), AviSource(), {}, true,
         " -crf 23 -b:a 256k -ac 2 -r 25 -c:a ac3 -c:v libx264 -threads 4"},
        {"AVI H264 High", AVI, Both(venc("H264"), quality("High")), AviSource(), {}, true,
         " -crf 18 -b:a 128k -ac 2 -r 25 -c:a copy -c:v libx264 -threads 4"},
        // No constant quality for the mpeg4 encoder: the bit rate as before.
        {"MP4 MPEG4 High: no effect", MP4, Both(venc("MPEG4"), quality("High")), AviSource(), {}, true,
         " -b:v 1000k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -c:v mpeg4"},
        {"a quality wins over VBR", MP4, Both(quality("High"), [](OutputProfile& p) { p.VBR_CHECK = true; }),
         AviSource(), {}, true, mp4High.constData()},
        // The newer formats.
        {"HEVC High", HEVC, quality("High"), AviSource(), {}, true, hevcHigh.constData()},
        {"HEVC Small", HEVC, quality("Small"), AviSource(), {}, true, hevcSmall.constData()},
        {"WebM High", WEBM, quality("High"), AviSource(), {}, true,
         " -crf 24 -b:v 0 -b:a 128k -ac 2 -r 25 -c:a libopus -c:v libvpx-vp9"},
        {"WebM Small", WEBM, quality("Small"), AviSource(), {}, true,
         " -crf 40 -b:v 0 -b:a 128k -ac 2 -r 25 -c:a libopus -c:v libvpx-vp9"},
        {"AV1 High", AV1, quality("High"), AviSource(), {}, true,
         " -crf 24 -b:a 128k -ac 2 -r 25 -c:a libopus -c:v libsvtav1"},
        {"AV1 Small", AV1, quality("Small"), AviSource(), {}, true,
         " -crf 40 -b:a 128k -ac 2 -r 25 -c:a libopus -c:v libsvtav1"},
        // "Bit rate": Smart Fit halves an older codec's rate.
        {"HEVC Bit rate, Smart Fit", HEVC, quality("Bit rate"), AviSource(), {}, true, hevcRate.constData()},
        {"HEVC Bit rate, chosen", HEVC, Both(quality("Bit rate"), Pick(&OutputProfile::VideoBitrate, "2500")),
         AviSource(), {}, true, " -b:v 2500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -c:v libx265 -tag:v hvc1"},
        // Nothing to change: an HEVC source is copied in the bit rate mode
        // only; a quality asks for an encode.
        {"HEVC source, Bit rate: copied", HEVC, quality("Bit rate"), AviSource(), hevcSource, false, hevcCopy.constData()},
        {"HEVC source, Good: encoded", HEVC, {}, AviSource(), hevcSource, false,
         " -crf 26 -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -c:v libx265 -tag:v hvc1"},
    };
    for (const Case& c : cases) Check(c);
}

// "Same as source" takes the source's rate without smart fit's halving. Fractions are rounded
// (1499.6 gives 1500k), values are clamped to 64..50000, and unreadable text gives 1000k. VBR,
// HEVC's default quality and ProRes all leave no "-b:v" at all, and every result must still parse.
TEST(BuildOutputOptions, SameAsSourceVideoBitrate) {
    const auto sameAsSource = Pick(&OutputProfile::VideoBitrate, "Same as source");
    // Returns an edit that captures the literal's pointer, so only string literals are passed.
    const auto rate = [](const char* kbps) {
        return [kbps](SourceFacts& f) { f.SourceVideoBitrate = QLatin1String(kbps); };
    };
    const struct {
        const char* name;
        Format format;
        ProfileEdit profile;
        SourceEdit source;
        const char* bitrate;
    } cases[] = {
        {"MP4: kept, not halved", MP4, sameAsSource, {}, "1000k"},
        {"AVI", AVI, sameAsSource, rate("2345"), "2345k"},
        {"a fraction rounded", FLV, sameAsSource, rate("1499.6"), "1500k"},
        {"below the list's lowest", MP4, sameAsSource, rate("12"), "64k"},
        {"above the list's highest", MP4, sameAsSource, rate("80000"), "50000k"},
        {"unreadable: 1000", MP4, sameAsSource, rate("n/a"), "1000k"},
        {"VBR still wins", MPG, Both(sameAsSource, [](OutputProfile& p) { p.VBR_CHECK = true; }), {}, ""},
        {"HEVC in the bit rate mode", HEVC, Both(sameAsSource, Pick(&OutputProfile::Quality, "Bit rate")), {}, "1000k"},
        {"HEVC at Good: the quality", HEVC, sameAsSource, {}, ""},
        {"ProRes: no rate", PRORES, sameAsSource, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Built built = Build(Case{c.name, c.format, c.profile, AviSource(), c.source, true, ""}, ScratchFolder("same"));
        EXPECT_EQ(ValueOf(built.options.Options, "-b:v"), QLatin1String(c.bitrate));
        OutputSettings settings;
        EXPECT_EQ(ParseOutputOptions(built.options.Options, &settings), QString());
    }
}

// Speed maps to each encoder's own flag. libx265 Fastest is "-preset ultrafast" and libsvtav1
// Fastest is "-preset 13". VP9 Fast is "-cpu-used 4", and Faster adds "-deadline realtime" with 6.
// MP4's Auto gets "-preset veryfast" without a "-c:v". ProRes and MPEG-4 get nothing. Hardware
// encoders keep a bit rate, even for HEVC.
TEST(BuildOutputOptions, SpeedAndHardwareEncoders) {
    const auto speed = [](const char* text) { return Pick(&OutputProfile::Speed, text); };
    // The flag is set first and the format change is run again, and only then is the hardware item
    // selected; Select must succeed on the rebuilt list.
    const ProfileEdit hardware = [](OutputProfile& p) {
        p.HardwareEncoding = true;
        ComboBox_formatChange(p);
        ASSERT_TRUE(p.Video_Encoder.Select(HardwareEncoderItem()));
    };
    const Case cases[] = {
        {"HEVC Fastest", HEVC, speed("Fastest"), AviSource(), {}, true,
         " -crf 26 -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -c:v libx265 -tag:v hvc1 -preset ultrafast"},
        {"WebM Fast", WEBM, speed("Fast"), AviSource(), {}, true,
         " -crf 32 -b:v 0 -b:a 128k -ac 2 -r 25 -c:a libopus -c:v libvpx-vp9 -cpu-used 4"},
        {"WebM Faster", WEBM, speed("Faster"), AviSource(), {}, true,
         " -crf 32 -b:v 0 -b:a 128k -ac 2 -r 25 -c:a libopus -c:v libvpx-vp9 -deadline realtime -cpu-used 6"},
        {"AV1 Fastest", AV1, speed("Fastest"), AviSource(), {}, true,
         " -crf 32 -b:a 128k -ac 2 -r 25 -c:a libopus -c:v libsvtav1 -preset 13"},
        {"ProRes has no speed", PRORES, speed("Fastest"), AviSource(), {}, true,
         " -ac 2 -r 25 -c:a pcm_s16le -c:v prores_ks -profile:v 3"},
        // MP4's Auto is libx264 without a -c:v.
        {"MP4 Auto Faster", MP4, speed("Faster"), AviSource(), {}, true,
         " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -preset veryfast"},
        {"AVI MPEG-4 has no speed", AVI, speed("Fastest"), AviSource(), {}, true, " -b:v 1000k -b:a 128k -ac 2 -r 25 -c:a copy"},
        {"MP4 hardware", MP4, hardware, AviSource(), {}, true,
         " -b:v 1000k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -c:v h264_vaapi"},
        {"HEVC hardware: no constant quality", HEVC, hardware, AviSource(), {}, true,
         " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental -c:v hevc_vaapi -tag:v hvc1"},
    };
    for (const Case& c : cases) Check(c);
}

// The builder looks at the files already in the folder. After each build an empty file of that
// name is created, so the next build in the loop must move on to the next number.
TEST(OutputNames, NewThenNumberedOnEveryFurtherRun) {
    const QString folder = ScratchFolder("names");
    OutputProfile profile = ProfileFor(MP4, folder);
    BuildEnvironment env;
    env.Encoders = TableEncoders();
    const char* expected[] = {"clip_(new).mp4", "clip_(new_1).mp4", "clip_(new_2).mp4", "clip_(new_3).mp4"};
    for (const char* name : expected) {
        // Fresh facts each time, because a build may write back into them.
        SourceFacts facts = AviSource();
        const QString file = BuildOutputOptions(profile, facts, env).FileName;
        EXPECT_EQ(file, folder + QLatin1String(name));
        QFile touch(file);
        // Opening for writing creates the empty file; it is closed when touch goes out of scope at
        // the end of the iteration.
        ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
    }
}

// Two sources with the same base name in different folders go to one output folder. The first name
// exists only in ClaimedNames, not on disk, yet the second job must still skip it and take _1.
TEST(OutputNames, NamesGivenEarlierInTheBatchCountAsTaken) {
    const QString folder = ScratchFolder("claimed");
    OutputProfile profile = ProfileFor(AVI, folder);
    BuildEnvironment env;
    env.Encoders = TableEncoders();
    SourceFacts a = AviSource();
    SourceFacts b = AviSource();
    b.SourceFile = QStringLiteral("/other/clip.avi");
    const QString first = BuildOutputOptions(profile, a, env).FileName;
    env.ClaimedNames.insert(first);
    const QString second = BuildOutputOptions(profile, b, env).FileName;
    EXPECT_EQ(first, folder + QStringLiteral("clip_(new).avi"));
    EXPECT_EQ(second, folder + QStringLiteral("clip_(new_1).avi"));
}

// NameTag replaces the word "new" inside the parentheses, and the number is appended inside them
// after the tag. A claimed first name pushes the second build to _1 exactly as with "new".
TEST(OutputNames, ARecipientsCopyCarriesTheRecipientInPlaceOfNew) {
    const QString folder = ScratchFolder("recipient");
    OutputProfile profile = ProfileFor(MP4, folder);
    BuildEnvironment env;
    env.Encoders = TableEncoders();
    env.NameTag = QStringLiteral("ana@example.org");
    SourceFacts facts = AviSource();
    const QString first = BuildOutputOptions(profile, facts, env).FileName;
    EXPECT_EQ(first, folder + QStringLiteral("clip_(ana@example.org).mp4"));
    env.ClaimedNames.insert(first);
    facts = AviSource();
    EXPECT_EQ(BuildOutputOptions(profile, facts, env).FileName, folder + QStringLiteral("clip_(ana@example.org_1).mp4"));
}

// The base name ends at the last dot of the file name, and a dot in a folder name is ignored.
// OriginalFolders writes beside the source, disc suffix included. Only NewFolder adds the missing
// separator back into Edit1; OriginalFolders leaves the field as it was.
TEST(OutputNames, FolderAndBaseName) {
    const QString folder = ScratchFolder("base");
    const QString noSeparator = folder.chopped(1);
    const struct {
        const char* name;
        Destination to;
        const char* source;
        Format format;
        QString expected;
    } cases[] = {
        {"dots in the name", Destination::NewFolder, "/videos/my.holiday.clip.avi", MP4, folder + "my.holiday.clip_(new).mp4"},
        {"no extension, dotted folder", Destination::NewFolder, "/videos/x.d/clip", MOV, folder + "clip_(new).mov"},
        {"beside the source", Destination::OriginalFolders, "", AVI, folder + "src/clip_(new).avi"},
        {"beside the source, disc", Destination::OriginalFolders, "", VCD, folder + "src/clip_(new)_ntsc_vcd.mpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputProfile profile = ProfileFor(c.format, noSeparator);
        profile.OutputTo = c.to;
        SourceFacts facts = AviSource();
        // An empty source literal means the source lives in the scratch folder's "src" folder, so
        // OriginalFolders has a known place to write beside.
        facts.SourceFile = *c.source ? QLatin1String(c.source) : folder + QStringLiteral("src/clip.avi");
        BuildEnvironment env;
        env.Encoders = TableEncoders();
        EXPECT_EQ(BuildOutputOptions(profile, facts, env).FileName, c.expected);
        // The folder gets its separator, written back to the field.
        EXPECT_EQ(profile.Edit1, c.to == Destination::NewFolder ? folder : noSeparator);
    }
}

// The input side carries only the source path; no input options are built for this source.
TEST(BuildInputOptions, TheSourceWithoutOptions) {
    const TInputOptions input = BuildInputOptions(AviSource());
    EXPECT_EQ(input.FileName, QStringLiteral("/videos/clip.avi"));
    EXPECT_EQ(input.Options, QString());
}

// The probed text is copied as it stands, fractions included, while both codec names are
// lower-cased. The extension comes from FileName and is lower-cased to ".mkv", because DisplayName
// was shortened with ".." and lost it. The floats are compared exactly since they are copied, not
// computed.
TEST(SourceFactsOf, CopiesTheProbedFacts) {
    TList_item job;
    job.FileName = QStringLiteral("/videos/Some Long Folder Name/Holiday.Trip.With.A.Very.Long.Name.MKV");
    job.DisplayName = QStringLiteral("/videos/../Holiday.Trip.With.A.Very.Long.Na..");
    job.VideoCodec = QStringLiteral("H264");
    job.AudioCodec = QStringLiteral("AC3");
    job.VideoBitrateText = QStringLiteral("2500");
    job.AudioBitrateText = QStringLiteral("127.999");
    job.FrameRateText = QStringLiteral("29.97");
    job.Width = 1920;
    job.Height = 1080;
    job.AudioChannels = 6;
    job.AspectRatio = 1.7777778f;
    job.Duration = 12345678;
    const SourceFacts f = SourceFactsOf(job);
    EXPECT_EQ(f.SourceFile, job.FileName);
    // From the file's own name: the shortened display name lost it.
    EXPECT_EQ(f.SourceExt, QStringLiteral(".mkv"));
    EXPECT_EQ(f.SourceVideoCodec, QStringLiteral("h264"));
    EXPECT_EQ(f.SourceAudioCodec, QStringLiteral("ac3"));
    EXPECT_EQ(f.SourceVideoBitrate, QStringLiteral("2500"));
    EXPECT_EQ(f.SourceAudioBitrate, QStringLiteral("127.999"));
    EXPECT_EQ(f.SourceFrameRate, QStringLiteral("29.97"));
    EXPECT_EQ(f.SourceWidth, 1920);
    EXPECT_EQ(f.SourceHeight, 1080);
    EXPECT_EQ(f.SourceChannels, 6);
    EXPECT_EQ(f.SourceAspect, 1.7777778f);
    EXPECT_EQ(f.SourceDuration, 12345678);
}

// libfaac wins whenever it is reported, otherwise "aac". The last check uses the real encoders, so
// it holds only on a build without libfaac, like the one the table describes.
TEST(EncoderQuestions, PickAacEncoderPrefersLibfaac) {
    EXPECT_EQ(PickAacEncoder(TableEncoders(true)), QStringLiteral("libfaac"));
    EXPECT_EQ(PickAacEncoder(TableEncoders(false)), QStringLiteral("aac"));
    EXPECT_EQ(PickAacEncoder(InstalledEncoders()), QStringLiteral("aac"));
}

// Keeps the table truthful. For every listed extension and all three kinds, the real FFmpeg answer
// must equal the table's, and the source-codec names must agree in both. The newer formats'
// extensions are not in this list; only "hevc" and "opus" are checked, through sourceNames.
TEST(EncoderQuestions, RealFFmpegAnswersLikeTheTable) {
    const EncoderQuestions real = InstalledEncoders();
    const EncoderQuestions table = TableEncoders();
    const char* files[] = {".avi", ".mpg", ".mp4", ".wmv", ".mkv", ".mov", ".rm", ".3gp", ".flv", ".swf", ".vcd", ".dvd"};
    for (const char* file : files)
        for (EncoderKind kind : {EncoderKind::Container, EncoderKind::Video, EncoderKind::Audio})
            EXPECT_EQ(real.GuessEncoderName(QLatin1String(file), kind), table.GuessEncoderName(QLatin1String(file), kind))
                << file << " kind " << static_cast<int>(kind);
    const struct {
        const char* file;
        EncoderKind kind;
        const char* name;
    } sourceNames[] = {
        {"aaa.mp3", EncoderKind::Audio, "libmp3lame"}, {"aaa.aac", EncoderKind::Audio, "aac"},
        {"aaa.ac3", EncoderKind::Audio, "ac3"},        {"aaa.mp2", EncoderKind::Audio, "mp2"},
        {"aaa.h264", EncoderKind::Video, "libx264"},   {"aaa.h263", EncoderKind::Video, "h263"},
        {"aaa.mpeg4", EncoderKind::Video, ""},         {"aaa.wmav2", EncoderKind::Audio, ""},
        {"aaa.hevc", EncoderKind::Video, "libx265"},   {"aaa.opus", EncoderKind::Audio, "libopus"},
        {"aaa.", EncoderKind::Audio, ""},              {"", EncoderKind::Container, ""},
    };
    for (const auto& s : sourceNames) {
        EXPECT_EQ(real.GuessEncoderName(QLatin1String(s.file), s.kind), QLatin1String(s.name)) << s.file;
        EXPECT_EQ(table.GuessEncoderName(QLatin1String(s.file), s.kind), QLatin1String(s.name)) << s.file;
    }
    EXPECT_TRUE(real.EncoderExists(QStringLiteral("aac")));
    EXPECT_FALSE(real.EncoderExists(QStringLiteral("libfaac")));
    // The empty name must not count as an installed encoder, matching the table's answer for it.
    EXPECT_FALSE(real.EncoderExists(QString()));
}

}  // namespace
}  // namespace corvane
