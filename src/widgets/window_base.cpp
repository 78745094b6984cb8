#include "widgets/window_base.h"

#include "platform/placement.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>

#include <exception>

namespace corvane {

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QSize frame = window->frameGeometry().size().expandedTo(window->size());
    window->move(area.topLeft() + CentredTopLeft(area.size(), frame));
}

void BringToFront(QWidget* window) {
    if (!window) return;
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void RunHandler(QWidget* parent, const std::function<void()>& handler) {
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
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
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
    if (background_.isNull()) return QDialog::paintEvent(event);
    QPainter p(this);
    p.drawImage(0, 0, background_);
}

void TSkinWindow::showEvent(QShowEvent* event) {
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

}  // namespace corvane
