/*
 * Implements the colour swatch button and the text style dialog. The dialog's controls edit the
 * text editor's selected text layer live: each handler runs Edit, which writes one style field
 * under the design's mutex and then either redraws or re-runs auto size. Opening the dialog takes
 * a Snapshot of the controls, the editor's text box and the target layer's state. Cancel, Esc or
 * closing restores that snapshot, copying the layer's own values back into the layer if it is
 * still in the design. Ok only closes, since the edits are already in place.
 */
#include "editors/ui/text_style_dialog.h"

#include "editors/ui/layer_list_view.h"
#include "editors/ui/panel_rows.h"
#include "editors/ui/text_editor.h"
#include "layers/colors.h"
#include "layers/numeric.h"
#include "layers/text_layer.h"
#include "widgets/picture_button.h"
#include "widgets/reading_order.h"
#include "widgets/skin.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QToolTip>

#include <mutex>
#include <tuple>

namespace corvane {

namespace {

// Only the low 24 bits of the RGB value are kept, so the resulting QColor is always opaque.
QColor ToQColor(TColor c) { return QColor::fromRgb(ColorToRgb(c) & 0xFFFFFFu); }

// Only scalable, non-private families are offered, in the order TypefaceList returns them.
QStringList InstalledTypefaces() {
    QStringList scalable;
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isScalable(family) && !QFontDatabase::isPrivateFamily(family)) scalable << family;
    return TypefaceList(scalable);
}

// Accessible name and tooltip are the same text, so hovering a glyph button shows what it does.
QToolButton* Tool(QWidget* parent, const char* name, QRect where, const QString& text, const QString& a11y,
                  bool checkable) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(where);
    b->setText(text);
    b->setCheckable(checkable);
    b->setAccessibleName(a11y);
    b->setToolTip(a11y);
    return b;
}

// The captions printed beside the boxes, short to fit, with what they stand
// for, which the pointer shows over them.
const struct {
    QRect where;
    const char* text;
    const char* spelled;
} kCaptions[] = {
    {QRect(112, 102, 34, 20), "Char", "Character spacing"},
    {QRect(112, 130, 34, 20), "Line", "Line spacing"},
    {QRect(214, 102, 30, 20), "W", "Width scale"},
    {QRect(214, 130, 30, 20), "H", "Height scale"},
    {QRect(100, 181, 46, 20), "Offset", "Shadow offset"},
    {QRect(92, 239, 40, 20), "Width", "Stroke width"},
    {QRect(96, 298, 44, 20), "Rad. X", "Arc radius X"},
    {QRect(96, 330, 44, 20), "Rad. Y", "Arc radius Y"},
    {QRect(205, 298, 38, 20), "Start", "Arc start"},
    {QRect(205, 330, 38, 20), "End", "Arc end"},
    {QRect(204, 243, 16, 20), "\u25A8", "Fill the outline"},
};

