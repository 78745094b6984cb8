// The resize and rotate handles of the selected text or image layer on the
// editors' canvas.

#include "editors/key_access.h"
#include "editors/knob_math.h"
#include "editors/ui/editor_window.h"

#include <QLabel>
#include <QPainter>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace corvane {

// The selected layer's frame rectangle in frame coordinates, under the design's lock. It is
// nullopt for sign layers, during playback, and when there is no own layer or it is not pickable.
std::optional<QRectF> TEditorWindow::HandleBox() {
    // Shapes have handles of their own, on their points; while playing the
    // picture is left alone.
    if (kind_ == kSignLayer || Playing()) return std::nullopt;
    std::lock_guard lock(design_.Mutex);
    TLayer* layer = OwnLayer();
    if (!layer || !LayerPickable(*layer, design_.CurrentLayer, kind_, false, design_.CurrentLayer)) return std::nullopt;
    return LayerFrameRect(*layer);
}

CanvasHandle TEditorWindow::HandleAtPoint(QPointF p) {
    const ViewFit fit = CanvasFit();
    if (fit.scale <= 0) return CanvasHandle::None;
    const auto box = HandleBox();
    if (!box) return CanvasHandle::None;
    // The tolerances are divided by the view scale, so the hit area stays the same size on screen.
    // At scale 0.5 it covers twice as many frame pixels.
    return HandleUnder(*box, p, kHandleHalfScreen / fit.scale, kRotateLiftScreen / fit.scale);
}

void TEditorWindow::DrawHandles(QImage& shown) {
    const ViewFit fit = CanvasFit();
    if (fit.scale <= 0) return;
    const auto box = HandleBox();
    if (!box) return;
    // Sizes in screen pixels whatever the frame's scale.
    const double px = 1 / fit.scale;
    const double half = kHandleHalfScreen * px;
    const double lift = kRotateLiftScreen * px;
    // Lines at least a screen pixel wide survive the canvas's unsmoothed scaling.
    const double line = std::max(1.0, std::ceil(px));
    QPainter p(&shown);
    p.setRenderHint(QPainter::Antialiasing);
    QPen outline(QColor(255, 255, 255, 170), line, Qt::DashLine);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawRect(*box);
    const QPointF turn = HandleCentre(*box, CanvasHandle::Rotate, lift);
    // Joins the top centre of the box to the bottom edge of the rotate handle's circle.
    p.drawLine(QPointF(box->center().x(), box->top()), turn + QPointF(0, half));
    p.setPen(QPen(QColor(30, 30, 30), line));
    p.setBrush(Qt::white);
    for (CanvasHandle h : {CanvasHandle::TopLeft, CanvasHandle::TopRight, CanvasHandle::BottomRight,
                           CanvasHandle::BottomLeft})
        p.drawRect(QRectF(HandleCentre(*box, h, lift) - QPointF(half, half), QSizeF(2 * half, 2 * half)));
    // The rotate circle is one screen pixel larger in radius than half a corner square.
    p.drawEllipse(turn, half + px, half + px);
}

bool TEditorWindow::StartHandleDrag(QPointF p) {
    const CanvasHandle h = HandleAtPoint(p);
    if (h == CanvasHandle::None) return false;
    std::lock_guard lock(design_.Mutex);
    TLayer* layer = OwnLayer();
    // The box is read again under the lock, because HandleAtPoint released it.
    const auto box = layer ? LayerFrameRect(*layer) : std::nullopt;
    if (!box) return false;
    // Keeps the box, the press point and the layer's starting size and angle. MoveHandle scales
    // from these on every move, so factors do not pile up from one move to the next.
    HandleDrag d{h, *box, p};
    if (auto* t = dynamic_cast<TTextLayer*>(layer)) {
        // An auto-sized text scales its FontScale ratio; otherwise it scales its point size.
        d.size = t->State.AutoSize ? t->State.FontScale : t->State.FontSize;
        d.baseAngle = t->State.BaseAngle;
    } else if (auto* i = dynamic_cast<TImageLayer*>(layer)) {
        d.scaleW = i->State.ScaleW;
        d.scaleH = i->State.ScaleH;
        d.widthFraction = i->State.WidthFraction;
        d.heightFraction = i->State.HeightFraction;
        d.baseAngle = i->State.BaseAngle;
    } else {
        return false;
    }
    handleDrag_ = d;
    return true;
}

