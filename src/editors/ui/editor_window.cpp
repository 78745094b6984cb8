/*
 * Runs one editor window: the constructor builds the canvas and playback bar, the property panel,
 * the layer column and the timeline in that order, then wires every control to a handler, mostly
 * through RunHandler. The design and the editor state are shared with the rest of the program:
 * design_.LayerList is read and changed under design_.Mutex, and state_.MouseIsDown keeps undo,
 * redo and history checkpoints away from drags in progress. Showing the window queues
 * FormActivate, which opens the current job's file, decodes a first frame and selects a layer;
 * only after that does history_ begin. An application-wide event filter turns each click, key
 * release and focus change inside the window into at most one queued history checkpoint.
 * RefreshCanvas composes the layers onto a copy of the decoded frame, and the canvas mouse
 * handlers drag layers or their handles with edge snapping.
 */
#include "editors/ui/editor_window.h"

#include "app/clock.h"
#include "app/probe.h"
#include "editors/canvas_math.h"
#include "editors/snap_math.h"
#include "editors/key_access.h"
#include "editors/layer_rows.h"
#include "editors/ui/layer_list_view.h"
#include "editors/ui/panel_rows.h"
#include "editors/ui/timeline_strip.h"
#include "layers/compose.h"
#include "media/ff_decoder.h"
#include "widgets/message_boxes.h"
#include "widgets/reading_order.h"
#include "widgets/skin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <tuple>

namespace corvane {

namespace {

using skin::Glyph;
using skin::Tone;

// The numbers beside the knobs fill the room between the knob's furthest
// place and the layer column, on the knob's dark strip, so that "100" and
// "360" show whole.
constexpr int kValueLabelLeft = 724;
constexpr int kValueLabelWidth = 20;
// The right edge of every knob's dark strip in PaintBackground: a value label spans 724 to 743,
// and the layer column starts at 744.
constexpr int kValueStripRight = 743;

// A label colour-matched to its background: `stage` picks the light text used on the dark stage
// strips, and a pixelSize of 0 keeps the application font's size.
QLabel* MakeLabel(QWidget* parent, const char* name, QRect where, const QString& text, bool stage = false,
                  int pixelSize = 0) {
    auto* l = new QLabel(text, parent);
    if (pixelSize > 0) {
        QFont f = l->font();
        f.setPixelSize(pixelSize);
        l->setFont(f);
    }
    l->setObjectName(QLatin1String(name));
    l->setGeometry(where);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, stage ? skin::palette::kStageText : skin::palette::kText);
    l->setPalette(pal);
    return l;
}

}  // namespace

// The callback handed to history_ redraws the layer list, the selected row's panel values and the
// canvas from design_.
TEditorWindow::TEditorWindow(const EditorNames& names, int32_t kind, EditorContext context, QWidget* parent)
    : TSkinWindow(QLatin1String(names.window), QLatin1String(names.caption), QSize(896, 585), parent),
      design_(context.design),
      jobs_(context.jobs),
      decoder_(context.decoder),
      shell_(context.shell),
      state_(context.state),
      kind_(kind),
      history_(context.design, [this] {
          SyncLayerList();
          ShowSelectedRow();
          RefreshCanvas();
      }) {
    PLAY_Timer.setObjectName(QStringLiteral("PLAY_Timer"));
    PLAY_Timer.setInterval(kInitialPlaybackIntervalMs);
    // Timer1 puts Play back in place of Pause after 600 ms; Timer2 shows the open error and closes
    // the window after 500 ms. Both stop themselves when they fire.
    Timer1.setInterval(600);
    Timer2.setInterval(500);
    // ConnectControls has to come last, because it connects to the widgets the four builders
    // create.
    BuildCanvasAndPlayback(names);
    BuildPanel(names);
    BuildLayerColumn();
    BuildTimeline();
    ConnectControls();
    // Every click, drag end and key press in this window or its dialogs may
    // have changed the design; the filter records it as a step.
    qApp->installEventFilter(this);
}

TEditorWindow::~TEditorWindow() = default;

void TEditorWindow::BuildCanvasAndPlayback(const EditorNames& names) {
    display = new TFrameView(this, names.display, QStringLiteral("Canvas"));
    // The canvas sits below the 24-pixel top band at its fixed size. Mouse tracking lets
    // CanvasMouseMove set hover cursors without a button held.
    display->setGeometry(QRect(QPoint(0, 24), kCanvasSize));
    display->setMouseTracking(true);

    JD_Button = new TKnobSlider(this, "JD_Button", QStringLiteral("Seek"), kSeekTrack, 396, kEditorKnob);
    JD_Button->setValue(kSeekRestLeft);
    // The seek fill starts with no width at kSeekFillLeft.
    JD_WIDTH = MakeTrackFill(this, "JD_WIDTH", QRect(kSeekFillLeft, 411, 0, 2));

    const QRect playRect(221, 415, 26, 24);
    Play_Button =
        new TQuenButton(this, "Play_Button", playRect, QString(), Glyph::Play, Tone::Stage, QStringLiteral("Play"));
    Pause_Button =
        new TQuenButton(this, "Pause_Button", playRect, QString(), Glyph::Pause, Tone::Stage, QStringLiteral("Pause"));
    Pause_Button->hide();
    Stop_Button = new TQuenButton(this, "Stop_Button", QRect(253, 416, 26, 24), QString(), Glyph::Stop, Tone::Stage,
                                  QStringLiteral("Stop"));
    auto* speedLabel = MakeLabel(this, "speedLabel", QRect(300, 418, 90, 20), QStringLiteral("Preview Speed:"), true);
    // The six speeds in this order are the indices that speed_boxChange receives.
    BuildPanelRows(this, {{&speed_box, "speed_box", QRect(392, 416, 84, 22),
                           QStringLiteral("30 fps/s|25 fps/s|24 fps/s|15 fps/s|8 fps/s|4 fps/s"),
                           QStringLiteral("Preview Speed")}});
    // The buddy ties the caption to the combo box for its mnemonic and for screen readers.
    speedLabel->setBuddy(speed_box);
}

