/*
 * Implements the image-watermark editor window and its 120-pixel preview box. The constructor
 * builds the panel, wires each control to a handler and loads the picture saved under the setup
 * key "logo". Pictures come from the gallery dialog through the Browse button or a double-click on
 * the preview, and the chosen picture is applied to the selected layer. Handlers edit the selected
 * image layer only while holding design_.Mutex, then redraw outside the lock. ShowLayer,
 * ShowKeyValues and ShowScales go the other way: they copy a layer's values out under the lock and
 * set the widgets afterwards.
 */
#include "editors/ui/image_editor.h"

#include "editors/image_editor_logic.h"
#include "editors/image_editor_pictures.h"
#include "editors/key_access.h"
#include "editors/ui/gallery.h"
#include "editors/ui/layer_list_view.h"
#include "editors/ui/panel_rows.h"
#include "layers/image_layer.h"
#include "layers/picture_file.h"
#include "platform/ini_settings.h"
#include "widgets/picture_button.h"
#include "widgets/skin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <mutex>

namespace corvane {

namespace {

const EditorNames kImageNames{"ADD_IMAGE_FORM", "Image Watermark", "IMAGE_DISPLAY", "IMAGE_x", "IMAGE_y", true, true};
// Side of the preview square, used both for the widget's size and for fitting the picture inside
// it.
constexpr int kPreviewBox = 120;

// Value labels start at "100", the same text showEvent restores when it puts the size knobs at
// rest.
QLabel* MakeValueLabel(QWidget* parent, const char* name, QRect where) {
    auto* l = new QLabel(QStringLiteral("100"), parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(where);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, skin::palette::kText);
    l->setPalette(pal);
    return l;
}

// The padlock of the size lock, drawn open or shut.
QIcon PadlockIcon() {
    // Two pixmaps go into one icon: Off holds the open padlock and On the shut one, so the
    // checkable SIZE_LOCK shows the shut padlock while checked.
    QIcon icon;
    for (bool shut : {false, true}) {
        QImage img(15, 16, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(70, 70, 70), 2));
        p.setBrush(Qt::NoBrush);
        // The open shackle's arc sits 3 pixels higher, lifted off the body.
        p.drawArc(QRectF(3.5, shut ? 1.5 : -1.5, 8, 10), 0, 180 * 16);
        if (shut) {
            // Only the shut padlock gets a left leg, so the open shackle hangs free on that side.
            p.drawLine(QPointF(3.5, 6.5), QPointF(3.5, 8));
        }
        // The right leg starts at 3.5 when open and 6.5 when shut, reaching the body in both
        // cases.
        p.drawLine(QPointF(11.5, shut ? 6.5 : 3.5), QPointF(11.5, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(shut ? QColor(200, 150, 30) : QColor(150, 150, 150));
        p.drawRoundedRect(QRectF(1.5, 7.5, 12, 8), 1.5, 1.5);
        p.end();
        icon.addPixmap(QPixmap::fromImage(img), QIcon::Normal, shut ? QIcon::On : QIcon::Off);
    }
    return icon;
}

}  // namespace

// ---- the preview box -------------------------------------------------------------

TPicturePreview::TPicturePreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaintBox1"));
    setAccessibleName(QStringLiteral("Watermark picture"));
    resize(kPreviewBox, kPreviewBox);
}

void TPicturePreview::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

// Fits the picture's size into the 120-pixel square; a null picture gives an empty rect, which
// paintEvent uses to draw only the white background.
QRect TPicturePreview::pictureRect() const { return FitInSquare(picture_.size(), kPreviewBox); }

void TPicturePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QRect at = pictureRect();
    if (at.isEmpty()) return;
    // The stored picture keeps its full size and is resized smoothly to the fitted rect on every
    // paint.
    p.drawImage(at.topLeft(), SmoothResized(picture_, at.width(), at.height()));
}

void TPicturePreview::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only a left double-click counts; ConnectPanel routes it to the same gallery handler as the
    // Browse button.
    if (event->button() == Qt::LeftButton) emit doubleClicked();
}

// ---- the window ---------------------------------------------------------------------