void TEditorWindow::MoveHandle(QPointF p, Qt::KeyboardModifiers mods) {
    // Needs a drag begun by a StartHandleDrag that returned true; the optional is read without a
    // check.
    const HandleDrag d = *handleDrag_;
    if (d.handle == CanvasHandle::Rotate) {
        const long turned = std::lround(TurnDegrees(d.box.center(), d.from, p));
        // Folds negatives into 0..359: a base of 10 turned by -30 gives -20, then 340.
        const int base = static_cast<int>(((d.baseAngle + turned) % 360 + 360) % 360);
        {
            std::lock_guard lock(design_.Mutex);
            TLayer* layer = OwnLayer();
            if (!layer) return;
            VisitRecord(*layer, [&](auto& s, auto&) {
                s.BaseAngle = base;
                // The angle is the base angle times the turns box.
                s.Angle = static_cast<int64_t>(base) * ROTATE_X->value();
            });
            WriteSelectedKey(*layer, KeyField::Rotation);
        }
        // Sets the knob inside UpdatingScope, so handlers that check state_.Updating ignore this
        // change.
        UpdatingScope updating(state_);
        Rotate_JD->setValue(LeftForBaseAngle(base));
        rotateLabel->setText(QString::number(base));
        RefreshCanvas();
        return;
    }
    // A corner: the layer takes the new size, then moves so that the
    // opposite corner stays where it was.
    const CanvasHandle anchorCorner = OppositeCorner(d.handle);
    const QPointF anchor = HandleCentre(d.box, anchorCorner, 0);
    {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayer();
        if (auto* t = dynamic_cast<TTextLayer*>(layer)) {
            // Text keeps its shape: one factor for both directions.
            const double f = CornerScale(d.box, d.handle, p, true).x;
            if (t->State.AutoSize) t->State.FontScale = d.size * f;
            else t->State.FontSize = std::max(1, static_cast<int>(std::lround(d.size * f)));
        } else if (auto* i = dynamic_cast<TImageLayer*>(layer)) {
            const HandleScale f = CornerScale(d.box, d.handle, p, mods.testFlag(Qt::ShiftModifier));
            TMyImage_LAYER& s = i->State;
            s.ScaleW = std::max(1, ImageScaleForFactor(ImageScaleFactor(d.scaleW) * f.x));
            s.ScaleH = std::max(1, ImageScaleForFactor(ImageScaleFactor(d.scaleH) * f.y));
            if (s.AutoSize) {
                s.WidthFraction = d.widthFraction * f.x;
                s.HeightFraction = d.heightFraction * f.y;
            }
            // The selected key takes the new scale too, so the size holds at that key.
            const int k = s.KeyIndex;
            if (k >= 0 && k < static_cast<int>(i->Keys.size())) {
                i->Keys[static_cast<size_t>(k)]->ScaleW = s.ScaleW;
                i->Keys[static_cast<size_t>(k)]->ScaleH = s.ScaleH;
            }
        } else {
            return;
        }
    }
    // Repaints first, so LayerFrameRect below measures the layer at its new size.
    RefreshCanvas();  // measures the layer at its new size
    const QSize frame = state_.FrameBitmap.size();
    // PosX and PosY are percentages of the frame, which needs a size to divide by.
    if (frame.isEmpty()) return;
    {
        std::lock_guard lock(design_.Mutex);
        TLayer* layer = OwnLayer();
        const auto now = layer ? LayerFrameRect(*layer) : std::nullopt;
        if (!now) return;
        const QPointF shift = anchor - HandleCentre(*now, anchorCorner, 0);
        VisitRecord(*layer, [&](auto& s, auto&) {
            // Converts the frame-pixel shift to percent: 19.2 px in a 1920-wide frame moves PosX
            // by 1.
            s.PosX += shift.x() / frame.width() * 100;
            s.PosY += shift.y() / frame.height() * 100;
        });
        WriteSelectedKey(*layer, KeyField::Position);
    }
    RefreshCanvas();
}

}  // namespace corvane
