#pragma once
// Window tests: message boxes answered as a user would, and waiting while
// the event loop runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

namespace corvane::test {

// Answers every message box that comes up while it lives: with the next
// queued answer when the box has that button, else Yes, else OK. `onBox` may
// act before the answer (as a user would while a box is up).
class MessageCatcher {
public:
    MessageCatcher() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            titles << box->windowTitle();
            texts << box->text();
            if (onBox) onBox(box->text());
            if (!answers.empty() && box->button(answers.front())) {
                const QMessageBox::StandardButton answer = answers.front();
                answers.pop_front();
                box->button(answer)->click();
            } else if (box->button(QMessageBox::Yes)) {
                box->button(QMessageBox::Yes)->click();
            } else if (box->button(QMessageBox::Ok)) {
                box->button(QMessageBox::Ok)->click();
            } else {
                box->accept();
            }
        });
        timer_.start();
    }
    QStringList titles, texts;
    std::deque<QMessageBox::StandardButton> answers;
    std::function<void(const QString&)> onBox;

private:
    QTimer timer_;
};

inline bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(5);
    }
    return true;
}

}  // namespace corvane::test
