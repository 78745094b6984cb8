// The output window's controls and the profile they show. The run's
// handlers are in output_window_run.cpp.
#include "output/ui/output_window.h"

#include "app/run_settings.h"
#include "widgets/skin.h"
#include "layers/design.h"
#include "media/codec_lookup.h"
#include "media/ff_encoder.h"
#include "output/recipients.h"
#include "output/silent_wave.h"
#include "output/ui/recipients_dialog.h"
#include "platform/folders.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <mutex>

namespace corvane {

namespace {

// One style sheet for the whole window, set on it in the constructor so it cascades to every
// child. Object names such as run_button, pause and browse_button select the rules for single
// buttons, which is why Button() gives each button its object name.
const char kStyle[] =
    "QGroupBox { font-weight: bold; border: 1px solid #d6dbe2; border-radius: 6px; margin-top: 10px;"
    "  padding: 8px 8px 6px 8px; background: #ffffff; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: #222831; }"
    "QGroupBox QLabel, QGroupBox QCheckBox, QGroupBox QRadioButton { font-weight: normal; color: #222831; }"
    "QComboBox, QLineEdit { font-weight: normal; min-height: 22px; }"
    "QProgressBar { border: 1px solid #c9d0da; border-radius: 4px; background: #ffffff; text-align: center;"
    "  min-height: 18px; font-weight: normal; }"
    "QProgressBar::chunk { background: #2f6fed; border-radius: 3px; }"
    "QPushButton { font-weight: normal; min-height: 28px; min-width: 92px; border-radius: 5px;"
    "  border: 1px solid #c9d0da; background: #ffffff; color: #222831; padding: 0 12px; }"
    "QPushButton:hover { background: #eaf1fe; }"
    "QPushButton:disabled { color: #a8aeb8; background: #f0f2f5; }"
    "QPushButton#run_button, QPushButton#pause { background: #2f6fed; color: #ffffff; border-color: #2a62d3; }"
    "QPushButton#run_button:hover, QPushButton#pause:hover { background: #4a82f0; }"
    "QPushButton#browse_button { min-width: 28px; padding: 0 6px; }"
    // Drawn by the style sheet like the gauges beside it: the platform
    // style's frame loses its right and bottom lines at fractional scales.
    "QListWidget#FileStates { border: 1px solid #c9d0da; border-radius: 4px; background: #ffffff;"
    "  font-weight: normal; }";

// A list and its label: the label's text names the list for a screen
// reader (Qt names a combo box after its current item), and the
// description says plainly what it is.
QComboBox* List(QWidget* parent, const char* name, const QString& caption, const QString& plainName,
                QGridLayout* grid, int row, int column) {
    // The label is named after the list plus "Label", for example "VideoBitrateLabel", so each
    // list and its label have distinct object names.
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name) + QStringLiteral("Label"));
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(plainName);
    box->setAccessibleDescription(plainName);
    // The box asks for about ten characters instead of its longest item, so a long entry does not
    // widen the grid column; Quality later lowers this to six.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    label->setBuddy(box);
    // The label takes the given column and the box the next one, which is why callers pass column
    // 0 and stretch column 1.
    grid->addWidget(label, row, column);
    grid->addWidget(box, row, column + 1);
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // The accessible name is the caption, for example "Run"; browse_button replaces its "..." with
    // "Browse", and recipients_button replaces its caption with one without the ellipsis.
    b->setAccessibleName(caption);
    // With autoDefault off, a focused button does not take over the default role, which
    // BuildControls gives to run_button alone.
    b->setAutoDefault(false);
    return b;
}

QProgressBar* ProgressBar(QWidget* parent, const char* name, const QString& plainName) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    // With range 0..100 and the "%v %" format, the text is the raw value and a percent sign: value
    // 42 reads "42 %".
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setFormat(QStringLiteral("%v %"));
    bar->setTextVisible(true);
    bar->setAccessibleName(plainName);
    return bar;
}

}  // namespace

