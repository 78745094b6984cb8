/*
 * Builds the options dialog in Build, then FormCreate loads the values from the settings file (or
 * defaults when there is no ShellState) before connecting the handlers. From then on each change
 * writes its key in section Setup at once, except After Done, which is only sent out as a signal.
 * FormActivate takes a snapshot when the dialog opens, so that Cancel and reject can set every
 * control back, which writes the old values again through the same handlers. Button_nowClick
 * starts an update check whose answer OnTextFetched handles from the event loop; checking_ blocks
 * a second check until EndCheck.
 */
#include "options/ui/options_dialog.h"

#include "widgets/message_boxes.h"
#include "widgets/skin.h"
#include "options/options_settings.h"
#include "platform/folders.h"
#include "options/update_schedule.h"
#include "options/ui/update_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace corvane {

namespace {

// A sender whose Tag property has this value counts as an explicit check even while the dialog is
// hidden.
constexpr int kCheckNowTag = 99;  // the Help menu's Check Update item

// List positions are the After Done index that is shown and emitted; kDefaultAfterDone indexes
// this list.
const char* const kAfterDoneItems[] = {"No Action",        "Exit",      "Open Destination Folder",
                                       "Exit and Open Destinaltion Folder", "Restart Computer", "Shut Down"};
// Positions are the thread-mode values written under kKeyThreadMode.
const char* const kPriorityItems[] = {"Idle", "Lowest", "Lower", "Normal", "Higher", "Highest"};
// Positions 0 to 2 are the interval values written under kKeyAutoupdata.
const char* const kIntervalItems[] = {"Every Day", "Every Week", "Every Month"};

// The list position of a number of simultaneous conversions.
int SimultaneousIndex(int value) {
    // A value that is not offered falls back to position 1.
    const auto* at = std::find(std::begin(kSimultaneousChoices), std::end(kSimultaneousChoices), value);
    return at == std::end(kSimultaneousChoices) ? 1 : static_cast<int>(at - std::begin(kSimultaneousChoices));
}

QGroupBox* Frame(QWidget* parent, const char* name, const QString& title, QRect geometry) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    return box;
}

TQuenButton* PictureButton(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                           skin::Glyph glyph = skin::Glyph::None) {
    auto* b = new TQuenButton(parent);
    b->setObjectName(QLatin1String(name));
    // With a glyph the picture has no caption text; the caption still serves as accessible name
    // and tooltip.
    b->setPicture(skin::ButtonStrip({geometry.size(), glyph == skin::Glyph::None ? caption : QString(), glyph,
                                     skin::Tone::Dialog}));
    b->move(geometry.topLeft());
    b->setAccessibleName(caption);
    b->setToolTip(caption);
    return b;
}

}  // namespace

Toption_form::Toption_form(QWidget* parent)
    : TSkinWindow(QStringLiteral("option_form"), QStringLiteral("Option"), QSize(444, 352), parent) {
    // Without a ShellState, shell_ stays null and nothing is read from or written to the settings
    // file.
    Build();
    FormCreate();
}

Toption_form::Toption_form(const ShellState& shell, QWidget* parent)
    : TSkinWindow(QStringLiteral("option_form"), QStringLiteral("Option"), QSize(444, 352), parent), shell_(&shell) {
    Build();
    FormCreate();
}

Toption_form::~Toption_form() {
    // A check still waiting when the dialog is destroyed leaves its wait cursor set; it is taken
    // off here.
    if (cursorSet_) QApplication::restoreOverrideCursor();
}

