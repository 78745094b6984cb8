#pragma once
// TEditorWindow: what the text, image and shape editors share. It holds
// the canvas, the playback bar, the layer column, the common knobs and
// position boxes, and the timeline with its key buttons, and runs their
// handlers on the one live design. Each editor derives from it, builds its
// own property panel and answers the few questions that differ by kind
// (how a layer fills the panel, what a key shows).
//
// Threads: main thread. Every change to a layer is made under the design's
// mutex, which is never held while window messages run.

#include "app/job_list.h"
#include "app/shell_state.h"
#include "editors/editor_state.h"
#include "editors/knob_math.h"
#include "editors/canvas_handles.h"
#include "editors/canvas_math.h"
#include "editors/ui/design_history.h"
#include "layers/design.h"
#include "media/recent_frame_filler.h"
#include "media/recent_frames.h"
#include "widgets/frame_fit.h"
#include "widgets/frame_view.h"
#include "widgets/knob_slider.h"
#include "widgets/picture_button.h"
#include "widgets/window_base.h"

#include <QPoint>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

namespace corvane {

class FFDecoder;
class TLayerListView;
class TTimelineStrip;

// Every knob of the editors: it may rest one pixel before its track, and
// the track fills up to it.
inline const KnobStyle kEditorKnob{.restBeforeTrack = true, .filledToKnob = true};

// What an editor works on, handed to its constructor by reference.
struct EditorContext {
    Design& design;
    Jobs& jobs;
    FFDecoder& decoder;
    ShellState& shell;
    EditorState& state;
};

// Names of the controls that differ between the windows.
struct EditorNames {
    const char* window;      // e.g. "ADD_TEXT_Form"
    const char* caption;     // e.g. "Text Watermark"
    const char* display;     // the canvas, e.g. "TEXT_DISPLAY"
    const char* positionX;   // e.g. "text_x"
    const char* positionY;
    bool positionBoxes;      // the shape window has none the user sees
    bool tileControls;       // layout list and tile-gap knob (text and image)
};

class TEditorWindow : public TSkinWindow {
    Q_OBJECT
public:
    TEditorWindow(const EditorNames& names, int32_t kind, EditorContext context, QWidget* parent = nullptr);
    ~TEditorWindow() override;

    int32_t kind() const { return kind_; }

    // The shared operations of every editor.
    void RefreshCanvas();
    void SeekPreview(int64_t t);
    void ShowSeekResult();
    void ScrollToCursor();
    void ShowKey(int k);
    void TimeLinePaint();

    // Handlers of the shared controls, callable by the windows and tests.
    void FormActivate();
    void TimeLineMouseDown(QPoint p, Qt::KeyboardModifiers mods);
    void TimeLineMouseMove(QPoint p);
    void TimeLineMouseUp();
    void ADD_KEYClick();
    void DEL_KEYClick();
    void NEXT_KEYClick();
    void PRV_KEYClick();
    // Selects the key `step` places after (+1) or before (-1) the selected one.
    void PressNeighbourKey(int step);
    void Min_BUTTONClick();
    void SEC_buttonClick();
    // Spreads the whole clip over the visible strip.
    void FitButtonClick();
    // Left/Right (a frame), Shift+Left/Right (a second), Home and End on
    // the strip.
    void TimeLineStep(StripStep step);
    // A double click on a key: its time is typed in the key time box.
    void TimeLineDoubleClick(QPoint p);
    // The key time box's text was confirmed (Return or leaving the box).
    void KeyTimeEntered();
    void Play_ButtonClick();
    void Pause_ButtonClick();
    void Stop_ButtonClick();
    void PLAY_TimerTimer();
    void speed_boxChange(int index);
    void SpeedButton2Click();  // Delete
    void SpeedButton3Click();  // Move up
    void SpeedButton4Click();  // Move down
    // Runs a change of the layer list under the design's lock; when it
    // changed something, the list, the selection and the canvas follow.
    void ChangeLayerList(const std::function<bool()>& change);
    void lock_1Click();
    void lock_2Click();
    // Undo and redo of the design's changes since the window opened.
    void UndoClick();
    void RedoClick();
    // Puts the design back as it was when the window opened and closes it.
    void CancelClick();
    // Esc: Cancel, after asking when the design was changed.
    void EscapePressed();
    // Records the design's changes since the last step as one step; runs
    // after each click, drag and key press that reached the window.
    void Checkpoint();
    TDesignHistory& History() { return history_; }

