#pragma once
// Toption_form: the options dialog: the After Done action, the encoding
// priority, how many files convert at once, the completion sound and the
// automatic update check; and the
// update check itself (Check Now, the Help menu's Check Update and the
// automatic schedule).
//
// Every choice but After Done is written to the settings file the moment
// it changes. Cancel (also Escape and the close box) puts back the seven
// values the dialog had when it was shown.

#include "app/shell_state.h"
#include "widgets/picture_button.h"
#include "widgets/window_base.h"
#include "options/ui/update_window.h"
#include "options/update_flow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class Toption_form : public TSkinWindow {
    Q_OBJECT
public:
    // Without a ShellState the choices are kept for this process only.
    explicit Toption_form(QWidget* parent = nullptr);
    explicit Toption_form(const ShellState& shell, QWidget* parent = nullptr);
    ~Toption_form() override;

    // The main window's After Done menu item k sets the list to k; the
    // list's change handler then reports it back through
    // afterDoneIndexChanged, also when k was already chosen.
    void SetAfterDoneIndex(int k);
    int AfterDoneIndex() const { return ComboBox1->currentIndex(); }
    int PriorityIndex() const { return grpPriorityButtons.checkedId(); }

    // The update check. `sender` is Button_now, or the main window's Check
    // Update menu item, whose "Tag" property is 99. Only one check runs at
    // a time; a second request while one runs is ignored. The result is
    // shown when the check was asked for explicitly (the menu item, or the
    // dialog showing); the automatic check stays silent about a failed
    // fetch or a current version.
    void Button_nowClick(QObject* sender);
    bool checking() const { return checking_; }

    // The automatic schedule, run once when the main window is first shown.
    void AutomaticUpdateCheck(const QDate& today);

    // Set by the program: the update window the check opens, and the local
    // version (the about window's version text).
    TUpdata_form* Updata_form = nullptr;
    std::function<QString()> LocalVersion;
    // Opens an address in the browser; replaced by tests.
    std::function<void(const QUrl&)> OpenLink;
    // Asks for a sound file; returns the chosen path or an empty text.
    std::function<QString(QWidget* parent, const QString& current)> ChooseSoundFile;
    // Set by the program: the output window's remembered choices as a
    // profile file's text. Default puts them back to the window's defaults
    // (an empty text) and Cancel to what they were when the dialog opened.
    std::function<QByteArray()> OutputProfileState;
    std::function<void(const QByteArray&)> SetOutputProfileState;
    // For tests: how long the check waits for a stalled transfer.
    int TransferTimeoutMs = UpdateNetwork::kDefaultTransferTimeoutMs;

    // Controls (read by the run: ComboBox1, the priority, Sound_complete,
    // Edit3; by the schedule: update_check, ComboBox3).
    QGroupBox* afterDoneFrame = nullptr;
    QLabel* afterDoneLabel = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QGroupBox* priorityFrame = nullptr;
    QGroupBox* grpPriority = nullptr;
    QButtonGroup grpPriorityButtons;
    std::array<QRadioButton*, 6> priorityRadios{};
    QGroupBox* soundFrame = nullptr;
    QCheckBox* Sound_complete = nullptr;
    QLabel* soundFileLabel = nullptr;
    QLineEdit* Edit3 = nullptr;
    TQuenButton* openfolderbutton = nullptr;
    QGroupBox* updateFrame = nullptr;
    QCheckBox* update_check = nullptr;
    QLabel* intervalLabel = nullptr;
    QComboBox* ComboBox3 = nullptr;
    TQuenButton* Button_now = nullptr;
    // "Simultaneous conversions": Auto, 1, 2, 3, 4, 6, 8 files at once.
    QLabel* simultaneousLabel = nullptr;
    QComboBox* simultaneousBox = nullptr;
    TQuenButton* RESETALL_BUTTON = nullptr;
    TQuenButton* OK_BUTTON = nullptr;
    TQuenButton* CANCEL_BUTTON = nullptr;

    void ComboBox1Click();
    void grpPriorityClick(int index);
    void Edit3Change();
    void openfolderbuttonClick();
    void Sound_completeClick();
    void update_checkClick();
    void ComboBox3Change();
    void simultaneousBoxChange();
    void RESETALL_BUTTONClick();
    void OK_BUTTONClick();
    void CANCEL_BUTTONClick();

    void reject() override;

signals:
    void afterDoneIndexChanged(int k);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Remembered {
        int afterDone = 0;
        int priority = 0;
        QString soundFile;
        bool sound = true;
        bool update = true;
        int interval = 0;
        int simultaneous = 0;  // index in the list
        QByteArray outputProfile;
    };

    void Build();
    void FormCreate();
    void FormActivate();
    void SetPriority(int index);
    void OnTextFetched(TransferStatus status, const QByteArray& body);
    void EndCheck();
    QString DefaultSound() const;
    // Settings writes; nothing is written without a ShellState.
    void WriteInteger(const char* key, int value);
    void WriteBool(const char* key, bool value);
    void WriteString(const char* key, const QString& value);

    const ShellState* shell_ = nullptr;
    Remembered remembered_;
    bool checking_ = false;
    // The window the check was asked from; its answers are shown over it.
    QPointer<QWidget> askedFrom_;
    bool explicitCheck_ = false;
    bool cursorSet_ = false;
    std::optional<UpdateServer> checkServer_;
    QString checkCaFile_;
    std::unique_ptr<UpdateNetwork> checkNetwork_;
    std::unique_ptr<TUpdata_form> ownUpdateWindow_;  // when the program gave none
};

}  // namespace corvane
