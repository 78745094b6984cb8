/*
 * Helpers shared by the program's dialogs, and the TSkinWindow base they build on: centring a
 * window on its screen, raising it, and running a handler so that a std::exception it throws is
 * shown in a message box. TSkinWindow starts fixed at its client size. AllowGrowth records each
 * direct child widget's designed geometry against a GrowthPlan. Every later resize places those
 * children through GrownRect and then calls LayoutGrown. A background picture, once set, replaces
 * the dialog's default painting.
 */
#include "widgets/window_base.h"

#include "platform/placement.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>

#include <exception>

namespace corvane {

void CentreOnScreen(QWidget* window) {
    // A window not yet on a screen falls back to the primary screen; with neither, the window
    // stays where it is.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // expandedTo keeps the larger of the frame and client sizes in each dimension, so the size
    // being centred is never smaller than the client area.
    const QSize frame = window->frameGeometry().size().expandedTo(window->size());
    window->move(area.topLeft() + CentredTopLeft(area.size(), frame));
}

void BringToFront(QWidget* window) {
    if (!window) return;
    // Only the minimised bit is cleared, so any other state flag, such as maximised, is kept.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void RunHandler(QWidget* parent, const std::function<void()>& handler) {
    // Only std::exception is caught here; other thrown types are not handled by this function.
    try {
        handler();
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, QApplication::applicationDisplayName(), QString::fromUtf8(e.what()));
    }
}

TSkinWindow::TSkinWindow(const QString& objectName, const QString& caption, QSize clientSize, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setFixedSize(clientSize);
    // These flags leave out a maximise button, and setFixedSize above keeps the window at its
    // designed size.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
}

void TSkinWindow::AllowGrowth(QRect stage) {
    // The size at the time of this call becomes the base, so it must still be the designed size.
    plan_ = GrowthPlan{size(), stage};
    growable_ = true;
    // Clearing first makes a repeated call start over rather than record children twice.
    children_.clear();
    // Only direct children that are not windows are recorded; widgets nested in them move with
    // their parent, and children created later are not tracked.
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow()) children_.push_back({w, w->geometry(), GrowRule::Keep});
    }
    setMinimumSize(plan_.base);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
}

void TSkinWindow::SetGrowRule(QWidget* child, GrowRule rule) {
    // The rule goes to every recorded entry for that widget; a widget that AllowGrowth did not
    // record is ignored.
    for (GrowingChild& c : children_)
        if (c.widget == child) c.rule = rule;
}

QRect TSkinWindow::Grown(QRect designed, GrowRule rule) const {
    if (!growable_) return designed;
    return GrownRect(plan_, size(), designed, rule);
}

void TSkinWindow::PlaceChildren() {
    for (const GrowingChild& c : children_) {
        // The QPointer is null once the child was deleted, so destroyed children are skipped.
        if (!c.widget) continue;
        const QRect to = GrownRect(plan_, size(), c.designed, c.rule);
        // A child the window sizes as it works (a track's fill) keeps the
        // size it was given; only the stage and stretching strips resize.
        if (c.rule == GrowRule::Keep && !plan_.stage.contains(c.designed))
            c.widget->move(to.topLeft());
        else
            c.widget->setGeometry(to);
    }
}

void TSkinWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!growable_) return;
    // Children are placed first, so LayoutGrown sees them at their new geometry.
    PlaceChildren();
    LayoutGrown();
}

void TSkinWindow::setBackground(const QImage& picture) {
    background_ = picture;
    update();
}

int TSkinWindow::ShowModalCentred() {
    CentreOnScreen(this);
    return exec();
}

void TSkinWindow::paintEvent(QPaintEvent* event) {
    // With a picture, it is drawn at the top-left corner at its own size, unscaled, instead of the
    // dialog's own painting.
    if (background_.isNull()) return QDialog::paintEvent(event);
    QPainter p(this);
    p.drawImage(0, 0, background_);
}

void TSkinWindow::showEvent(QShowEvent* event) {
    // The window is centred each time it is shown, not only the first time.
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

}  // namespace corvane