void Toption_form::Build() {
    setBackground(skin::DialogBackground(size(), QString()));

    afterDoneFrame = Frame(this, "afterDoneFrame", QStringLiteral("After Done"), {12, 8, 420, 54});
    afterDoneLabel = new QLabel(QStringLiteral("After Done:"), afterDoneFrame);
    afterDoneLabel->setGeometry(14, 22, 90, 22);
    afterDoneLabel->setAccessibleName(QStringLiteral("After Done"));
    ComboBox1 = new QComboBox(afterDoneFrame);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(110, 21, 296, 24);
    for (const char* item : kAfterDoneItems) ComboBox1->addItem(QLatin1String(item));
    // FormCreate does not load After Done from the settings, so this default stays until the owner
    // sets it.
    ComboBox1->setCurrentIndex(kDefaultAfterDone);
    ComboBox1->setAccessibleName(QStringLiteral("After Done"));
    afterDoneLabel->setBuddy(ComboBox1);

    priorityFrame = Frame(this, "priorityFrame", QStringLiteral("CPU Priority"), {12, 66, 420, 72});
    grpPriority = Frame(priorityFrame, "grpPriority", QStringLiteral("Thread Priority"), {10, 20, 400, 46});
    grpPriority->setAccessibleName(QStringLiteral("Thread Priority"));
    // Six columns sharing the width, whatever the font.
    auto* columns = new QHBoxLayout(grpPriority);
    columns->setContentsMargins(8, 2, 4, 2);
    columns->setSpacing(2);
    // Button ids 0 to 5 equal the positions in kPriorityItems, and priorityRadios is indexed the
    // same way.
    for (int i = 0; i < 6; ++i) {
        auto* radio = new QRadioButton(QLatin1String(kPriorityItems[i]), grpPriority);
        radio->setObjectName(QStringLiteral("priority%1").arg(i));
        columns->addWidget(radio);
        grpPriorityButtons.addButton(radio, i);
        priorityRadios[static_cast<size_t>(i)] = radio;
    }

    soundFrame = Frame(this, "soundFrame", QStringLiteral("Sound"), {12, 142, 420, 80});
    Sound_complete = new QCheckBox(QStringLiteral("Play sound then the conversion finished."), soundFrame);
    Sound_complete->setObjectName(QStringLiteral("Sound_complete"));
    Sound_complete->setGeometry(14, 20, 390, 22);
    soundFileLabel = new QLabel(QStringLiteral("Sound file:"), soundFrame);
    soundFileLabel->setGeometry(14, 48, 70, 24);
    soundFileLabel->setAccessibleName(QStringLiteral("Sound file"));
    Edit3 = new QLineEdit(soundFrame);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setGeometry(84, 48, 282, 24);
    // Read-only: the sound file changes through Browse, Default, Cancel or the stored value.
    Edit3->setReadOnly(true);
    Edit3->setAccessibleName(QStringLiteral("Sound file"));
    soundFileLabel->setBuddy(Edit3);
    openfolderbutton = PictureButton(soundFrame, "openfolderbutton", QStringLiteral("Browse"), {372, 46, 36, 28},
                                     skin::Glyph::Folder);

    updateFrame = Frame(this, "updateFrame", QStringLiteral("Update"), {12, 226, 420, 80});
    update_check = new QCheckBox(QStringLiteral("Check for updates automatically:"), updateFrame);
    update_check->setObjectName(QStringLiteral("update_check"));
    update_check->setGeometry(14, 22, 300, 24);
    intervalLabel = new QLabel(QStringLiteral("Interval:"), updateFrame);
    intervalLabel->setGeometry(34, 50, 60, 24);
    intervalLabel->setAccessibleName(QStringLiteral("Interval"));
    ComboBox3 = new QComboBox(updateFrame);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->setGeometry(96, 50, 120, 24);
    for (const char* item : kIntervalItems) ComboBox3->addItem(QLatin1String(item));
    ComboBox3->setAccessibleName(QStringLiteral("Interval"));
    intervalLabel->setBuddy(ComboBox3);
    Button_now = PictureButton(updateFrame, "Button_now", QStringLiteral("Check Now"), {330, 34, 80, 28});

    RESETALL_BUTTON = PictureButton(this, "RESETALL_BUTTON", QStringLiteral("Default"), {12, 314, 80, 28});
    // In the free space of the button row, so that every frame keeps its
    // place and the dialog its size.
    simultaneousLabel = new QLabel(QStringLiteral("At once:"), this);
    simultaneousLabel->setGeometry(104, 317, 58, 22);
    simultaneousLabel->setAccessibleName(QStringLiteral("Simultaneous conversions"));
    simultaneousBox = new QComboBox(this);
    simultaneousBox->setObjectName(QStringLiteral("simultaneousBox"));
    simultaneousBox->setGeometry(162, 316, 90, 24);
    // A choice of 0 is shown as "Auto".
    for (const int choice : kSimultaneousChoices)
        simultaneousBox->addItem(choice == 0 ? QStringLiteral("Auto") : QString::number(choice));
    simultaneousBox->setAccessibleName(QStringLiteral("Simultaneous conversions"));
    const QString simultaneousHint =
        QStringLiteral("Simultaneous conversions: how many files convert at the same time. Auto picks it from the "
                       "number of cores and the output's encoder.");
    simultaneousBox->setToolTip(simultaneousHint);
    simultaneousLabel->setToolTip(simultaneousHint);
    simultaneousLabel->setBuddy(simultaneousBox);
    OK_BUTTON = PictureButton(this, "OK_BUTTON", QStringLiteral("Ok"), {264, 314, 80, 28});
    CANCEL_BUTTON = PictureButton(this, "CANCEL_BUTTON", QStringLiteral("Cancel"), {352, 314, 80, 28});

    // Replaceable function members; these defaults use the desktop and a file dialog.
    OpenLink = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    ChooseSoundFile = [](QWidget* parent, const QString& current) {
        // The dialog opens in the folder of the current file.
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), QFileInfo(current).absolutePath(),
                                            QStringLiteral("Wave File *.wav (*.wav)"));
    };
}