    // Shows the selected layer in the controls, as painting the selected
    // and focused row does.
    void ShowSelectedRow();

    bool FreezeOthers() const { return freeze_; }
    bool Playing() const { return PLAY_Timer.isActive(); }
    // The layer the window edits: CurrentLayer when it is of this kind.
    TLayer* OwnLayer() const;
    // The raw decoded frame the canvas draws the layers over.
    const QImage& DecodedFrame() const { return rawFrame_; }
    // Frames kept for presses near a time visited lately, and whether the
    // stretch around the last visit is still being kept (for tests and the
    // benchmark).
    RecentFrames& KeptFrames() { return recentFrames_; }
    bool KeepingFrames() const { return filler_.Busy(); }

    // Controls, for the derived windows and for tests.
    TFrameView* display = nullptr;
    TTimelineStrip* TimeLine = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TLayerListView* layer_list = nullptr;
    TKnobSlider* JD_Button = nullptr;
    QWidget* JD_WIDTH = nullptr;
    TQuenButton* Play_Button = nullptr;
    TQuenButton* Pause_Button = nullptr;
    TQuenButton* Stop_Button = nullptr;
    QComboBox* speed_box = nullptr;
    TKnobSlider* Opacity_JD = nullptr;
    QLabel* opacityLabel = nullptr;
    TKnobSlider* Rotate_JD = nullptr;
    QLabel* rotateLabel = nullptr;
    QSpinBox* ROTATE_X = nullptr;
    QDoubleSpinBox* positionX = nullptr;
    QDoubleSpinBox* positionY = nullptr;
    QComboBox* TITLE_box = nullptr;
    TKnobSlider* TITLE_JD = nullptr;
    QLabel* tileGapLabel = nullptr;
    QLabel* addHint = nullptr;
    TQuenButton* lock_1 = nullptr;
    TQuenButton* lock_2 = nullptr;
    TQuenButton* deleteButton = nullptr;
    TQuenButton* moveUpButton = nullptr;
    TQuenButton* moveDownButton = nullptr;
    TQuenButton* ADD_KEY = nullptr;
    TQuenButton* DEL_KEY = nullptr;
    TQuenButton* PRV_KEY = nullptr;
    TQuenButton* NEXT_KEY = nullptr;
    TQuenButton* Min_BUTTON = nullptr;
    TQuenButton* SEC_button = nullptr;
    QLabel* positionLabel = nullptr;  // time of the decoded frame
    QLabel* durationLabel = nullptr;
    QLabel* copyHint = nullptr;
    TQuenButton* fitButton = nullptr;
    // The selected key's time, typed as hh:mm:ss.mmm; empty and disabled
    // while the cursor is on no key.
    QLineEdit* keyTimeBox = nullptr;
    TQuenButton* undoButton = nullptr;
    TQuenButton* redoButton = nullptr;
    TQuenButton* okButton = nullptr;
    TQuenButton* cancelButton = nullptr;
    QTimer PLAY_Timer;
    QTimer Timer1;
    QTimer Timer2;

protected:
    // Writes a layer of the window's kind into the panel (Updating is set).
    // Called without the design's mutex: the window copies what it shows
    // under the mutex and fills its controls after letting go, since a
    // control may open a message box.
    virtual void ShowLayer(TLayer& layer) = 0;
    // Writes key k's values into the panel (Updating is set, the mutex is
    // not held); the base has already placed the position boxes and the
    // opacity and rotation knobs.
    virtual void ShowKeyValues(TLayer&, int) {}
    // A press on the empty timeline: the text and image windows show the
    // selected layer's current values again.
    virtual void OnEmptyTimelinePress() {}
    // After the layer list changed its selection (row painted selected).
    virtual void OnSelectionShown() {}

