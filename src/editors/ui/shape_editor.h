#pragma once
// TADD_SIGN_FORM: the shape watermark editor. The shared editor machinery
// comes from TEditorWindow; this window adds the kind radios with their
// options, the pen colour and width, "Add", and a canvas on which a new
// shape's points are placed with the mouse and an existing shape is
// selected, moved and reshaped by its point handles.

#include "editors/shape_logic.h"
#include "editors/ui/editor_window.h"
#include "editors/ui/shape_pointer_grab.h"

#include <QColor>

#include <functional>
#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace corvane {

class TColorSwatch;
class TSignLayer;

class TADD_SIGN_FORM : public TEditorWindow {
    Q_OBJECT
public:
    explicit TADD_SIGN_FORM(EditorContext context, QWidget* parent = nullptr);
    ~TADD_SIGN_FORM() override;

    // Asks the user for a colour; the system colour dialog unless a test
    // replaces it. nullopt when the user cancels.
    std::function<std::optional<QColor>(const QColor& initial)> PickColor;

    // Whether a new shape's points are being placed (the cross cursor).
    bool Placing() const { return creating_; }
    // Whether the pointer is held in the canvas.
    bool PointerHeld() const { return grab_.active(); }
    // Whether the window system itself keeps the pointer in the canvas (X11).
    bool PointerConfinedBySystem() const { return grab_.confinedBySystem(); }
    // The hint is shown once in a program run; tests start a new "run".
    static void ResetHintForTests();
    static bool HintShown();

    // Handlers.
    void ADD_Sign_BUTTONClick();
    // Ends placing as a right press on the canvas does (also Esc, closing,
    // hiding and losing focus).
    void FinishPlacing();

    QRadioButton* line_radio = nullptr;
    QCheckBox* line_arrow = nullptr;
    QSpinBox* line_arrow_size = nullptr;
    QCheckBox* line_close = nullptr;
    QCheckBox* line_fill = nullptr;
    TColorSwatch* line_color = nullptr;
    QRadioButton* BZ_RADIO = nullptr;
    QCheckBox* curve_arrow = nullptr;
    QSpinBox* curve_arrow_size = nullptr;
    QRadioButton* R_RADIO = nullptr;
    QCheckBox* R_FILL = nullptr;
    TColorSwatch* R_FILLCOLOR = nullptr;
    QRadioButton* CIR_RADIO = nullptr;
    QCheckBox* CIR_FILL = nullptr;
    TColorSwatch* CIR_FILLCOLOR = nullptr;
    TColorSwatch* DRAW_COLOR = nullptr;
    QSpinBox* LINE_WIDTH = nullptr;
    QDoubleSpinBox* sign_x = nullptr;  // hidden
    QDoubleSpinBox* sign_y = nullptr;  // hidden
    TQuenButton* ADD_Sign_BUTTON = nullptr;
    QLabel* drawHint = nullptr;

protected:
    void ShowLayer(TLayer& layer) override;
    void CanvasMouseDown(QPoint view, Qt::MouseButton button) override;
    void CanvasMouseMove(QPoint view, Qt::KeyboardModifiers mods) override;
    void CanvasMouseUp() override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Mode { Default, Cross, Move, Point };

    void BuildPanel();
    void ConnectPanel();
    ShapePanel Panel() const;
    void KindRadioClick(int32_t kind);
    void ApplyLineExclusion(const LineOptionState& s);
    LineOptionState LineState() const;
    void line_arrowClick(bool checked);
    void line_closeClick(bool checked);
    void PickSwatch(TColorSwatch* swatch, bool pen);
    void sign_xChange();
    // Writes one field of the shape at the list's selected row and redraws.
    template <class F>
    void EditShape(F&& write);
    // The shape being placed, found by identity; null once it is gone.
    TSignLayer* PlacingShape() const;
    TSignLayer* SelectedShape() const;
    void HideAllHandles();
    void SetMode(Mode mode);
    void ShowHintOnce();
    std::optional<QPoint> FramePoint(QPoint view) const;
    // A drag from an empty part of the canvas: the shape it draws appears
    // once the pointer has gone past the threshold and follows it.
    void DrawByDrag(QPoint view, QPoint p, bool shift);

    Mode mode_ = Mode::Default;
    bool creating_ = false;  // placing mode: presses place points
    bool placing_ = false;   // a first point was placed; the moving end follows
    const TSignLayer* placingShape_ = nullptr;
    ShapePointerGrab grab_;
    std::optional<QPoint> axisOrigin_;
    // A press on the empty canvas that may become a drawing: where it was
    // (view and frame pixels) and the shape drawn so far, by identity.
    std::optional<std::pair<QPoint, QPoint>> drawFrom_;
    const TSignLayer* drawnShape_ = nullptr;
    // A shape drag: its box at the start, the pointer's movement so far and
    // the movement given to the shape (the pointer's plus the snap).
    struct ShapeDrag {
        std::optional<QRectF> bounds;
        QPoint raw;
        QPoint applied;
    };
    std::optional<ShapeDrag> shapeDrag_;
};

}  // namespace corvane
