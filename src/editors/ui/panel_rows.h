#pragma once
// The editors' panels as tables. Where the text, image and shape editors
// and the text style dialog are alike (check boxes, radio buttons, number
// boxes and lists at fixed places) each builds its controls from rows of
// one description instead of its own copy of the same lines. The row's
// slot says what control it is and where the window keeps it. The nine
// alignment buttons of the text and image editors are one grid.
//
// Threads: main thread only.

#include <QRect>
#include <QString>

#include <array>
#include <initializer_list>
#include <variant>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace corvane {

class TQuenButton;

struct PanelRow {
    std::variant<QCheckBox**, QRadioButton**, QSpinBox**, QComboBox**> slot;
    const char* objectName;
    // Check boxes and radio buttons sit at its top left and take their own
    // size; number boxes and lists fill it.
    QRect where;
    // A check box's or radio button's text; a list's items, split at '|'.
    QString caption;
    // What a screen reader calls the control; empty: the caption. A list
    // also carries it as its description, since Qt reads a list by its
    // current item.
    QString accessibleName;
    // Number boxes: the range, first value, step and suffix.
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    int step = 1;
    QString suffix = {};
};

// Makes each row's control on `parent` and stores it in the row's slot.
// A control without a caption of its own (a number box, a list, a bare
// check box) gets its accessible name as its tool tip.
void BuildPanelRows(QWidget* parent, std::initializer_list<PanelRow> rows);

// The nine alignment buttons, three rows of three, with the top left one
// at `topLeft`, named alignTopLeft .. alignBottomRight and read as "Align
// top left" .. "Align bottom right".
std::array<TQuenButton*, 9> BuildAlignmentGrid(QWidget* parent, QPoint topLeft);

}  // namespace corvane
