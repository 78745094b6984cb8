/*
 * Builds the contents of the output profile's drop-down lists and answers the format questions
 * that readers of a profile ask. The item lists are function-local statics built once on first
 * use. The order of FormatItems fixes the format numbers that ListsOf and NewerFormatOf switch on.
 * InitialOutputProfile fills every list; after ComboBox_format.ItemIndex changes,
 * ComboBox_formatChange replaces the format-dependent lists through ListsOf. FormatKey,
 * QualityApplies and VideoBitrateApplies only read the current selections of the format and video
 * encoder lists.
 */
#include "output/output_profile.h"

#include "platform/folders.h"
#include "platform/ini_settings.h"

namespace corvane {

namespace {

// Each item is read as Latin-1 text.
QStringList List(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items) list << QString::fromLatin1(item);
    return list;
}

// What a format change puts into the lists that depend on the format.
struct FormatLists {
    QStringList videoEncoders;
    QStringList audioEncoders;
    QStringList frameSizes;
    // Selection given to the new frame size list: 0, or 1 ("176x144") for 3GP.
    int frameSizeIndex;
    QStringList frameRates;
    QStringList norms;
    // Selection given to the new norm list: 2 ("NTSC") for MPG, 1 ("NTSC") for the disc formats,
    // else 0 ("Auto").
    int normIndex;
};

// format is the index into FormatItems. The starting values are the standard sizes and rates, an
// "Auto"-only audio list and the Auto/PAL/NTSC norms, and each case overrides only what differs.
// MPG and RM therefore keep the "Auto"-only audio list. Indexes 10 and 11 (VCD, DVD) and any
// unknown index take the default branch.
FormatLists ListsOf(int format, bool hardware) {
    const QStringList standardNorms = List({"Auto", "PAL", "NTSC"});
    const QStringList autoOnly = List({"Auto"});
    FormatLists lists{{}, List({"Auto"}), StandardFrameSizes(), 0, StandardFrameRates(), standardNorms, 0};
    switch (format) {
    case 0:  // AVI
        lists.videoEncoders = List({"Auto", "DivX", "XviD", "MPEG4", "H264"});
        lists.audioEncoders = List({"Auto", "MP3"});
        break;
    case 1:  // MPG
        lists.videoEncoders = List({"Auto", "MPEG1VIDEO", "MPEG2VIDEO"});
        lists.normIndex = 2;
        break;
    case 2:  // MP4
        lists.videoEncoders = List({"Auto", "MPEG4", "H264"});
        // The hardware item is appended last, and only for MP4 and MP4 HEVC.
        if (hardware) lists.videoEncoders << HardwareEncoderItem();
        lists.audioEncoders = List({"Auto", "AAC", "AC3", "MP3"});
        break;
    case 5:  // MOV
        lists.videoEncoders = List({"Auto", "MPEG4", "H264"});
        lists.audioEncoders = List({"Auto", "AAC", "AC3", "MP3"});
        break;
    case 3:  // WMV
        lists.videoEncoders = List({"Auto", "WMV1", "WMV2", "WMV3"});
        lists.audioEncoders = List({"Auto", "WMAV1", "WMAV2"});
        break;
    case 4:  // MKV
        lists.videoEncoders = List({"Auto", "H264", "AVC1"});
        lists.audioEncoders = List({"Auto", "AAC", "AC3"});
        break;
    case 6:  // RM
        lists.videoEncoders = List({"Auto", "RV10", "RV20"});
        break;
    case 7:  // 3GP
        lists.videoEncoders = List({"Auto", "H263"});
        lists.frameSizes = List({"128x96", "176x144", "352x288", "704x576"});
        lists.frameSizeIndex = 1;
        break;
    case 8:  // FLV
        lists.videoEncoders = List({"Auto", "FLV"});
        lists.audioEncoders = List({"Auto", "AAC", "MP3"});
        break;
    case 9:  // SWF
        lists.videoEncoders = List({"Auto", "FLV"});
        lists.audioEncoders = List({"Auto", "MP3"});
        break;
    case 12:  // MP4 HEVC
        lists.videoEncoders = List({"Auto", "HEVC"});
        if (hardware) lists.videoEncoders << HardwareEncoderItem();
        lists.audioEncoders = List({"Auto", "AAC", "AC3", "MP3"});
        break;
    case 13:  // WebM
        lists.videoEncoders = List({"Auto", "VP9"});
        lists.audioEncoders = List({"Auto", "Opus", "Vorbis"});
        break;
    case 14:  // MKV AV1
        lists.videoEncoders = List({"Auto", "AV1"});
        lists.audioEncoders = List({"Auto", "Opus", "AAC", "AC3"});
        break;
    case 15:  // MOV ProRes
        lists.videoEncoders = List({"Auto", "ProRes"});
        lists.audioEncoders = List({"Auto", "PCM", "AAC"});
        break;
    default:  // VCD, DVD: the disc presets decide size and rate
        lists.videoEncoders = autoOnly;
        lists.frameSizes = autoOnly;
        lists.frameRates = autoOnly;
        lists.norms = List({"PAL", "NTSC"});
        lists.normIndex = 1;
        break;
    }
    return lists;
}

}  // namespace

