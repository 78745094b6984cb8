// The editor window's shared panel at work: the opacity, rotate and
// tile-gap knobs, the turns, layout and position boxes, and the layer list
// with its delete, move and freeze buttons. They change the selected layer
// under the design's lock; see editor_window.h.
#include "editors/ui/editor_window.h"

#include "editors/key_access.h"
#include "editors/layer_rows.h"
#include "editors/ui/layer_list_view.h"
#include "layers/image_layer.h"
#include "layers/text_layer.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

#include <mutex>

namespace corvane {

// ---- knobs and boxes --------------------------------------------------------------

void TEditorWindow::KnobPressed() { state_.MouseIsDown = true; }

void TEditorWindow::KnobReleased(bool seekKnob) {
    state_.MouseIsDown = false;
    // Only the seek knob resumes playback, and only when ResumeAfterDrag is set; otherwise it
    // repaints once.
    if (!seekKnob) return;
    if (state_.ResumeAfterDrag) {
        state_.ResumeAfterDrag = false;
        PLAY_Timer.start();
    } else {
        RefreshCanvas();
    }
}

void TEditorWindow::InsertNewLayer(std::unique_ptr<TLayer> layer, const std::function<void()>& underLock) {
    {
        std::lock_guard lock(design_.Mutex);
        // underLock runs inside the same lock, before the insert.
        if (underLock) underLock();
        design_.InsertLayer(std::move(layer));
        // The new layer is selected as row 0. The list and timeline are updated after the lock is
        // released.
        design_.CurrentLayer = 0;
    }
    SyncLayerList();
    layer_list->setFocus();
    ShowSelectedRow();
    TimeLinePaint();
}

void TEditorWindow::MoveLayerKnob(TKnobSlider* knob, int left, const std::function<void(TLayer&)>& apply) {
    // Does nothing with an empty list. The layer comes from the list's current row, not from
    // design_.CurrentLayer.
    if (layer_list->count() == 0 || !knob) return;
    knob->setValue(left);
    {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayerAtRow(layer_list->currentRow());
        if (!layer) return;
        // apply runs under the lock; the canvas is refreshed only after it is released.
        apply(*layer);
    }
    RefreshCanvas();
}

void TEditorWindow::OpacityMoved(int left) {
    MoveLayerKnob(Opacity_JD, left, [&](TLayer& layer) {
        const int opacity = OpacityAtLeft(left);
        // The cast fits the type of whichever record VisitRecord passes.
        VisitRecord(layer, [&](auto& s, auto&) { s.Opacity = static_cast<decltype(s.Opacity)>(opacity); });
        WriteSelectedKey(layer, KeyField::Opacity);
        opacityLabel->setText(QString::number(OpacityPercent(opacity)));
    });
}

void TEditorWindow::RotateMoved(int left) {
    MoveLayerKnob(Rotate_JD, left, [&](TLayer& layer) { SetRotation(layer, left); });
}

// Runs under the design's lock held by its callers. The base angle comes from the knob, and Angle
// also takes in the turns box.
void TEditorWindow::SetRotation(TLayer& layer, int left) {
    const int base = BaseAngleAtLeft(left);
    const int64_t angle = AngleAtLeft(left, ROTATE_X->value());
    VisitRecord(layer, [&](auto& s, auto&) {
        s.BaseAngle = base;
        s.Angle = angle;
    });
    WriteSelectedKey(layer, KeyField::Rotation);
    rotateLabel->setText(QString::number(base));
}

void TEditorWindow::TileGapMoved(int left) {
    MoveLayerKnob(TITLE_JD, left, [&](TLayer& layer) {
        const int gap = TileGapAtLeft(left);
        // Layers that are neither text nor image keep their gap, yet the label still shows the new
        // value.
        if (auto* t = dynamic_cast<TTextLayer*>(&layer)) t->State.TileGap = gap;
        if (auto* i = dynamic_cast<TImageLayer*>(&layer)) i->State.TileGap = gap;
        tileGapLabel->setText(QString::number(gap));
    });
}

void TEditorWindow::ROTATE_XChange() {
    // Skipped while values are being shown into the controls.
    if (state_.Updating) return;
    {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayerAtRow(layer_list->currentRow());
        if (!layer) return;
        // Applies the new turns with the knob's current position.
        SetRotation(*layer, Rotate_JD->value());
    }
    RefreshCanvas();
}

void TEditorWindow::TITLE_boxChange() {
    if (state_.Updating || !TITLE_box) return;
    {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayer();
        if (!layer) return;
        // Index 1 means tiled, 0 means single.
        const bool tile = TITLE_box->currentIndex() == 1;
        if (auto* t = dynamic_cast<TTextLayer*>(layer)) t->State.Tile = tile;
        if (auto* i = dynamic_cast<TImageLayer*>(layer)) i->State.Tile = tile;
    }
    RefreshCanvas();
}

void TEditorWindow::PositionChange() {
    if (state_.Updating || !positionX) return;
    {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayer();
        if (!layer) return;
        VisitRecord(*layer, [&](auto& s, auto&) {
            s.PosX = positionX->value();
            s.PosY = positionY->value();
        });
        WriteSelectedKey(*layer, KeyField::Position);
    }
    RefreshCanvas();
}

void TEditorWindow::ShowCommonValues(double PosX, double PosY, int opacity, int baseAngle, int64_t angle) {
    if (positionX) {
        positionX->setValue(PosX);
        positionY->setValue(PosY);
    }
    Opacity_JD->setValue(LeftForOpacity(opacity));
    opacityLabel->setText(QString::number(OpacityPercent(opacity)));
    Rotate_JD->setValue(LeftForBaseAngle(baseAngle));
    rotateLabel->setText(QString::number(baseAngle));
    // Angle is base times turns, so a base of 0 carries no turns, and the box falls back to 1.
    ROTATE_X->setValue(baseAngle != 0 ? TurnsFor(angle, baseAngle) : 1);
}

void TEditorWindow::ShowTileValues(bool tile, int gap) {
    if (!TITLE_box) return;
    TITLE_box->setCurrentIndex(tile ? 1 : 0);
    TITLE_JD->setValue(LeftForTileGap(gap));
    tileGapLabel->setText(QString::number(gap));
}

// ---- layer list ------------------------------------------------------------------

void TEditorWindow::SyncLayerList() {
    int current, count;
    {
        std::lock_guard lock(design_.Mutex);
        // Copies under the lock and updates the widget after releasing it. The list is shown once
        // there are layers; it is never hidden here.
        current = design_.CurrentLayer;
        count = static_cast<int>(design_.LayerList.size());
    }
    layer_list->SyncRows(current);
    if (count > 0) layer_list->show();
}

void TEditorWindow::RowSelected(int row) {
    // Ignores -1 (no selection) and rows past the end of the layer list.
    if (row < 0) return;
    {
        std::lock_guard lock(design_.Mutex);
        if (row >= static_cast<int>(design_.LayerList.size())) return;
        design_.CurrentLayer = row;
    }
    ShowSelectedRow();
}

void TEditorWindow::ShowSelectedRow() {
    TLayer* layer;
    {
        std::lock_guard lock(design_.Mutex);
        layer = OwnLayer();
    }
    if (layer) {
        // ShowLayer fills controls inside UpdatingScope, so their change handlers do not write
        // back into the layer.
        UpdatingScope updating(state_);
        ShowLayer(*layer);
    }
    layer_list->viewport()->update();
    OnSelectionShown();
    TimeLinePaint();
}

void TEditorWindow::layer_listMouseDown(int row, QPoint p) {
    // Only a press on the eye icon toggles visibility; labels and canvas are refreshed on every
    // press.
    if (EyeIconHit(p)) {
        std::lock_guard lock(design_.Mutex);
        if (row < static_cast<int>(design_.LayerList.size())) {
            TLayer* layer = design_.LayerList[static_cast<size_t>(row)].get();
            layer->Visible = !layer->Visible;
        }
    }
    layer_list->RefreshLabels();
    RefreshCanvas();
}

void TEditorWindow::SpeedButton2Click() {
    ChangeLayerList([this] { return DeleteCurrentLayer(design_, kind_); });
}

void TEditorWindow::SpeedButton3Click() {
    ChangeLayerList([this] { return MoveCurrentLayerUp(design_); });
}

void TEditorWindow::SpeedButton4Click() {
    ChangeLayerList([this] { return MoveCurrentLayerDown(design_); });
}

void TEditorWindow::ChangeLayerList(const std::function<bool()>& change) {
    bool changed;
    {
        std::lock_guard lock(design_.Mutex);
        changed = change();
    }
    // A change that reports false leaves the list, selection and canvas untouched.
    if (!changed) return;
    SyncLayerList();
    ShowSelectedRow();
    RefreshCanvas();
}

void TEditorWindow::lock_1Click() {
    // freeze_ is switched by two buttons, only one of which is shown at a time.
    freeze_ = true;
    lock_1->hide();
    lock_2->show();
}

void TEditorWindow::lock_2Click() {
    freeze_ = false;
    lock_2->hide();
    lock_1->show();
}

}  // namespace corvane