TADD_IMAGE_FORM::TADD_IMAGE_FORM(EditorContext context, QWidget* parent)
    : TEditorWindow(kImageNames, kImageLayer, context, parent) {
    // ConnectPanel must follow BuildPanel, because it connects the widget pointers that BuildPanel
    // fills in.
    BuildPanel();
    ConnectPanel();
    FinishLayout();
    // The built-in badge stays in the preview unless the saved logo path is non-empty, exists and
    // loads.
    PaintBox1->setPicture(BuiltInBadge());
    ChosenWatermarkFile = shell_.Setup().ReadString(kSetupSection, QStringLiteral("logo"), QString());
    if (!ChosenWatermarkFile.isEmpty() && QFileInfo::exists(ChosenWatermarkFile)) LoadPicture(ChosenWatermarkFile);
    // The loop checkbox follows pictureIsAnimated_, which LoadPicture sets only when a picture
    // loads.
    KEEPLOOP->setEnabled(pictureIsAnimated_);
}

void TADD_IMAGE_FORM::BuildPanel() {
    PaintBox1 = new TPicturePreview(this);
    PaintBox1->move(497, 26);
    browseButton = new TQuenButton(this, "browseButton", QRect(625, 26, 88, 26), QStringLiteral("Browse"),
                                   skin::Glyph::None, skin::Tone::Dialog, QStringLiteral("Browse"));
    // BuildPanelRows fills KEEPLOOP through its address; looping starts checked.
    BuildPanelRows(this, {{&KEEPLOOP, "KEEPLOOP", QRect(625, 58, 0, 0), QStringLiteral("Keep looping."), {}}});
    KEEPLOOP->setChecked(true);

    AddCaption(QRect(625, 86, 50, 18), QStringLiteral("Resize"));
    AddCaption(QRect(625, 104, 18, 18), QStringLiteral("W:"));
    AddCaption(QRect(625, 126, 18, 18), QStringLiteral("H:"));
    widthLabel = MakeValueLabel(this, "widthLabel", QRect(641, 104, 28, 18));
    heightLabel = MakeValueLabel(this, "heightLabel", QRect(641, 126, 28, 18));
    WIDTH_JD = new TKnobSlider(this, "WIDTH_JD", QStringLiteral("Width"), kSizeTrack, 106, kEditorKnob);
    HEIGHT_JD = new TKnobSlider(this, "HEIGHT_JD", QStringLiteral("Height"), kSizeTrack, 128, kEditorKnob);
    // Both size knobs start at the rest position, as showEvent sets them again on each opening.
    WIDTH_JD->setValue(kSizeRestLeft);
    HEIGHT_JD->setValue(kSizeRestLeft);
    SIZE_LOCK = new QToolButton(this);
    SIZE_LOCK->setObjectName(QStringLiteral("SIZE_LOCK"));
    SIZE_LOCK->setGeometry(727, 114, 15, 16);
    SIZE_LOCK->setCheckable(true);
    // The lock starts shut, so a drag on one size knob moves both until the user opens it.
    SIZE_LOCK->setChecked(true);
    SIZE_LOCK->setAutoRaise(true);
    SIZE_LOCK->setIcon(PadlockIcon());
    SIZE_LOCK->setIconSize(QSize(15, 16));
    SIZE_LOCK->setAccessibleName(QStringLiteral("Lock size"));
    SIZE_LOCK->setToolTip(QStringLiteral("Lock size"));

    AddCaption(QRect(497, 250, 70, 18), QStringLiteral("Alignment"));
    alignButtons = BuildAlignmentGrid(this, QPoint(658, 250));
    BuildPanelRows(this, {
        {&AutoSizeCheck, "AutoSizeCheck", QRect(505, 383, 0, 0),
         QStringLiteral("Auto image size to adapt each videos."), {}},
        {&Effect_box, "Effect_box", QRect(743, 54, 146, 22),
         QStringLiteral("Normal|Linear Dodge|Linear Burn|Multiply|Screen|Lighten|Darken|Exclusion|Difference"),
         QStringLiteral("Blend mode")},
    });
    layer_list->setGeometry(744, 80, 144, 325);

    ADD_TEXT_BUTTON = new TQuenButton(this, "ADD_TEXT_BUTTON", QRect(647, 409, 80, 26), QStringLiteral("Add"),
                                      skin::Glyph::Plus, skin::Tone::Dialog, QStringLiteral("Add"));
    okButton = new TQuenButton(this, "okButton", QRect(812, 561, 76, 22), QStringLiteral("Ok"), skin::Glyph::None,
                               skin::Tone::Dialog, QStringLiteral("Ok"));
}