void TEditorWindow::BuildPanel(const EditorNames& names) {
    AddCaption(QRect(497, 148, 54, 18), QStringLiteral("Opacity"));
    Opacity_JD = new TKnobSlider(this, "Opacity_JD", QStringLiteral("Opacity"), kOpacityTrack, 150, kEditorKnob);
    // Value labels are 20 pixels wide at 10-pixel type, so a three-digit number such as "360" fits
    // before the layer column.
    opacityLabel = MakeLabel(this, "opacityLabel", QRect(kValueLabelLeft, 148, kValueLabelWidth, 18), QStringLiteral("0"),
                             true, 10);
    AddCaption(QRect(497, 172, 54, 18), QStringLiteral("Rotate"));
    Rotate_JD = new TKnobSlider(this, "Rotate_JD", QStringLiteral("Rotate"), kRotateTrack, 174, kEditorKnob);
    rotateLabel = MakeLabel(this, "rotateLabel", QRect(kValueLabelLeft, 172, kValueLabelWidth, 18), QStringLiteral("0"),
                            true, 10);
    AddCaption(QRect(640, 194, 12, 20), QStringLiteral("\u00D7"));
    // The "×" caption is drawn into the background, not made a widget.
    BuildPanelRows(this, {{&ROTATE_X, "ROTATE_X", QRect(654, 194, 70, 21), {}, QStringLiteral("Turns"), 1, 10000, 1}});

    // Without tile controls, TITLE_box, TITLE_JD and tileGapLabel are never created, and the code
    // below checks them for null before using them.
    if (names.tileControls) {
        BuildPanelRows(this, {{&TITLE_box, "TITLE_box", QRect(497, 220, 80, 22), QStringLiteral("General|Tile"),
                               QStringLiteral("Layout")}});
        TITLE_JD = new TKnobSlider(this, "TITLE_JD", QStringLiteral("Tile gap"), kTileGapTrack, 224, kEditorKnob);
        tileGapLabel = MakeLabel(this, "tileGapLabel", QRect(kValueLabelLeft, 222, kValueLabelWidth, 18),
                                 QStringLiteral("0"), true, 10);
    }
    if (names.positionBoxes) {
        // Each position box holds a percentage with two decimals. Its "X:=" or "Y:=" caption and
        // its "%" sign are painted into the background through AddCaption.
        auto box = [this](const char* name, int y, const QString& axis) {
            auto* b = new QDoubleSpinBox(this);
            b->setObjectName(QLatin1String(name));
            b->setRange(-1000000, 1000000);
            b->setDecimals(2);
            b->setSingleStep(1);
            b->setGeometry(559, y, 76, 21);
            b->setAccessibleName(QStringLiteral("Position ") + axis);
            b->setToolTip(b->accessibleName());
            AddCaption(QRect(530, y + 1, 28, 20), axis + QStringLiteral(":="));
            AddCaption(QRect(638, y + 1, 14, 20), QStringLiteral("%"));
            return b;
        };
        positionX = box(names.positionX, 262, QStringLiteral("X"));
        positionY = box(names.positionY, 286, QStringLiteral("Y"));
        // These starting values are set before ConnectControls, so PositionChange does not run for
        // them.
        positionX->setValue(10);
        positionY->setValue(50);
    }
    // Two lines beside "Add"; the word joiner keeps the arrow "->" from being
    // split across them. Screen readers get the plain caption.
    const QString addCaption = QStringLiteral("Click the 'Add' button to start ->");
    QString shown = addCaption;
    shown.replace(QStringLiteral("->"), QStringLiteral("-\u2060>"));
    addHint = MakeLabel(this, "addHint", QRect(497, 404, 146, 34), shown, false, 11);
    addHint->setWordWrap(true);
    // The visible text carries a word joiner, so the accessible name is set to the caption without
    // it.
    addHint->setAccessibleName(addCaption);
}

void TEditorWindow::BuildLayerColumn() {
    lock_1 = new TQuenButton(this, "lock_1", QRect(748, 26, 136, 24), QStringLiteral("Freeze others"), Glyph::None,
                             Tone::BottomBar, QStringLiteral("Freeze others"));
    // lock_2 is the checked form of lock_1 in the same place; it stays hidden until freezing is
    // turned on.
    lock_2 = new TQuenButton(this, "lock_2", QRect(748, 26, 136, 24), QStringLiteral("Freeze others \u2713"),
                             Glyph::None, Tone::Dialog, QStringLiteral("Freeze others"));
    lock_2->hide();
    layer_list = new TLayerListView(this, design_, kind_);
    layer_list->setGeometry(744, 54, 144, 351);
    // The list stays hidden until FormActivate finds at least one layer.
    layer_list->hide();
    deleteButton = new TQuenButton(this, "deleteButton", QRect(748, 410, 44, 24), QString(), Glyph::Trash,
                                   Tone::BottomBar, QStringLiteral("Delete"));
    moveUpButton = new TQuenButton(this, "moveUpButton", QRect(794, 410, 44, 24), QStringLiteral("Up"), Glyph::None,
                                   Tone::BottomBar, QStringLiteral("Move up"));
    moveDownButton = new TQuenButton(this, "moveDownButton", QRect(840, 410, 44, 24), QStringLiteral("Down"),
                                     Glyph::None, Tone::BottomBar, QStringLiteral("Move down"));
}