// Paints the dialog's static parts: four rounded group frames with titles and the short captions
// of kCaptions in the muted colour.
QImage StyleBackground(QSize size) {
    QImage back = skin::DialogBackground(size, QString());
    QPainter p(&back);
    p.setRenderHint(QPainter::Antialiasing);
    const struct {
        QRect frame;
        const char* title;
    } groups[] = {{QRect(12, 50, 314, 112), "Text"},
                  {QRect(12, 168, 314, 44), "Shadow"},
                  {QRect(12, 220, 314, 52), "Stroke"},
                  {QRect(12, 280, 314, 84), "Distorted Text"}};
    QFont f = p.font();
    f.setPixelSize(12);
    p.setFont(f);
    QFont small = f;
    small.setPixelSize(11);
    for (const auto& g : groups) {
        p.setPen(QPen(skin::palette::kLine, 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset places the 1-pixel pen on whole pixels, so the frame line stays
        // sharp.
        p.drawRoundedRect(QRectF(g.frame).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        const QString title = QLatin1String(g.title);
        const int w = p.fontMetrics().horizontalAdvance(title) + 8;
        // Filling the title's box with the window colour cuts a gap in the frame line, so the
        // title sits on the border. The gap is 8 pixels wider than the title text.
        p.fillRect(QRect(g.frame.left() + 8, g.frame.top() - 7, w, 14), skin::palette::kWindow);
        p.setPen(skin::palette::kText);
        p.drawText(QRect(g.frame.left() + 12, g.frame.top() - 7, w, 14), Qt::AlignVCenter, title);
    }
    p.setPen(skin::palette::kMutedText);
    p.setFont(small);
    for (const auto& c : kCaptions) p.drawText(c.where, Qt::AlignVCenter, QString::fromUtf8(c.text));
    p.end();
    return back;
}

}  // namespace

// ---- colour swatch -----------------------------------------------------------

TColorSwatch::TColorSwatch(QWidget* parent, const char* objectName, QRect where, const QString& accessibleName,
                           TColor color)
    : QPushButton(parent), color_(color) {
    setObjectName(QLatin1String(objectName));
    setGeometry(where);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setFlat(true);
    // Every window that holds a swatch is a dialog, where an auto-default
    // button takes the Return key: Return typed into a number box would open
    // the colour picker.
    setAutoDefault(false);
}

// The accessible description carries the colour as hex, since the swatch itself has no text.
void TColorSwatch::setColor(TColor color) {
    color_ = color;
    setAccessibleDescription(ColorToHex(color));
    update();
}

void TColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(color_));
    // The border turns the accent colour while the swatch has keyboard focus, and is grey
    // otherwise.
    p.setPen(hasFocus() ? skin::palette::kAccent : QColor(0x80, 0x80, 0x80));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- the dialog ------------------------------------------------------------------

struct TTEXT_setup_Form::Snapshot {
    TMyTEXT_LAYER controls;   // the controls as the dialog opened
    // The size box's text is kept as typed, because ControlValues turns it into a number and could
    // not give back text such as an entry that is not a number.
    QString sizeText;
    QString memoText;
    bool autoSizeChecked = false;
    // Compared only by address; QuenButton1Click looks for it in the layer list before using it,
    // so a layer removed while the dialog was open is never touched.
    const TTextLayer* layer = nullptr;  // the target, if any
    TMyTEXT_LAYER layerState;
    QStringList layerLines;
};

// The default PickColor opens QColorDialog and turns a cancelled dialog, an invalid colour, into
// nullopt. The constructor registers the dialog with the editor, which then takes new-layer styles
// from it.
TTEXT_setup_Form::TTEXT_setup_Form(TADD_TEXT_Form& editor, QWidget* parent)
    : TSkinWindow(QStringLiteral("TEXT_setup_Form"), QStringLiteral("Font"), QSize(338, 407), parent), editor_(editor) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    PickColor = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    Build();
    Connect();
    setBackground(StyleBackground(size()));
    SetReadingTabOrder(this, {});
    editor_.TEXT_setup_Form = this;
}

TTEXT_setup_Form::~TTEXT_setup_Form() {
    // The pointer is cleared only if the editor still points at this dialog, so a newer dialog
    // registered since is left in place.
    if (editor_.TEXT_setup_Form == this) editor_.TEXT_setup_Form = nullptr;
}