void TADD_IMAGE_FORM::ConnectPanel() {
    connect(browseButton, &TQuenButton::clicked, this, [this] { RunHandler(this, [&] { QuenButton10Click(); }); });
    connect(PaintBox1, &TPicturePreview::doubleClicked, this,
            [this] { RunHandler(this, [&] { QuenButton10Click(); }); });
    connect(ADD_TEXT_BUTTON, &TQuenButton::clicked, this,
            [this] { RunHandler(this, [&] { ADD_TEXT_BUTTONClick(); }); });
    connect(okButton, &TQuenButton::clicked, this, [this] { close(); });
    connect(KEEPLOOP, &QCheckBox::toggled, this, [this](bool on) { KEEPLOOPClick(on); });
    connect(AutoSizeCheck, &QCheckBox::toggled, this,
            [this](bool on) { RunHandler(this, [&] { AutoSizeCheckClick(on); }); });
    connect(Effect_box, &QComboBox::currentIndexChanged, this, [this](int i) { Effect_boxChange(i); });
    // The nine alignment buttons form a 3 x 3 grid in row order; AlignButtonClick turns i into a
    // column (i % 3) and a row (i / 3).
    for (int i = 0; i < 9; ++i)
        connect(alignButtons[static_cast<size_t>(i)], &TQuenButton::clicked, this,
                [this, i] { RunHandler(this, [&] { AlignButtonClick(i); }); });
    for (TKnobSlider* knob : {WIDTH_JD, HEIGHT_JD}) {
        // state_.MouseIsDown stays true from a knob's press to its release.
        connect(knob, &TKnobSlider::knobPressed, this, [this] { state_.MouseIsDown = true; });
        connect(knob, &TKnobSlider::knobReleased, this, [this] { state_.MouseIsDown = false; });
        // Capturing which knob this is lets one lambda serve both knobs.
        const bool width = knob == WIDTH_JD;
        connect(knob, &TKnobSlider::moveRequested, this,
                [this, width](int L) { RunHandler(this, [&] { SizeKnobMoved(width, L); }); });
    }
}

void TADD_IMAGE_FORM::showEvent(QShowEvent* event) {
    // Only shows the program requests, not spontaneous ones from the window system, reset the
    // knobs and labels.
    if (!event->spontaneous()) {
        // Each opening puts the size knobs at rest until a layer is shown.
        UpdatingScope updating(state_);
        WIDTH_JD->setValue(kSizeRestLeft);
        HEIGHT_JD->setValue(kSizeRestLeft);
        widthLabel->setText(QStringLiteral("100"));
        heightLabel->setText(QStringLiteral("100"));
    }
    TEditorWindow::showEvent(event);
}

// Maps the list's current row onto design_.LayerList; returns null for no row (-1), a row past the
// end or a layer that is not an image. Every caller in this file holds design_.Mutex.
TImageLayer* TADD_IMAGE_FORM::SelectedImageLayer() const {
    const int row = layer_list->currentRow();
    if (row < 0 || row >= static_cast<int>(design_.LayerList.size())) return nullptr;
    return dynamic_cast<TImageLayer*>(design_.LayerList[static_cast<size_t>(row)].get());
}

bool TADD_IMAGE_FORM::LoadPicture(const QString& path) {
    if (path.isEmpty()) return false;
    PictureFile file;
    const std::optional<PictureFrame> frame = file.Read(path, 0);
    // An empty path, an unreadable file or a frame of zero width fails and changes nothing, not
    // even pictureIsAnimated_.
    if (!frame || frame->Picture.width() <= 0) return false;
    // Two or more frames mark the picture as animated.
    pictureIsAnimated_ = file.frameCount() >= 2;
    PaintBox1->setPicture(OverWhite(*frame));
    try {
        // A failed settings write is ignored, so the load still succeeds.
        shell_.Setup().WriteString(kSetupSection, QStringLiteral("logo"), path);
    } catch (const SettingsWriteError&) {
        // The picture is still used now; only the next start forgets it.
    }
    return true;
}