void TEditorWindow::BuildTimeline() {
    positionLabel = MakeLabel(this, "positionLabel", QRect(10, 446, 60, 18), FormatClock(0));
    MakeLabel(this, "slashLabel", QRect(70, 446, 10, 18), QStringLiteral("/"));
    durationLabel = MakeLabel(this, "durationLabel", QRect(80, 446, 60, 18), FormatClock(0));
    copyHint = MakeLabel(this, "copyHint", QRect(150, 446, 350, 18),
                         QStringLiteral("You can press 'Shift' and drag key point to copy the key."), false, 11);
    auto keyButton = [this](const char* name, int x, const QString& caption, const QString& a11y) {
        auto* b = new TQuenButton(this, name, QRect(x, 444, 54, 22), caption, Glyph::None, Tone::BottomBar, a11y);
        // The key buttons start disabled.
        b->setEnabled(false);
        return b;
    };
    PRV_KEY = keyButton("PRV_KEY", 508, QStringLiteral("< Key"), QStringLiteral("Previous key"));
    ADD_KEY = keyButton("ADD_KEY", 564, QStringLiteral("+ Key"), QStringLiteral("Add key"));
    DEL_KEY = keyButton("DEL_KEY", 620, QStringLiteral("- Key"), QStringLiteral("Delete key"));
    NEXT_KEY = keyButton("NEXT_KEY", 676, QStringLiteral("Key >"), QStringLiteral("Next key"));
    AddCaption(QRect(760, 446, 30, 18), QStringLiteral("Min."));
    AddCaption(QRect(852, 446, 30, 18), QStringLiteral("Sec."));
    // The switch points at the zoom in use.
    Min_BUTTON = new TQuenButton(this, "Min_BUTTON", QRect(790, 444, 58, 22), QStringLiteral("\u25C0"), Glyph::None,
                                 Tone::Dialog, QStringLiteral("Minutes"));
    SEC_button = new TQuenButton(this, "SEC_button", QRect(790, 444, 58, 22), QStringLiteral("\u25B6"), Glyph::None,
                                 Tone::Dialog, QStringLiteral("Seconds"));
    // The two zoom buttons share one rectangle. Min_BUTTON is raised on top, and ShowZoom picks
    // which one is visible.
    Min_BUTTON->raise();
    fitButton = new TQuenButton(this, "fitButton", QRect(732, 444, 26, 22), QStringLiteral("Fit"), Glyph::None,
                                Tone::BottomBar, QStringLiteral("Fit the whole clip"));
    // The bottom row, left: the history, then the selected key's time.
    std::tie(undoButton, redoButton) = MakeUndoButtons(
        this, QRect(10, 561, 60, 22), QRect(74, 561, 60, 22), history_.Stack(), [this] { UndoClick(); },
        [this] { RedoClick(); });
    auto* keyTimeLabel = MakeLabel(this, "keyTimeLabel", QRect(146, 563, 58, 18), QStringLiteral("Key time:"));
    keyTimeBox = new QLineEdit(this);
    keyTimeBox->setObjectName(QStringLiteral("keyTimeBox"));
    keyTimeBox->setGeometry(206, 561, 100, 22);
    keyTimeBox->setAccessibleName(QStringLiteral("Key time"));
    keyTimeBox->setToolTip(QStringLiteral("Time of the selected key (hh:mm:ss.mmm)"));
    keyTimeBox->setEnabled(false);
    // The label's buddy gives the key time box its caption for mnemonics and screen readers.
    keyTimeLabel->setBuddy(keyTimeBox);
    // Beside the editors' Ok on the bottom row.
    cancelButton = new TQuenButton(this, "cancelButton", QRect(730, 561, 76, 22), QStringLiteral("Cancel"),
                                   Glyph::None, Tone::Dialog, QStringLiteral("Cancel"));

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(0, 468, 896, 92);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area is 92 pixels high while the strip is 80, which leaves the bottom for the
    // permanent horizontal bar.
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // The strip inside is the stop for Tab, not its scroll box.
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    // With resizing off, the strip keeps the width that TimelineWidth gives for the duration and
    // zoom, and the area scrolls across it.
    ScrollBox1->setWidgetResizable(false);
    QPalette black = ScrollBox1->palette();
    black.setColor(QPalette::Window, Qt::black);
    ScrollBox1->setPalette(black);
    ScrollBox1->setAutoFillBackground(true);
    TimeLine = new TTimelineStrip(ScrollBox1, state_);
    TimeLine->resize(TimelineWidth(state_.VideoDuration, state_.Zoom), 80);
    ScrollBox1->setWidget(TimeLine);
}

