#include "shell/program.h"

#include "editors/ui/gallery.h"
#include "editors/ui/image_editor.h"
#include "editors/ui/shape_editor.h"
#include "editors/ui/text_editor.h"
#include "editors/ui/text_style_dialog.h"
#include "effects/effects.h"
#include "effects/ui/effect_dialog.h"
#include "media/log_sink.h"
#include "media/malloc_tuning.h"
#include "media/media_check.h"
#include "options/ui/about_window.h"
#include "options/ui/options_dialog.h"
#include "options/ui/update_window.h"
#include "output/ui/output_window.h"
#include "output/ui/silent_track.h"
#include "platform/display_check.h"
#include "platform/single_instance.h"
#include "platform/version.h"
#include "shell/info_window.h"
#include "shell/main_window.h"
#include "shell/snapshot_tip.h"
#include "shell/splash.h"
#include "widgets/window_base.h"

#include <QApplication>
#include <QUrl>
#include <QDate>
#include <QDir>
#include <QPointer>
#include <QTimer>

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
    slot = std::make_unique<T>(std::forward<Args>(args)...);
    created_.push_back(slot.get());
}

bool Program::Create(const MediaRequirements& needs) {
    Make(Form1, shell, jobs, decoder, design);
    if (!Form1->FormCreate(needs)) return false;
    Make(ADD_TEXT_Form, EditorContext{design, jobs, decoder, shell, editorState});
    Make(TEXT_setup_Form, *ADD_TEXT_Form);
    Make(ADD_IMAGE_FORM, EditorContext{design, jobs, decoder, shell, editorState});
    Make(watermark_browse, ADD_IMAGE_FORM->ChosenWatermarkFile,
         DefaultGalleryFolders(shell.ProgramFolder, shell.DataFolder));
    ADD_IMAGE_FORM->watermark_browse = watermark_browse.get();
    Make(ADD_SIGN_FORM, EditorContext{design, jobs, decoder, shell, editorState});
    Make(OutPut_form, shell, jobs, design, runEncoder, silentTracks, systemActions);
    AttachOutputWindow(*Form1, *OutPut_form);
    Make(INFO_form, jobs, decoder);
    Make(effect_form, design, jobs, decoder, SharedEffects());
    Make(option_form, shell);
    Make(ABOUT_Form, shell);
    Make(LOGO_FLASH);
    Make(Updata_form, shell);
    Make(Form15, shell);
    Make(Form_WAVEFILE);
    Form1->ABOUT_Form = ABOUT_Form.get();
    Form1->INFO_form = INFO_form.get();
    Form1->ADD_TEXT_Form = ADD_TEXT_Form.get();
    Form1->ADD_IMAGE_FORM = ADD_IMAGE_FORM.get();
    Form1->ADD_SIGN_FORM = ADD_SIGN_FORM.get();
    Form1->effect_form = effect_form.get();
    Form1->option_form = option_form.get();
    Form1->OutPut_form = OutPut_form.get();
    Form1->Form15 = Form15.get();
    Form1->systemActions = &systemActions;
    Form1->desktopNotice = &desktopNotice;
    desktopNotice.TrayMessage = [form = QPointer<TForm1>(Form1.get())](const QString& title, const QString& text) {
        return form && form->ShowTrayMessage(title, text);
    };
    // The After Done menu and the options list stay in step through the list.
    Toption_form* options = option_form.get();
    Form1->SetAfterDoneIndex = [options](int k) { options->SetAfterDoneIndex(k); };
    Form1->CheckNow = [options](QObject* sender) { options->Button_nowClick(sender); };
    QObject::connect(options, &Toption_form::afterDoneIndexChanged, Form1.get(), &TForm1::AfterDoneIndexChanged);
    option_form->OutputProfileState = [output = OutPut_form.get()] { return output->ProfileState(); };
    option_form->SetOutputProfileState = [output = OutPut_form.get()](const QByteArray& json) {
        output->SetProfileState(json);
    };
    option_form->Updata_form = Updata_form.get();
    option_form->LocalVersion = [about = ABOUT_Form.get()] { return about->ver->text(); };
    Updata_form->IsBusy = [this] {
        return ADD_TEXT_Form->isVisible() || ADD_IMAGE_FORM->isVisible() || ADD_SIGN_FORM->isVisible() ||
               OutPut_form->isVisible();
    };
    // Each step in an editor is kept for the next start, not only the
    // editor's end: a crash in the middle of a long edit loses little.
    for (TEditorWindow* editor : {static_cast<TEditorWindow*>(ADD_TEXT_Form.get()),
                                  static_cast<TEditorWindow*>(ADD_IMAGE_FORM.get()),
                                  static_cast<TEditorWindow*>(ADD_SIGN_FORM.get())})
        QObject::connect(&editor->History().Stack(), &QUndoStack::indexChanged, Form1.get(),
                         [form = Form1.get()] { form->ScheduleSessionSave(); });
    Form1->RestoreSession();
    return true;
}

void Program::ShowSplash() {
    if (!LOGO_FLASH) return;
    CentreOnScreen(LOGO_FLASH.get());
    LOGO_FLASH->exec();
    LOGO_FLASH.reset();
}

