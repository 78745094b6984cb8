// The output window's choices between starts: the profile as a profile
// file in the data folder, written at each change and read back when the
// window is made.
#include "output/profile_file.h"
#include "output/ui/output_window.h"
#include "media/codec_lookup.h"
#include "platform/folders.h"
#include "platform/output_file.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace corvane {

namespace {

constexpr char kRememberedProfileFile[] = "OutputProfile.json";

// Reading a profile makes its folder a clean path; the window shows the
// folder as it was typed or chosen (with its trailing separator).
void KeepFolderText(const QByteArray& json, OutputProfile& profile) {
    const QString stored = QJsonDocument::fromJson(json).object().value(QLatin1String("folder")).toString();
    if (!stored.isEmpty() && QDir::cleanPath(stored) == QDir::cleanPath(profile.Edit1)) profile.Edit1 = stored;
}

}  // namespace

OutputProfile TOutPut_form::DefaultProfile() const {
    OutputProfile p =
        InitialOutputProfile(InitialOutputFolder(shell_.Setup(), shell_.DataFolder, shell_.ProgramFolder));
    p.HardwareEncoding = !MachineHardwareEncoders().isEmpty();
    return p;
}

OutputProfile TOutPut_form::RememberedProfile() const {
    OutputProfile p = DefaultProfile();
    if (shell_.DataFolder.isEmpty()) return p;
    const QString path = shell_.DataFolder + QLatin1String(kRememberedProfileFile);
    if (!NameTaken(path)) return p;
    QString error;
    QByteArray json;
    if (!ReadRegularFile(path, kMaxProfileFileBytes, &json, &error) ||
        !ParseProfile(json, QString(), p.Edit1, &p, &error)) {
        // Never a box at start: the window opens with its defaults and the
        // next choice replaces the file.
        std::fprintf(stderr, "corvane: the output settings of the last session could not be read, so the output "
                             "window starts with its defaults: %s\n",
                     qPrintable(path + QStringLiteral(": ") + error));
        return DefaultProfile();
    }
    KeepFolderText(json, p);
    return p;
}

void TOutPut_form::RememberProfile() {
    if (filling_ || shell_.DataFolder.isEmpty()) return;
    QString error;
    if (!ReplaceFile(shell_.DataFolder + QLatin1String(kRememberedProfileFile), ProfileToJson(profile_), &error))
        std::fprintf(stderr, "corvane: the output settings could not be kept for the next start: %s\n",
                     qPrintable(error));
}

QByteArray TOutPut_form::ProfileState() const { return ProfileToJson(profile_); }

void TOutPut_form::SetProfileState(const QByteArray& json) {
    OutputProfile p = DefaultProfile();
    if (!json.isEmpty() && !ParseProfile(json, QString(), p.Edit1, &p, nullptr)) p = DefaultProfile();
    KeepFolderText(json, p);
    profile_ = p;
    ShowProfile();
    ShowListRules();
    DestinationClick();
    RememberProfile();
}

void TOutPut_form::ConnectProfileMemory() {
    // Connected after the handlers that write the choice into the profile,
    // so that what is written is the choice just made.
    const auto remember = [this] { RememberProfile(); };
    connect(ComboBox_format, &QComboBox::activated, this, remember);
    for (QComboBox* box : {Video_Encoder, cboFrameSize, VideoBitrate, grpFrameRate, grpAspectRatio, Norm,
                           grpAudioChannels, AudioBitrate, Audio_Encoder, Audio_SampleRate, AudioVolume, Quality})
        connect(box, &QComboBox::currentIndexChanged, this, remember);
    connect(VBR_CHECK, &QCheckBox::clicked, this, remember);
    connect(text_check, &QCheckBox::toggled, this, remember);
    connect(RadioButton1, &QRadioButton::toggled, this, remember);
    connect(Edit1, &QLineEdit::editingFinished, this, remember);
    connect(browse_button, &QPushButton::clicked, this, remember);
}

}  // namespace corvane