void TEditorWindow::ConnectControls() {
    connect(TimeLine, &TTimelineStrip::pressed, this,
            [this](QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
                // Only a left press reaches the timeline handler; other buttons are dropped here.
                if (button == Qt::LeftButton) RunHandler(this, [&] { TimeLineMouseDown(p, mods); });
            });
    connect(TimeLine, &TTimelineStrip::moved, this, [this](QPoint p, Qt::MouseButtons) {
        RunHandler(this, [&] { TimeLineMouseMove(p); });
    });
    connect(TimeLine, &TTimelineStrip::released, this, [this](QPoint, Qt::MouseButton button) {
        // The release handler is called directly, not through RunHandler.
        if (button == Qt::LeftButton) TimeLineMouseUp();
    });
    // Connects a button's click to a member handler run through RunHandler. The three layer
    // buttons map to the SpeedButton handlers in the order delete, up, down.
    auto on = [this](TQuenButton* b, void (TEditorWindow::*handler)()) {
        connect(b, &TQuenButton::clicked, this, [this, handler] { RunHandler(this, [&] { (this->*handler)(); }); });
    };
    on(ADD_KEY, &TEditorWindow::ADD_KEYClick);
    on(DEL_KEY, &TEditorWindow::DEL_KEYClick);
    on(NEXT_KEY, &TEditorWindow::NEXT_KEYClick);
    on(PRV_KEY, &TEditorWindow::PRV_KEYClick);
    on(Min_BUTTON, &TEditorWindow::Min_BUTTONClick);
    on(SEC_button, &TEditorWindow::SEC_buttonClick);
    on(Play_Button, &TEditorWindow::Play_ButtonClick);
    on(Pause_Button, &TEditorWindow::Pause_ButtonClick);
    on(Stop_Button, &TEditorWindow::Stop_ButtonClick);
    on(deleteButton, &TEditorWindow::SpeedButton2Click);
    on(moveUpButton, &TEditorWindow::SpeedButton3Click);
    on(moveDownButton, &TEditorWindow::SpeedButton4Click);
    on(lock_1, &TEditorWindow::lock_1Click);
    on(lock_2, &TEditorWindow::lock_2Click);
    on(cancelButton, &TEditorWindow::CancelClick);
    on(fitButton, &TEditorWindow::FitButtonClick);
    InstallUndoKeys(this, [this] { UndoClick(); }, [this] { RedoClick(); });
    connect(TimeLine, &TTimelineStrip::doubleClicked, this,
            [this](QPoint p) { RunHandler(this, [&] { TimeLineDoubleClick(p); }); });
    connect(TimeLine, &TTimelineStrip::stepRequested, this,
            [this](StripStep step) { RunHandler(this, [&] { TimeLineStep(step); }); });
    connect(keyTimeBox, &QLineEdit::editingFinished, this, [this] { RunHandler(this, [&] { KeyTimeEntered(); }); });
    // A time being corrected is no longer marked as refused.
    connect(keyTimeBox, &QLineEdit::textEdited, this, [this] { MarkKeyTime(QString()); });
    connect(&PLAY_Timer, &QTimer::timeout, this, [this] { RunHandler(this, [&] { PLAY_TimerTimer(); }); });
    // A zero interval makes FillStep run each time the event loop is free, for as long as
    // fillTimer_ runs.
    fillTimer_.setInterval(0);
    connect(&fillTimer_, &QTimer::timeout, this, [this] { FillStep(); });
    connect(&Timer1, &QTimer::timeout, this, [this] {
        Play_Button->show();
        Pause_Button->hide();
        Play_Button->raise();
        Play_Button->update();
        Timer1.stop();
    });
    connect(&Timer2, &QTimer::timeout, this, [this] {
        // Timer2 is stopped before the error is shown, so the tip's own event loop cannot fire it
        // again.
        Timer2.stop();
        ShowOpenError();
        close();
    });
    connect(speed_box, &QComboBox::currentIndexChanged, this, [this](int i) { speed_boxChange(i); });

    // The seek knob shares the press and release handling, and KnobReleased is told whether it was
    // the seek knob. TITLE_JD may be null here.
    for (TKnobSlider* knob : {Opacity_JD, Rotate_JD, TITLE_JD, JD_Button}) {
        if (!knob) continue;
        connect(knob, &TKnobSlider::knobPressed, this, [this] { KnobPressed(); });
        connect(knob, &TKnobSlider::knobReleased, this, [this, knob] { KnobReleased(knob == JD_Button); });
    }
    connect(Opacity_JD, &TKnobSlider::moveRequested, this,
            [this](int L) { RunHandler(this, [&] { OpacityMoved(L); }); });
    connect(Rotate_JD, &TKnobSlider::moveRequested, this, [this](int L) { RunHandler(this, [&] { RotateMoved(L); }); });
    connect(JD_Button, &TKnobSlider::moveRequested, this,
            [this](int L) { RunHandler(this, [&] { SeekKnobMoved(L); }); });
    if (TITLE_JD)
        connect(TITLE_JD, &TKnobSlider::moveRequested, this,
                [this](int L) { RunHandler(this, [&] { TileGapMoved(L); }); });
    if (TITLE_box) connect(TITLE_box, &QComboBox::currentIndexChanged, this, [this] { TITLE_boxChange(); });
    connect(ROTATE_X, &QSpinBox::valueChanged, this, [this] { ROTATE_XChange(); });
    if (positionX) {
        connect(positionX, &QDoubleSpinBox::valueChanged, this, [this] { PositionChange(); });
        connect(positionY, &QDoubleSpinBox::valueChanged, this, [this] { PositionChange(); });
    }

    // A canvas press ignores the modifiers, and a move ignores the buttons: CanvasMouseMove relies
    // on state_.MouseIsDown instead.
    connect(display, &TFrameView::pressed, this, [this](QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers) {
        RunHandler(this, [&] { CanvasMouseDown(p, b); });
    });
    connect(display, &TFrameView::moved, this, [this](QPoint p, Qt::MouseButtons, Qt::KeyboardModifiers mods) {
        RunHandler(this, [&] { CanvasMouseMove(p, mods); });
    });
    // The release is handled directly, so the drag state is cleared even without RunHandler.
    connect(display, &TFrameView::released, this, [this](QPoint, Qt::MouseButton) { CanvasMouseUp(); });

    connect(layer_list, &TLayerListView::rowPressed, this, [this](int row, QPoint p) { layer_listMouseDown(row, p); });
    // Changing the current row, including setCurrentRow calls in this file, runs RowSelected.
    connect(layer_list, &QListWidget::currentRowChanged, this, [this](int row) { RowSelected(row); });
}

void TEditorWindow::AddCaption(QRect where, const QString& text, bool stage, Qt::Alignment align) {
    // Captions are only text painted into the background by PaintBackground. They are not widgets,
    // so they neither take focus nor reach screen readers, and a caption added after the last
    // PaintBackground does not show until the background is painted again.
    captions_.push_back({where, text, stage, align});
}

