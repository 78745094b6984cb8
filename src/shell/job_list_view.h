#pragma once
// jobListView: the job list surface of the main window. Draws the rows of the
// job list through an off-screen picture over the window background, tracks
// the pointer for the "More..." link and reports presses and releases to the
// main window, which decides what they do.

#include "app/job_list.h"

#include <QImage>
#include <QScrollBar>
#include <QWidget>

namespace corvane {

// What the empty job list shows, and a screen reader reads as its
// description.
inline constexpr char kEmptyListHint[] = "Drop videos here or click Add Video";

class TJobListView : public QWidget {
    Q_OBJECT
public:
    // background: the window picture whose part behind the list is the list's
    // empty background. scrollBar: jobListScrollBar, whose value is the scroll offset.
    TJobListView(const Jobs& jobs, const bool& closing, const QImage& background, QScrollBar* scrollBar,
                 QWidget* parent);

    // Shows or hides the scroll bar and sets its range for the job count.
    void UpdateScrollRange();
    int scrollPos() const;

    // The list as it is drawn now (the off-screen picture), for tests.
    QImage RenderList() const;

    const Jobs& jobs() const { return jobs_; }

    // Whether the pointer is over a "More..." link (the hand cursor shows).
    bool overLink() const { return overLink_; }

signals:
    void pressed(QMouseEvent* event);
    void released(QMouseEvent* event);
    // Up or Down (-1, +1) while the list has the focus.
    void stepped(int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    const Jobs& jobs_;
    const bool& closing_;
    const QImage& background_;
    QScrollBar* scrollBar_;
    // The visible height: 408 at the window's default size.
    int AreaHeight() const;

    QImage list1_, list2_;
    mutable QImage shadow_;  // made for the current height when first drawn
    bool overLink_ = false;
};

}  // namespace corvane