QString ChoiceList::Text() const {
    // An index of -1 or one past the end gives an empty text instead of an out-of-range access.
    return ItemIndex >= 0 && ItemIndex < Items.size() ? Items[ItemIndex] : QString();
}

bool ChoiceList::Select(const QString& text) {
    // The match is exact and case-sensitive; with duplicate items the first one is selected.
    const int index = static_cast<int>(Items.indexOf(text));
    if (index < 0) return false;
    ItemIndex = index;
    return true;
}

// The index is not checked against the items; an out-of-range index makes Text() return empty.
void ChoiceList::Reset(const QStringList& items, int index) {
    Items = items;
    ItemIndex = index;
}

// The position of each item is its format number, so inserting an item here shifts every switch in
// this file.
const QStringList& FormatItems() {
    static const QStringList items = List({
        "AVI  (*.avi) Audio Video Interleaved",
        "MPG (*.mpg) Moving Pictures Experts Group",
        "MP4  (*.mp4) Optimized for portable device",
        "WMV  (*.wmv) Windows media video",
        "MKV  (*.mkv) Matroska video",
        "MOV  (*.mov) Apple QuickTime format",
        "RM   (*.rm) RealMedia",
        "3GP  (*.3gp) 3GPP file format",
        "FLV  (*.flv) Flash Video",
        "SWF  (*.swf) ShockWave Flash",
        "VCD  (*.mpg) Video compact disc",
        "DVD  (*.vob) Video object",
        "MP4 HEVC  (*.mp4) H.265 for current players",
        "WebM  (*.webm) VP9 and Opus for the web",
        "MKV AV1  (*.mkv) AV1 for the smallest files",
        "MOV ProRes  (*.mov) ProRes 422 HQ for editing",
    });
    return items;
}

const QStringList& FormatNames() {
    static const QStringList names = [] {
        QStringList list;
        // The text before the first "(" with blanks trimmed: "MP4 HEVC  (*.mp4) ..." gives "MP4
        // HEVC".
        for (const QString& item : FormatItems()) list << item.section(QLatin1Char('('), 0, 0).trimmed();
        return list;
    }();
    return names;
}

NewerFormat NewerFormatOf(const OutputProfile& profile) {
    // Indexes 12 to 15 map to the newer formats; every other index, including an out-of-range one,
    // gives None.
    switch (profile.ComboBox_format.ItemIndex) {
    case kFirstNewerFormat: return NewerFormat::Mp4Hevc;
    case kFirstNewerFormat + 1: return NewerFormat::WebM;
    case kFirstNewerFormat + 2: return NewerFormat::MkvAv1;
    case kFirstNewerFormat + 3: return NewerFormat::MovProRes;
    default: return NewerFormat::None;
    }
}

const QStringList& QualityItems() {
    static const QStringList items = List({"Bit rate", "High", "Good", "Small"});
    return items;
}

const QStringList& SpeedItems() {
    static const QStringList items = List({"Default", "Fast", "Faster", "Fastest"});
    return items;
}

QString HardwareEncoderItem() { return QStringLiteral("Hardware (VAAPI)"); }

QString SameAsSourceItem() { return QStringLiteral("Same as source"); }

const QStringList& StandardFrameSizes() {
    static const QStringList items =
        List({"Keep Original", "128x96", "160x120", "176x144", "320x200", "320x240", "352x288",
              "640x350", "640x480", "704x576", "720x480", "720x576", "800x600", "852x480",
              "1024x768", "1280x720", "1280x1024", "1366x768", "1600x1024", "1600x1200", "1920x1080"});
    return items;
}

const QStringList& StandardFrameRates() {
    static const QStringList items = List({"Keep Original", "10", "12", "15", "23.97", "25", "29.97", "30"});
    return items;
}