void TEditorWindow::FinishLayout() {
    // The canvas grows with the window; the panel, the layer column and the
    // bars keep their size, and the timeline takes the window's width.
    AllowGrowth(QRect(QPoint(0, 24), kCanvasSize));
    SetGrowRule(ScrollBox1, GrowRule::FillWindowWidth);
    SetGrowRule(layer_list, GrowRule::FillStageHeight);
    // The first background is painted only once the grow rules are known, because PaintBackground
    // places everything through Grown.
    PaintBackground();
}

// After a resize the background is repainted, and the canvas is redrawn because its fit depends on
// the display's new size.
void TEditorWindow::LayoutGrown() {
    PaintBackground();
    RefreshCanvas();
}

// The fit maps between the composed frame's pixels and the display's pixels; all canvas mouse
// mapping and the snap distance go through it.
ViewFit TEditorWindow::CanvasFit() const { return FitFrame(state_.FrameBitmap.size(), display->size()); }

void TEditorWindow::PaintBackground() {
    QImage back = skin::DialogBackground(size(), QString());
    QPainter p(&back);
    // The stage behind the canvas and the playback bar.
    p.fillRect(Grown(QRect(0, 24, 481, 361)), Qt::black);
    p.fillRect(Grown(QRect(0, 385, 481, 56), GrowRule::FillStageWidth), skin::palette::kStage);
    // The knob tracks.
    for (TKnobSlider* knob : {Opacity_JD, Rotate_JD, TITLE_JD}) {
        if (!knob) continue;
        // Each knob's dark strip reaches 3 pixels past the knob on every side and is stretched
        // right to kValueStripRight, under its value label. The knobs that TITLE_JD leaves null
        // are skipped.
        QRect strip = knob->geometry().adjusted(-3, -3, 3, 3);
        strip.setRight(kValueStripRight);
        p.fillRect(strip, skin::palette::kStage);
    }
    p.fillRect(Grown(QRect(0, 441, 896, 27), GrowRule::FillWindowWidth), skin::palette::kBottomBar);
    p.setFont(QApplication::font());
    for (const Caption& c : captions_) {
        p.setPen(c.stage ? skin::palette::kStageText : skin::palette::kText);
        // Captions move with the layout through Grown and are centred vertically in their
        // rectangles.
        p.drawText(Grown(c.where), c.align | Qt::AlignVCenter, c.text);
    }
    p.end();
    setBackground(back);
    // Tab goes through the picture and its player, the panel, the layer
    // column, the key bar, the strip and the bottom row, each read by rows.
    SetReadingTabOrder(this, {QRect(0, 0, 481, 441), QRect(481, 0, 263, 441), QRect(744, 0, 152, 441),
                              QRect(0, 441, 896, 27), QRect(0, 468, 896, 92), QRect(0, 560, 896, 25)});
}

void TEditorWindow::ShowTip(const QString& text) { ShowTips(this, text); }

void TEditorWindow::ShowOpenError() { ShowTip(QStringLiteral("Open File Error!")); }

// ---- opening and closing -----------------------------------------------------

void TEditorWindow::showEvent(QShowEvent* event) {
    // The base class handles the event first, for every show.
    TSkinWindow::showEvent(event);
    if (event->spontaneous()) return;  // a window manager's re-show, not an opening
    // The zoom switch is set before the window first paints.
    ShowZoom();
    // The window appears first; the opening work runs from the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            RunHandler(this, [&] { FormActivate(); });
            // The history of this opening starts from the design as opened.
            history_.Begin();
        },
        Qt::QueuedConnection);
}

// Playback and frame keeping stop before the base class closes the window.
void TEditorWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    TSkinWindow::closeEvent(event);
}

void TEditorWindow::keyPressEvent(QKeyEvent* event) {
    // Esc is Cancel, and asks first when that would throw changes away.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        RunHandler(this, [&] { EscapePressed(); });
        return;
    }
    // Enter that no control kept for itself is Ok, as in any dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        if (okButton && !state_.MouseIsDown) okButton->AccessiblePress();
        return;
    }
    TSkinWindow::keyPressEvent(event);
}

bool TEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A fitted strip follows the width of its view.
    if (type == QEvent::Resize && ScrollBox1 && watched == ScrollBox1->viewport()) {
        // A resize of the viewport is never consumed, and the strip is repainted only while the
        // window is visible.
        if (state_.Zoom == TimelineZoom::Fit && isVisible()) TimeLinePaint();
        return false;
    }
    // Return in the key time box takes the time, and is not Ok.
    if (type == QEvent::KeyPress && watched == keyTimeBox) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunHandler(this, [&] { KeyTimeEntered(); });
            // Returning true stops the Return key here, so keyPressEvent never turns it into Ok.
            return true;
        }
        return false;
    }
    // Every other event type passes untouched; only releases and focus losses can mark the end of
    // a user action.
    if (type != QEvent::MouseButtonRelease && type != QEvent::KeyRelease && type != QEvent::FocusOut)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isVisible()) return false;
    // This window, or a dialog opened from it.
    bool ours = false;
    // Walks up the parent chain, so a dialog parented to this window counts as ours and the same
    // checkpointing covers it.
    for (QWidget* w = widget; w && !ours; w = w->parentWidget()) ours = w == this;
    if (!ours) return false;
    if (type == QEvent::FocusOut) {
        // Leaving a text field ends that field's run of merged typing.
        if (IsTextField(widget)) history_.EndTyping();
        return false;
    }
    // Typing merges per field; a click, even with the focus left in a
    // field, is a step of its own.
    // (A box passes its keys on to its inner line, so the field is the one
    // with the focus, not the receiver.)
    QWidget* focus = QApplication::focusWidget();
    const bool typing = type == QEvent::KeyRelease && focus && IsTextField(focus);
    // The first event in a batch names the field being typed in, if any. A later event in the same
    // batch that names another field, or none, clears it. For example, a key release in a box
    // followed by a click before the checkpoint runs leaves null, so the step is not merged.
    if (!checkpointQueued_) {
        typingField_ = typing ? focus : nullptr;
    } else if (typingField_ != (typing ? focus : nullptr)) {
        typingField_ = nullptr;
    }
    // After the handlers of the event ran; one step per event at most.
    if (!checkpointQueued_) {
        checkpointQueued_ = true;
        // The queued call runs after the event's own handlers have changed the design.
        QMetaObject::invokeMethod(this, [this] { Checkpoint(); }, Qt::QueuedConnection);
    }
    return false;
}