void TTEXT_setup_Form::Build() {
    boldButton = Tool(this, "boldButton", QRect(22, 13, 26, 24), QStringLiteral("B"), QStringLiteral("Bold"), true);
    QFont bold = boldButton->font();
    bold.setBold(true);
    boldButton->setFont(bold);
    italicButton =
        Tool(this, "italicButton", QRect(51, 13, 26, 24), QStringLiteral("I"), QStringLiteral("Italic"), true);
    QFont italic = italicButton->font();
    italic.setItalic(true);
    italicButton->setFont(italic);
    alignLeftButton = Tool(this, "alignLeftButton", QRect(81, 13, 30, 24), QStringLiteral("\u2261L"),
                           QStringLiteral("Align left"), true);
    alignCentreButton = Tool(this, "alignCentreButton", QRect(113, 13, 30, 24), QStringLiteral("\u2261C"),
                             QStringLiteral("Align centre"), true);
    alignRightButton = Tool(this, "alignRightButton", QRect(145, 13, 30, 24), QStringLiteral("\u2261R"),
                            QStringLiteral("Align right"), true);
    // The exclusive group keeps exactly one alignment checked; left is the starting choice.
    alignGroup_ = new QButtonGroup(this);
    alignGroup_->setExclusive(true);
    alignGroup_->addButton(alignLeftButton);
    alignGroup_->addButton(alignCentreButton);
    alignGroup_->addButton(alignRightButton);
    alignLeftButton->setChecked(true);
    copyrightButton = Tool(this, "copyrightButton", QRect(177, 13, 30, 24), kCopyrightSign,
                           QStringLiteral("Add Symbol \u00A9"), false);
    registeredButton = Tool(this, "registeredButton", QRect(209, 13, 30, 24), kRegisteredSign,
                            QStringLiteral("Add Symbol \u00AE"), false);
    trademarkButton = Tool(this, "trademarkButton", QRect(241, 13, 30, 24), kTradeMarkSign,
                           QStringLiteral("Add Symbol \u2122"), false);

    font_list1 = new QComboBox(this);
    font_list1->setObjectName(QStringLiteral("font_list1"));
    font_list1->setGeometry(45, 74, 190, 22);
    font_list1->addItems(InstalledTypefaces());
    font_list1->setCurrentText(QStringLiteral("Arial"));
    font_list1->setAccessibleName(QStringLiteral("Typeface"));
    fontColorSwatch = new TColorSwatch(this, "fontColorSwatch", QRect(243, 74, 40, 21), QStringLiteral("Font colour"),
                                       0x0000FF);
    fontsizeBox = new QComboBox(this);
    fontsizeBox->setObjectName(QStringLiteral("fontsizeBox"));
    fontsizeBox->setEditable(true);
    // Typed sizes are not added to the list; the typed text is read directly when needed.
    fontsizeBox->setInsertPolicy(QComboBox::NoInsert);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 36, 48, 72, 96, 128, 160, 200})
        fontsizeBox->addItem(QString::number(size));
    fontsizeBox->setCurrentText(QStringLiteral("18"));
    fontsizeBox->setGeometry(45, 102, 62, 22);
    fontsizeBox->setAccessibleName(QStringLiteral("Size"));
    // "Face" is short for what the list holds.
    font_list1->setToolTip(font_list1->accessibleName());
    fontsizeBox->lineEdit()->setAccessibleName(QStringLiteral("Size"));
    // Keys typed into the size box pass through eventFilter, which can refuse them.
    fontsizeBox->lineEdit()->installEventFilter(this);
    // On Linux a list is named by its current item; screen readers learn what
    // the list is from the label that names it, so these two captions are
    // labels rather than printed on the background.
    for (auto [where, text, list] : {std::tuple{QRect(18, 74, 26, 20), "Face", font_list1},
                                     std::tuple{QRect(22, 102, 22, 20), "Size", fontsizeBox}}) {
        auto* caption = new QLabel(QLatin1String(text), this);
        QFont f = caption->font();
        f.setPixelSize(11);
        caption->setFont(f);
        QPalette pal = caption->palette();
        pal.setColor(QPalette::WindowText, skin::palette::kMutedText);
        caption->setPalette(pal);
        caption->setGeometry(where);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caption->setBuddy(list);
    }
    const QString enable = QStringLiteral("Enable");
    const QString percent = QStringLiteral("%");
    BuildPanelRows(this, {
        {&charSpacingBox, "charSpacingBox", QRect(148, 101, 62, 22), {}, QStringLiteral("Character spacing"), 0, 10000,
         0, 5},
        {&scaleWidthBox, "scaleWidthBox", QRect(246, 101, 66, 22), {}, QStringLiteral("Width scale"), 1, 500, 100, 5,
         percent},
        {&lineSpacingBox, "lineSpacingBox", QRect(148, 129, 62, 22), {}, QStringLiteral("Line spacing"), -10000, 10000,
         10, 5},
        {&scaleHeightBox, "scaleHeightBox", QRect(246, 129, 66, 22), {}, QStringLiteral("Height scale"), 1, 500, 100, 5,
         percent},
        {&shadowCheck, "shadowCheck", QRect(24, 180, 0, 0), enable, QStringLiteral("Shadow")},
        {&shadowOffsetBox, "shadowOffsetBox", QRect(148, 181, 62, 22), {}, QStringLiteral("Shadow offset"), -10000,
         10000, 2},
    });
    shadowColorSwatch = new TColorSwatch(this, "shadowColorSwatch", QRect(243, 183, 40, 19),
                                         QStringLiteral("Shadow colour"), 0x000000);
    BuildPanelRows(this, {
        {&strokeCheck, "strokeCheck", QRect(24, 235, 0, 0), enable, QStringLiteral("Stroke")},
        {&strokeWidthBox, "strokeWidthBox", QRect(133, 239, 62, 22), {}, QStringLiteral("Stroke width"), 1, 10000, 1},
        {&outlineFillCheck, "outlineFillCheck", QRect(222, 243, 0, 0), {}, QStringLiteral("Fill the outline")},
    });
    outlineFillColorSwatch = new TColorSwatch(this, "outlineFillColorSwatch", QRect(243, 240, 40, 19),
                                              QStringLiteral("Outline fill colour"), 0x00FFFF);
    BuildPanelRows(this, {
        {&arcCheck, "arcCheck", QRect(24, 297, 0, 0), enable, QStringLiteral("Distorted Text")},
        {&arcRadiusXBox, "arcRadiusXBox", QRect(141, 298, 60, 22), {}, QStringLiteral("Arc radius X"), 1, 10000, 100},
        {&arcRadiusYBox, "arcRadiusYBox", QRect(141, 330, 60, 22), {}, QStringLiteral("Arc radius Y"), 1, 10000, 100},
        {&arcStartBox, "arcStartBox", QRect(245, 298, 62, 22), {}, QStringLiteral("Arc start"), -359, 359, 0},
        {&arcEndBox, "arcEndBox", QRect(245, 330, 62, 22), {}, QStringLiteral("Arc end"), -359, 359, 359},
    });

    okButton = new TQuenButton(this, "okButton", QRect(179, 378, 72, 24), QStringLiteral("Ok"), skin::Glyph::None,
                               skin::Tone::Dialog, QStringLiteral("Ok"));
    cancelButton = new TQuenButton(this, "cancelButton", QRect(257, 378, 72, 24), QStringLiteral("Cancel"),
                                   skin::Glyph::None, skin::Tone::Dialog, QStringLiteral("Cancel"));
}