    // The canvas's mouse handlers (view pixels). The text and image windows
    // pick and move whole layers; the shape window places and reshapes.
    virtual void CanvasMouseDown(QPoint view, Qt::MouseButton button);
    virtual void CanvasMouseMove(QPoint view, Qt::KeyboardModifiers mods);
    virtual void CanvasMouseUp();

    // Snapping of a dragged layer (the design's lock is held): the shift, in
    // frame pixels, that brings `moving` onto the frame's edges or centre
    // lines or another visible layer's edges within a few screen pixels;
    // none with Alt. The guides of the lines it snapped to show on the
    // canvas until ClearGuides.
    QPointF SnapDragged(const QRectF& moving, const TLayer* layer, Qt::KeyboardModifiers mods);
    void ClearGuides();

    // Rebuilds the list rows and selects CurrentLayer's row.
    void SyncLayerList();
    // Puts a new layer on top of the design and selects it in the list, the
    // panel and the timeline; `underLock` runs first under the design's
    // lock.
    void InsertNewLayer(std::unique_ptr<TLayer> layer, const std::function<void()>& underLock = {});
    // Writes the common animated values of a layer record into the knobs
    // and boxes (Updating must be set).
    void ShowCommonValues(double PosX, double PosY, int opacity, int baseAngle, int64_t angle);
    void ShowTileValues(bool tile, int gap);
    // Printed captions of the background, added before FinishLayout.
    void AddCaption(QRect where, const QString& text, bool stage = false, Qt::Alignment align = Qt::AlignLeft);
    // Paints the background once the derived window has placed its panel,
    // and lets the window grow from there.
    void FinishLayout();
    // How the frame sits in the canvas at the canvas's present size.
    ViewFit CanvasFit() const;
    // Shows "Open File Error!" in a Tips box.
    void ShowOpenError();
    // The message box shown by the shared handlers; tests replace it.
    void ShowTip(const QString& text);
    // The question Esc asks before throwing changes away; true to go on.
    virtual bool ConfirmDiscard();

    void showEvent(QShowEvent* event) override;
    void LayoutGrown() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    Design& design_;
    Jobs& jobs_;
    FFDecoder& decoder_;
    ShellState& shell_;
    EditorState& state_;

private:
    enum class StripCursor { Default, Head, Key };
    enum class CanvasCursor { Default, Move };

    void BuildCanvasAndPlayback(const EditorNames& names);
    void BuildPanel(const EditorNames& names);
    void BuildLayerColumn();
    void BuildTimeline();
    void ConnectControls();
    void ShowZoom();
    void SetZoom(TimelineZoom zoom);
    // The cursor, the clock and the canvas to time t, as a press on the
    // strip at that time would put them; the cursor lands on the pixel of
    // a key at t.
    void MoveCursorToTime(int64_t t);
    // The selected key's time into the key time box, unless the user is
    // typing a time for that same key.
    void ShowKeyTime(std::optional<int64_t> time);
    // Marks the key time box as holding a time that was not taken, and why.
    void MarkKeyTime(const QString& problem);
    // Dashed outlines where layers that start after the cursor will appear.
    void DrawStartHints(QImage& frame, const std::vector<QRect>& places);
    void PaintBackground();
    bool DecodeOne();
    // Brings the decoder to t by decoding on from the frame shown, when t
    // lies a little ahead of it; false when a real seek is needed.
    bool DecodeForwardTo(int64_t t);
    void CaptureFrame();
    void PlaceSeekKnob(int left);
    void FollowPosition(int64_t p);
    void FormClose();
    void SetStripCursor(StripCursor c);
    void TimeLineHover(QPoint p);
    // The shared path of the panel's knobs: the knob takes its new place,
    // and the selected layer of this kind takes the value under the
    // design's lock before the canvas shows it.
    void MoveLayerKnob(TKnobSlider* knob, int left, const std::function<void(TLayer&)>& apply);
    // The rotation of knob place `left` times the turns box, into the
    // layer and its selected key (the design's lock is held).
    void SetRotation(TLayer& layer, int left);
    void OpacityMoved(int left);
    void RotateMoved(int left);
    void TileGapMoved(int left);
    void SeekKnobMoved(int left);
    void KnobPressed();
    void KnobReleased(bool seekKnob);
    void ROTATE_XChange();
    void TITLE_boxChange();
    void PositionChange();
    void layer_listMouseDown(int row, QPoint p);
    void RowSelected(int row);
    // The layer of list row `row` when it is of this kind.
    TLayer* OwnLayerAtRow(int row) const;

