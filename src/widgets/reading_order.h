#pragma once
// The Tab order of a window in reading order. A window of fixed places is
// read in parts (the picture and its player, then the panel beside it,
// then the bar under them ...); within a part, row by row from the top
// and left to right in a row. Controls created in another order (a panel
// built after the buttons under it) are reached as the eye reads them.
//
// Threads: main thread only.

#include <QRect>

#include <vector>

class QWidget;

namespace corvane {

// Controls whose tops lie this close count as one row.
constexpr int kReadingRowSlack = 10;

// The controls of `window` that Tab reaches, in reading order over
// `parts` (window coordinates; a control belongs to the first part that
// holds its centre, controls in no part come last). Hidden controls are
// placed too, so that they fall into place when they show.
std::vector<QWidget*> ReadingOrder(QWidget* window, const std::vector<QRect>& parts);

// Sets the window's Tab order to ReadingOrder.
void SetReadingTabOrder(QWidget* window, const std::vector<QRect>& parts);

}  // namespace corvane
