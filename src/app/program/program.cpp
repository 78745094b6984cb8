/*
 * Builds and owns every window of the desktop program and runs its start-up. Program keeps each
 * window in a unique_ptr slot filled by Make. It hands its shared members (shell, jobs, decoder,
 * design, editorState) to the windows by reference. RunProgram checks for a display, sets up
 * QApplication and gives way to an instance already running. It then creates the windows, routes
 * FFmpeg log lines to the main window, shows the splash and the main window, and enters the event
 * loop.
 */
#include "app/program/program.h"

#include "app/ui/info_window.h"
#include "app/ui/main_window.h"
#include "app/ui/snapshot_tip.h"
#include "app/ui/splash.h"
#include "app/ui/window_base.h"
#include "editors/ui/gallery.h"
#include "editors/ui/image_editor.h"
#include "editors/ui/shape_editor.h"
#include "editors/ui/text_editor.h"
#include "editors/ui/text_style_dialog.h"
#include "effects/effects.h"
#include "effects/ui/effect_dialog.h"
#include "media/log_sink.h"
#include "media/media_check.h"
#include "options/ui/about_window.h"
#include "options/ui/options_dialog.h"
#include "options/ui/update_window.h"
#include "output/ui/output_window.h"
#include "output/ui/silent_track.h"
#include "platform/display_check.h"
#include "platform/single_instance.h"

#include <QApplication>

#include <cstdio>

namespace corvane {

Program::Program() = default;

Program::~Program() {
    // Windows go in the reverse order of their creation, the main window last.
    Form_WAVEFILE.reset();
    Form15.reset();
    Updata_form.reset();
    LOGO_FLASH.reset();
    ABOUT_Form.reset();
    option_form.reset();
    effect_form.reset();
    INFO_form.reset();
    OutPut_form.reset();
    ADD_SIGN_FORM.reset();
    watermark_browse.reset();
    ADD_IMAGE_FORM.reset();
    TEXT_setup_Form.reset();
    ADD_TEXT_Form.reset();
    Form1.reset();
}

template <typename T, typename... Args>
void Program::Make(std::unique_ptr<T>& slot, Args&&... args) {
    // The slot owns the window; created_ gets only a raw pointer, in order of creation.
    slot = std::make_unique<T>(std::forward<Args>(args)...);
    created_.push_back(slot.get());
}

bool Program::Create(const MediaRequirements& needs) {
    // Main window first: if its FormCreate fails, Create returns false before any other window
    // exists.
    Make(Form1, shell, jobs, decoder);
    if (!Form1->FormCreate(needs)) return false;
    Make(ADD_TEXT_Form, EditorContext{design, jobs, decoder, shell, editorState});
    // Takes the text editor by reference, so it must come after ADD_TEXT_Form.
    Make(TEXT_setup_Form, *ADD_TEXT_Form);
    Make(ADD_IMAGE_FORM, EditorContext{design, jobs, decoder, shell, editorState});
    // Built from ADD_IMAGE_FORM's ChosenWatermarkFile, so the image editor must exist first; the
    // next line gives the editor the browser back.
    Make(watermark_browse, ADD_IMAGE_FORM->ChosenWatermarkFile,
         DefaultGalleryFolders(shell.ProgramFolder, shell.DataFolder));
    ADD_IMAGE_FORM->watermark_browse = watermark_browse.get();
    Make(ADD_SIGN_FORM, EditorContext{design, jobs, decoder, shell, editorState});
    Make(OutPut_form);
    Make(INFO_form, jobs, decoder);
    Make(effect_form, design, jobs, decoder, SharedEffects());
    Make(option_form);
    Make(ABOUT_Form, shell);
    Make(LOGO_FLASH);
    Make(Updata_form);
    Make(Form15);
    Make(Form_WAVEFILE);
    // Set last, once the about and information windows exist.
    Form1->ABOUT_Form = ABOUT_Form.get();
    Form1->INFO_form = INFO_form.get();
    return true;
}

void Program::ShowSplash() {
    if (!LOGO_FLASH) return;
    CentreOnScreen(LOGO_FLASH.get());
    LOGO_FLASH->exec();
    // exec blocks until the splash closes. The reset frees it, so a second call returns at once.
    LOGO_FLASH.reset();
}

void Program::Activate() {
    if (!Form1) return;
    QWidget* target = Form1.get();
    // Neither visible nor minimized means the main window is hidden.
    if (!Form1->isVisible() && !Form1->isMinimized()) {
        // An editor is open and the main window is hidden under it: bring
        // up the window the user is working in.
        if (QWidget* modal = QApplication::activeModalWidget()) target = modal;
    }
    BringToFront(target);
}

int RunProgram(int argc, char** argv) {
    // Checked before QApplication is built, since QApplication needs a display; the program exits
    // with code 2.
    const QString noDisplay = MissingDisplayReason();
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr,
                     "corvane: %s.\nCorvane is a desktop program and needs a graphical session; "
                     "for work without a display use corvane-cli.\n",
                     qPrintable(noDisplay));
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral("5.3"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);

    SingleInstance instance;
    if (!instance.TryBecomePrimary()) {
        instance.NotifyPrimary();
        // A second start only signals the running instance and exits with 0.
        return 0;
    }

    Program program;
    if (!program.Create(DefaultMediaRequirements())) return 1;
    // Connected after Create, since Activate works on the windows it made; Activate also returns
    // when Form1 is empty.
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, [&program] { program.Activate(); });
    LogSink logger;
    logger.InstallAsFFmpegLogger();
    QObject::connect(&logger, &LogSink::lineLogged, program.Form1.get(), &TForm1::FFLogger1Log);

    program.ShowSplash();
    program.Form1->show();
    return app.exec();
}

}  // namespace corvane