    int32_t kind_;
    struct Caption {
        QRect where;
        QString text;
        bool stage;
        Qt::Alignment align;
    };
    std::vector<Caption> captions_;
    QImage rawFrame_;
    bool freeze_ = false;
    bool copyKeyOnDrag_ = false;
    StripCursor stripCursor_ = StripCursor::Default;
    CanvasCursor canvasCursor_ = CanvasCursor::Default;
    std::optional<QPoint> axisOrigin_;
    // A layer drag as the pointer alone would place it, apart from snapping.
    struct LayerDrag {
        DragMove start;
        DragMove raw;
        std::optional<QRectF> bounds;  // the layer's frame rectangle at start
    };
    std::optional<LayerDrag> drag_;
    // A drag of a resize or rotate handle of the selected text or image layer.
    struct HandleDrag {
        CanvasHandle handle = CanvasHandle::None;
        QRectF box;       // the layer's frame rectangle at the start
        QPointF from;     // the press, frame pixels
        double size = 0;  // text: FontScale or FontSize; image: unused
        int scaleW = 0, scaleH = 0;
        double widthFraction = 0, heightFraction = 0;
        int baseAngle = 0;
    };
    std::optional<HandleDrag> handleDrag_;
    // The handle under frame point p of the selected layer (None without one).
    CanvasHandle HandleAtPoint(QPointF p);
    bool StartHandleDrag(QPointF p);
    void MoveHandle(QPointF p, Qt::KeyboardModifiers mods);
    // The selected layer's frame rectangle when it shows handles.
    std::optional<QRectF> HandleBox();
    void DrawHandles(QImage& shown);
    std::optional<double> guideX_;
    std::optional<double> guideY_;
    bool activating_ = false;
    TDesignHistory history_;
    bool checkpointQueued_ = false;
    // The text field typed into since the last step, if that was all.
    const void* typingField_ = nullptr;
    // The key time shown in keyTimeBox, if any.
    std::optional<int64_t> keyTimeShown_;

    // Kept frames (editor_frames.cpp): small copies of the frames decoded
    // lately, and a reader that keeps the stretch around each visited time
    // while the window is idle, so that a second press near a first one
    // shows its exact frame at once.
    void OpenFrameKeeping(const QString& path);
    void CloseFrameKeeping();
    // Shows the kept frame on show at t; false when none is kept.
    bool ShowKeptFrame(int64_t t);
    void KeepStretchAround(int64_t t);
    void FillStep();
    // The time of the frame on the canvas (kept or decoded), -1 when none.
    int64_t ShownPosition() const;
    // After a kept frame was shown the decoder is elsewhere: send it to the
    // frame after the one shown, so that playback goes on from there.
    void ReturnDecoderToShownFrame();
    RecentFrames recentFrames_;
    RecentFrameFiller filler_{recentFrames_};
    QTimer fillTimer_;
    int64_t keptPosition_ = -1;
};

}  // namespace corvane