// Built once, on the first call, as a function-local static, so the returned reference stays valid
// for the rest of the program.
const QStringList& VbrHintLines() {
    static const QStringList lines = {
        QStringLiteral("What is VBR:"),
        QStringLiteral("Variable bitrate (VBR) is a dynamic bitrate that used in video encoding. As opposed to"),
        QStringLiteral("constant bitrate (CBR), VBR files vary the amount of output data per time segment. VBR"),
        QStringLiteral("allows a higher bitrate (and therefore more storage space) to be allocated to the more"),
        QStringLiteral("complex segments of media files while less space is allocated to less complex segments."),
        QStringLiteral("The average of these rates can be calculated to produce an average bitrate for the file."),
        QString(),
        QStringLiteral("Advantages and disadvantages of VBR:"),
        QStringLiteral("The advantages of VBR are that it produces a better quality-to-space ratio compared to a"),
        QStringLiteral("CBR file of the same data."),
        QStringLiteral("The disadvantages are that it may take more time to encode,as the process is more complex,"),
        QStringLiteral("and that some older hardware might not be compatible with VBR files."),
        QString(),
        QStringLiteral("Help Me Choose:"),
        QStringLiteral("Video with longer film, complex scene or high-resolution please choose VBR."),
        QStringLiteral("Short video or low-resolution video clip please do not choose VBR."),
    };
    return lines;
}

