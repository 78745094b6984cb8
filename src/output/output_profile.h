#pragma once
// The output profile: what the output window's lists and boxes hold. The
// window shows one OutputProfile and writes every user choice into it; the
// option builder (option_builder.h) and the command-line tool read it. The
// lists change with the container format (ComboBox_formatChange).
//
// Threads: main thread in the program; plain data otherwise.

#include <QString>
#include <QStringList>

namespace corvane {

class IniSettings;

// One drop-down list: its items and the index of the selected one.
struct ChoiceList {
    QStringList Items;
    int ItemIndex = 0;

    // The selected item's text; empty when nothing valid is selected.
    QString Text() const;
    // Selects the item whose text equals text exactly. False, changing
    // nothing, when the list has no such item.
    bool Select(const QString& text);
    // Replaces the items and selects index.
    void Reset(const QStringList& items, int index);
};

// Where the converted files go: RadioButton1 / RadioButton2.
enum class Destination { OriginalFolders, NewFolder };

struct OutputProfile {
    ChoiceList ComboBox_format;
    ChoiceList Video_Encoder;
    ChoiceList cboFrameSize;      // "Resolution:"
    ChoiceList VideoBitrate;      // "Bit Rate(Quality):", kb/s
    bool VBR_CHECK = false;       // while set the window disables VideoBitrate
    // "Quality:": "Bit rate" (VideoBitrate decides) or a constant quality,
    // for the encoders that have one (QualityApplies).
    ChoiceList Quality;
    // How much time the encoder may take: "Default" (the encoder's own
    // preset) or "Fast", "Faster", "Fastest". Profile files only.
    ChoiceList Speed;
    // A hardware (VAAPI) encoder opened on this machine: the video encoder
    // lists of MP4 and MP4 HEVC offer HardwareEncoderItem().
    bool HardwareEncoding = false;
    ChoiceList grpFrameRate;      // "Frame Rate:"
    ChoiceList grpAspectRatio;    // "Aspect Ratio:"
    ChoiceList Norm;              // "Norm:"
    ChoiceList grpAudioChannels;  // "Channels:"
    ChoiceList AudioBitrate;      // "Bit Rate(Kbps):"
    ChoiceList Audio_Encoder;
    ChoiceList Audio_SampleRate;  // "Sample Rate(Hz):"
    ChoiceList AudioVolume;       // "Volume:"
    bool text_check = true;       // "Subtitle (if have subtitle)"
    Destination OutputTo = Destination::NewFolder;
    QString Edit1;                // destination folder for Destination::NewFolder
};

// The format items of ComboBox_format, in list order: the twelve classic
// formats, then the newer ones (kFirstNewerFormat on).
const QStringList& FormatItems();
inline constexpr int kFirstNewerFormat = 12;
// Each format's name in profile files and the command-line tool: the item's
// text before its "(*.ext)" ("AVI", "MP4 HEVC", "MOV ProRes").
const QStringList& FormatNames();

// The formats after the twelve.
enum class NewerFormat { None, Mp4Hevc, WebM, MkvAv1, MovProRes };
NewerFormat NewerFormatOf(const OutputProfile& profile);

// The items of the Quality and Speed lists, and the video encoder item of
// a hardware encoder.
const QStringList& QualityItems();
const QStringList& SpeedItems();
QString HardwareEncoderItem();
// "Same as source": an item of the video bit rate list.
QString SameAsSourceItem();
// The "standard" size and rate lists: the initial cboFrameSize and
// grpFrameRate lists, which most formats get back on a format change.
const QStringList& StandardFrameSizes();
const QStringList& StandardFrameRates();

// The profile as the window shows it when created, before any format
// change: AVI and the initial lists, every list at its initial selection,
// destination "To New Folder" with outputFolder in Edit1.
OutputProfile InitialOutputProfile(const QString& outputFolder);

// The list rebuild after the user picks another format (the selection of
// ComboBox_format): both encoder lists, the size, rate and norm lists get
// the format's items and selection, and Quality goes to "Bit rate" for the
// twelve and to "Good" for the newer formats. The other lists keep theirs.
void ComboBox_formatChange(OutputProfile& profile);

// "." + the selected format item's text up to its first blank, lower case:
// ".avi", ".mpg", ... ".vcd", ".dvd". Every format rule tests this key.
// The newer formats give their file's extension (".mp4", ".webm", ".mkv",
// ".mov"); their rules test NewerFormatOf.
QString FormatKey(const OutputProfile& profile);

// Whether the Quality list means anything for the format and the selected
// video encoder: H.264, HEVC, VP9 and AV1 software encoders.
bool QualityApplies(const OutputProfile& profile);
// Whether the video bit rate list means anything: not for ProRes, whose
// profile fixes the rate, nor while a constant quality is chosen.
bool VideoBitrateApplies(const OutputProfile& profile);

// The folder Edit1 starts with: the OutputDIR setting, by default
// dataFolder + "OutputVideo/" when that folder exists, else programFolder.
QString InitialOutputFolder(const IniSettings& setup, const QString& dataFolder, const QString& programFolder);

}  // namespace corvane
