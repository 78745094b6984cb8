/*
 * Runs the shape editor window on top of the shared TEditorWindow. The panel of kind radio buttons
 * and options describes the next shape and edits the selected one through EditShape; every write
 * to design_.LayerList is made while holding design_.Mutex, and the widgets are updated after the
 * lock is released. "Add" starts point-by-point placing: creating_, placing_ and placingShape_
 * track it, an application-wide event filter catches Esc, and grab_ holds the pointer on the
 * canvas. FinishPlacing ends it on a right click, Esc, loss of focus, hide or close. Outside
 * placing, a press on the canvas picks a shape, moves it or one of its points, or, on an empty
 * spot, draws a new shape by dragging.
 */
#include "editors/ui/shape_editor.h"

#include "editors/canvas_math.h"
#include "editors/ui/layer_list_view.h"
#include "editors/ui/panel_rows.h"
#include "editors/ui/text_style_dialog.h"
#include "layers/colors.h"
#include "layers/sign_layer.h"
#include "widgets/picture_button.h"
#include "widgets/skin.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QPainter>
#include <QRadioButton>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>

#include <cmath>
#include <mutex>

namespace corvane {

namespace {

const EditorNames kShapeNames{"ADD_SIGN_FORM", "Shape", "SIGN_DISPLAY", "sign_x", "sign_y", false, false};

// The hint is shown once in a program run, whichever window instance it is.
bool g_hintShown = false;

// Only the low 24 bits of the RGB value are kept; QColor::fromRgb makes the colour opaque.
QColor ToQColor(TColor c) { return QColor::fromRgb(ColorToRgb(c) & 0xFFFFFFu); }

constexpr TColor kPanelRed = 0x0000FF;     // 0x00BBGGRR
constexpr TColor kPanelYellow = 0x00FFFF;

}  // namespace

// Test hooks for the once-per-run hint flag.
void TADD_SIGN_FORM::ResetHintForTests() { g_hintShown = false; }
bool TADD_SIGN_FORM::HintShown() { return g_hintShown; }

TADD_SIGN_FORM::TADD_SIGN_FORM(EditorContext context, QWidget* parent)
    : TEditorWindow(kShapeNames, kSignLayer, context, parent) {
    // A callback that can be replaced; a cancelled dialog returns an invalid colour, which becomes
    // nullopt, so nothing is changed.
    PickColor = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    // The widgets must exist before ConnectPanel wires them. KindRadioClick(kShapeLine) then sets
    // the enabled groups to match line_radio, which BuildPanel checked before any signal was
    // connected.
    BuildPanel();
    ConnectPanel();
    KindRadioClick(kShapeLine);
    FinishLayout();
}

// The filter and the grab are dropped here too, in case the window is destroyed while a shape is
// still being placed.
TADD_SIGN_FORM::~TADD_SIGN_FORM() {
    qApp->removeEventFilter(this);
    grab_.Release();
}

void TADD_SIGN_FORM::BuildPanel() {
    // The common knobs sit between y 148 and 216; the kind groups go above
    // and below them.
    // Arrow sizes and the line width are number boxes of 1 .. 1000.
    BuildPanelRows(this, {
        {&line_radio, "line_radio", QRect(496, 58, 0, 0), QStringLiteral("Line segment"), {}},
        {&line_arrow, "line_arrow", QRect(516, 80, 0, 0), QStringLiteral("Arrow"), QStringLiteral("Line arrow")},
        {&line_arrow_size, "line_arrow_size", QRect(600, 79, 60, 21), {}, QStringLiteral("Line arrow size"), 1, 1000,
         8},
        {&line_close, "line_close", QRect(516, 102, 0, 0), QStringLiteral("Close"), {}},
        {&line_fill, "line_fill", QRect(580, 102, 0, 0), QStringLiteral("Fill"), QStringLiteral("Line fill")},
    });
    // Signals are not connected yet, so checking the radio here runs no handler.
    line_radio->setChecked(true);
    line_color = new TColorSwatch(this, "line_color", QRect(640, 102, 22, 18), QStringLiteral("Line fill color"),
                                  kPanelYellow);
    BuildPanelRows(this, {
        {&BZ_RADIO, "BZ_RADIO", QRect(496, 124, 0, 0), QStringLiteral("Curve"), {}},
        {&curve_arrow, "curve_arrow", QRect(580, 124, 0, 0), QStringLiteral("Arrow"), QStringLiteral("Curve arrow")},
        {&curve_arrow_size, "curve_arrow_size", QRect(650, 123, 60, 21), {}, QStringLiteral("Curve arrow size"), 1,
         1000, 8},
        {&R_RADIO, "R_RADIO", QRect(496, 232, 0, 0), QStringLiteral("Rectangle"), {}},
        {&R_FILL, "R_FILL", QRect(600, 232, 0, 0), QStringLiteral("Fill"), QStringLiteral("Rectangle fill")},
    });
    R_FILLCOLOR = new TColorSwatch(this, "R_FILLCOLOR", QRect(660, 232, 22, 18), QStringLiteral("Rectangle fill color"),
                                   kPanelYellow);
    BuildPanelRows(this, {
        {&CIR_RADIO, "CIR_RADIO", QRect(496, 258, 0, 0), QStringLiteral("Circle"), {}},
        {&CIR_FILL, "CIR_FILL", QRect(600, 258, 0, 0), QStringLiteral("Fill"), QStringLiteral("Circle fill")},
    });
    CIR_FILLCOLOR = new TColorSwatch(this, "CIR_FILLCOLOR", QRect(660, 258, 22, 18),
                                     QStringLiteral("Circle fill color"), kPanelYellow);

    AddCaption(QRect(497, 300, 60, 20), QStringLiteral("Color:"));
    DRAW_COLOR = new TColorSwatch(this, "DRAW_COLOR", QRect(560, 301, 22, 18), QStringLiteral("Pen color"), kPanelRed);
    AddCaption(QRect(610, 300, 50, 20), QStringLiteral("Width:"));
    BuildPanelRows(this, {
        {&LINE_WIDTH, "LINE_WIDTH", QRect(664, 300, 60, 21), {}, QStringLiteral("Line width"), 1, 1000, 2},
    });

    for (TColorSwatch* s : {line_color, R_FILLCOLOR, CIR_FILLCOLOR, DRAW_COLOR}) s->setColor(s->color());

    // Makes a number box that is never shown and holds a position. The wide range and six decimals
    // let any fractional position on the frame fit without clamping.
    auto hidden = [this](const char* name, const QString& a11y, double value) {
        auto* b = new QDoubleSpinBox(this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(a11y);
        b->setToolTip(a11y);
        b->setRange(-1000000, 1000000);
        b->setDecimals(6);
        b->setValue(value);
        b->hide();
        return b;
    };
    sign_x = hidden("sign_x", QStringLiteral("Position X"), 10);
    sign_y = hidden("sign_y", QStringLiteral("Position Y"), 50);

    ADD_Sign_BUTTON = new TQuenButton(this, "ADD_Sign_BUTTON", QRect(647, 409, 80, 26), QStringLiteral("Add"),
                                      skin::Glyph::Plus, skin::Tone::Dialog, QStringLiteral("Add"));
    // How the two ways of making a shape divide the kinds.
    drawHint = new QLabel(QStringLiteral("Drag on the picture to draw a line, rectangle or circle (Shift: square, "
                                         "circle). An arrow or a curve: 'Add', click each point, right-click to end."),
                          this);
    drawHint->setObjectName(QStringLiteral("drawHint"));
    drawHint->setWordWrap(true);
    drawHint->setGeometry(497, 326, 240, 74);
    {
        QFont f = drawHint->font();
        f.setPixelSize(11);
        drawHint->setFont(f);
        QPalette pal = drawHint->palette();
        pal.setColor(QPalette::WindowText, skin::palette::kText);
        drawHint->setPalette(pal);
    }
    drawHint->setAccessibleName(drawHint->text());
    okButton = new TQuenButton(this, "okButton", QRect(812, 561, 76, 22), QStringLiteral("Ok"), skin::Glyph::None,
                               skin::Tone::Dialog, QStringLiteral("Ok"));
}

void TADD_SIGN_FORM::ConnectPanel() {
    // RunHandler wraps the handlers that can open a dialog or change the layer list.
    connect(ADD_Sign_BUTTON, &TQuenButton::clicked, this,
            [this] { RunHandler(this, [&] { ADD_Sign_BUTTONClick(); }); });
    connect(okButton, &TQuenButton::clicked, this, [this] { close(); });
    const std::pair<QRadioButton*, int32_t> radios[] = {
        {line_radio, kShapeLine}, {BZ_RADIO, kShapeCurve}, {R_RADIO, kShapeRectangle}, {CIR_RADIO, kShapeEllipse}};
    // toggled fires for the radio that turns off as well, so only the one turning on calls
    // KindRadioClick. The init capture copies the structured binding, which a C++17 lambda cannot
    // capture directly.
    for (auto [radio, kind] : radios)
        connect(radio, &QRadioButton::toggled, this, [this, kind = kind](bool on) {
            if (on) KindRadioClick(kind);
        });
    connect(line_arrow, &QCheckBox::toggled, this, [this](bool on) { RunHandler(this, [&] { line_arrowClick(on); }); });
    connect(line_close, &QCheckBox::toggled, this, [this](bool on) { RunHandler(this, [&] { line_closeClick(on); }); });
    // The three fill boxes write the same Filled field, and both arrow size boxes write ArrowSize,
    // on whichever shape is selected.
    connect(line_fill, &QCheckBox::toggled, this,
            [this](bool on) { EditShape([on](TSignLayer& s) { s.State.Filled = on; }); });
    connect(curve_arrow, &QCheckBox::toggled, this,
            [this](bool on) { EditShape([on](TSignLayer& s) { s.State.Arrow = on; }); });
    connect(R_FILL, &QCheckBox::toggled, this,
            [this](bool on) { EditShape([on](TSignLayer& s) { s.State.Filled = on; }); });
    connect(CIR_FILL, &QCheckBox::toggled, this,
            [this](bool on) { EditShape([on](TSignLayer& s) { s.State.Filled = on; }); });
    for (QSpinBox* size : {line_arrow_size, curve_arrow_size})
        connect(size, &QSpinBox::valueChanged, this,
                [this](int v) { EditShape([v](TSignLayer& s) { s.State.ArrowSize = v; }); });
    connect(LINE_WIDTH, &QSpinBox::valueChanged, this,
            [this](int v) { EditShape([v](TSignLayer& s) { s.State.LineWidth = v; }); });
    connect(DRAW_COLOR, &QPushButton::clicked, this,
            [this] { RunHandler(this, [&] { PickSwatch(DRAW_COLOR, true); }); });
    for (TColorSwatch* fill : {line_color, R_FILLCOLOR, CIR_FILLCOLOR})
        connect(fill, &QPushButton::clicked, this,
                [this, fill] { RunHandler(this, [&] { PickSwatch(fill, false); }); });
    // Both position boxes run the same handler, which writes X and Y together.
    connect(sign_x, &QDoubleSpinBox::valueChanged, this, [this] { sign_xChange(); });
    connect(sign_y, &QDoubleSpinBox::valueChanged, this, [this] { sign_xChange(); });
}

// Takes a snapshot of the panel as plain values; ShapeKindFromPanel, NewShapeState and DrawsByDrag
// work from it.
ShapePanel TADD_SIGN_FORM::Panel() const {
    ShapePanel p;
    p.lineRadio = line_radio->isChecked();
    p.curveRadio = BZ_RADIO->isChecked();
    p.rectRadio = R_RADIO->isChecked();
    p.circleRadio = CIR_RADIO->isChecked();
    p.Color = DRAW_COLOR->color();
    p.LineWidth = LINE_WIDTH->value();
    p.lineArrow = line_arrow->isChecked();
    p.lineArrowSize = line_arrow_size->value();
    p.lineClose = line_close->isChecked();
    p.lineFill = line_fill->isChecked();
    p.lineColor = line_color->color();
    p.curveArrow = curve_arrow->isChecked();
    p.curveArrowSize = curve_arrow_size->value();
    p.rectFill = R_FILL->isChecked();
    p.rectFillColor = R_FILLCOLOR->color();
    p.circleFill = CIR_FILL->isChecked();
    p.circleFillColor = CIR_FILLCOLOR->color();
    return p;
}

// ---- panel ---------------------------------------------------------------------

void TADD_SIGN_FORM::KindRadioClick(int32_t kind) {
    // Only the group of the chosen kind is enabled; the other groups are disabled but keep their
    // values.
    const ShapeOptionGroups g = EnabledOptionGroups(kind);
    for (QWidget* w : std::initializer_list<QWidget*>{line_arrow, line_arrow_size, line_close, line_fill, line_color})
        w->setEnabled(g.line);
    curve_arrow->setEnabled(g.curve);
    curve_arrow_size->setEnabled(g.curve);
    R_FILL->setEnabled(g.rectangle);
    R_FILLCOLOR->setEnabled(g.rectangle);
    CIR_FILL->setEnabled(g.ellipse);
    CIR_FILLCOLOR->setEnabled(g.ellipse);
    // Within the line group, the boxes' exclusion decides what is usable.
    if (g.line) ApplyLineExclusion(LineState());
}

// Runs the exclusion rules for each box that is checked, arrow first and then close, so the enable
// flags match the current checks.
LineOptionState TADD_SIGN_FORM::LineState() const {
    LineOptionState s;
    s.arrow = line_arrow->isChecked();
    s.close = line_close->isChecked();
    if (s.arrow) s = LineArrowClicked(s, true);
    if (s.close) s = LineCloseClicked(s, true);
    return s;
}

void TADD_SIGN_FORM::ApplyLineExclusion(const LineOptionState& s) {
    // With another kind chosen, the whole line group stays disabled as KindRadioClick left it.
    if (!line_radio->isChecked()) return;
    line_arrow_size->setEnabled(s.arrowSizeEnabled);
    line_fill->setEnabled(s.fillEnabled);
    line_color->setEnabled(s.colorEnabled);
}

void TADD_SIGN_FORM::line_arrowClick(bool checked) {
    // The rules may uncheck close; the exclusion is applied before Arrow is written to the
    // selected shape.
    LineOptionState s = LineArrowClicked(LineState(), checked);
    // Unchecking "close" runs its own handler, which writes Closed.
    if (line_close->isChecked() != s.close) line_close->setChecked(s.close);
    ApplyLineExclusion(s);
    EditShape([checked](TSignLayer& shape) { shape.State.Arrow = checked; });
}

void TADD_SIGN_FORM::line_closeClick(bool checked) {
    LineOptionState s = LineCloseClicked(LineState(), checked);
    // The mirror of line_arrowClick: checking close may uncheck the arrow box, whose own handler
    // then writes Arrow.
    if (line_arrow->isChecked() != s.arrow) line_arrow->setChecked(s.arrow);
    ApplyLineExclusion(s);
    EditShape([checked](TSignLayer& shape) { shape.State.Closed = checked; });
}

template <class F>
void TADD_SIGN_FORM::EditShape(F&& write) {
    // Writes are skipped while state_.Updating is set, as inside the UpdatingScope blocks below,
    // so filling the controls does not write the values back into the shape.
    if (state_.Updating) return;
    {
        std::lock_guard lock(design_.Mutex);
        TSignLayer* shape = SelectedShape();
        // With no shape selected nothing is written, and the canvas is not refreshed.
        if (!shape) return;
        write(*shape);
    }
    RefreshCanvas();
}

void TADD_SIGN_FORM::PickSwatch(TColorSwatch* swatch, bool pen) {
    if (state_.Updating) return;
    // With no PickColor set, or when the dialog is cancelled, the swatch and the shape are left as
    // they were.
    const auto picked = PickColor ? PickColor(ToQColor(swatch->color())) : std::nullopt;
    if (!picked) return;
    const TColor color = ColorFromRgb(picked->rgb() & 0xFFFFFFu);
    // The swatch takes the colour even when no shape is selected, so the next new shape uses it.
    // `pen` chooses the outline colour or the fill colour.
    swatch->setColor(color);
    EditShape([pen, color](TSignLayer& s) { (pen ? s.State.Color : s.State.FillColor) = color; });
}

void TADD_SIGN_FORM::sign_xChange() {
    if (state_.Updating) return;
    {
        std::lock_guard lock(design_.Mutex);
        // Unlike EditShape, this goes by OwnLayer rather than the list's selected row.
        auto* shape = dynamic_cast<TSignLayer*>(OwnLayer());
        if (!shape) return;
        shape->State.PosX = sign_x->value();
        shape->State.PosY = sign_y->value();
    }
    RefreshCanvas();
}

// The caller must hold design_.Mutex. It returns null when no row is selected, when the row is out
// of range, or when the row's layer is not a shape.
TSignLayer* TADD_SIGN_FORM::SelectedShape() const {
    const int row = layer_list->currentRow();
    if (row < 0 || row >= static_cast<int>(design_.LayerList.size())) return nullptr;
    return dynamic_cast<TSignLayer*>(design_.LayerList[static_cast<size_t>(row)].get());
}

// placingShape_ may point to a layer that has already been deleted, so it is only compared against
// the live list, never dereferenced, before being returned.
TSignLayer* TADD_SIGN_FORM::PlacingShape() const {
    if (!placingShape_) return nullptr;
    for (const auto& layer : design_.LayerList)
        if (layer.get() == placingShape_) return static_cast<TSignLayer*>(layer.get());
    return nullptr;
}

// The caller must hold design_.Mutex. Every shape loses its handles and its selected point.
void TADD_SIGN_FORM::HideAllHandles() {
    for (const auto& layer : design_.LayerList)
        if (auto* s = dynamic_cast<TSignLayer*>(layer.get())) {
            s->ShowHandles = false;
            s->SelectedPoint = -1;
        }
}

void TADD_SIGN_FORM::ShowLayer(TLayer& layer) {
    TSignLayer* shape;
    TMySign_LAYER s;
    int32_t kind;
    {
        // The state is copied while holding the lock and shown after releasing it, because setting
        // the controls fires handlers that take the lock themselves.
        std::lock_guard lock(design_.Mutex);
        shape = dynamic_cast<TSignLayer*>(&layer);
        if (!shape) return;
        // A shape still being placed keeps its handle state; any other shape becomes the only one
        // with handles.
        if (!shape->Creating) {
            HideAllHandles();
            shape->ShowHandles = true;
            shape->SelectedPoint = -1;
        }
        s = shape->State;
        kind = shape->ShapeKind;
    }
    sign_x->setValue(s.PosX);
    sign_y->setValue(s.PosY);
    ShowCommonValues(s.PosX, s.PosY, s.Opacity, s.BaseAngle, s.Angle);
    DRAW_COLOR->setColor(s.Color);
    LINE_WIDTH->setValue(s.LineWidth);
    QRadioButton* radio = kind == kShapeCurve ? BZ_RADIO : kind == kShapeRectangle ? R_RADIO
                        : kind == kShapeEllipse ? CIR_RADIO : line_radio;
    // When the radio is already checked, no toggled signal fires; that is why KindRadioClick is
    // also called at the end.
    radio->setChecked(true);
    switch (kind) {
        case kShapeLine:
            line_arrow->setChecked(s.Arrow);
            line_arrow_size->setValue(s.ArrowSize);
            line_close->setChecked(s.Closed);
            line_fill->setChecked(s.Filled);
            line_color->setColor(s.FillColor);
            break;
        case kShapeCurve:
            curve_arrow->setChecked(s.Arrow);
            curve_arrow_size->setValue(s.ArrowSize);
            break;
        case kShapeRectangle:
            R_FILL->setChecked(s.Filled);
            R_FILLCOLOR->setColor(s.FillColor);
            break;
        case kShapeEllipse:
            CIR_FILL->setChecked(s.Filled);
            CIR_FILLCOLOR->setColor(s.FillColor);
            break;
        default: break;
    }
    KindRadioClick(kind);
}

// ---- adding and placing --------------------------------------------------------------

void TADD_SIGN_FORM::ADD_Sign_BUTTONClick() {
    // One shape is placed at a time.
    if (creating_) FinishPlacing();
    // The new shape's kind and state come from the panel as it is now.
    const ShapePanel panel = Panel();
    const int32_t kind = ShapeKindFromPanel(panel);
    auto layer = std::make_unique<TSignLayer>(kind);
    layer->State = NewShapeState(kind, panel);
    layer->Creating = true;
    // The raw pointer is taken before the unique_ptr is moved into the design; it is later found
    // again only through PlacingShape.
    placingShape_ = layer.get();
    InsertNewLayer(std::move(layer), [this] { HideAllHandles(); });
    // placing_ stays false until the first left click, so moves before then only show the hint.
    creating_ = true;
    placing_ = false;
    // Esc ends placing whichever control of the window has the focus.
    qApp->installEventFilter(this);
    // The pointer is held on the canvas until FinishPlacing or the last point releases it.
    grab_.Confine(display);
    SetMode(Mode::Cross);
    RefreshCanvas();
}

void TADD_SIGN_FORM::FinishPlacing() {
    // A no-op when nothing is being placed, so close, hide, focus loss, Esc and a right click can
    // all call it safely.
    if (!creating_) return;
    creating_ = false;
    placing_ = false;
    qApp->removeEventFilter(this);
    if (isVisible()) display->setFocus();
    grab_.Release();
    SetMode(Mode::Default);
    bool kept = false;
    bool removed = false;
    int remaining = 0;
    std::optional<QPointF> position;
    {
        std::lock_guard lock(design_.Mutex);
        TSignLayer* shape = PlacingShape();
        placingShape_ = nullptr;
        if (shape) {
            // EndShapePlacing decides from the frame size whether the shape is kept and where it
            // ends up.
            const PlacingEnd end = EndShapePlacing(*shape, state_.FrameBitmap.size());
            kept = end.keep;
            position = end.position;
            if (!kept) {
                for (size_t i = 0; i < design_.LayerList.size(); ++i)
                    if (design_.LayerList[i].get() == shape) {
                        // A shape that is not kept is removed, and the top layer becomes current,
                        // or -1 when the design is empty.
                        design_.DeleteLayer(static_cast<int>(i));
                        break;
                    }
                removed = true;
                remaining = static_cast<int>(design_.LayerList.size());
                design_.CurrentLayer = remaining > 0 ? 0 : -1;
            }
        }
    }
    // The list is resynced after the lock is released, because SyncLayerList and ShowSelectedRow
    // read the design themselves.
    if (removed) {
        SyncLayerList();
        if (remaining > 0 && isVisible()) {
            layer_list->setFocus();
            layer_list->setCurrentRow(0);
        }
        ShowSelectedRow();
    } else if (kept && position) {
        // UpdatingScope stops the position boxes' handler from writing the same position back into
        // the shape.
        UpdatingScope updating(state_);
        sign_x->setValue(position->x());
        sign_y->setValue(position->y());
    }
    RefreshCanvas();
}

std::optional<QPoint> TADD_SIGN_FORM::FramePoint(QPoint view) const {
    const auto p = ViewToFrame(CanvasFit(), view);
    if (!p) return std::nullopt;
    // Where the window system does not hold the pointer in the canvas, a
    // placed point is held on the frame instead.
    return creating_ ? ClampToFrame(*p, state_.FrameBitmap.size()) : *p;
}

void TADD_SIGN_FORM::SetMode(Mode mode) {
    mode_ = mode;
    switch (mode) {
        case Mode::Cross: display->setCursor(Qt::CrossCursor); break;
        case Mode::Move: display->setCursor(Qt::SizeAllCursor); break;
        case Mode::Point: display->setCursor(Qt::SizeHorCursor); break;
        case Mode::Default: display->setCursor(Qt::ArrowCursor); break;
    }
}

void TADD_SIGN_FORM::ShowHintOnce() {
    // The hint shows only once per run, while a row is selected, and only when the top layer is a
    // shape and the window's own shape has exactly one point, which is the state right after the
    // first click of a placement.
    if (g_hintShown || layer_list->currentRow() < 0) return;
    {
        std::lock_guard lock(design_.Mutex);
        if (design_.LayerList.empty()) return;
        auto* top = dynamic_cast<TSignLayer*>(design_.LayerList.front().get());
        auto* current = dynamic_cast<TSignLayer*>(OwnLayer());
        if (!top || !current || current->State.Points.size() != 1) return;
    }
    // The flag is set before the scale check, so a window with no fit still uses up the hint.
    g_hintShown = true;
    // Drawn over the canvas picture only: the next refresh takes it away.
    const ViewFit fit = CanvasFit();
    if (fit.scale <= 0) return;
    QImage shown = state_.FrameBitmap.copy();
    QPainter p(&shown);
    // The inverse of the canvas fit, so the text lands at fixed view pixels at any zoom. For
    // example, with scale 0.5 and target left 20, view x 100 maps to frame x (100 - 20) / 0.5 =
    // 160, and the font is scaled up to match.
    p.translate(-fit.target.left() / fit.scale, -fit.target.top() / fit.scale);
    p.scale(1 / fit.scale, 1 / fit.scale);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    font.setBold(true);
    p.setFont(font);
    const QString first = QStringLiteral("1: Left click to start creating a shape.");
    const QString second = QStringLiteral("2: Right click to finish.");
    p.setPen(Qt::black);
    // The black copy, one pixel down and right, is a shadow under the white text.
    p.drawText(QPoint(101, 161 + 12), first);
    p.drawText(QPoint(101, 181 + 12), second);
    p.setPen(Qt::white);
    p.drawText(QPoint(100, 160 + 12), first);
    p.drawText(QPoint(100, 180 + 12), second);
    p.end();
    display->setFrame(shown);
}

// ---- canvas ------------------------------------------------------------------------

void TADD_SIGN_FORM::CanvasMouseDown(QPoint view, Qt::MouseButton button) {
    const auto p = FramePoint(view);
    // Presses outside the frame are ignored.
    if (!p) return;
    if (creating_) {
        // A right click ends the placement, and FinishPlacing decides whether the shape is kept.
        if (button == Qt::RightButton) return FinishPlacing();
        if (button != Qt::LeftButton) return;
        bool finished = false;
        {
            std::lock_guard lock(design_.Mutex);
            TSignLayer* shape = PlacingShape();
            // When the placed shape has gone from the design, the placement is treated as
            // finished.
            if (shape) finished = PlaceShapePoint(*shape, *p);
            else finished = true;
        }
        // After the first point, moves drag the shape's free end.
        placing_ = true;
        if (finished) {
            // The same teardown as FinishPlacing, but the finished shape is kept as it is, without
            // EndShapePlacing.
            creating_ = false;
            placing_ = false;
            qApp->removeEventFilter(this);
            placingShape_ = nullptr;
            grab_.Release();
            SetMode(Mode::Default);
            RefreshCanvas();
        }
        return;
    }
    state_.MouseIsDown = true;
    state_.LastMouseX = p->x();
    state_.LastMouseY = p->y();
    if (mode_ == Mode::Point && button == Qt::LeftButton) {
        {
            std::lock_guard lock(design_.Mutex);
            auto* shape = dynamic_cast<TSignLayer*>(OwnLayer());
            // A turned shape's points cannot be dragged.
            if (shape && shape->ShowHandles && shape->State.Angle == 0)
                shape->SelectedPoint = HandleAt(shape->State.Points, *p, PressHandleHalf(state_.FrameBitmap.width()));
        }
        RefreshCanvas();
        return;
    }
    int picked;
    {
        std::lock_guard lock(design_.Mutex);
        HideAllHandles();
        // Handles are hidden before the pick, so only the picked shape, if any, shows them.
        picked = PickShape(design_, *p, FreezeOthers());
        // Pressing an empty spot with a drag-drawn kind chosen records the press, in view and in
        // frame coordinates, as the start of a drawing drag.
        if (picked < 0 && button == Qt::LeftButton && DrawsByDrag(Panel()))
            drawFrom_.emplace(view, ClampToFrame(*p, state_.FrameBitmap.size()));
        if (picked >= 0) {
            static_cast<TSignLayer*>(design_.LayerList[static_cast<size_t>(picked)].get())->ShowHandles = true;
            design_.CurrentLayer = picked;
        }
    }
    if (picked >= 0) {
        // The list is updated after the lock is released.
        layer_list->setCurrentRow(picked);
        ShowSelectedRow();
    }
    RefreshCanvas();
}

void TADD_SIGN_FORM::CanvasMouseMove(QPoint view, Qt::KeyboardModifiers mods) {
    const auto p = FramePoint(view);
    if (!p) return;
    if (creating_) {
        // Before the first point, a move only tries to show the hint.
        if (!placing_) {
            ShowHintOnce();
            return;
        }
        {
            std::lock_guard lock(design_.Mutex);
            if (TSignLayer* shape = PlacingShape()) MoveShapeEnd(*shape, *p);
        }
        RefreshCanvas();
        return;
    }
    // With no button down, the cursor shows what a press would do; a handle under the pointer
    // takes priority over moving the shape.
    if (!state_.MouseIsDown) {
        Mode mode;
        {
            std::lock_guard lock(design_.Mutex);
            mode = PickShape(design_, *p, FreezeOthers()) >= 0 ? Mode::Move : Mode::Default;
            auto* shape = dynamic_cast<TSignLayer*>(OwnLayer());
            if (shape && shape->ShowHandles && HandleAt(shape->State.Points, *p, kHoverHandleHalf) >= 0)
                mode = Mode::Point;
        }
        SetMode(mode);
        return;
    }
    if (drawFrom_) return DrawByDrag(view, *p, mods.testFlag(Qt::ShiftModifier));
    if (mode_ != Mode::Move && mode_ != Mode::Point) return;
    const QPoint last(state_.LastMouseX, state_.LastMouseY);
    // The step from the last point; Shift and axisOrigin_ feed DragStep's axis lock, which is
    // reset when the button is released.
    const QPoint d = DragStep(*p, last, mods.testFlag(Qt::ShiftModifier), axisOrigin_);
    std::optional<QPointF> position;
    {
        std::lock_guard lock(design_.Mutex);
        auto* shape = dynamic_cast<TSignLayer*>(OwnLayer());
        if (!shape || !shape->ShowHandles) return;
        if (mode_ == Mode::Move) {
            // The pointer's own path, and the snap added to it on each move.
            if (!shapeDrag_) shapeDrag_ = ShapeDrag{LayerFrameRect(*shape), {}, {}};
            shapeDrag_->raw += d;
            QPoint want = shapeDrag_->raw;
            if (shapeDrag_->bounds) {
                const QPointF snap = SnapDragged(shapeDrag_->bounds->translated(want), shape, mods);
                want += QPoint(static_cast<int>(std::lround(snap.x())), static_cast<int>(std::lround(snap.y())));
            }
            MoveShape(*shape, state_.FrameBitmap.size(), want - shapeDrag_->applied);
            shapeDrag_->applied = want;
            position = QPointF(shape->State.PosX, shape->State.PosY);
        } else if (shape->State.Angle == 0) {
            MoveShapePoint(*shape, d);
        }
    }
    if (position) {
        UpdatingScope updating(state_);
        sign_x->setValue(position->x());
        sign_y->setValue(position->y());
    }
    // The last point advances only after a drag step; the early returns above leave it unchanged.
    state_.LastMouseX = p->x();
    state_.LastMouseY = p->y();
    RefreshCanvas();
}

void TADD_SIGN_FORM::DrawByDrag(QPoint view, QPoint p, bool shift) {
    const auto [pressView, from] = *drawFrom_;
    if (!drawnShape_) {
        const QPoint d = view - pressView;
        // No shape is created until the pointer has moved kDrawDragThreshold or more on either
        // axis from the press, so a plain click draws nothing.
        if (std::abs(d.x()) < kDrawDragThreshold && std::abs(d.y()) < kDrawDragThreshold) return;
        const ShapePanel panel = Panel();
        const int32_t kind = ShapeKindFromPanel(panel);
        auto layer = std::make_unique<TSignLayer>(kind);
        layer->State = NewShapeState(kind, panel);
        drawnShape_ = layer.get();
        InsertNewLayer(std::move(layer), [this] { HideAllHandles(); });
    }
    std::optional<QPointF> position;
    {
        std::lock_guard lock(design_.Mutex);
        TSignLayer* shape = nullptr;
        // The drawn shape is found again by pointer, because the layer list may have changed since
        // it was inserted.
        for (const auto& layer : design_.LayerList)
            if (layer.get() == drawnShape_) shape = static_cast<TSignLayer*>(layer.get());
        if (!shape) return;
        // The pointer may leave the canvas during the drag; the shape stays on the frame.
        const QSize frame = state_.FrameBitmap.size();
        // DrawnShapeEnd applies Shift, and the end is held on the frame.
        const QPoint to = ClampToFrame(DrawnShapeEnd(shape->ShapeKind, from, p, shift), frame);
        position = DrawShapeByDrag(*shape, from, to, frame).position;
        shape->ShowHandles = true;
    }
    if (position) {
        UpdatingScope updating(state_);
        sign_x->setValue(position->x());
        sign_y->setValue(position->y());
    }
    RefreshCanvas();
}

void TADD_SIGN_FORM::CanvasMouseUp() {
    // Clears all drag state, so the next press starts a new pick, drag or drawing.
    state_.MouseIsDown = false;
    axisOrigin_.reset();
    drawFrom_.reset();
    drawnShape_ = nullptr;
    shapeDrag_.reset();
    ClearGuides();
}

// ---- leaving -------------------------------------------------------------------------

void TADD_SIGN_FORM::closeEvent(QCloseEvent* event) {
    // Placing ends first; then handles are hidden so the design does not keep showing them after
    // the window closes.
    FinishPlacing();
    {
        std::lock_guard lock(design_.Mutex);
        HideAllHandles();
    }
    TEditorWindow::closeEvent(event);
}

void TADD_SIGN_FORM::hideEvent(QHideEvent* event) {
    FinishPlacing();
    TEditorWindow::hideEvent(event);
}

bool TADD_SIGN_FORM::eventFilter(QObject* watched, QEvent* event) {
    // Only Esc during placing, and only for this window or its children, is caught; other windows'
    // keys pass through unchanged.
    if (creating_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w == this || isAncestorOf(w)) {
            RunHandler(this, [&] { FinishPlacing(); });
            // Returning true consumes the key, so the focused control never sees it.
            return true;
        }
    }
    return TEditorWindow::eventFilter(watched, event);
}

void TADD_SIGN_FORM::changeEvent(QEvent* event) {
    // A shape being placed is finished when the window loses focus, so that
    // the pointer is never left held by a window the user has left.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && creating_) FinishPlacing();
    TEditorWindow::changeEvent(event);
}

}  // namespace corvane
