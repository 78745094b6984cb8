#pragma once
// Answers the message boxes a window opens while a test waits, clicking a
// button of each as a user would, and keeps what each box said.

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <deque>
#include <vector>

namespace corvane::testing {

struct SeenBox {
    QString title;
    QString text;
    Qt::TextFormat format;
};

class BoxAnswerer {
public:
    BoxAnswerer() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    // The buttons to click, box after box; OK once they run out.
    std::deque<QMessageBox::StandardButton> answers;
    std::vector<SeenBox> seen;

    QStringList texts() const {
        QStringList list;
        for (const SeenBox& b : seen) list << b.text;
        return list;
    }

private:
    void Poll() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->property("answered").toBool()) continue;
            box->setProperty("answered", true);
            seen.push_back({box->windowTitle(), box->text(), box->textFormat()});
            QMessageBox::StandardButton answer = QMessageBox::Ok;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            QAbstractButton* button = box->button(answer);
            if (!button) button = box->button(QMessageBox::Ok);
            if (button) QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    QTimer timer_;
};

}  // namespace corvane::testing