void TADD_IMAGE_FORM::QuenButton10Click() {
    // ResumeAfterDrag records whether playback must restart once the modal gallery closes.
    state_.ResumeAfterDrag = PLAY_Timer.isActive();
    if (state_.ResumeAfterDrag) PLAY_Timer.stop();
    // A null gallery counts as a cancel.
    const bool confirmed = watermark_browse && watermark_browse->ShowModal();
    QCoreApplication::processEvents();
    if (state_.ResumeAfterDrag) {
        state_.ResumeAfterDrag = false;
        PLAY_Timer.start();
    }
    // A cancelled gallery leaves everything as it was.
    if (!confirmed || ChosenWatermarkFile.isEmpty()) return;
    const bool loaded = LoadPicture(ChosenWatermarkFile);
    KEEPLOOP->setEnabled(pictureIsAnimated_);
    // A failed load leaves the layer alone. So does a load while state_.Updating is set, though
    // the preview may already show the new picture.
    if (!loaded || state_.Updating) return;
    bool applied = false;
    {
        std::lock_guard lock(design_.Mutex);
        TImageLayer* layer = SelectedImageLayer();
        if (layer) {
            const QString previous = layer->FileName;
            layer->FileName = ChosenWatermarkFile;
            // If the layer cannot load frame 0 of the new file, its previous file name is restored
            // and nothing is redrawn.
            if (layer->LoadFrame(0)) {
                const QSize frame = state_.FrameBitmap.size();
                layer->State.DrawnWidth = PreviewPicture().width();
                layer->State.DrawnHeight = PreviewPicture().height();
                layer->State.AutoSize = AutoSizeCheck->isChecked();
                // The fractions relate the drawn size to the current frame bitmap, the values
                // AutoSizeCheckClick also recomputes.
                layer->State.WidthFraction = SizeFraction(layer->State.DrawnWidth, frame.width());
                layer->State.HeightFraction = SizeFraction(layer->State.DrawnHeight, frame.height());
                applied = true;
            } else {
                layer->FileName = previous;
            }
        }
    }
    if (!applied) return;
    RefreshCanvas();
    layer_list->RefreshLabels();
    layer_list->viewport()->update();
}