void TEditorWindow::Checkpoint() {
    // The flag is cleared first so the next event can queue a checkpoint again. The field is taken
    // even when the step is then skipped for a drag.
    checkpointQueued_ = false;
    const void* field = std::exchange(typingField_, nullptr);
    // A drag in progress is recorded when it ends, as one step.
    if (state_.MouseIsDown || QGuiApplication::mouseButtons() != Qt::NoButton) return;
    // A non-null field lets history_ merge consecutive typing in that field into one step.
    history_.Checkpoint(field);
}

void TEditorWindow::UndoClick() {
    // Undo is refused during a mouse drag, so the drag is not split or mixed with a restored
    // state.
    if (state_.MouseIsDown) return;
    history_.Undo();
}

void TEditorWindow::RedoClick() {
    if (state_.MouseIsDown) return;
    history_.Redo();
}

void TEditorWindow::CancelClick() {
    // The drag flag is cleared before reverting, so nothing that runs during the revert or the
    // close sees a drag still down.
    state_.MouseIsDown = false;
    // A time typed but not confirmed is dropped, not taken as the window
    // hides and the box loses the focus.
    keyTimeShown_.reset();
    // Every change since history_.Begin is undone before the window closes.
    history_.RevertAll();
    close();
}

void TEditorWindow::EscapePressed() {
    // The question is asked only when history_ reports a change; refusing it keeps the window
    // open.
    if (history_.Changed() && !ConfirmDiscard()) return;
    CancelClick();
}

bool TEditorWindow::ConfirmDiscard() {
    return AskTips(this, QStringLiteral("Discard the changes made in this window?"));
}

void TEditorWindow::FormClose() {
    // Playback stops and frame keeping ends, and the drag flag is cleared, so the next opening
    // starts idle.
    PLAY_Timer.stop();
    CloseFrameKeeping();
    Timer1.stop();
    state_.MouseIsDown = false;
}

void TEditorWindow::ShowZoom() {
    // A fitted strip shows the switch as at the start, pointing at minutes.
    const bool minutes = state_.Zoom != TimelineZoom::Seconds;
    Min_BUTTON->setVisible(minutes);
    SEC_button->setVisible(!minutes);
}

bool TEditorWindow::DecodeOne() {
    try {
        // Any std::exception from the decoder counts as a failed decode, and then no frame is
        // captured.
        if (!decoder_.DecodeNextVideoFrame()) return false;
    } catch (const std::exception&) {
        return false;
    }
    CaptureFrame();
    return true;
}

void TEditorWindow::CaptureFrame() {
    QImage frame = decoder_.CopyFrameImage();
    // An empty copy leaves the previous frame in place.
    if (frame.isNull()) return;
    rawFrame_ = std::move(frame);
    // The new frame is not a kept frame, so keptPosition_ goes back to -1 while the decoder stores
    // the frame among the recent ones.
    keptPosition_ = -1;
    decoder_.KeepFrameIn(recentFrames_);
}

void TEditorWindow::FormActivate() {
    // Nothing opens if the program is closing or the window was hidden before this queued call
    // ran.
    if (shell_.Closing || !isVisible()) return;
    {
        // The panel is reset under an UpdatingScope on state_, the same scope the panel's other
        // programmatic updates use: the seek knob returns to rest, opacity goes to its track's
        // end, rotation and tile gap go to their starts, and turns go to 1.
        UpdatingScope updating(state_);
        PlaceSeekKnob(kSeekRestLeft);
        Opacity_JD->setValue(kOpacityTrack.to);
        Rotate_JD->setValue(kRotateTrack.from);
        if (TITLE_JD) TITLE_JD->setValue(kTileGapTrack.from);
        opacityLabel->setText(QStringLiteral("0"));
        rotateLabel->setText(QStringLiteral("0"));
        if (tileGapLabel) tileGapLabel->setText(QStringLiteral("0"));
        ROTATE_X->setValue(1);
    }
    Play_Button->show();
    Pause_Button->hide();

    const TList_item* job = CurrentJobRecord(jobs_);
    state_.VideoDuration = job ? job->Duration : 0;
    rawFrame_ = QImage();
    CloseFrameKeeping();
    // With no job, a failed open, or no first frame, the decoder is closed and Timer2 shows the
    // error and closes the window 500 ms later.
    if (!job || !OpenAtStart(decoder_, job->FileName) || !DecodeOne()) {
        decoder_.Close();
        Timer2.start();
        return;
    }
    OpenFrameKeeping(job->FileName);
    // The cursor is put at time 0, at the timeline's left margin, before the strip is painted and
    // scrolled.
    state_.CursorY = 3;
    state_.SetCursorX(kTimelineMargin);
    state_.CursorTicks = 0;
    TimeLinePaint();
    ScrollBox1->horizontalScrollBar()->setValue(state_.TimelineScroll);
    positionLabel->setText(FormatClock(std::max<int64_t>(0, decoder_.FramePosition())));
    durationLabel->setText(FormatClock(std::max<int64_t>(0, state_.VideoDuration)));

    int count;
    {
        std::lock_guard lock(design_.Mutex);
        count = static_cast<int>(design_.LayerList.size());
        // The current layer is set to the last index under the lock, before the list's rows are
        // rebuilt.
        if (count > 0) design_.CurrentLayer = count - 1;
    }
    layer_list->SyncRows(-1);
    if (count > 0) {
        layer_list->show();
        layer_list->setFocus();
        // Selecting row 0 makes it the current layer and fills the controls.
        layer_list->setCurrentRow(0);
    }
    RefreshCanvas();
}

