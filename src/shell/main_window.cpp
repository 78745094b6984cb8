/*
 * Builds and lays out the main window: the menus, the toolbar and bottom buttons, the job list
 * with its scroll bar, the preview with its player controls, the tray icon and a hidden log. The
 * constructor works out a MainLayout for the window size and a background picture from it, creates
 * the widgets in BuildMenus and BuildControls and places them with ApplyLayout, then wires the
 * run, preview, commands, session and keyboard. ApplyLayout runs again on every resize and works
 * out the layout and the background anew. FormCreate fills the shell state's folders and returns
 * false when media support is missing. Closing sets the shell's Closing flag, which makes the job
 * list stop drawing, and saves the session.
 */
#include "shell/main_window.h"

#include "app/maker_links.h"
#include "app/main_layout.h"
#include "media/media_check.h"
#include "platform/folders.h"
#include "shell/accessibility.h"
#include "widgets/message_boxes.h"
#include "widgets/window_base.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>

namespace corvane {

namespace {

// Adds an entry with an object name, so the entry can be found by that name later.
QAction* Item(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

// Separators get object names too, like the entries.
QAction* Separator(QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(QLatin1String(name));
    return a;
}

// The tray picture for a run's progress in tenths: a ring filled clockwise.
QIcon TrayProgressIcon(int tenths) {
    // Transparent premultiplied ARGB, so the ring and the program icon blend over the tray's own
    // background.
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(QRect(0, 0, 16, 16), skin::AppIcon(16));
    if (tenths > 0) {
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so a start
        // of 90 * 16 is the top and a negative span runs clockwise; each tenth is 36 degrees, so 5
        // tenths draws the right half of the ring, down to six o'clock.
        p.setPen(QPen(QColor(0xFF, 0xB0, 0x20), 2.5));
        p.drawArc(QRectF(1.5, 1.5, 13, 13), 90 * 16, -tenths * 36 * 16);
    }
    return QIcon(QPixmap::fromImage(img));
}

skin::MainBackdrop Backdrop(const MainLayout& l) {
    // The layout rectangles the background painter needs, in the order skin::MainBackdrop declares
    // its members.
    return {l.client,  l.toolBarBand, l.listArea,       l.bottomBar,  l.bottomBarLine,
            l.sideLine, l.stage,       l.previewCaption, l.preview,    l.seekTrack,
            l.volumeTrack, l.toolsRule, l.watermarkCaption, l.watermarkHint};
}

// Menus the bar creates inherit the bar's sheet; the three pop-up menus are children of the window
// itself, so each gets the same sheet set on its own.
const char kMenuStyle[] =
    "QMenuBar { background: #ffffff; border-bottom: 1px solid #d6dbe2; font-size: 12px; }"
    "QMenuBar::item { padding: 3px 10px; background: transparent; color: #222831; }"
    "QMenuBar::item:selected { background: #eaf1fe; border-radius: 3px; }"
    "QMenu { background: #ffffff; border: 1px solid #c9d0da; padding: 4px 0; }"
    "QMenu::item { padding: 5px 28px 5px 24px; color: #222831; }"
    "QMenu::item:selected { background: #2f6fed; color: #ffffff; }"
    "QMenu::item:disabled { color: #a8aeb8; }"
    "QMenu::separator { height: 1px; background: #e1e5ea; margin: 4px 8px; }";

}  // namespace

TForm1::TForm1(ShellState& shell, Jobs& jobs, FFDecoder& decoder, Design& design, QWidget* parent)
    : QWidget(parent), shell_(shell), jobs_(jobs), decoder_(decoder), design_(design) {
    InstallAccessibility();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Corvane"));
    // A normal top-level window with minimise, maximise and close buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // Opens at the size it always had, which is also the smallest it gets.
    setMinimumSize(kClientWidth, kClientHeight);
    resize(kClientWidth, kClientHeight);
    setWindowIcon(QIcon(QPixmap::fromImage(skin::AppIcon(64))));
    // layout_ and background_ are ready before BuildControls, which places widgets from layout_
    // and hands the job list a reference to background_.
    layout_ = MainLayoutFor(size());
    background_ = skin::MainBackground(Backdrop(layout_));
    // The order matters: menus and controls have to exist before ApplyLayout moves them and before
    // the Connect steps wire them.
    BuildMenus();
    BuildControls();
    ApplyLayout();
    ConnectRun();
    ConnectPreview();
    ConnectCommands();
    ConnectSession();
    SetUpKeyboard();
}

TForm1::~TForm1() {
    // The player's threads call the hook and present into Display: end them
    // before the window's parts go.
    Player.disconnect(this);
    Player.Stop(true);
    // A full-screen preview is a window of its own: back among the children
    // that go with this one.
    ShowPreviewFullScreen(false);
}

void TForm1::BuildMenus() {
    mainMenuBar = new QMenuBar(this);
    mainMenuBar->setObjectName(QStringLiteral("mainMenuBar"));
    // Drawn inside the window rather than handed to a global menu bar, so it keeps its place in
    // the layout.
    mainMenuBar->setNativeMenuBar(false);
    mainMenuBar->setStyleSheet(QLatin1String(kMenuStyle));

    fileMenu = mainMenuBar->addMenu(QStringLiteral("File"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    addFilesAction = Item(fileMenu, "addFilesAction", QStringLiteral("Add Files"));
    AddFolder1 = Item(fileMenu, "AddFolder1", QStringLiteral("Add Folder"));
    FileInformation1 = Item(fileMenu, "FileInformation1", QStringLiteral("File Information"));
    StartWatermarking1 = Item(fileMenu, "StartWatermarking1", QStringLiteral("Start Watermarking"));
    designSeparator = Separator(fileMenu, "designSeparator");
    openDesignAction = Item(fileMenu, "openDesignAction", QStringLiteral("Open Watermark..."));
    saveDesignAction = Item(fileMenu, "saveDesignAction", QStringLiteral("Save Watermark As..."));
    // The ampersand marks R as the shortcut letter; the accessible name is set without it.
    recentDesignsMenu = fileMenu->addMenu(QStringLiteral("&Recent Watermarks"));
    recentDesignsMenu->setObjectName(QStringLiteral("recentDesignsMenu"));
    recentDesignsMenu->setAccessibleName(QStringLiteral("Recent Watermarks"));
    recentDesignsMenu->menuAction()->setObjectName(QStringLiteral("recentDesignsAction"));
    fileMenuSeparator = Separator(fileMenu, "fileMenuSeparator");
    Close2 = Item(fileMenu, "Close2", QStringLiteral("Close"));

    editMenu = mainMenuBar->addMenu(QStringLiteral("Edit"));
    editMenu->setObjectName(QStringLiteral("editMenu"));
    Remove1 = Item(editMenu, "Remove1", QStringLiteral("Remove"));
    Clear1 = Item(editMenu, "Clear1", QStringLiteral("Clear"));
    editMenuSeparator = Separator(editMenu, "editMenuSeparator");
    AddText1 = Item(editMenu, "AddText1", QStringLiteral("Add Text"));
    AddImage1 = Item(editMenu, "AddImage1", QStringLiteral("Add Image"));
    AddShape1 = Item(editMenu, "AddShape1", QStringLiteral("Add Shape"));

    toolsMenu = mainMenuBar->addMenu(QStringLiteral("Tools"));
    toolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    Option1 = Item(toolsMenu, "Option1", QStringLiteral("Option"));
    AfterDone1 = toolsMenu->addMenu(QStringLiteral("After Done"));
    AfterDone1->setObjectName(QStringLiteral("AfterDone1"));
    // Exclusive: checking one After Done choice unchecks the others.
    AfterDoneGroup = new QActionGroup(this);
    AfterDoneGroup->setExclusive(true);
    const std::pair<QAction**, std::pair<const char*, const char*>> afterDone[] = {
        {&NoActions1, {"NoActions1", "No Actions"}},
        {&Exit1, {"Exit1", "Exit"}},
        {&OpenDestinationFolder1, {"OpenDestinationFolder1", "Open Destination Folder"}},
        {&ExitandOpenDestinationFolder1, {"ExitandOpenDestinationFolder1", "Exit and Open Destination Folder"}},
        {&RestartComputer1, {"RestartComputer1", "Restart Computer"}},
        {&ShutDown1, {"ShutDown1", "Shut Down"}},
    };
    // Each entry in the table gets its object name, its caption, a check mark and a place in the
    // group.
    for (const auto& [slot, names] : afterDone) {
        *slot = Item(AfterDone1, names.first, QLatin1String(names.second));
        (*slot)->setCheckable(true);
        AfterDoneGroup->addAction(*slot);
    }
    // The default choice until another one is checked.
    OpenDestinationFolder1->setChecked(true);

    helpMenu = mainMenuBar->addMenu(QStringLiteral("Help"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    HelpContent1 = Item(helpMenu, "HelpContent1", QStringLiteral("Help Content"));
    Support1 = Item(helpMenu, "Support1", QStringLiteral("Support"));
    ProductPage1 = Item(helpMenu, "ProductPage1", QStringLiteral("Product Info"));
    CheckforUpgrades1 = Item(helpMenu, "CheckforUpgrades1", QStringLiteral("Check Update"));
    // The Tag that tells the update check who asked: it reads the sender's
    // "Tag" property, so a failed check from here is shown, not swallowed.
    CheckforUpgrades1->setProperty("Tag", 99);
    About1 = Item(helpMenu, "About1", QStringLiteral("About"));

    jobListMenu = new QMenu(this);
    jobListMenu->setObjectName(QStringLiteral("jobListMenu"));
    jobListMenu->setStyleSheet(QLatin1String(kMenuStyle));
    Preview1 = Item(jobListMenu, "Preview1", QStringLiteral("Preview"));
    listMenuSeparator = Separator(jobListMenu, "listMenuSeparator");
    AddText2 = Item(jobListMenu, "AddText2", QStringLiteral("Add Text"));
    AddImage2 = Item(jobListMenu, "AddImage2", QStringLiteral("Add Image"));
    AddShape2 = Item(jobListMenu, "AddShape2", QStringLiteral("Add Shape"));
    Convertto1 = Item(jobListMenu, "Convertto1", QStringLiteral("Convert to..."));

    snap_menu = new QMenu(this);
    snap_menu->setObjectName(QStringLiteral("snap_menu"));
    snap_menu->setStyleSheet(QLatin1String(kMenuStyle));
    Jpeg1 = Item(snap_menu, "Jpeg1", QStringLiteral("JPEG"));
    Bmp1 = Item(snap_menu, "Bmp1", QStringLiteral("BMP"));
    // The two snapshot formats can be checked but share no group; FormCreate sets both, so exactly
    // one is checked after it runs.
    Jpeg1->setCheckable(true);
    Bmp1->setCheckable(true);
    Jpeg1->setChecked(true);
    Selectoutputfolder1 = Item(snap_menu, "Selectoutputfolder1", QStringLiteral("Select output folder"));
    Openoutputfolder1 = Item(snap_menu, "Openoutputfolder1", QStringLiteral("Open output folder"));

    trayMenu = new QMenu(this);
    trayMenu->setObjectName(QStringLiteral("trayMenu"));
    trayMenu->setStyleSheet(QLatin1String(kMenuStyle));
    OpenWindow1 = Item(trayMenu, "OpenWindow1", QStringLiteral("Open Window"));
    Pause1 = Item(trayMenu, "Pause1", QStringLiteral("Pause"));
    Exit2 = Item(trayMenu, "Exit2", QStringLiteral("Exit"));

    // Outside a main-window layout the bar would size itself to nothing;
    // ApplyLayout gives it the window's width.
    mainMenuBar->setFixedHeight(22);

    // Menus read by their titles; the pop-up menus by what they belong to.
    mainMenuBar->setAccessibleName(QStringLiteral("Menu bar"));
    // The menu bar's menus, AfterDone1 included, are named by their titles.
    for (QMenu* menu : {fileMenu, editMenu, toolsMenu, AfterDone1, helpMenu}) menu->setAccessibleName(menu->title());
    jobListMenu->setAccessibleName(QStringLiteral("Job menu"));
    snap_menu->setAccessibleName(QStringLiteral("Snapshot options"));
    trayMenu->setAccessibleName(QStringLiteral("Tray menu"));
    // The bar sits at the window's top-left corner; ApplyLayout sets its width.
    mainMenuBar->move(0, 0);

    // In BuildMenus only these four entries are connected; each calls its handler on this window.
    connect(Close2, &QAction::triggered, this, [this] { Close2Click(); });
    connect(About1, &QAction::triggered, this, [this] { About1Click(); });
    connect(Support1, &QAction::triggered, this, [this] { Support1Click(); });
    connect(ProductPage1, &QAction::triggered, this, [this] { ProductPage1Click(); });
}

void TForm1::BuildControls() {
    using skin::Glyph;
    using skin::Tone;
    ADD_Button =
        new TQuenButton(this, "ADD_Button", layout_.addButton, QStringLiteral("Add Video"), Glyph::Plus, Tone::Toolbar);
    DELETE_Button = new TQuenButton(this, "DELETE_Button", layout_.removeButton, QStringLiteral("Remove"), Glyph::Minus,
                                    Tone::Toolbar);
    clear_button =
        new TQuenButton(this, "clear_button", layout_.clearButton, QStringLiteral("Clear"), Glyph::Trash, Tone::Toolbar);

    // The scroll bar starts hidden; the job list's UpdateScrollRange shows it when the rows need
    // scrolling.
    jobListScrollBar = new QScrollBar(Qt::Vertical, this);
    jobListScrollBar->setObjectName(QStringLiteral("jobListScrollBar"));
    jobListScrollBar->setGeometry(layout_.jobListScrollBar);
    jobListScrollBar->hide();
    // The list holds references to jobs_, the shell's Closing flag and background_, so it always
    // draws with their current values.
    jobListView = new TJobListView(jobs_, shell_.Closing, background_, jobListScrollBar, this);
    jobListView->setGeometry(layout_.jobList);
    // Raised above the list, which was created after it and would otherwise cover it where the two
    // overlap.
    jobListScrollBar->raise();
    // The wheel moves the list by the same step wherever the pointer is.
    jobListScrollBar->installEventFilter(this);

    openOutputFolderButton = new TQuenButton(this, "openOutputFolderButton", layout_.openOutputFolderButton,
                                             QStringLiteral("Open Output Folder"), Glyph::Folder, Tone::BottomBar);
    latestVersionButton = new TQuenButton(this, "latestVersionButton", layout_.latestVersionButton,
                                          QStringLiteral("Check Latest Version"), Glyph::Refresh, Tone::BottomBar);
    settingButton = new TQuenButton(this, "settingButton", layout_.settingButton, QStringLiteral("Setting"), Glyph::Gear,
                                    Tone::BottomBar);

    // The preview display takes the preview rectangle; ApplyLayout leaves it where it is while it
    // fills the screen.
    Display = new TPreviewDisplay(this);
    Display->setGeometry(layout_.preview);

    JD_WIDTH = new QLabel(this);
    JD_WIDTH->setObjectName(QStringLiteral("JD_WIDTH"));
    // Scaled contents let the fill picture stretch to whatever width the label is given.
    JD_WIDTH->setScaledContents(true);
    JD_WIDTH->setPixmap(QPixmap::fromImage(skin::BarFill({370, 14})));
    JD_WIDTH->setGeometry(layout_.seekFill);
    JD_Button = new TQuenButton(this, "JD_Button", layout_.seekKnob, {}, Glyph::Knob, Tone::Knob);

    // Play and Pause share one rectangle, as do Mute and Sound; Pause is hidden further down, so
    // Play shows first.
    Play_Button = new TQuenButton(this, "Play_Button", layout_.play, {}, Glyph::Play, Tone::Stage);
    Pause_Button = new TQuenButton(this, "Pause_Button", layout_.play, {}, Glyph::Pause, Tone::Stage);
    Stop_Button = new TQuenButton(this, "Stop_Button", layout_.stop, {}, Glyph::Stop, Tone::Stage);
    snap_button = new TQuenButton(this, "snap_button", layout_.snapshot, {}, Glyph::Camera, Tone::Stage);
    snot_button = new TQuenButton(this, "snot_button", layout_.snapshotMenu, {}, Glyph::DropDown, Tone::Stage);
    EFFECT_BUTTON = new TQuenButton(this, "EFFECT_BUTTON", layout_.effects, {}, Glyph::Effects, Tone::Stage);
    Mute_button = new TQuenButton(this, "Mute_button", layout_.sound, {}, Glyph::SpeakerMute, Tone::Stage);
    SOUND_button = new TQuenButton(this, "SOUND_button", layout_.sound, {}, Glyph::Speaker, Tone::Stage);
    AUDIO_WIDTH = new QLabel(this);
    AUDIO_WIDTH->setObjectName(QStringLiteral("AUDIO_WIDTH"));
    AUDIO_WIDTH->setScaledContents(true);
    AUDIO_WIDTH->setPixmap(QPixmap::fromImage(skin::BarFill({45, 10})));
    AUDIO_WIDTH->setGeometry(layout_.volumeFill);
    AUDIO_JD = new TQuenButton(this, "AUDIO_JD", layout_.volumeKnob, {}, Glyph::Knob, Tone::Knob);

    ADD_TEXT_BUTTON = new TQuenButton(this, "ADD_TEXT_BUTTON", layout_.addText, QStringLiteral("Add Text"),
                                      Glyph::Text, Tone::StageTool);
    ADD_IMAGE_BUTTON = new TQuenButton(this, "ADD_IMAGE_BUTTON", layout_.addImage, QStringLiteral("Add Image"),
                                       Glyph::Image, Tone::StageTool);
    ADD_SIGN_BUTTON = new TQuenButton(this, "ADD_SIGN_BUTTON", layout_.addSign, QStringLiteral("Add Sign"),
                                      Glyph::Shape, Tone::StageTool);
    RUN_Button = new TQuenButton(this, "RUN_Button", layout_.run, QStringLiteral("RUN"), Glyph::Run, Tone::Run);

    // Names for the controls that show only a picture.
    const std::pair<QWidget*, const char*> names[] = {
        {Play_Button, "Play"},           {Pause_Button, "Pause"},   {Stop_Button, "Stop"},
        {snap_button, "Snapshot"},       {snot_button, "Snapshot menu"}, {EFFECT_BUTTON, "Effects"},
        {SOUND_button, "Sound"},         {Mute_button, "Mute"},     {JD_Button, "Seek"},
        {AUDIO_JD, "Volume"},            {JD_WIDTH, "Seek position"}, {AUDIO_WIDTH, "Volume level"},
        {jobListScrollBar, "Job list scroll"},
    };
    for (const auto& [widget, name] : names) widget->setAccessibleName(QLatin1String(name));
    // The seek slider starts with an empty range, 0 to 0; the volume slider spans 0 to 100 and
    // starts full.
    JD_Button->setAccessibleSlider(0, 0);
    AUDIO_JD->setAccessibleSlider(0, 100);
    AUDIO_JD->setAccessibleValue(100, QStringLiteral("100%"));

    logText = new QPlainTextEdit(this);
    logText->setObjectName(QStringLiteral("logText"));
    logText->setReadOnly(true);
    logText->setAccessibleName(QStringLiteral("Log"));
    logText->hide();

    // One second; the handler stops the timer before it closes the window, so the timer fires at
    // most once per start.
    Timer_close.setInterval(1000);
    connect(&Timer_close, &QTimer::timeout, this, [this] { Timer_closeTimer(); });

    // Eleven pictures for 0 to 10 tenths, so Tray_icon[tenths] is the icon for that much progress;
    // the first has no ring.
    for (int tenths = 0; tenths <= 10; ++tenths) Tray_icon.append(TrayProgressIcon(tenths));
    TrayIcon1 = new QSystemTrayIcon(Tray_icon.first(), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    // A left click restores the window (a double click too, with the run);
    // the context click opens the tray menu, which the tray host shows at
    // the pointer.
    TrayIcon1->setContextMenu(trayMenu);
    TrayIcon1->setToolTip(QStringLiteral("Corvane"));
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a left or middle click restores the window here; the context click is left to the
        // tray host, which shows trayMenu.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick) TrayIcon1MouseDown();
    });

    connect(latestVersionButton, &TQuenButton::clicked, this, [this] { QuenButton3Click(); });
    connect(ADD_Button, &TQuenButton::clicked, this, [this] { ADD_ButtonClick(); });
    connect(addFilesAction, &QAction::triggered, this, [this] { ADD_ButtonClick(); });
    connect(AddFolder1, &QAction::triggered, this, [this] { AddFolder1Click(); });
    connect(DELETE_Button, &TQuenButton::clicked, this, [this] { DELETE_ButtonClick(); });
    connect(Remove1, &QAction::triggered, this, [this] { DELETE_ButtonClick(); });
    connect(clear_button, &TQuenButton::clicked, this, [this] { Clear1Click(); });
    connect(Clear1, &QAction::triggered, this, [this] { Clear1Click(); });
    connect(FileInformation1, &QAction::triggered, this, [this] { FileInformation1Click(); });
    connect(jobListView, &TJobListView::pressed, this, [this](QMouseEvent* e) { PaintBox1MouseDown(e); });
    connect(jobListView, &TJobListView::released, this, [this](QMouseEvent* e) { PaintBox1MouseUp(e); });

    // The situation at start: nothing in the list, nothing selected.
    for (QWidget* off : {static_cast<QWidget*>(DELETE_Button), static_cast<QWidget*>(clear_button),
                         static_cast<QWidget*>(Play_Button), static_cast<QWidget*>(Stop_Button),
                         static_cast<QWidget*>(snap_button), static_cast<QWidget*>(EFFECT_BUTTON),
                         static_cast<QWidget*>(ADD_TEXT_BUTTON), static_cast<QWidget*>(ADD_IMAGE_BUTTON),
                         static_cast<QWidget*>(ADD_SIGN_BUTTON), static_cast<QWidget*>(RUN_Button)})
        off->setEnabled(false);
    // Pause is hidden so that Play shows in the place they share.
    Pause_Button->hide();
    // Menu entries that need a job start disabled as well.
    for (QAction* off : {FileInformation1, StartWatermarking1, Remove1, Clear1, AddText1, AddImage1, AddShape1})
        off->setEnabled(false);
}

bool TForm1::FormCreate(const MediaRequirements& needs) {
    // The program folder is stored first, because the data folder is built from it and from the
    // documents folder.
    shell_.ProgramFolder = ProgramFolder();
    shell_.DataFolder = BuildDataFolder(DocumentsFolder(), shell_.ProgramFolder);
    setAcceptDrops(true);
    // Cleared so that the job list draws; the flag is set again when the window closes.
    shell_.Closing = false;

    const MediaCheckResult media = CheckMediaSupport(needs);
    // Each problem goes to standard error and a message box tells the user; the function then
    // returns false without reading the settings below.
    if (!media.ok) {
        for (const QString& problem : media.problems) std::fprintf(stderr, "corvane: %s\n", qPrintable(problem));
        ShowTips(nullptr, QStringLiteral("Can not find required files, please reinstall!"), "MediaMissingBox");
        return false;
    }

    shell_.LastOutputFile.clear();
    firstShow_ = true;
    // The snapshot format comes from the setup, JPEG when it is missing; any other stored text
    // checks BMP.
    const bool jpeg = shell_.Setup().ReadString(kSetupSection, QStringLiteral("Snap"), QStringLiteral("JPEG")) ==
                      QLatin1String("JPEG");
    Jpeg1->setChecked(jpeg);
    Bmp1->setChecked(!jpeg);
    return true;
}

void TForm1::FormShow() {
    // A maximised window fills the screen already.
    if (!isMaximized() && !isFullScreen()) CentreOnScreen(this);
    // FormCreate sets firstShow_, so pending events are processed on the first show only.
    if (firstShow_) {
        firstShow_ = false;
        QApplication::processEvents();
    }
}

// From here on the flag stops the job list from drawing.
void TForm1::FormCloseQuery() { shell_.Closing = true; }

void TForm1::Close2Click() {
    // The design would be kept as the session anyway; the question is
    // whether the user wants it in a file of their own first.
    if (!ConfirmDropDesign()) return;
    close();
}

void TForm1::About1Click() {
    // Does nothing when no About window was given.
    if (!ABOUT_Form) return;
    CentreOnScreen(ABOUT_Form);
    // exec shows it modally and returns only when it closes.
    ABOUT_Form->exec();
}

void TForm1::Support1Click() {
    // Opens a mailto URL built from the shell's support address.
    OpenUrlOrSay(QUrl(QStringLiteral("mailto:") + SupportMail(shell_)), QStringLiteral("The mail program"));
}
void TForm1::ProductPage1Click() {
    // fromUserInput accepts the page address with or without a scheme.
    OpenUrlOrSay(QUrl::fromUserInput(ProductPage(shell_)), QStringLiteral("The product page"));
}
void TForm1::QuenButton3Click() {
    OpenUrlOrSay(QUrl::fromUserInput(LatestVersionPage(shell_)), QStringLiteral("The download page"));
}

void TForm1::Timer_closeTimer() {
    // Stopped first, so the one-second timer cannot fire again while the window closes.
    Timer_close.stop();
    close();
}

// Log lines go to the hidden log text.
void TForm1::FFLogger1Log(const QString& line) { logText->appendPlainText(line); }

void TForm1::showEvent(QShowEvent* event) {
    // Base handling first; then FormShow centres the window on every show.
    QWidget::showEvent(event);
    FormShow();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The full-screen preview is a window of its own; it must not outlive
    // this one on the screen.
    ShowPreviewFullScreen(false);
    // The closing flag is set before the session is saved, and both happen before the base class
    // accepts the close.
    FormCloseQuery();
    SaveSession();
    QWidget::closeEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every resize works out the layout and the background again.
    ApplyLayout();
}

void TForm1::ApplyLayout() {
    // The old layout is kept so the knobs can be carried from the old bars to the new ones.
    const MainLayout before = layout_;
    layout_ = MainLayoutFor(size());
    const MainLayout& l = layout_;
    // Replaced in place: the job list reads this member through its reference and so draws the new
    // picture.
    background_ = skin::MainBackground(Backdrop(l));

    // The menu bar spans the client width, because no layout sizes it.
    mainMenuBar->setFixedWidth(l.client.width());
    const std::pair<QWidget*, QRect> places[] = {
        {ADD_Button, l.addButton},
        {DELETE_Button, l.removeButton},
        {clear_button, l.clearButton},
        {jobListView, l.jobList},
        {jobListScrollBar, l.jobListScrollBar},
        {openOutputFolderButton, l.openOutputFolderButton},
        {latestVersionButton, l.latestVersionButton},
        {settingButton, l.settingButton},
        {Play_Button, l.play},
        {Pause_Button, l.play},
        {Stop_Button, l.stop},
        {snap_button, l.snapshot},
        {snot_button, l.snapshotMenu},
        {EFFECT_BUTTON, l.effects},
        {SOUND_button, l.sound},
        {Mute_button, l.sound},
        {ADD_TEXT_BUTTON, l.addText},
        {ADD_IMAGE_BUTTON, l.addImage},
        {ADD_SIGN_BUTTON, l.addSign},
        {RUN_Button, l.run},
    };
    // Pause shares Play's place and Mute shares Sound's, so the hidden buttons move with the shown
    // ones.
    for (const auto& [widget, place] : places) widget->setGeometry(place);
    // The full-screen picture keeps the screen; it comes back to this place.
    if (!PreviewIsFullScreen()) Display->setGeometry(l.preview);

    // Each knob keeps its share of its bar; the fills follow the knobs.
    const int seekLeft = RescaledKnobLeft(JD_Button->x(), before.seekBar, l.seekBar);
    JD_Button->move(JD_Button->x(), l.seekKnob.y());
    JD_WIDTH->move(l.seekFill.topLeft());
    SetSeekKnob(seekLeft);
    const int volumeLeft = RescaledKnobLeft(AUDIO_JD->x(), before.volumeBar, l.volumeBar);
    AUDIO_JD->move(AUDIO_JD->x(), l.volumeKnob.y());
    // The volume fill moves to its new top-left corner and keeps its width until the knob is set.
    AUDIO_WIDTH->setGeometry(QRect(l.volumeFill.topLeft(), AUDIO_WIDTH->size()));
    // A knob at or past the bar's end is pinned to the end, and the fill takes the full width of
    // its place.
    if (volumeLeft >= l.volumeBar.End()) {
        SetVolumeKnob(l.volumeBar.End());
        AUDIO_WIDTH->resize(l.volumeFill.size());
    } else {
        SetVolumeKnob(volumeLeft);
    }
    // Repaints so that the new background shows.
    update();
}

void TForm1::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background picture covers the whole window; the child widgets draw over it.
    p.drawImage(0, 0, background_);
}

}  // namespace corvane