void TADD_IMAGE_FORM::ADD_TEXT_BUTTONClick() {
    // Seeding from the current milliseconds gives each new layer an offset that varies from click
    // to click.
    random_.seed(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    const int rx = static_cast<int>(random_.bounded(kNewImagePosSpread));
    const int ry = static_cast<int>(random_.bounded(kNewImagePosSpread));
    // The new layer starts with the built-in badge and its mask, yet carries the chosen file name,
    // and always loops.
    auto layer = std::make_unique<TImageLayer>(BuiltInBadge(), BuiltInBadgeMask(), ChosenWatermarkFile);
    layer->State = NewImageLayerState(rx, ry);
    layer->Loop = true;
    InsertNewLayer(std::move(layer));
    RefreshCanvas();
}

// Sets knobs and labels only; no layer is touched here.
void TADD_IMAGE_FORM::ShowScales(int scaleW, int scaleH) {
    WIDTH_JD->setValue(LeftForScale(scaleW));
    widthLabel->setText(QString::number(scaleW));
    HEIGHT_JD->setValue(LeftForScale(scaleH));
    heightLabel->setText(QString::number(scaleH));
}

void TADD_IMAGE_FORM::SizeKnobMoved(bool widthKnob, int left) {
    // With no layers the knobs do not move at all.
    if (layer_list->count() == 0) return;
    TKnobSlider* dragged = widthKnob ? WIDTH_JD : HEIGHT_JD;
    TKnobSlider* other = widthKnob ? HEIGHT_JD : WIDTH_JD;
    const bool locked = SIZE_LOCK->isChecked();
    // DragSizeKnobs takes both knob positions and the drag distance; when locked it may also move
    // the other knob, and either result may be empty, meaning that knob stays put.
    const SizeKnobMove m = DragSizeKnobs(dragged->value(), other->value(), left - dragged->value(), locked);
    if (m.dragged) dragged->setValue(*m.dragged);
    if (m.other) other->setValue(*m.other);
    {
        std::lock_guard lock(design_.Mutex);
        TImageLayer* layer = SelectedImageLayer();
        if (!layer) return;
        TMyImage_LAYER& s = layer->State;
        // Unlocked, only the dragged axis is written: a width-knob drag sets ScaleW alone. Locked,
        // both scales are written from both knobs.
        const bool writeW = widthKnob || locked;
        const bool writeH = !widthKnob || locked;
        if (writeW) s.ScaleW = ScaleAtLeft(WIDTH_JD->value());
        if (writeH) s.ScaleH = ScaleAtLeft(HEIGHT_JD->value());
        widthLabel->setText(QString::number(s.ScaleW));
        heightLabel->setText(QString::number(s.ScaleH));
        const int k = s.KeyIndex;
        // The scale also goes into the layer's current key when KeyIndex names one of its keys.
        if (k >= 0 && k < static_cast<int>(layer->Keys.size())) {
            if (writeW) layer->Keys[static_cast<size_t>(k)]->ScaleW = s.ScaleW;
            if (writeH) layer->Keys[static_cast<size_t>(k)]->ScaleH = s.ScaleH;
        }
    }
    if (AutoSizeCheck->isChecked()) {
        // Off and on again: the first redraw measures the picture at the knob
        // scales, the second takes the auto-size fraction from that width.
        AutoSizeCheck->setChecked(false);
        AutoSizeCheck->setChecked(true);
    } else {
        RefreshCanvas();
    }
}

void TADD_IMAGE_FORM::AutoSizeCheckClick(bool checked) {
    if (state_.Updating) return;
    // The height knob is disabled while auto-size is on.
    HEIGHT_JD->setEnabled(!checked);
    {
        std::lock_guard lock(design_.Mutex);
        auto* layer = dynamic_cast<TImageLayer*>(OwnLayer());
        if (!layer) return;
        TMyImage_LAYER& s = layer->State;
        s.AutoSize = checked;
        s.WidthFraction = SizeFraction(s.DrawnWidth, state_.FrameBitmap.width());
        s.HeightFraction = SizeFraction(s.DrawnHeight, state_.FrameBitmap.height());
    }
    RefreshCanvas();
}

void TADD_IMAGE_FORM::KEEPLOOPClick(bool checked) {
    if (state_.Updating) return;
    {
        std::lock_guard lock(design_.Mutex);
        auto* layer = dynamic_cast<TImageLayer*>(OwnLayer());
        if (!layer) return;
        layer->Loop = checked;
    }
    RefreshCanvas();
}

void TADD_IMAGE_FORM::Effect_boxChange(int index) {
    // An index of -1, which a combobox reports when it has no current item, is ignored.
    if (state_.Updating || index < 0) return;
    {
        std::lock_guard lock(design_.Mutex);
        TImageLayer* layer = SelectedImageLayer();
        if (!layer) return;
        // BlendMode stores the list position, Normal being 0 and Difference 8.
        layer->State.BlendMode = index;
    }
    RefreshCanvas();
}

void TADD_IMAGE_FORM::AlignButtonClick(int index) {
    if (state_.Updating) return;
    std::optional<int> x, y;
    {
        std::lock_guard lock(design_.Mutex);
        auto* layer = dynamic_cast<TImageLayer*>(OwnLayer());
        if (!layer) return;
        const QSize frame = state_.FrameBitmap.size();
        // For example, index 5 gives column 2 and row 1. If either helper returns no value,
        // nothing moves.
        x = AlignImageX(index % 3, frame.width(), layer->State.DrawnWidth);
        y = AlignImageY(index / 3, frame.height(), layer->State.DrawnHeight);
    }
    if (!x || !y) return;
    // The boxes' own change handler writes PosX, PosY and the selected key.
    positionX->setValue(*x);
    positionY->setValue(*y);
    RefreshCanvas();
}

void TADD_IMAGE_FORM::OnEmptyTimelinePress() { ShowSelectedRow(); }

void TADD_IMAGE_FORM::ShowLayer(TLayer& layer) {
    // Values are copied out under the lock and the widgets set afterwards. Setters such as
    // KEEPLOOP->setChecked fire handlers that take design_.Mutex themselves on this same thread.
    TMyImage_LAYER s;
    QImage picture;
    bool loop;
    {
        std::lock_guard lock(design_.Mutex);
        auto* image = dynamic_cast<TImageLayer*>(&layer);
        if (!image) return;
        s = image->State;
        // copy() gives the preview its own picture, apart from the layer's.
        picture = image->Picture.copy();
        loop = image->Loop;
    }
    PaintBox1->setPicture(picture);
    ShowScales(s.ScaleW, s.ScaleH);
    ShowCommonValues(s.PosX, s.PosY, s.Opacity, s.BaseAngle, s.Angle);
    ShowTileValues(s.Tile, s.TileGap);
    AutoSizeCheck->setChecked(s.AutoSize);
    // A blend mode outside the list shows as Normal.
    Effect_box->setCurrentIndex(s.BlendMode >= 0 && s.BlendMode < Effect_box->count() ? s.BlendMode : 0);
    KEEPLOOP->setChecked(loop);
}

void TADD_IMAGE_FORM::ShowKeyValues(TLayer& layer, int k) {
    int scaleW = 0, scaleH = 0;
    {
        std::lock_guard lock(design_.Mutex);
        auto* image = dynamic_cast<TImageLayer*>(&layer);
        // Nothing happens for a non-image layer or a key index outside its keys.
        if (!image || k < 0 || k >= static_cast<int>(image->Keys.size())) return;
        scaleW = image->Keys[static_cast<size_t>(k)]->ScaleW;
        scaleH = image->Keys[static_cast<size_t>(k)]->ScaleH;
    }
    ShowScales(scaleW, scaleH);
}

}  // namespace corvane
