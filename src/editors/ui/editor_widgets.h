#pragma once
// The controls the three editor windows share: a picture button that a
// screen reader sees as a push button, the knob slider, the design canvas
// and the timeline strip. They only show state and report the user's
// actions; the editor window decides what the actions do.

#include "app/ui/quen_button.h"
#include "editors/editor_state.h"
#include "editors/knob_math.h"

#include <QAbstractSlider>
#include <QImage>
#include <QWidget>

#include <vector>

namespace corvane {

namespace skin {
enum class Glyph;
enum class Tone;
}  // namespace skin

// A picture button with the push-button role and a press action.
class TEditorButton : public TQuenButton {
    Q_OBJECT
public:
    TEditorButton(QWidget* parent, const char* objectName, QRect geometry, const QString& caption,
                  const QString& accessibleName, skin::Glyph glyph, skin::Tone tone);
    // Clicks it as a press and release of the left button would.
    void Click();
};

// Registers the accessibility interfaces of the editor controls; called by
// every editor window, effective once.
void InstallEditorAccessibility();

// A knob moved horizontally along a track. Its value is the knob's left
// edge L in the window's coordinates (the track's `from` .. `to`); the
// widget spans the track plus the knob. A drag follows the pointer's screen
// x from press to release and asks the window for each new left edge; the
// arrow keys ask for one pixel. The window answers with setValue.
class TKnobSlider : public QAbstractSlider {
    Q_OBJECT
public:
    TKnobSlider(QWidget* parent, const char* objectName, const QString& accessibleName, KnobTrack track, int top,
                QSize knobSize = QSize(13, 14));
    const KnobTrack& track() const { return track_; }
    bool dragging() const { return dragging_; }

signals:
    void knobPressed();
    // A new left edge strictly inside the track widened by one.
    void moveRequested(int left);
    void knobReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // A move from the keyboard or the wheel: a press, the step, a release.
    void StepBy(int dx);
    KnobTrack track_;
    QSize knobSize_;
    QImage knob_;
    bool dragging_ = false;
    int lastScreenX_ = 0;
};

// The 481 x 361 canvas: the frame fitted, nearest-neighbour, black around.
// Mouse positions go out in view pixels.
class TDesignCanvas : public QWidget {
    Q_OBJECT
public:
    TDesignCanvas(QWidget* parent, const char* objectName);
    void setFrame(const QImage& frame);
    const QImage& frame() const { return frame_; }

signals:
    void pressed(QPoint view, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void moved(QPoint view, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
    void released(QPoint view, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage frame_;
};

// The timeline strip: ruler, play head and the selected layer's key marks.
// A slider for screen readers whose value is the cursor time in
// milliseconds.
class TTimelineStrip : public QAbstractSlider {
    Q_OBJECT
public:
    TTimelineStrip(QWidget* parent, const EditorState& state);
    // Key marks at offsets X from the left margin, with the selected one
    // drawn white; an empty list draws none.
    void setKeys(std::vector<int> offsets, int selected);
    const std::vector<int>& keyOffsets() const { return keys_; }
    int selectedKey() const { return selected_; }

signals:
    void pressed(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void moved(QPoint p, Qt::MouseButtons buttons);
    void released(QPoint p, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const EditorState& state_;
    std::vector<int> keys_;
    int selected_ = -1;
};

}  // namespace corvane