// Without a ShellState the default sound is looked up with an empty program folder.
QString Toption_form::DefaultSound() const { return DefaultSoundFile(shell_ ? shell_->ProgramFolder : QString()); }

void Toption_form::FormCreate() {
    // Controls take their stored values before their handlers are connected,
    // so that reading the settings never writes them.
    if (shell_) {
        const IniSettings setup = shell_->Setup();
        const RunSettings run = ReadRunSettings(*shell_);
        Edit3->setText(run.SoundFile);
        // The stored thread mode is used directly as the index into the six radios.
        priorityRadios[static_cast<size_t>(run.ThreadMode)]->setChecked(true);
        Sound_complete->setChecked(run.Sound);
        update_check->setChecked(setup.ReadBool(kSetupSection, QLatin1String(kKeyUpdata), true));
        int interval = setup.ReadInteger(kSetupSection, QLatin1String(kKeyAutoupdata), kDefaultAutoupdata);
        // A stored interval outside 0 to 2 falls back to the default.
        if (interval < 0 || interval > 2) interval = kDefaultAutoupdata;
        ComboBox3->setCurrentIndex(interval);
        simultaneousBox->setCurrentIndex(SimultaneousIndex(run.Simultaneous));
    } else {
        Edit3->setText(DefaultSound());
        priorityRadios[kDefaultThreadMode]->setChecked(true);
        Sound_complete->setChecked(true);
        update_check->setChecked(true);
        ComboBox3->setCurrentIndex(kDefaultAutoupdata);
        simultaneousBox->setCurrentIndex(SimultaneousIndex(kDefaultSimultaneous));
    }
    // Handlers are not connected yet, so the dependent controls are enabled here to match the
    // check boxes.
    Edit3->setEnabled(Sound_complete->isChecked());
    openfolderbutton->setEnabled(Sound_complete->isChecked());
    ComboBox3->setEnabled(update_check->isChecked());

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Click(); });
    // idToggled fires for the radio turned off and the one turned on; only the one turned on
    // writes.
    connect(&grpPriorityButtons, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) grpPriorityClick(id);
    });
    connect(Edit3, &QLineEdit::textChanged, this, [this] { Edit3Change(); });
    connect(openfolderbutton, &TQuenButton::clicked, this, [this] { openfolderbuttonClick(); });
    connect(Sound_complete, &QCheckBox::toggled, this, [this] { Sound_completeClick(); });
    connect(update_check, &QCheckBox::toggled, this, [this] { update_checkClick(); });
    connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this] { ComboBox3Change(); });
    connect(simultaneousBox, &QComboBox::currentIndexChanged, this, [this] { simultaneousBoxChange(); });
    connect(Button_now, &TQuenButton::clicked, this, [this] { Button_nowClick(Button_now); });
    connect(RESETALL_BUTTON, &TQuenButton::clicked, this, [this] { RESETALL_BUTTONClick(); });
    connect(OK_BUTTON, &TQuenButton::clicked, this, [this] { OK_BUTTONClick(); });
    connect(CANCEL_BUTTON, &TQuenButton::clicked, this, [this] { CANCEL_BUTTONClick(); });
}

void Toption_form::WriteInteger(const char* key, int value) {
    // Without a ShellState nothing is written.
    if (shell_)
        RunHandler(this, [&] { shell_->Setup().WriteInteger(kSetupSection, QLatin1String(key), value); });
}

void Toption_form::WriteBool(const char* key, bool value) {
    if (shell_) RunHandler(this, [&] { shell_->Setup().WriteBool(kSetupSection, QLatin1String(key), value); });
}

void Toption_form::WriteString(const char* key, const QString& value) {
    if (shell_)
        RunHandler(this, [&] { shell_->Setup().WriteString(kSetupSection, QLatin1String(key), value); });
}

