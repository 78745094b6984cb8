/*
 * Backs the text watermark editor: each control's signal is connected to a handler that, unless
 * the editor state's Updating flag is set, writes one field of a text layer under the design's
 * mutex and then redraws the canvas outside the lock. ShowLayer runs the other way, copying a
 * layer's state out under the lock and pushing it into the controls. "Add" and the ready-layer
 * menu build a new TTextLayer whose style comes from the attached style dialog when one exists,
 * and hand it to InsertNewLayer. Several handlers rely on the Updating flag to keep programmatic
 * control changes from writing back into a layer.
 */
#include "editors/ui/text_editor.h"

#include "editors/key_access.h"
#include "editors/layer_rows.h"
#include "editors/text_logic.h"
#include "editors/ui/layer_list_view.h"
#include "editors/ui/panel_rows.h"
#include "editors/ui/text_style_dialog.h"
#include "layers/text_layer.h"
#include "platform/ini_settings.h"
#include "widgets/picture_button.h"
#include "widgets/skin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>

#include <mutex>

namespace corvane {

namespace {

const EditorNames kTextNames{"ADD_TEXT_Form", "Text Watermark", "TEXT_DISPLAY", "text_x", "text_y", true, true};

}  // namespace

// Builds every control by absolute geometry and connects each to its handler; most button and
// checkbox handlers go through RunHandler, while the spin boxes and the direction list write
// straight through EditText. FinishLayout runs last, once every child exists.
TADD_TEXT_Form::TADD_TEXT_Form(EditorContext context, QWidget* parent)
    : TEditorWindow(kTextNames, kTextLayer, context, parent) {
    Font_Button = new TQuenButton(this, "Font_Button", QRect(610, 26, 70, 24), QStringLiteral("Font"),
                                  skin::Glyph::None, skin::Tone::Dialog, QStringLiteral("Font"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(497, 58, 230, 71);
    Memo1->setPlainText(QStringLiteral("NEW TEXT WATERMARK"));
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setAccessibleName(QStringLiteral("Text"));
    Memo1->setTabChangesFocus(true);

    AddCaption(QRect(497, 250, 70, 18), QStringLiteral("Alignment"));
    alignButtons = BuildAlignmentGrid(this, QPoint(658, 250));
    // The index is captured by value so each of the nine buttons passes its own cell, 0 to 8, to
    // AlignButtonClick.
    for (int i = 0; i < 9; ++i)
        connect(alignButtons[static_cast<size_t>(i)], &TQuenButton::clicked, this,
                [this, i] { RunHandler(this, [&] { AlignButtonClick(i); }); });

    const QString autoSize = QStringLiteral("Auto text size to adapt each videos.");
    BuildPanelRows(this, {
        {&scrollCheck, "scrollCheck", QRect(512, 316, 0, 0), QStringLiteral("Enable Scrolling"), {}},
        {&bandLengthBox, "bandLengthBox", QRect(532, 338, 68, 21), {}, QStringLiteral("Band length"), 1, 10000, 200},
        {&scrollDirectionBox, "scrollDirectionBox", QRect(605, 339, 70, 21), QStringLiteral("Horizontal|Vertical"),
         QStringLiteral("Scroll direction")},
        {&scrollSpeedBox, "scrollSpeedBox", QRect(679, 339, 50, 21), {}, QStringLiteral("Scroll speed"), 1, 100, 50},
        {&scrollLoopCheck, "scrollLoopCheck", QRect(574, 361, 0, 0), {}, QStringLiteral("Loop")},
        {&fadeInCheck, "fadeInCheck", QRect(626, 361, 0, 0), {}, QStringLiteral("Fade in")},
        {&fadeOutCheck, "fadeOutCheck", QRect(682, 361, 0, 0), {}, QStringLiteral("Fade out")},
        {&AutoSizeCheck, "AutoSizeCheck", QRect(512, 383, 0, 0), autoSize, {}},
    });
    // The three checkboxes on this row are built with no text of their own; these captions,
    // painted at their own spots, label them.
    AddCaption(QRect(512, 361, 60, 18), QStringLiteral("Loop"));
    AddCaption(QRect(596, 361, 30, 18), QStringLiteral("In"));
    AddCaption(QRect(648, 361, 34, 18), QStringLiteral("Out"));
    ADD_TEXT_BUTTON = new TQuenButton(this, "ADD_TEXT_BUTTON", QRect(647, 409, 80, 26), QStringLiteral("Add"),
                                      skin::Glyph::Plus, skin::Tone::Dialog, QStringLiteral("Add"));
    // The new-layer choices sit in the gap between "Add" and the layer
    // column, so that nothing else moves.
    addChoices = new QToolButton(this);
    addChoices->setObjectName(QStringLiteral("addChoices"));
    addChoices->setGeometry(729, 409, 17, 26);
    addChoices->setArrowType(Qt::DownArrow);
    addChoices->setPopupMode(QToolButton::InstantPopup);
    addChoices->setAccessibleName(QStringLiteral("Add a ready layer"));
    addChoices->setToolTip(QStringLiteral("Add a ready layer"));
    auto* choices = new QMenu(addChoices);
    choices->setObjectName(QStringLiteral("addChoicesMenu"));
    addRecipientTiled = choices->addAction(QStringLiteral("Recipient, tiled"));
    addRecipientTiled->setObjectName(QStringLiteral("addRecipientTiled"));
    addChoices->setMenu(choices);
    connect(addRecipientTiled, &QAction::triggered, this,
            [this] { RunHandler(this, [&] { AddRecipientTiledClick(); }); });
    okButton = new TQuenButton(this, "okButton", QRect(812, 561, 76, 22), QStringLiteral("Ok"), skin::Glyph::None,
                               skin::Tone::Dialog, QStringLiteral("Ok"));

    connect(Font_Button, &TQuenButton::clicked, this, [this] { RunHandler(this, [&] { Font_ButtonClick(); }); });
    connect(ADD_TEXT_BUTTON, &TQuenButton::clicked, this,
            [this] { RunHandler(this, [&] { ADD_TEXT_BUTTONClick(); }); });
    // The Ok button closes the window directly, without going through RunHandler.
    connect(okButton, &TQuenButton::clicked, this, [this] { QuenButton10Click(); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { RunHandler(this, [&] { Memo1Change(); }); });
    connect(scrollCheck, &QCheckBox::toggled, this,
            [this](bool on) { RunHandler(this, [&] { CheckBox14Click(on); }); });
    connect(AutoSizeCheck, &QCheckBox::toggled, this,
            [this](bool on) { RunHandler(this, [&] { AutoSizeCheckClick(on); }); });
    // These controls are ignored while state_.Updating is set, since EditText returns at once, so
    // ShowLayer can set them without writing the values back.
    connect(bandLengthBox, &QSpinBox::valueChanged, this,
            [this](int v) { EditText([v](TTextLayer& t) { t.State.BandLength = v; }); });
    connect(scrollDirectionBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { EditText([i](TTextLayer& t) { t.State.ScrollDirection = i; }); });
    connect(scrollSpeedBox, &QSpinBox::valueChanged, this,
            [this](int v) { EditText([v](TTextLayer& t) { t.State.ScrollSpeed = v; }); });
    connect(scrollLoopCheck, &QCheckBox::toggled, this,
            [this](bool on) { EditText([on](TTextLayer& t) { t.State.ScrollLoop = on; }); });
    connect(fadeInCheck, &QCheckBox::toggled, this,
            [this](bool on) { EditText([on](TTextLayer& t) { t.State.FadeIn = on; }); });
    connect(fadeOutCheck, &QCheckBox::toggled, this,
            [this](bool on) { EditText([on](TTextLayer& t) { t.State.FadeOut = on; }); });
    FinishLayout();
}

// A row outside the layer list, such as -1 when nothing is selected, gives null, and so does a
// selected layer that is not a TTextLayer.
TTextLayer* TADD_TEXT_Form::SelectedTextLayer() const {
    const int row = layer_list->currentRow();
    if (row < 0 || row >= static_cast<int>(design_.LayerList.size())) return nullptr;
    return dynamic_cast<TTextLayer*>(design_.LayerList[static_cast<size_t>(row)].get());
}

// Splitting keeps empty lines: "A\n\nB" gives three lines and "A\n" gives "A" and an empty line.
// The empty check is needed because splitting an empty string would still give one empty line.
QStringList TADD_TEXT_Form::MemoLines() const {
    const QString text = Memo1->toPlainText();
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('\n'));
}

// The write happens with the mutex held and the redraw only after it is released. The target is
// OwnLayer, and null or non-text layers leave everything untouched.
template <class F>
void TADD_TEXT_Form::EditText(F&& write) {
    if (state_.Updating) return;
    {
        std::lock_guard lock(design_.Mutex);
        auto* layer = dynamic_cast<TTextLayer*>(OwnLayer());
        if (!layer) return;
        write(*layer);
    }
    RefreshCanvas();
}

void TADD_TEXT_Form::ADD_TEXT_BUTTONClick() {
    const NewTextStyle style = TEXT_setup_Form ? TEXT_setup_Form->NewLayerStyle() : NewTextStyle{};
    // Reseeded from the clock on every Add.
    random_.seed(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    // Each offset falls in [0, kNewTextPosSpread), so a new layer lands at a slightly different
    // place from the one before.
    const int rx = static_cast<int>(random_.bounded(kNewTextPosSpread));
    const int ry = static_cast<int>(random_.bounded(kNewTextPosSpread));
    // The layer takes the text box's current lines; an empty box gives a layer with no lines.
    auto layer = std::make_unique<TTextLayer>(MemoLines());
    layer->State = NewTextLayerState(style, rx, ry);
    InsertNewLayer(std::move(layer));
    RefreshCanvas();
}

void TADD_TEXT_Form::AddRecipientTiledClick() {
    const NewTextStyle style = TEXT_setup_Form ? TEXT_setup_Form->NewLayerStyle() : NewTextStyle{};
    // The text is the fixed kRecipientTiledText, whatever the text box holds.
    auto layer = std::make_unique<TTextLayer>(QStringList{kRecipientTiledText});
    layer->State = RecipientTiledLayerState(style);
    InsertNewLayer(std::move(layer));
    RefreshCanvas();
}

void TADD_TEXT_Form::Memo1Change() {
    if (state_.Updating) return;
    const QStringList lines = MemoLines();
    // An emptied box leaves the layer's text as it was.
    if (lines.isEmpty()) return;
    {
        std::lock_guard lock(design_.Mutex);
        // The text goes to the layer of the selected row, and the list's labels are refreshed
        // afterwards, outside the lock.
        TTextLayer* layer = SelectedTextLayer();
        if (!layer) return;
        layer->Lines = lines;
    }
    layer_list->RefreshLabels();
    RefreshCanvas();
}

void TADD_TEXT_Form::Font_ButtonClick() {
    // Playback is paused before the modal style dialog opens.
    if (PLAY_Timer.isActive()) Pause_ButtonClick();
    if (TEXT_setup_Form) TEXT_setup_Form->ShowModalCentred();
}

// The index maps to a column (index % 3) and a row (index / 3): index 5 gives column 2 and row 1,
// so AlignTextX gets 2 and AlignTextY gets 1. Both positions are computed under the lock from the
// frame size and the layer's font and text metrics. If either returns nullopt, nothing changes.
void TADD_TEXT_Form::AlignButtonClick(int index) {
    if (state_.Updating || !positionX) return;
    std::optional<int> x, y;
    {
        std::lock_guard lock(design_.Mutex);
        auto* layer = dynamic_cast<TTextLayer*>(OwnLayer());
        if (!layer) return;
        const QSize frame = state_.FrameBitmap.size();
        const TMyTEXT_LAYER& s = layer->State;
        x = AlignTextX(index % 3, frame, s.FontSize, s.TextWidth);
        y = AlignTextY(index / 3, frame, s.FontSize, s.TextHeight, s.LineHeight);
    }
    if (!x || !y) return;
    {
        // The boxes are set with Updating raised so that their own handlers do nothing, and the
        // layer is then written once through EditText.
        UpdatingScope updating(state_);
        positionX->setValue(*x);
        positionY->setValue(*y);
    }
    // The boxes' own change handler writes PosX, PosY and the selected key.
    EditText([this](TTextLayer& t) {
        t.State.PosX = positionX->value();
        t.State.PosY = positionY->value();
        WriteSelectedKey(t, KeyField::Position);
    });
}

// The tip is shown only while the setup key "ScrollTip" reads "0", its default; any other value
// skips it. After showing, the key is set to "1". A failed write is swallowed, so the user keeps
// working.
void TADD_TEXT_Form::ScrollNoticeOnce() {
    const IniSettings setup = shell_.Setup();
    if (setup.ReadString(kSetupSection, QStringLiteral("ScrollTip"), QStringLiteral("0")) != QLatin1String("0")) return;
    ShowTip(ScrollNoticeText());
    try {
        setup.WriteString(kSetupSection, QStringLiteral("ScrollTip"), QStringLiteral("1"));
    } catch (const SettingsWriteError&) {
        // The notice may come again; nothing else depends on the key.
    }
}

void TADD_TEXT_Form::CheckBox14Click(bool checked) {
    // The notice may come only on checking, never on unchecking; the layer's Scroll flag is
    // written in both cases.
    if (checked) ScrollNoticeOnce();
    EditText([checked](TTextLayer& t) { t.State.Scroll = checked; });
}

// Each call, on or off, re-derives the auto-size ratios from the current frame size. The style
// dialog's AutoSizeStep relies on this by toggling the box off and on.
void TADD_TEXT_Form::AutoSizeCheckClick(bool checked) {
    if (state_.Updating) return;
    {
        std::lock_guard lock(design_.Mutex);
        auto* layer = dynamic_cast<TTextLayer*>(OwnLayer());
        if (!layer) return;
        layer->State.AutoSize = checked;
        DeriveAutoSizeRatios(layer->State, state_.FrameBitmap.size());
    }
    RefreshCanvas();
}

void TADD_TEXT_Form::QuenButton10Click() { close(); }

// A press on an empty part of the timeline shows the selected row again.
void TADD_TEXT_Form::OnEmptyTimelinePress() { ShowSelectedRow(); }

// The state and lines are copied out under the lock and the controls are filled afterwards without
// it. The text box is only rewritten when its text differs, so an unchanged text does not emit
// textChanged or move the cursor. Any scroll direction other than 1 shows as the first entry.
void TADD_TEXT_Form::ShowLayer(TLayer& layer) {
    TMyTEXT_LAYER s;
    QStringList lines;
    {
        std::lock_guard lock(design_.Mutex);
        auto* text = dynamic_cast<TTextLayer*>(&layer);
        if (!text) return;
        s = text->State;
        lines = text->Lines;
    }
    const QString joined = lines.join(QLatin1Char('\n'));
    if (Memo1->toPlainText() != joined) Memo1->setPlainText(joined);
    ShowCommonValues(s.PosX, s.PosY, s.Opacity, s.BaseAngle, s.Angle);
    ShowTileValues(s.Tile, s.TileGap);
    scrollCheck->setChecked(s.Scroll);
    bandLengthBox->setValue(static_cast<int>(s.BandLength));
    scrollDirectionBox->setCurrentIndex(s.ScrollDirection == 1 ? 1 : 0);
    scrollSpeedBox->setValue(static_cast<int>(s.ScrollSpeed));
    scrollLoopCheck->setChecked(s.ScrollLoop);
    fadeInCheck->setChecked(s.FadeIn);
    fadeOutCheck->setChecked(s.FadeOut);
    AutoSizeCheck->setChecked(s.AutoSize);
    // The style dialog, when attached, shows the same layer's style.
    if (TEXT_setup_Form) TEXT_setup_Form->ShowLayerStyle(s);
}

}  // namespace corvane