// The second argument of Edit says whether the change goes through AutoSizeStep: true for face,
// size, spacing, scale and shadow offset, false for the rest, which only redraw.
void TTEXT_setup_Form::Connect() {
    connect(boldButton, &QToolButton::clicked, this,
            [this](bool down) { Edit([down](TMyTEXT_LAYER& s) { s.Bold = down; }, false); });
    connect(italicButton, &QToolButton::clicked, this,
            [this](bool down) { Edit([down](TMyTEXT_LAYER& s) { s.Italic = down; }, false); });
    // One checked button sets its own flag and clears the other two; all three flags are always
    // written. With the exclusive group, a click normally leaves the clicked button checked.
    auto align = [this](QToolButton* b, int which) {
        connect(b, &QToolButton::clicked, this, [this, b, which] {
            const bool down = b->isChecked();
            Edit([down, which](TMyTEXT_LAYER& s) {
                s.AlignLeft = which == 0 ? down : !down;
                s.AlignCenter = which == 1 ? down : !down;
                s.AlignRight = which == 2 ? down : !down;
            }, false);
        });
    };
    align(alignLeftButton, 0);
    align(alignCentreButton, 1);
    align(alignRightButton, 2);
    connect(copyrightButton, &QToolButton::clicked, this, [this] { InsertSymbol(kCopyrightSign); });
    connect(registeredButton, &QToolButton::clicked, this, [this] { InsertSymbol(kRegisteredSign); });
    connect(trademarkButton, &QToolButton::clicked, this, [this] { InsertSymbol(kTradeMarkSign); });
    connect(font_list1, &QComboBox::currentTextChanged, this,
            [this](const QString& name) { Edit([name](TMyTEXT_LAYER& s) { s.FontName = name; }, true); });
    connect(fontsizeBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // The typed text is read by FontSizeFromText with 20 as its second argument.
        const int size = FontSizeFromText(text, 20);
        Edit([size](TMyTEXT_LAYER& s) { s.FontSize = size; }, true);
    });
    // Both boxes share one handler, which always writes both spacing values together.
    auto spacing = [this] {
        const int line = lineSpacingBox->value();
        const int chars = charSpacingBox->value();
        Edit([line, chars](TMyTEXT_LAYER& s) {
            s.LineSpacing = line;
            s.CharSpacing = chars;
        }, true);
    };
    connect(lineSpacingBox, &QSpinBox::valueChanged, this, spacing);
    connect(charSpacingBox, &QSpinBox::valueChanged, this, spacing);
    connect(scaleWidthBox, &QSpinBox::valueChanged, this,
            [this](int v) { Edit([v](TMyTEXT_LAYER& s) { s.ScaleW = v; }, true); });
    connect(scaleHeightBox, &QSpinBox::valueChanged, this,
            [this](int v) { Edit([v](TMyTEXT_LAYER& s) { s.ScaleH = v; }, true); });
    connect(shadowCheck, &QCheckBox::toggled, this,
            [this](bool on) { Edit([on](TMyTEXT_LAYER& s) { s.Shadow = on; }, false); });
    connect(shadowOffsetBox, &QSpinBox::valueChanged, this,
            [this](int v) { Edit([v](TMyTEXT_LAYER& s) { s.ShadowOffset = v; }, true); });
    connect(strokeWidthBox, &QSpinBox::valueChanged, this,
            [this](int v) { Edit([v](TMyTEXT_LAYER& s) { s.OutlineWidth = v; }, false); });
    connect(outlineFillCheck, &QCheckBox::toggled, this,
            [this](bool on) { Edit([on](TMyTEXT_LAYER& s) { s.OutlineFill = on; }, false); });
    // Stroke and distorted text exclude each other: checking one unchecks
    // the other, whose own handler then clears its field.
    connect(strokeCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (on && arcCheck->isChecked()) arcCheck->setChecked(false);
        Edit([on](TMyTEXT_LAYER& s) { s.Outline = on; }, false);
    });
    connect(arcCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (on && strokeCheck->isChecked()) strokeCheck->setChecked(false);
        Edit([on](TMyTEXT_LAYER& s) { s.Arc = on; }, false);
    });
    // The boxes show 180 minus the stored angle: a start box of 0 stores ArcStart 180 and an end
    // box of 359 stores ArcEnd -179. ShowControls and ControlValues use the same mapping, so
    // values survive a round trip.
    auto arc = [this] {
        const int rx = arcRadiusXBox->value(), ry = arcRadiusYBox->value();
        const int start = 180 - arcStartBox->value(), end = 180 - arcEndBox->value();
        Edit([=](TMyTEXT_LAYER& s) {
            s.ArcRadiusX = rx;
            s.ArcRadiusY = ry;
            s.ArcStart = start;
            s.ArcEnd = end;
        }, false);
    };
    for (QSpinBox* box : {arcRadiusXBox, arcRadiusYBox, arcStartBox, arcEndBox})
        connect(box, &QSpinBox::valueChanged, this, arc);
    // The font colour passes true, so it redraws even with no target layer; the shadow and outline
    // colours redraw only when a layer took the colour.
    connect(fontColorSwatch, &QPushButton::clicked, this,
            [this] { PickSwatch(fontColorSwatch, &TMyTEXT_LAYER::Color, true); });
    connect(shadowColorSwatch, &QPushButton::clicked, this,
            [this] { PickSwatch(shadowColorSwatch, &TMyTEXT_LAYER::ShadowColor, false); });
    connect(outlineFillColorSwatch, &QPushButton::clicked, this,
            [this] { PickSwatch(outlineFillColorSwatch, &TMyTEXT_LAYER::OutlineFillColor, false); });
    connect(okButton, &TQuenButton::clicked, this, [this] { ADD_TEXT_BUTTONClick(); });
    connect(cancelButton, &TQuenButton::clicked, this, [this] { QuenButton1Click(); });
}

