#pragma once
// TTimelineStrip: the editors' timeline strip. It shows the ruler, the play
// head and the selected layer's key marks, and reports the user's presses,
// moves and releases; the editor window decides what they do.
//
// Threads: main thread only.

#include "editors/editor_state.h"

#include <QAbstractSlider>

#include <vector>

namespace corvane {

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
    void doubleClicked(QPoint p);
    // Left/Right, with Shift, Home or End while the strip has the focus.
    void stepRequested(StripStep step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const EditorState& state_;
    std::vector<int> keys_;
    int selected_ = -1;
};

}  // namespace corvane