// ---- canvas -------------------------------------------------------------------

TLayer* TEditorWindow::OwnLayer() const {
    // OwnLayer reads LayerList without locking; CanvasMouseMove calls it with design_.Mutex held.
    // It returns null for an index out of range or a layer of another kind.
    const int i = design_.CurrentLayer;
    if (i < 0 || i >= static_cast<int>(design_.LayerList.size())) return nullptr;
    TLayer* layer = design_.LayerList[static_cast<size_t>(i)].get();
    return layer && layer->Kind == kind_ ? layer : nullptr;
}

TLayer* TEditorWindow::OwnLayerAtRow(int row) const {
    // Like OwnLayer, but for a given row. Another editor's layer or an empty slot gives null.
    if (row < 0 || row >= static_cast<int>(design_.LayerList.size())) return nullptr;
    TLayer* layer = design_.LayerList[static_cast<size_t>(row)].get();
    return layer && layer->Kind == kind_ ? layer : nullptr;
}

void TEditorWindow::RefreshCanvas() {
    // With no decoded frame the canvas is cleared, and no layers are drawn.
    if (rawFrame_.isNull()) {
        display->setFrame(QImage());
        return;
    }
    // Layers are drawn on a copy, so rawFrame_ always keeps the bare video frame.
    QImage frame = rawFrame_.copy();
    const int64_t now = state_.CursorMicros();
    std::vector<QRect> starts;
    {
        std::lock_guard lock(design_.Mutex);
        // A layer whose first key lies ahead is not drawn yet: where it
        // will appear is measured first, since drawing at the cursor then
        // leaves every layer at the cursor's time.
        for (const auto& layer : design_.LayerList) {
            if (!layer || !layer->Visible) continue;
            const std::vector<int64_t> times = KeyTimes(*layer);
            if (times.empty()) continue;
            const int64_t first = *std::min_element(times.begin(), times.end());
            // Only layers whose first key is after time 0 and still ahead of the cursor get a
            // start hint. Each hint is measured at its layer's first key time.
            if (first > 0 && now < first) starts.push_back(layer->Extent(frame.size(), first));
        }
        DrawLayers(design_, frame, now, false);
    }
    DrawStartHints(frame, starts);
    // FrameBitmap keeps the layers and start hints but not the handles or guides drawn after this
    // line; its size feeds CanvasFit and the drag math.
    state_.FrameBitmap = frame;
    DrawHandles(frame);
    if (guideX_ || guideY_) {
        // Thin lines on the canvas only, the frame picture itself stays
        // clean. At least a screen pixel wide: the canvas shows the frame
        // scaled without smoothing, which loses thinner lines.
        const ViewFit fit = CanvasFit();
        // The guide is k frame pixels wide, which is at least one screen pixel. For example, a
        // scale of 0.25 gives k = ceil(4) = 4.
        const int k = fit.scale > 0 ? std::max(1, static_cast<int>(std::ceil(1 / fit.scale))) : 1;
        const QColor guide(0, 200, 255);
        QPainter p(&frame);
        const auto band = [k](double v, int end) {
            // Centres the band on v and keeps it inside the frame. With k = 4, a guide at 100
            // starts at lround(98) = 98 and covers 98 to 101; near the far edge the start is
            // clamped to end - k.
            return std::clamp(static_cast<int>(std::lround(v - k / 2.0)), 0, std::max(0, end - k));
        };
        if (guideX_) p.fillRect(band(*guideX_, frame.width()), 0, k, frame.height(), guide);
        if (guideY_) p.fillRect(0, band(*guideY_, frame.height()), frame.width(), k, guide);
    }
    display->setFrame(frame);
}

void TEditorWindow::DrawStartHints(QImage& frame, const std::vector<QRect>& places) {
    if (places.empty()) return;
    QPainter p(&frame);
    // Faint, and dashed in two tones so that it shows on light and dark video.
    const int width = std::max(1, frame.width() / 480);
    for (const QRect& r : places) {
        // The box is clipped to the frame inset by one line width, so the outline stays fully on
        // the picture; a layer wholly off the frame gets no hint.
        const QRect box = r.intersected(frame.rect().adjusted(width, width, -width, -width));
        if (box.isEmpty()) continue;
        p.setPen(QPen(QColor(0, 0, 0, 110), width, Qt::SolidLine));
        p.drawRect(box);
        p.setPen(QPen(QColor(255, 255, 255, 150), width, Qt::DashLine));
        p.drawRect(box);
    }
}

void TEditorWindow::CanvasMouseDown(QPoint view, Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    // The drag flag is set even when the press lies outside the frame picture, so undo and
    // checkpoints wait for the release.
    state_.MouseIsDown = true;
    const auto p = ViewToFrame(CanvasFit(), view);
    if (!p) return;
    state_.LastMouseX = p->x();
    state_.LastMouseY = p->y();
    // A handle of the selected layer comes before the layers under it.
    if (StartHandleDrag(ViewToFramePoint(CanvasFit(), view))) return;
    int picked;
    {
        std::lock_guard lock(design_.Mutex);
        picked = PickLayer(design_, kind_, *p, freeze_);
        // PickLayer returns -1 when no layer of this kind is hit and not frozen; the selection
        // then stays as it was.
        if (picked >= 0) design_.CurrentLayer = picked;
    }
    if (picked >= 0) {
        layer_list->setCurrentRow(picked);
        ShowSelectedRow();
    }
    state_.LastMouseX = p->x();
    state_.LastMouseY = p->y();
}