// Gives null while the editor is updating, so controls set by ShowControls or by a restore never
// write into a layer.
TTextLayer* TTEXT_setup_Form::Target() const {
    if (editor_.state().Updating) return nullptr;
    return editor_.SelectedTextLayer();
}

// Nothing is written when the editor is updating or when no text layer is selected; then no redraw
// happens either. The follow-up step runs after the lock is released, because the editor's
// auto-size handler locks the same mutex again.
template <class F>
void TTEXT_setup_Form::Edit(F&& write, bool autoSizeStep) {
    if (editor_.state().Updating) return;
    {
        std::lock_guard lock(editor_.design().Mutex);
        TTextLayer* layer = Target();
        if (!layer) return;
        write(layer->State);
    }
    if (autoSizeStep) AutoSizeStep();
    else Redraw();
}

// With auto size off, only a redraw is needed.
void TTEXT_setup_Form::AutoSizeStep() {
    // Toggling the editor's box runs its handler, which re-derives the
    // ratios from the new size and spacing and redraws.
    if (editor_.AutoSizeCheck->isChecked()) {
        editor_.AutoSizeCheck->setChecked(false);
        editor_.AutoSizeCheck->setChecked(true);
    } else {
        Redraw();
    }
}

void TTEXT_setup_Form::Redraw() { editor_.RefreshCanvas(); }

