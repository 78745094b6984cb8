#pragma once
// What every window of the program shares: a fixed client size, a caption, a
// painted background picture, centring before it is shown, and a modal show.

#include <QDialog>
#include <QImage>
#include <functional>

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

// A fixed-size dialog window with a painted background.
class TSkinWindow : public QDialog {
    Q_OBJECT
public:
    TSkinWindow(const QString& objectName, const QString& caption, QSize clientSize, QWidget* parent = nullptr);

    void setBackground(const QImage& picture);
    const QImage& background() const { return background_; }

    // Centres the window and shows it modally; returns the dialog result.
    int ShowModalCentred();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QImage background_;
};

}  // namespace corvane