void Program::Activate() {
    if (!Form1) return;
    // Out of the tray first: the icon goes when the window comes back.
    if (Form1->TrayIcon1->isVisible()) Form1->RestoreFromTray();
    QWidget* target = Form1.get();
    if (!Form1->isVisible() && !Form1->isMinimized()) {
        // An editor is open and the main window is hidden under it: bring
        // up the window the user is working in.
        if (QWidget* modal = QApplication::activeModalWidget()) target = modal;
    }
    BringToFront(target);
}

void Program::Listen(SingleInstance& instance) {
    QObject::connect(&instance, &SingleInstance::activationRequested, Form1.get(), [this] { Activate(); });
    QObject::connect(&instance, &SingleInstance::messageReceived, Form1.get(), [this](const QByteArray& message) {
        if (const std::optional<LaunchRequest> request = DecodeLaunchRequest(message)) HandOver(*request);
    });
}

void Program::HandOver(const LaunchRequest& request) {
    Activate();
    if (request.Empty()) return;
    handedOver_.push_back(request);
    // Not inside the caller: adding files runs the event loop.
    QTimer::singleShot(0, Form1.get(), [this] { TakeHandedOver(); });
}

void Program::TakeHandedOver() {
    if (!Form1 || handedOver_.empty()) return;
    // While an editor or another modal window is open, or files are being
    // added, the files wait: the job list and the design must not change
    // under a running dialog.
    if (QApplication::activeModalWidget() || QApplication::overrideCursor()) {
        QTimer::singleShot(300, Form1.get(), [this] { TakeHandedOver(); });
        return;
    }
    const LaunchRequest request = handedOver_.front();
    handedOver_.erase(handedOver_.begin());
    Form1->OpenLaunchRequest(request);
    if (!handedOver_.empty()) QTimer::singleShot(0, Form1.get(), [this] { TakeHandedOver(); });
}

int RunProgram(int argc, char** argv) {
    // Before any thread allocates: arenas made earlier would stay.
    LimitMallocArenas();
    const QString noDisplay = MissingDisplayReason();
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr,
                     "corvane: %s.\nCorvane is a desktop program and needs a graphical session; "
                     "for work without a display use corvane-cli.\n",
                     qPrintable(noDisplay));
        return 2;
    }
    // SDL would take SIGINT and SIGTERM for its own event queue once the
    // preview's sound starts, and the program would then outlive a log-out
    // or a kill. The desktop program ends on them as any other does.
    if (qEnvironmentVariableIsEmpty("SDL_NO_SIGNAL_HANDLERS")) qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    // No display name of its own: Qt would append it to every window's
    // title ("Tips — Corvane"), and each window's caption is to read as it
    // is. The display name then falls back to the application name.
    QApplication::setApplicationVersion(ProgramVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);

    QString argumentError;
    const std::optional<LaunchRequest> launch =
        ParseLaunchArguments(QCoreApplication::arguments().mid(1), QDir::currentPath(), &argumentError);
    if (!launch) {
        std::fprintf(stderr, "corvane: %s\n%s", qPrintable(argumentError), qPrintable(LaunchUsage()));
        return 2;
    }
    if (launch->Help) {
        std::fprintf(stdout, "%s", qPrintable(LaunchUsage()));
        return 0;
    }

    SingleInstance instance;
    if (!instance.problem().isEmpty())
        std::fprintf(stderr,
                     "corvane: %s, so it is not used for handing files to a running Corvane; this Corvane runs on "
                     "its own.\n",
                     qPrintable(instance.problem()));
    const auto start = instance.BecomePrimaryOrHandOver(
        launch->Empty() ? std::nullopt : std::optional<QByteArray>(EncodeLaunchRequest(*launch)));
    if (start == SingleInstance::Start::HandedOver) return 0;
    if (start == SingleInstance::Start::NoAnswer) {
        // The files would be lost without a word: say so, and fail.
        const QString who = instance.primaryProcessId() > 0
                                ? QStringLiteral(" (process %1)").arg(instance.primaryProcessId())
                                : QString();
        std::fprintf(stderr, "corvane: the running Corvane%s did not answer; %s\n", qPrintable(who),
                     launch->Empty() ? "it was not brought to the front."
                                     : "the files and the design were not handed over.");
        return 1;
    }

    Program program;
    if (!program.Create(DefaultMediaRequirements())) return 1;
    program.Listen(instance);
    LogSink logger;
    logger.InstallAsFFmpegLogger();
    QObject::connect(&logger, &LogSink::lineLogged, program.Form1.get(), &TForm1::FFLogger1Log);

    program.OutPut_form->SetLogSink(&logger);

    program.ShowSplash();
    program.Form1->show();
    QTimer::singleShot(0, program.option_form.get(), [&program] {
        program.option_form->AutomaticUpdateCheck(QDate::currentDate());
    });
    if (!launch->Empty())
        QTimer::singleShot(0, program.Form1.get(), [&program, request = *launch] {
            program.Form1->OpenLaunchRequest(request);
        });
    const int status = app.exec();
    // Whatever ended the loop, the design is there at the next start.
    program.Form1->SaveSession();
    program.OutPut_form->SetLogSink(nullptr);
    return status;
}

}  // namespace corvane