// The run is built over the same encoder that ShowListRules and the destructor ask IsWorking, so
// the lists' enabled state and the final stop both follow that run's encoder.
TOutPut_form::TOutPut_form(ShellState& shell, Jobs& jobs, Design& design, FFEncoder& encoder,
                           SilentWaveGenerator& silentTracks, SystemActions& system, QWidget* parent)
    : TSkinWindow(QStringLiteral("OutPut_form"), QStringLiteral("Output Process"), QSize(kClientWidth, kClientHeight),
                  parent),
      shell_(shell),
      jobs_(jobs),
      design_(design),
      encoder_(encoder),
      system_(system),
      run_(encoder, silentTracks) {
    // The background picture is made for size() as it stands here, right after the base was given
    // 640 x 580.
    setBackground(skin::DialogBackground(size(), QString()));
    setStyleSheet(QLatin1String(kStyle));
    AfterDoneIndex = [] { return static_cast<int>(kAfterDoneOpenDestinationFolder); };
    // The default folder dialog lists hidden folders too. A cancelled dialog, or one with no
    // selection, yields an empty string, which browse_buttonClick treats as no change.
    ChooseFolder = [this](const QString& start) {
        QFileDialog dialog(this, QStringLiteral("Output folder"), start);
        dialog.setObjectName(QStringLiteral("OutputFolderDialog"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(QFileDialog::ShowDirsOnly);
        dialog.setFilter(dialog.filter() | QDir::Hidden);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().constFirst();
    };
    // The profile is made before any control exists. BuildControls then creates the widgets and
    // ShowProfile fills every list from the profile, so this order must hold.
    profile_ = InitialOutputProfile(InitialOutputFolder(shell_.Setup(), shell_.DataFolder, shell_.ProgramFolder));
    // Hardware encoding starts on exactly when the machine reports at least one hardware encoder.
    profile_.HardwareEncoding = !MachineHardwareEncoders().isEmpty();
    BuildControls();
    ShowProfile();
    // ShowListRules reads ComboBox_format->isEnabled() and the lists, so it must come after
    // BuildControls.
    ShowListRules();

    // Timer2 fires once, 1 ms after it is started, so the completion runs from the event loop
    // instead of inside the code that started it. Like the control handlers, it goes through
    // RunHandler.
    Timer2.setSingleShot(true);
    Timer2.setInterval(1);
    connect(&Timer2, &QTimer::timeout, this, [this] { RunHandler(this, [this] { Timer2Timer(); }); });
    connect(&run_, &BatchRun::displayChanged, this, &TOutPut_form::ShowDisplay);
    connect(&run_, &BatchRun::buildingProgress, this, [this](int gauge) {
        // repaint draws the new value at once instead of waiting for the next paint event.
        Gauge->setValue(gauge);
        Gauge->repaint();
    });
    connect(&run_, &BatchRun::fileStateChanged, this, &TOutPut_form::ShowFileStates);
    // Only the output file is passed on; the task index that the signal also carries is dropped.
    connect(&run_, &BatchRun::fileFinished, this, [this](int, const QString& file) { FileFinished(file); });
    connect(&run_, &BatchRun::runFinished, this, [this] { RunEnded(); });
    connect(&run_, &BatchRun::afterDoneAnswered, this, &TOutPut_form::AfterDoneAnswered);
}

TOutPut_form::~TOutPut_form() {
    // A run must not outlive the window that shows it.
    if (encoder_.IsWorking()) run_.Stop();
}

// The window is a vertical stack: the format group, then a row with the video and audio groups,
// then the output folder group, the progress group and the button row.
void TOutPut_form::BuildControls() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 10, 14, 12);
    root->setSpacing(8);

    auto* formatGroup = new QGroupBox(QStringLiteral("Format"), this);
    auto* formatGrid = new QGridLayout(formatGroup);
    ComboBox_format = List(formatGroup, "ComboBox_format", QStringLiteral("Format:"), QStringLiteral("Format"),
                           formatGrid, 0, 0);
    formatGrid->setColumnStretch(1, 1);
    root->addWidget(formatGroup);

    // The video and audio groups get stretch 1 each, so they share the width evenly.
    auto* settings = new QHBoxLayout;
    auto* videoGroup = new QGroupBox(QStringLiteral("Video"), this);
    auto* video = new QGridLayout(videoGroup);
    Video_Encoder = List(videoGroup, "Video_Encoder", QStringLiteral("Encoder:"), QStringLiteral("Video encoder"), video,
                         0, 0);
    cboFrameSize = List(videoGroup, "cboFrameSize", QStringLiteral("Resolution:"), QStringLiteral("Frame size"), video,
                        1, 0);
    VideoBitrate = List(videoGroup, "VideoBitrate", QStringLiteral("Bit Rate(Quality):"),
                        QStringLiteral("Video bit rate"), video, 2, 0);
    VBR_CHECK = new QCheckBox(QStringLiteral("VBR"), videoGroup);
    VBR_CHECK->setObjectName(QStringLiteral("VBR_CHECK"));
    // The quality list shares the VBR box's row, so the window keeps its size.
    Quality = List(videoGroup, "Quality", QStringLiteral("Quality:"), QStringLiteral("Quality"), video, 3, 0);
    // List() put the box in column 1 of row 3. It is taken out and re-added inside qualityRow,
    // where it takes the spare width (stretch 1) and VBR_CHECK its natural width. The label stays
    // in column 0 and keeps its buddy.
    video->removeWidget(Quality);
    Quality->setMinimumContentsLength(6);
    auto* qualityRow = new QHBoxLayout;
    qualityRow->setContentsMargins(0, 0, 0, 0);
    qualityRow->addWidget(Quality, 1);
    qualityRow->addWidget(VBR_CHECK);
    video->addLayout(qualityRow, 3, 1);
    grpFrameRate = List(videoGroup, "grpFrameRate", QStringLiteral("Frame Rate:"), QStringLiteral("Frame rate"), video,
                        4, 0);
    grpAspectRatio = List(videoGroup, "grpAspectRatio", QStringLiteral("Aspect Ratio:"), QStringLiteral("Aspect ratio"),
                          video, 5, 0);
    Norm = List(videoGroup, "Norm", QStringLiteral("Norm:"), QStringLiteral("Norm"), video, 6, 0);
    // Column 1 holds the lists, so stretching it gives them the group's spare width while the
    // labels keep theirs.
    video->setColumnStretch(1, 1);
    settings->addWidget(videoGroup, 1);

    auto* audioGroup = new QGroupBox(QStringLiteral("Audio"), this);
    auto* audio = new QGridLayout(audioGroup);
    Audio_Encoder = List(audioGroup, "Audio_Encoder", QStringLiteral("Encoder:"), QStringLiteral("Audio encoder"), audio,
                         0, 0);
    grpAudioChannels = List(audioGroup, "grpAudioChannels", QStringLiteral("Channels:"), QStringLiteral("Channels"),
                            audio, 1, 0);
    AudioBitrate = List(audioGroup, "AudioBitrate", QStringLiteral("Bit Rate(Kbps):"), QStringLiteral("Audio bit rate"),
                        audio, 2, 0);
    Audio_SampleRate = List(audioGroup, "Audio_SampleRate", QStringLiteral("Sample Rate(Hz):"),
                            QStringLiteral("Sample rate"), audio, 3, 0);
    AudioVolume = List(audioGroup, "AudioVolume", QStringLiteral("Volume:"), QStringLiteral("Volume"), audio, 4, 0);
    text_check = new QCheckBox(QStringLiteral("Subtitle (if have subtitle)"), audioGroup);
    text_check->setObjectName(QStringLiteral("text_check"));
    // The subtitle box spans both columns of row 5. Row 6 takes the leftover height, so the audio
    // rows stay at the top when the video group's seven rows make it taller.
    audio->addWidget(text_check, 5, 0, 1, 2);
    audio->setRowStretch(6, 1);
    audio->setColumnStretch(1, 1);
    settings->addWidget(audioGroup, 1);
    root->addLayout(settings);

    auto* folderGroup = new QGroupBox(QStringLiteral("Output Folder"), this);
    auto* folder = new QGridLayout(folderGroup);
    // Both radio buttons have folderGroup as parent, so Qt's auto-exclusivity makes them one
    // group: checking one unchecks the other.
    RadioButton1 = new QRadioButton(QStringLiteral("Original Folder(s)"), folderGroup);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("To New Folder"), folderGroup);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Edit1 = new QLineEdit(folderGroup);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Output folder"));
    browse_button = Button(folderGroup, "browse_button", QStringLiteral("..."));
    browse_button->setAccessibleName(QStringLiteral("Browse"));
    browse_button->setToolTip(QStringLiteral("Choose the output folder"));
    folder->addWidget(RadioButton1, 0, 0);
    folder->addWidget(RadioButton2, 0, 1);
    // The folder edit spans both radio columns, and the browse button takes the third column.
    folder->addWidget(Edit1, 1, 0, 1, 2);
    folder->addWidget(browse_button, 1, 2);
    folder->setColumnStretch(1, 1);
    root->addWidget(folderGroup);

    auto* progressGroup = new QGroupBox(QStringLiteral("Progress"), this);
    auto* progress = new QGridLayout(progressGroup);
    Label20 = new QLabel(QStringLiteral("Current Clip [1/1]:"), progressGroup);
    Label20->setObjectName(QStringLiteral("Label20"));
    // Plain text shows a file name with markup characters as written. The minimum width of 10 lets
    // a long clip line shrink instead of widening the window.
    Label20->setTextFormat(Qt::PlainText);
    Label20->setMinimumWidth(10);
    auto* currentLabel = new QLabel(QStringLiteral("Current Progress:"), progressGroup);
    Gauge = ProgressBar(progressGroup, "Gauge", QStringLiteral("Current progress"));
    currentLabel->setBuddy(Gauge);
    auto* totalLabel = new QLabel(QStringLiteral("Total Progress:"), progressGroup);
    Main_Gauge = ProgressBar(progressGroup, "Main_Gauge", QStringLiteral("Total progress"));
    totalLabel->setBuddy(Main_Gauge);
    auto* remainingCaption = new QLabel(QStringLiteral("Remaining time:"), progressGroup);
    Label19 = new QLabel(QStringLiteral("00:00:00"), progressGroup);
    Label19->setObjectName(QStringLiteral("Label19"));
    Label19->setAccessibleDescription(QStringLiteral("Remaining time"));
    // The elapsed time feeds the tray hint but has no place of its own.
    Label16 = new QLabel(QStringLiteral("00:00:00"), progressGroup);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setAccessibleDescription(QStringLiteral("Elapsed time"));
    Label16->hide();
    progress->addWidget(Label20, 0, 0, 1, 4);
    progress->addWidget(currentLabel, 1, 0);
    progress->addWidget(Gauge, 1, 1, 1, 3);
    progress->addWidget(totalLabel, 2, 0);
    progress->addWidget(Main_Gauge, 2, 1, 1, 3);
    progress->addWidget(remainingCaption, 3, 0);
    progress->addWidget(Label19, 3, 1);
    FileStates = new QListWidget(progressGroup);
    FileStates->setObjectName(QStringLiteral("FileStates"));
    FileStates->setAccessibleName(QStringLiteral("Files of the run"));
    // With NoSelection, the list only shows states and cannot be selected.
    FileStates->setSelectionMode(QAbstractItemView::NoSelection);
    // Its caption on the clip line, the list beside the gauges under it, so
    // that the window keeps its height.
    auto* fileStatesCaption = new QLabel(QStringLiteral("Files of the run:"), progressGroup);
    fileStatesCaption->setObjectName(QStringLiteral("FileStatesLabel"));
    fileStatesCaption->setBuddy(FileStates);
    // With a fixed width of 210 and an Ignored vertical policy, the list takes the height of the
    // three gauge rows it spans and asks for none of its own, down to a minimum of 10.
    FileStates->setFixedWidth(210);
    FileStates->setMinimumHeight(10);
    FileStates->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    progress->addWidget(fileStatesCaption, 0, 4);
    progress->addWidget(FileStates, 1, 4, 3, 1);
    progress->setColumnStretch(3, 1);
    root->addWidget(progressGroup);

    auto* buttons = new QHBoxLayout;
    back_button = Button(this, "back_button", QStringLiteral("Background"));
    QuenButton2 = Button(this, "QuenButton2", QStringLiteral("Cancel"));
    run_button = Button(this, "run_button", QStringLiteral("Run"));
    pause = Button(this, "pause", QStringLiteral("Pause"));
    // Run is the default button, so Enter starts the run. Pause is created hidden, next to Run in
    // the row.
    run_button->setDefault(true);
    pause->hide();
    buttons->addWidget(back_button);
    // The run's recipients sit in the button row, which has room to spare:
    // the groups above keep their sizes.
    recipients_button = Button(this, "recipients_button", QStringLiteral("Recipients…"));
    recipients_button->setAccessibleName(QStringLiteral("Recipients"));
    recipients_button->setToolTip(QStringLiteral("One copy of every file for each recipient"));
    // The count label is plain text and starts empty; ShowRecipientCount at the end of
    // BuildControls fills it.
    RecipientCount = new QLabel(this);
    RecipientCount->setObjectName(QStringLiteral("RecipientCount"));
    RecipientCount->setTextFormat(Qt::PlainText);
    buttons->addWidget(recipients_button);
    buttons->addWidget(RecipientCount);
    // The stretch pushes Run, Pause and Cancel to the right edge, while Background and the
    // recipient controls stay on the left.
    buttons->addStretch(1);
    buttons->addWidget(run_button);
    buttons->addWidget(pause);
    buttons->addWidget(QuenButton2);
    root->addLayout(buttons);

    // handle turns a member handler into a slot that runs it through RunHandler, so every button
    // and check box below reaches its handler the same way.
    const auto handle = [this](void (TOutPut_form::*handler)()) {
        return [this, handler] { RunHandler(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(ComboBox_format, &QComboBox::activated, this, handle(&TOutPut_form::ComboBox_formatChange));
    // Each of the twelve lists is tied to its ChoiceList in the profile by a member pointer. A
    // changed index is copied into profile_ unless filling_ is set, and a change of the video
    // encoder or quality also re-applies the list rules. ComboBox_format is left out: it listens
    // to activated, which fires only on a user's choice and not when ShowProfile sets the index.
    for (auto [box, list] : std::initializer_list<std::pair<QComboBox*, ChoiceList OutputProfile::*>>{
             {Video_Encoder, &OutputProfile::Video_Encoder},       {cboFrameSize, &OutputProfile::cboFrameSize},
             {VideoBitrate, &OutputProfile::VideoBitrate},         {grpFrameRate, &OutputProfile::grpFrameRate},
             {grpAspectRatio, &OutputProfile::grpAspectRatio},     {Norm, &OutputProfile::Norm},
             {grpAudioChannels, &OutputProfile::grpAudioChannels}, {AudioBitrate, &OutputProfile::AudioBitrate},
             {Audio_Encoder, &OutputProfile::Audio_Encoder},       {Audio_SampleRate, &OutputProfile::Audio_SampleRate},
             {AudioVolume, &OutputProfile::AudioVolume},           {Quality, &OutputProfile::Quality}}) {
        // Init-captures copy box and list, because structured bindings cannot be captured by name
        // before C++20.
        connect(box, &QComboBox::currentIndexChanged, this, [this, box = box, list = list] {
            if (filling_) return;
            ReadList(box, profile_.*list);
            if (box == Video_Encoder || box == Quality) ShowListRules();
        });
    }
    connect(VBR_CHECK, &QCheckBox::clicked, this, handle(&TOutPut_form::VBR_CHECKClick));
    // toggled also fires when ShowProfile sets the box, which then writes the same value back.
    connect(text_check, &QCheckBox::toggled, this, [this](bool on) { profile_.text_check = on; });
    // Only RadioButton1 is connected: with two exclusive buttons, every change of destination
    // toggles it, and DestinationClick reads which one is checked.
    connect(RadioButton1, &QRadioButton::toggled, this, handle(&TOutPut_form::DestinationClick));
    // textEdited fires only on typing, not on setText, so ShowProfile and browse_buttonClick
    // writing Edit1 do not echo back here; browse_buttonClick stores profile_.Edit1 itself.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) { profile_.Edit1 = text; });
    connect(browse_button, &QPushButton::clicked, this, handle(&TOutPut_form::browse_buttonClick));
    connect(run_button, &QPushButton::clicked, this, handle(&TOutPut_form::run_buttonClick));
    connect(pause, &QPushButton::clicked, this, handle(&TOutPut_form::pauseClick));
    connect(QuenButton2, &QPushButton::clicked, this, handle(&TOutPut_form::QuenButton2Click));
    connect(back_button, &QPushButton::clicked, this, handle(&TOutPut_form::back_buttonClick));
    connect(recipients_button, &QPushButton::clicked, this, handle(&TOutPut_form::recipients_buttonClick));
    // Called after the count label exists, so the window opens showing the count of the shell's
    // current recipient list.
    ShowRecipientCount();
}

void TOutPut_form::recipients_buttonClick() {
    // shell_.Recipients is replaced only when the dialog is accepted; a cancel leaves the list and
    // the count as they were.
    RecipientsDialog dialog(shell_.Recipients, this);
    // When the shell has set ChooseRecipientFile, it replaces the dialog's own file chooser.
    if (ChooseRecipientFile) dialog.ChooseFile = ChooseRecipientFile;
    if (dialog.exec() != QDialog::Accepted) return;
    shell_.Recipients = dialog.Recipients();
    ShowRecipientCount();
    // The clip line counts the outputs the run will make.
    run_.Prime(static_cast<int>(jobs_.JobList.size()) * CopiesPerJob(shell_.Recipients));
    ShowDisplay();
}

void TOutPut_form::ShowRecipientCount() {
    const int count = static_cast<int>(shell_.Recipients.size());
    // The visible text is empty when no recipient is set. The accessible name still gets
    // RecipientCountText(0), so a screen reader reads a count even then.
    const QString text = count > 0 ? RecipientCountText(count) : QString();
    RecipientCount->setText(text);
    RecipientCount->setAccessibleName(count > 0 ? text : RecipientCountText(0));
}

void TOutPut_form::ShowProfile() {
    // filling_ is held for the whole refill, so the index-changed slots do not copy the passing
    // indexes that clear(), addItems() and setCurrentIndex() produce back into profile_.
    filling_ = true;
    const auto fill = [](QComboBox* box, const ChoiceList& list) {
        // A list's items are rebuilt only when their count or any text differs from the profile's;
        // otherwise only the index is set, and the existing items stay.
        if (box->count() != list.Items.size() || [&] {
                for (int i = 0; i < box->count(); ++i)
                    if (box->itemText(i) != list.Items.at(i)) return true;
                return false;
            }()) {
            box->clear();
            box->addItems(list.Items);
        }
        box->setCurrentIndex(list.ItemIndex);
    };
    fill(ComboBox_format, profile_.ComboBox_format);
    fill(Video_Encoder, profile_.Video_Encoder);
    fill(cboFrameSize, profile_.cboFrameSize);
    fill(VideoBitrate, profile_.VideoBitrate);
    fill(Quality, profile_.Quality);
    fill(grpFrameRate, profile_.grpFrameRate);
    fill(grpAspectRatio, profile_.grpAspectRatio);
    fill(Norm, profile_.Norm);
    fill(grpAudioChannels, profile_.grpAudioChannels);
    fill(AudioBitrate, profile_.AudioBitrate);
    fill(Audio_Encoder, profile_.Audio_Encoder);
    fill(Audio_SampleRate, profile_.Audio_SampleRate);
    fill(AudioVolume, profile_.AudioVolume);
    VBR_CHECK->setChecked(profile_.VBR_CHECK);
    text_check->setChecked(profile_.text_check);
    // DestinationClick checks filling_ and returns when it is reached during this refill, so these
    // two calls do not change the edit's or browse button's enabled state.
    RadioButton1->setChecked(profile_.OutputTo == Destination::OriginalFolders);
    RadioButton2->setChecked(profile_.OutputTo == Destination::NewFolder);
    Edit1->setText(profile_.Edit1);
    filling_ = false;
}

// Only the index is read back; the items belong to the profile, and ShowProfile puts them in.
void TOutPut_form::ReadList(QComboBox* box, ChoiceList& list) { list.ItemIndex = box->currentIndex(); }

void TOutPut_form::ComboBox_formatChange() {
    // The new format index is stored first, because corvane::ComboBox_formatChange rebuilds the
    // other lists from the profile. ShowProfile then shows the rebuilt profile, and the frame size
    // list is enabled again whatever state it had.
    profile_.ComboBox_format.ItemIndex = ComboBox_format->currentIndex();
    corvane::ComboBox_formatChange(profile_);
    ShowProfile();
    cboFrameSize->setEnabled(true);
    ShowListRules();
}

void TOutPut_form::VBR_CHECKClick() {
    // ShowListRules must follow, because the VBR box decides whether the video bit rate list is
    // enabled.
    profile_.VBR_CHECK = VBR_CHECK->isChecked();
    ShowListRules();
}

void TOutPut_form::ShowListRules() {
    // The lists are only for the run's building to read; during a run they
    // stay off whatever the choices say.
    ShowListRules(!encoder_.IsWorking() && !building_ && ComboBox_format->isEnabled());
}

void TOutPut_form::ShowListRules(bool on) {
    // VideoBitrate needs on, VBR off and VideoBitrateApplies; Quality needs on and QualityApplies.
    VideoBitrate->setEnabled(on && !profile_.VBR_CHECK && VideoBitrateApplies(profile_));
    Quality->setEnabled(on && QualityApplies(profile_));
    // VBR is the twelve's fixed quantiser, and a constant quality replaces it.
    const bool constantQuality = QualityApplies(profile_) && profile_.Quality.ItemIndex > 0;
    // VBR_CHECK's state does not use on. With QualityApplies true and Quality at index 2, it is
    // disabled; at index 0, only NewerFormatOf decides.
    VBR_CHECK->setEnabled(NewerFormatOf(profile_) == NewerFormat::None && !constantQuality);
}

void TOutPut_form::DestinationClick() {
    if (filling_) return;
    // The destination follows RadioButton1. Edit1 and the browse button are enabled only for a new
    // folder.
    profile_.OutputTo = RadioButton1->isChecked() ? Destination::OriginalFolders : Destination::NewFolder;
    const bool newFolder = profile_.OutputTo == Destination::NewFolder;
    Edit1->setEnabled(newFolder);
    browse_button->setEnabled(newFolder);
}

void TOutPut_form::browse_buttonClick() {
    IniSettings setup = shell_.Setup();
    // The dialog starts in the folder the setup gives, not in Edit1's text.
    const QString start = InitialOutputFolder(setup, shell_.DataFolder, shell_.ProgramFolder);
    const QString chosen = ChooseFolder ? ChooseFolder(start) : QString();
    // An empty result, from a cancel or from a missing ChooseFolder, changes nothing.
    if (chosen.isEmpty()) return;
    // The chosen folder gets a trailing separator, then goes into the profile and the edit, and is
    // written to the setup under OutputDIR.
    const QString folder = WithTrailingSeparator(chosen);
    profile_.Edit1 = folder;
    Edit1->setText(folder);
    setup.WriteString(kSetupSection, QStringLiteral("OutputDIR"), folder);
}

void TOutPut_form::SetProfileControlsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, ComboBox_format, cboFrameSize,
                                                      Video_Encoder, grpFrameRate, grpAspectRatio, Norm,
                                                      grpAudioChannels, AudioBitrate, Audio_Encoder, Audio_SampleRate,
                                                      AudioVolume})
        w->setEnabled(on);
    // VideoBitrate, Quality and VBR_CHECK are left to ShowListRules(on), which adds each one's own
    // rule.
    ShowListRules(on);
    recipients_button->setEnabled(on);
    // The folder edit and browse button are enabled only when on is true and the destination is a
    // new folder.
    const bool folder = on && profile_.OutputTo == Destination::NewFolder;
    Edit1->setEnabled(folder);
    browse_button->setEnabled(folder);
}

bool TOutPut_form::DesignIsEmpty() const {
    // The design's mutex is held while both parts are read, so the answer comes from one state.
    // The design counts as empty only with no layers and no effect set.
    std::lock_guard<std::mutex> lock(design_.Mutex);
    return design_.LayerList.empty() && !design_.EffectSettings.AnySet();
}

void TOutPut_form::ApplyThreadPriority() {
    // The run settings are read anew on each call, so a changed ThreadMode takes effect at the
    // next call.
    encoder_.SetThreadPriority(ReadRunSettings(shell_).ThreadMode);
}

}  // namespace corvane
