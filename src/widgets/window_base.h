#pragma once
// What every window of the program shares: a fixed client size, a caption, a
// painted background picture, centring before it is shown, and a modal show.

#include "widgets/window_growth.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>
#include <vector>

namespace corvane {

// Moves a top-level window so that it is centred on its screen: left =
// screen width div 2 - window width div 2, top likewise.
void CentreOnScreen(QWidget* window);

// Shows a window raised and active, restoring it when it is minimised.
void BringToFront(QWidget* window);

// Runs one window handler. An error that escapes it ends the handler and is
// reported in a message box, as the toolkit would for an unhandled error;
// nothing escapes into Qt's event loop.
void RunHandler(QWidget* parent, const std::function<void()>& handler);

// A dialog window with a painted background, fixed at its designed size
// unless it allows growth.
class TSkinWindow : public QDialog {
    Q_OBJECT
public:
    TSkinWindow(const QString& objectName, const QString& caption, QSize clientSize, QWidget* parent = nullptr);

    void setBackground(const QImage& picture);
    const QImage& background() const { return background_; }

    // Centres the window and shows it modally; returns the dialog result.
    int ShowModalCentred();

    // Lets the user resize and maximise the window, which still opens at
    // its designed size: `stage` scales and the other children move out of
    // its way (see window_growth.h). Called once the children are built;
    // children made later stay where they are put.
    void AllowGrowth(QRect stage);
    // How one child follows the stage beside moving (Keep by default).
    void SetGrowRule(QWidget* child, GrowRule rule);
    bool Growable() const { return growable_; }
    const GrowthPlan& Growth() const { return plan_; }
    // Where a rectangle of the designed layout is at the present size.
    QRect Grown(QRect designed, GrowRule rule = GrowRule::Keep) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // After a growable window placed its children for a new size; the
    // window paints its background again here.
    virtual void LayoutGrown() {}

private:
    struct GrowingChild {
        QPointer<QWidget> widget;
        QRect designed;
        GrowRule rule = GrowRule::Keep;
    };
    void PlaceChildren();

    QImage background_;
    bool growable_ = false;
    GrowthPlan plan_;
    std::vector<GrowingChild> children_;
};

}  // namespace corvane
