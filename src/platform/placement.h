#pragma once
// Every window is centred before it is shown: left = screen width div 2 -
// window width div 2, top likewise, with integer division toward zero.

#include <QPoint>
#include <QSize>

namespace corvane {

constexpr QPoint CentredTopLeft(QSize screen, QSize window) {
    return QPoint(screen.width() / 2 - window.width() / 2, screen.height() / 2 - window.height() / 2);
}

}  // namespace corvane
