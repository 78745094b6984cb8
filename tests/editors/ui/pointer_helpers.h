#pragma once
// Mouse helpers for the shape, image and gallery window tests.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace corvane::test {

inline void ClickWidget(QWidget* w) {
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// A move with the left button held and the given keys (QTest's moves carry no keys).
inline void MoveHeld(QWidget* w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &move);
}

// Lets queued work (a window's opening) run.
inline void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace corvane::test