// A cancelled pick changes nothing. A picked colour is always shown on the swatch, even with no
// target layer.
void TTEXT_setup_Form::PickSwatch(TColorSwatch* swatch, TColor TMyTEXT_LAYER::*field, bool redrawWithoutTarget) {
    if (editor_.state().Updating) return;
    const auto picked = PickColor ? PickColor(ToQColor(swatch->color())) : std::nullopt;
    if (!picked) return;
    // The alpha byte is dropped before the colour is stored.
    const TColor color = ColorFromRgb(picked->rgb() & 0xFFFFFFu);
    swatch->setColor(color);
    bool target;
    {
        std::lock_guard lock(editor_.design().Mutex);
        TTextLayer* layer = Target();
        target = layer != nullptr;
        if (layer) layer->State.*field = color;
    }
    if (target || redrawWithoutTarget) Redraw();
}

// The symbol always goes at the end of the text, wherever the cursor was. Inserting changes the
// text box, whose change handler then writes the new lines into the selected layer.
void TTEXT_setup_Form::InsertSymbol(const QString& symbol) {
    QPlainTextEdit* memo = editor_.Memo1;
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::End);
    memo->setTextCursor(cursor);
    memo->insertPlainText(symbol);
}

// The first caption rectangle that contains the point wins; a point outside all of them gives an
// empty string.
QString TTEXT_setup_Form::CaptionToolTip(QPoint p) {
    for (const auto& c : kCaptions)
        if (c.where.contains(p)) return QLatin1String(c.spelled);
    return {};
}

bool TTEXT_setup_Form::event(QEvent* event) {
    // The printed captions are part of the background: the window answers
    // for them.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = CaptionToolTip(help->pos());
        // Outside the captions, the event goes on to the base class as usual, so the controls' own
        // tooltips still show.
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
    }
    return TSkinWindow::event(event);
}

bool TTEXT_setup_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fontsizeBox->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows a key that SizeBoxAcceptsKey refuses, so it never reaches the
        // size box.
        if (!SizeBoxAcceptsKey(key->key(), key->text())) return true;
    }
    return TSkinWindow::eventFilter(watched, event);
}