OutputProfile InitialOutputProfile(const QString& outputFolder) {
    OutputProfile p;
    p.ComboBox_format.Reset(FormatItems(), 0);
    // These initial encoder lists are not the ones ListsOf gives for AVI, so the first format
    // change, even back to AVI, replaces them.
    p.Video_Encoder.Reset(List({"Auto", "DivX", "XviD", "H264", "MPEG4"}), 0);
    p.cboFrameSize.Reset(StandardFrameSizes(), 0);
    p.VideoBitrate.Reset(List({"Smart Fit", "Same as source", "64", "128", "256", "384", "512", "640", "768", "900", "1200",
                               "1500", "2000", "2500", "3000", "4000", "6000", "8000", "10000", "12000",
                               "15000", "20000", "25000", "30000", "35000", "40000", "45000", "50000"}),
                         0);
    p.VBR_CHECK = false;
    p.Quality.Reset(QualityItems(), 0);
    p.Speed.Reset(SpeedItems(), 0);
    p.grpFrameRate.Reset(StandardFrameRates(), 0);
    p.grpAspectRatio.Reset(List({"Auto", "4:3", "16:9", "37:20", "47:20"}), 0);
    p.Norm.Reset(List({"Auto", "PAL", "NTSC"}), 0);
    p.grpAudioChannels.Reset(List({"Keep Original", "Mono", "Stereo", "5.1 Channel Surround"}), 0);
    p.AudioBitrate.Reset(List({"Smart Fit", "16", "32", "64", "80", "96", "128", "160", "192", "256", "320",
                               "360", "400", "480"}),
                         0);
    p.Audio_Encoder.Reset(List({"Auto", "AAC", "AC3", "FLAC", "MP3"}), 0);
    p.Audio_SampleRate.Reset(List({"Keep Original", "8000", "11025", "22050", "44100", "48000"}), 0);
    p.AudioVolume.Reset(List({"Keep Original", "255", "225", "200", "180", "150", "100", "50", "0"}), 0);
    p.text_check = true;
    p.OutputTo = Destination::NewFolder;
    p.Edit1 = outputFolder;
    return p;
}

void ComboBox_formatChange(OutputProfile& profile) {
    // Reads the format index and HardwareEncoding, so both must be set before this call.
    const FormatLists lists = ListsOf(profile.ComboBox_format.ItemIndex, profile.HardwareEncoding);
    profile.Video_Encoder.Reset(lists.videoEncoders, 0);
    profile.Audio_Encoder.Reset(lists.audioEncoders, 0);
    profile.cboFrameSize.Reset(lists.frameSizes, lists.frameSizeIndex);
    profile.grpFrameRate.Reset(lists.frameRates, 0);
    profile.Norm.Reset(lists.norms, lists.normIndex);
    // Index 2 is "Good", the starting quality for the newer formats; the classic formats start at
    // "Bit rate".
    profile.Quality.Reset(QualityItems(), NewerFormatOf(profile) == NewerFormat::None ? 0 : 2);
}

QString FormatKey(const OutputProfile& profile) {
    const QString text = profile.ComboBox_format.Text();
    // "MP4 HEVC  (*.mp4) H.265 ..." is cut after "(*" and then before ")", which gives ".mp4".
    if (NewerFormatOf(profile) != NewerFormat::None) return text.section(QStringLiteral("(*"), 1).section(QLatin1Char(')'), 0, 0);
    // The disc formats give ".vcd" and ".dvd", not their file extensions. With no valid selection
    // the key is just ".".
    return QLatin1Char('.') + text.section(QLatin1Char(' '), 0, 0).toLower();
}

bool QualityApplies(const OutputProfile& profile) {
    const QString encoder = profile.Video_Encoder.Text();
    switch (NewerFormatOf(profile)) {
    case NewerFormat::Mp4Hevc:
    case NewerFormat::WebM:
    // For HEVC, VP9 and AV1 only the hardware item has no quality setting.
    case NewerFormat::MkvAv1: return encoder != HardwareEncoderItem();
    case NewerFormat::MovProRes: return false;
    case NewerFormat::None: break;
    }
    // Where the twelve write H.264 with libx264.
    const QString key = FormatKey(profile);
    // MKV answers true for every encoder item.
    if (key == QLatin1String(".mkv")) return true;
    if (key == QLatin1String(".mp4") || key == QLatin1String(".mov"))
        return encoder == QLatin1String("Auto") || encoder == QLatin1String("H264");
    // Examples: MP4 with "Auto" is true, and AVI with "DivX" is false.
    return key == QLatin1String(".avi") && encoder == QLatin1String("H264");
}

bool VideoBitrateApplies(const OutputProfile& profile) {
    if (NewerFormatOf(profile) == NewerFormat::MovProRes) return false;
    // The bit rate is dropped only when a quality setting exists and something other than "Bit
    // rate" (index 0) is chosen. MKV with "Good" is false, but AVI with "DivX" and "Good" is true.
    return !(QualityApplies(profile) && profile.Quality.ItemIndex > 0);
}

QString InitialOutputFolder(const IniSettings& setup, const QString& dataFolder, const QString& programFolder) {
    // The default folder is computed on every call, even when OutputDIR is set.
    return setup.ReadString(QStringLiteral("Setup"), QStringLiteral("OutputDIR"),
                            DefaultSubFolder(dataFolder, QStringLiteral("OutputVideo"), programFolder));
}

}  // namespace corvane