void Toption_form::SetAfterDoneIndex(int k) {
    // An index out of range is ignored; the current index is sent out directly, since
    // setCurrentIndex with the same index emits no change.
    if (k < 0 || k >= ComboBox1->count()) return;
    if (ComboBox1->currentIndex() == k)
        ComboBox1Click();
    else
        ComboBox1->setCurrentIndex(k);  // runs ComboBox1Click
}

// Only sends the index out; nothing is written here.
void Toption_form::ComboBox1Click() { emit afterDoneIndexChanged(ComboBox1->currentIndex()); }

void Toption_form::grpPriorityClick(int index) { WriteInteger(kKeyThreadMode, index); }

void Toption_form::SetPriority(int index) {
    // An unknown id is ignored; checking a radio writes through idToggled.
    if (QAbstractButton* b = grpPriorityButtons.button(index)) b->setChecked(true);
}

void Toption_form::Edit3Change() { WriteString(kKeySoundFile, Edit3->text()); }

void Toption_form::openfolderbuttonClick() {
    // A cancelled dialog gives an empty name and leaves the text; a new text is written through
    // Edit3Change.
    if (!ChooseSoundFile) return;
    const QString file = ChooseSoundFile(this, Edit3->text());
    if (!file.isEmpty()) Edit3->setText(file);
}

void Toption_form::Sound_completeClick() {
    const bool on = Sound_complete->isChecked();
    Edit3->setEnabled(on);
    openfolderbutton->setEnabled(on);
    WriteBool(kKeySound, on);
}

void Toption_form::update_checkClick() {
    ComboBox3->setEnabled(update_check->isChecked());
    WriteBool(kKeyUpdata, update_check->isChecked());
}

void Toption_form::ComboBox3Change() { WriteInteger(kKeyAutoupdata, ComboBox3->currentIndex()); }

void Toption_form::simultaneousBoxChange() {
    const int index = simultaneousBox->currentIndex();
    // Index -1 (no selection) writes nothing.
    if (index >= 0 && index < static_cast<int>(std::size(kSimultaneousChoices)))
        WriteInteger(kKeySimultaneous, kSimultaneousChoices[index]);
}

void Toption_form::RESETALL_BUTTONClick() {
    // Default sets After Done to position 0 (No Action) and leaves the update check box and
    // interval as they are; each change writes through its handler.
    ComboBox1->setCurrentIndex(0);
    simultaneousBox->setCurrentIndex(SimultaneousIndex(kDefaultSimultaneous));
    Edit3->setText(DefaultSound());
    SetPriority(kDefaultThreadMode);
    Sound_complete->setChecked(true);
    // An empty state is handed to the output profile setter.
    if (SetOutputProfileState) SetOutputProfileState(QByteArray());
}

void Toption_form::OK_BUTTONClick() { accept(); }

void Toption_form::CANCEL_BUTTONClick() {
    // Each set runs its handler, so the old values are written again before the dialog closes as
    // Rejected.
    ComboBox1->setCurrentIndex(remembered_.afterDone);
    SetPriority(remembered_.priority);
    Edit3->setText(remembered_.soundFile);
    Sound_complete->setChecked(remembered_.sound);
    update_check->setChecked(remembered_.update);
    ComboBox3->setCurrentIndex(remembered_.interval);
    simultaneousBox->setCurrentIndex(remembered_.simultaneous);
    // The output profile is set back only when it changed since the dialog opened.
    if (OutputProfileState && SetOutputProfileState && OutputProfileState() != remembered_.outputProfile)
        SetOutputProfileState(remembered_.outputProfile);
    done(QDialog::Rejected);
}

// Escape and the close button go the same way as Cancel.
void Toption_form::reject() { CANCEL_BUTTONClick(); }

void Toption_form::showEvent(QShowEvent* event) {
    TSkinWindow::showEvent(event);
    // A window restored by the desktop is not a new opening.
    if (!event->spontaneous()) FormActivate();
}

void Toption_form::FormActivate() {
    // Fields in the order of remembered_: After Done, priority, sound file, sound, update,
    // interval, simultaneous, output profile.
    remembered_ = {ComboBox1->currentIndex(),   PriorityIndex(),          Edit3->text(),
                   Sound_complete->isChecked(), update_check->isChecked(), ComboBox3->currentIndex(),
                   simultaneousBox->currentIndex(), OutputProfileState ? OutputProfileState() : QByteArray()};
}

void Toption_form::AutomaticUpdateCheck(const QDate& today) {
    if (!shell_) return;
    bool due = false;
    // RecordDayOfUse's result, from the settings and the interval position, decides whether a
    // check is due; it runs only when due and the check box is on.
    RunHandler(this, [&] { due = RecordDayOfUse(shell_->Setup(), today, ComboBox3->currentIndex()); });
    if (due && update_check->isChecked()) Button_nowClick(Button_now);
}