// A face not in the list is inserted at the index it has in TypefaceList's ordering of the current
// items plus the new name, then selected. An empty name that is not in the list leaves the current
// choice as it was.
void TTEXT_setup_Form::SelectTypeface(const QString& name) {
    int index = font_list1->findText(name);
    if (index < 0 && !name.isEmpty()) {
        // A layer may name a face this machine lacks; show it by name.
        const QStringList items = [this] {
            QStringList l;
            for (int i = 0; i < font_list1->count(); ++i) l << font_list1->itemText(i);
            return l;
        }();
        const QStringList with = TypefaceList(items + QStringList{name});
        index = static_cast<int>(with.indexOf(name));
        font_list1->insertItem(index, name);
    }
    if (index >= 0) font_list1->setCurrentIndex(index);
}

// Each setter fires its handler, which writes into the layer unless the editor is updating. Centre
// wins over right and right over left. Stroke is set before distorted text, so when both flags are
// set, the distorted-text handler unchecks stroke and only the arc shows.
void TTEXT_setup_Form::ShowControls(const TMyTEXT_LAYER& s) {
    boldButton->setChecked(s.Bold);
    italicButton->setChecked(s.Italic);
    if (s.AlignCenter) alignCentreButton->setChecked(true);
    else if (s.AlignRight) alignRightButton->setChecked(true);
    else alignLeftButton->setChecked(true);
    SelectTypeface(s.FontName);
    fontsizeBox->setCurrentText(QString::number(s.FontSize));
    fontColorSwatch->setColor(s.Color);
    lineSpacingBox->setValue(s.LineSpacing);
    charSpacingBox->setValue(s.CharSpacing);
    scaleWidthBox->setValue(s.ScaleW);
    scaleHeightBox->setValue(s.ScaleH);
    shadowCheck->setChecked(s.Shadow);
    shadowOffsetBox->setValue(s.ShadowOffset);
    shadowColorSwatch->setColor(s.ShadowColor);
    strokeWidthBox->setValue(s.OutlineWidth);
    outlineFillCheck->setChecked(s.OutlineFill);
    outlineFillColorSwatch->setColor(s.OutlineFillColor);
    strokeCheck->setChecked(s.Outline);
    arcCheck->setChecked(s.Arc);
    arcRadiusXBox->setValue(s.ArcRadiusX);
    arcRadiusYBox->setValue(s.ArcRadiusY);
    arcStartBox->setValue(180 - s.ArcStart);
    arcEndBox->setValue(180 - s.ArcEnd);
}

// Reads every control into a fresh state; fields that no control shows keep TMyTEXT_LAYER's
// defaults.
TMyTEXT_LAYER TTEXT_setup_Form::ControlValues() const {
    TMyTEXT_LAYER s;
    s.Bold = boldButton->isChecked();
    s.Italic = italicButton->isChecked();
    s.AlignLeft = alignLeftButton->isChecked();
    s.AlignCenter = alignCentreButton->isChecked();
    s.AlignRight = alignRightButton->isChecked();
    s.FontName = font_list1->currentText();
    s.FontSize = FontSizeFromText(fontsizeBox->currentText(), 20);
    s.Color = fontColorSwatch->color();
    s.LineSpacing = lineSpacingBox->value();
    s.CharSpacing = charSpacingBox->value();
    s.ScaleW = scaleWidthBox->value();
    s.ScaleH = scaleHeightBox->value();
    s.Shadow = shadowCheck->isChecked();
    s.ShadowOffset = shadowOffsetBox->value();
    s.ShadowColor = shadowColorSwatch->color();
    s.OutlineWidth = strokeWidthBox->value();
    s.OutlineFill = outlineFillCheck->isChecked();
    s.OutlineFillColor = outlineFillColorSwatch->color();
    s.Outline = strokeCheck->isChecked();
    s.Arc = arcCheck->isChecked();
    s.ArcRadiusX = arcRadiusXBox->value();
    s.ArcRadiusY = arcRadiusYBox->value();
    s.ArcStart = 180 - arcStartBox->value();
    s.ArcEnd = 180 - arcEndBox->value();
    return s;
}