void TEditorWindow::CanvasMouseMove(QPoint view, Qt::KeyboardModifiers mods) {
    const auto p = ViewToFrame(CanvasFit(), view);
    if (!p) return;
    if (handleDrag_) {
        if (state_.MouseIsDown) MoveHandle(ViewToFramePoint(CanvasFit(), view), mods);
        return;
    }
    if (!state_.MouseIsDown) {
        // While hovering, the cursor shows which handle is under the pointer. Otherwise it shows
        // whether a layer can be moved, and canvasCursor_ records that choice for the drag.
        switch (HandleAtPoint(ViewToFramePoint(CanvasFit(), view))) {
            case CanvasHandle::TopLeft:
            case CanvasHandle::BottomRight: display->setCursor(Qt::SizeFDiagCursor); return;
            case CanvasHandle::TopRight:
            case CanvasHandle::BottomLeft: display->setCursor(Qt::SizeBDiagCursor); return;
            case CanvasHandle::Rotate: display->setCursor(Qt::PointingHandCursor); return;
            case CanvasHandle::None: break;
        }
        int over;
        {
            std::lock_guard lock(design_.Mutex);
            over = PickLayer(design_, kind_, *p, freeze_);
        }
        canvasCursor_ = over >= 0 ? CanvasCursor::Move : CanvasCursor::Default;
        display->setCursor(over >= 0 ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return;
    }
    // A drag moves a layer only when the press started over one.
    if (canvasCursor_ != CanvasCursor::Move) return;
    double PosX = 0, PosY = 0;
    {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayer();
        if (!layer) return;
        const QPoint last(state_.LastMouseX, state_.LastMouseY);
        const QSize frame = state_.FrameBitmap.size();
        VisitRecord(*layer, [&](auto& s, auto&) {
            // On the first move of a drag, both the start and the unsnapped path begin at the
            // layer's position, together with its frame rectangle.
            if (!drag_) drag_ = LayerDrag{{s.PosX, s.PosY}, {s.PosX, s.PosY}, LayerFrameRect(*layer)};
            // The pointer's own path goes on from where it alone put the
            // layer, so that a snap holds only while the layer is near.
            const DragMove m = DragLayer(drag_->raw.PosX, drag_->raw.PosY, frame, *p, last,
                                         mods.testFlag(Qt::ShiftModifier), axisOrigin_);
            drag_->raw = m;
            DragMove placed = m;
            if (drag_->bounds && !frame.isEmpty()) {
                // The unsnapped move is turned from percent into frame pixels: 5% of a frame 1920
                // wide is 96 pixels.
                const QPointF moved((m.PosX - drag_->start.PosX) * frame.width() / 100,
                                    (m.PosY - drag_->start.PosY) * frame.height() / 100);
                const QPointF snap = SnapDragged(drag_->bounds->translated(moved), layer, mods);
                // The snap offset in pixels goes back into percent, so with a width of 1920, a
                // snap of 12 pixels adds 0.625%.
                placed.PosX += snap.x() / frame.width() * 100;
                placed.PosY += snap.y() / frame.height() * 100;
            }
            s.PosX = placed.PosX;
            s.PosY = placed.PosY;
            PosX = placed.PosX;
            PosY = placed.PosY;
        });
        // The new position is also written into the layer's selected key.
        WriteSelectedKey(*layer, KeyField::Position);
    }
    if (positionX) {
        // The boxes are updated outside the lock and under an UpdatingScope, as the panel's other
        // programmatic updates are.
        UpdatingScope updating(state_);
        positionX->setValue(PosX);
        positionY->setValue(PosY);
    }
    state_.LastMouseX = p->x();
    state_.LastMouseY = p->y();
    RefreshCanvas();
}

void TEditorWindow::CanvasMouseUp() {
    state_.MouseIsDown = false;
    axisOrigin_.reset();
    drag_.reset();
    // Ending a handle drag updates the panel and the canvas; a plain layer drag leaves them as the
    // last move drew them.
    if (handleDrag_) {
        handleDrag_.reset();
        // The panel shows the new size or angle.
        ShowSelectedRow();
        RefreshCanvas();
    }
    // Guides last only as long as the drag: ClearGuides redraws the canvas only if some were
    // showing.
    ClearGuides();
}

QPointF TEditorWindow::SnapDragged(const QRectF& moving, const TLayer* layer, Qt::KeyboardModifiers mods) {
    guideX_.reset();
    guideY_.reset();
    const ViewFit fit = CanvasFit();
    // Holding Alt turns snapping off. Without a usable fit there is no screen distance to measure,
    // so the offset is zero and the guides stay cleared.
    if (mods.testFlag(Qt::AltModifier) || fit.scale <= 0) return {};
    SnapLines lines = FrameSnapLines(state_.FrameBitmap.size());
    // CanvasMouseMove calls this with design_.Mutex held. The moving layer itself and hidden
    // layers add no edges.
    for (const auto& other : design_.LayerList) {
        if (!other || other.get() == layer || !other->Visible) continue;
        if (const auto r = LayerFrameRect(*other)) AddEdgeLines(lines, *r);
    }
    // The snap distance is given in screen pixels and turned into frame pixels: at a scale of
    // 0.25, each screen pixel is 4 frame pixels.
    const Snap snap = SnapRect(moving, lines, kSnapScreenPixels / fit.scale);
    guideX_ = snap.guideX;
    guideY_ = snap.guideY;
    return {snap.dx, snap.dy};
}

void TEditorWindow::ClearGuides() {
    // Nothing is redrawn when no guide is showing, so a click without a drag costs no extra canvas
    // refresh.
    if (!guideX_ && !guideY_) return;
    guideX_.reset();
    guideY_.reset();
    RefreshCanvas();
}

}  // namespace corvane