void Toption_form::Button_nowClick(QObject* sender) {
    // A request while a check runs is ignored.
    if (checking_) return;
    checking_ = true;
    // Explicit when the dialog is visible (Check Now) or the sender has the menu's tag; otherwise
    // it is automatic and quiet verdicts show nothing.
    explicitCheck_ = isVisible() || (sender && sender->property("Tag").toInt() == kCheckNowTag);
    // Kept so that the answer can appear over the window the user was in.
    askedFrom_ = QApplication::activeWindow();
    Button_now->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorSet_ = true;

    // Without a ShellState the default host and no extra CA file are used.
    UpdateSettings settings{QLatin1String(kDefaultUpdateHost), QString()};
    if (shell_) settings = ReadUpdateSettings(shell_->Setup());
    checkServer_ = ParseUpdateServer(settings.Host);
    checkCaFile_ = settings.CAFile;
    if (!checkServer_) {
        // A host that does not parse is reported as a network failure by the same path, queued so
        // that this call returns first; OnTextFetched then restores the cursor and ends the check.
        QTimer::singleShot(0, this, [this] { OnTextFetched(TransferStatus::NetworkFailure, {}); });
        return;
    }
    // Held in a member while the request runs; the next check replaces it.
    checkNetwork_ = std::make_unique<UpdateNetwork>(*checkServer_, checkCaFile_);
    checkNetwork_->setTransferTimeoutMs(TransferTimeoutMs);
    // The answer is handled from the event loop, not from inside the
    // network reply, since it may open modal windows.
    FetchUpdateText(*checkNetwork_, this, [this](TransferStatus status, const QByteArray& body) {
        // Status and body are copied into the queued call.
        QTimer::singleShot(0, this, [this, status, body] { OnTextFetched(status, body); });
    });
}

void Toption_form::OnTextFetched(TransferStatus status, const QByteArray& body) {
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
    // The no-network and no-update messages show only for explicit checks or while the dialog is
    // visible; an unavailable server is reported always.
    const bool shout = explicitCheck_ || isVisible();
    // Asked from the Help menu, the dialog is closed: the answer belongs over
    // the window the user is in, not at the closed dialog's last place.
    QWidget* owner = this;
    // askedFrom_ may be null when that window is gone; then the dialog stays the owner.
    if (QWidget* asked = askedFrom_.data(); asked != nullptr && !isVisible() && asked->isVisible()) owner = asked;
    // The LocalVersion hook wins over the application's version.
    const QString local = LocalVersion ? LocalVersion() : QCoreApplication::applicationVersion();
    const CheckVerdict verdict =
        EvaluateUpdateText(status, body, ReadVersionNumber(local), checkServer_.value_or(UpdateServer{}));
    switch (verdict.Kind) {
        case CheckVerdictKind::NoNetwork:
            if (shout) ShowTips(owner, QLatin1String(kMsgNoNetwork));
            break;
        case CheckVerdictKind::NoUpdate:
            if (shout) ShowTips(owner, QLatin1String(kMsgNoUpdates));
            break;
        case CheckVerdictKind::Silent: break;
        case CheckVerdictKind::ServerUnavailable: ShowTips(owner, QLatin1String(kMsgServerUnavailable)); break;
        case CheckVerdictKind::OfferLink:
            // The link opens only when the user agrees and OpenLink is set; the address is parsed
            // strictly.
            if (AskTips(owner, verdict.Message) && OpenLink) OpenLink(QUrl(verdict.Link, QUrl::StrictMode));
            break;
        case CheckVerdictKind::OfferFiles:
            if (!AskTips(owner, verdict.Message)) break;
            // The download window is made once and kept for later checks.
            if (!Updata_form) {
                ownUpdateWindow_ = shell_ ? std::make_unique<TUpdata_form>(*shell_, this)
                                          : std::make_unique<TUpdata_form>(this);
                Updata_form = ownUpdateWindow_.get();
            }
            // The check lasts until the download window closes, so that
            // neither Check Now nor the menu starts another meanwhile.
            Updata_form->Prepare(*checkServer_, checkCaFile_, verdict.Plan);
            Updata_form->ShowModalCentred();
            break;
    }
    // Reached for every verdict, for OfferFiles only after the modal download window closes.
    EndCheck();
}

void Toption_form::EndCheck() {
    checking_ = false;
    Button_now->setEnabled(true);
}

}  // namespace corvane