// Only colour, face, size text, line spacing and outline fill colour are passed on to new layers;
// the size stays as typed text.
NewTextStyle TTEXT_setup_Form::NewLayerStyle() const {
    NewTextStyle style;
    style.Color = fontColorSwatch->color();
    style.FontName = font_list1->currentText();
    style.FontSizeText = fontsizeBox->currentText();
    style.LineSpacing = lineSpacingBox->value();
    style.OutlineFillColor = outlineFillColorSwatch->color();
    return style;
}

void TTEXT_setup_Form::ShowLayerStyle(const TMyTEXT_LAYER& s) { ShowControls(s); }

// The base handler runs first. A spontaneous show, such as the window system showing it again,
// keeps the snapshot taken at opening.
void TTEXT_setup_Form::showEvent(QShowEvent* event) {
    TSkinWindow::showEvent(event);
    // The snapshot is taken once per opening, not when focus comes back
    // from the colour dialog.
    if (!event->spontaneous()) FormActivate();
}

void TTEXT_setup_Form::hideEvent(QHideEvent* event) {
    // Only a hide caused by the program drops the snapshot; a spontaneous hide, such as
    // minimising, keeps it for a later Cancel.
    if (!event->spontaneous()) snapshot_.reset();
    TSkinWindow::hideEvent(event);
}

// Records the controls, the size text, the editor's text box and auto-size box, and, under the
// lock, the selected text layer with its state and lines. Without a selected layer the snapshot
// holds no target, and Cancel then restores nothing.
void TTEXT_setup_Form::FormActivate() {
    auto snap = std::make_unique<Snapshot>();
    snap->controls = ControlValues();
    snap->sizeText = fontsizeBox->currentText();
    snap->memoText = editor_.Memo1->toPlainText();
    snap->autoSizeChecked = editor_.AutoSizeCheck->isChecked();
    {
        std::lock_guard lock(editor_.design().Mutex);
        if (const TTextLayer* layer = editor_.SelectedTextLayer()) {
            snap->layer = layer;
            snap->layerState = layer->State;
            snap->layerLines = layer->Lines;
        }
    }
    snapshot_ = std::move(snap);
}

// Ok only closes: every edit is already in the layer.
void TTEXT_setup_Form::ADD_TEXT_BUTTONClick() { accept(); }

// Esc and closing the window go through the same restore as Cancel.
void TTEXT_setup_Form::reject() { QuenButton1Click(); }

// The controls and the editor's boxes are restored with Updating raised, so none of their handlers
// write. The layer is then given its recorded style and lines directly. If the layer is no longer
// in the design, nothing is written and nothing is redrawn. The dialog closes in every case.
void TTEXT_setup_Form::QuenButton1Click() {
    if (snapshot_ && snapshot_->layer) {
        const Snapshot& snap = *snapshot_;
        {
            UpdatingScope updating(editor_.state());
            ShowControls(snap.controls);
            fontsizeBox->setCurrentText(snap.sizeText);
            editor_.Memo1->setPlainText(snap.memoText);
            // The auto-size box takes the layer's own AutoSize flag as it was at opening.
            editor_.AutoSizeCheck->setChecked(snap.layerState.AutoSize);
        }
        bool present = false;
        {
            // The layer's own values go back exactly, whatever the controls
            // can express (a face not in the list, an emptied text box, the
            // auto-size ratios of the video it was made on).
            std::lock_guard lock(editor_.design().Mutex);
            for (auto& layer : editor_.design().LayerList) {
                if (layer.get() != snap.layer) continue;
                // The static cast relies on the snapshot's layer having been found as a TTextLayer
                // when it was recorded.
                auto* text = static_cast<TTextLayer*>(layer.get());
                CopyStyleFields(snap.layerState, text->State);
                text->Lines = snap.layerLines;
                present = true;
            }
        }
        if (present) {
            editor_.layer_list->RefreshLabels();
            editor_.RefreshCanvas();
        }
    }
    QDialog::reject();
}

}  // namespace corvane
