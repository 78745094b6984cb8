#pragma once
// The program's windows, created once each in a fixed order, and the start
// of the process: single instance, splash, main window, message loop.

#include "app/job_list.h"
#include "app/launch_request.h"
#include "app/shell_state.h"
#include "editors/editor_state.h"
#include "layers/design.h"
#include "media/ff_decoder.h"
#include "media/ff_encoder.h"
#include "output/silent_wave.h"
#include "platform/desktop_notice.h"
#include "platform/system_actions.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace corvane {

struct MediaRequirements;
class TForm1;
class TADD_TEXT_Form;
class TTEXT_setup_Form;
class TADD_IMAGE_FORM;
class Twatermark_browse;
class TADD_SIGN_FORM;
class TOutPut_form;
class TINFO_form;
class Teffect_form;
class Toption_form;
class TABOUT_Form;
class TLOGO_FLASH;
class TUpdata_form;
class TForm15;
class TForm_WAVEFILE;
class SingleInstance;

class Program {
public:
    Program();
    ~Program();

    // Creates every window in order. The main window comes first and runs
    // its start-up work; when that fails (the media check) nothing else is
    // created and false is returned.
    bool Create(const MediaRequirements& needs);

    ShellState shell;
    Jobs jobs;
    FFDecoder decoder;  // the main window's decoder: probe, information window, editors
    Design design;  // the live watermark: preview, editors, run
    // The conversion run's encoder, silent-track writer and desktop requests.
    FFEncoder runEncoder;
    SilentWaveGenerator silentTracks;
    DBusSystemActions systemActions;
    DesktopNotice desktopNotice;  // the end of a run, for a user who looks elsewhere
    EditorState editorState;  // shared by the editors
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TADD_TEXT_Form> ADD_TEXT_Form;
    std::unique_ptr<TTEXT_setup_Form> TEXT_setup_Form;
    std::unique_ptr<TADD_IMAGE_FORM> ADD_IMAGE_FORM;
    std::unique_ptr<Twatermark_browse> watermark_browse;
    std::unique_ptr<TADD_SIGN_FORM> ADD_SIGN_FORM;
    std::unique_ptr<TOutPut_form> OutPut_form;
    std::unique_ptr<TINFO_form> INFO_form;
    std::unique_ptr<Teffect_form> effect_form;
    std::unique_ptr<Toption_form> option_form;
    std::unique_ptr<TABOUT_Form> ABOUT_Form;
    std::unique_ptr<TLOGO_FLASH> LOGO_FLASH;
    std::unique_ptr<TUpdata_form> Updata_form;
    std::unique_ptr<TForm15> Form15;
    std::unique_ptr<TForm_WAVEFILE> Form_WAVEFILE;

    // Object names of the windows in the order they were created.
    const std::vector<QWidget*>& created() const { return created_; }

    // Centres the splash, shows it modally and destroys it.
    void ShowSplash();

    // Brings the program to the front for a later start: the main window, or
    // the window the user is working in while the main window is hidden.
    void Activate();

    // A later start's files and design: added and opened, then the program
    // comes to the front.
    void HandOver(const LaunchRequest& request);

    // Answers later starts heard by `instance`: brings the program to the
    // front, and takes the files and design they hand over.
    void Listen(SingleInstance& instance);

private:
    template <typename T, typename... Args>
    void Make(std::unique_ptr<T>& slot, Args&&... args);
    void TakeHandedOver();
    std::vector<LaunchRequest> handedOver_;
    std::vector<QWidget*> created_;
};

// The whole process: display check, single instance, windows, splash and
// message loop. Returns the exit status.
int RunProgram(int argc, char** argv);

}  // namespace corvane
