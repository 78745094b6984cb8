/*
 * Builds the editors' panel controls from PanelRow tables, and builds the nine-button alignment
 * grid. BuildPanelRows passes each row to MakeControl. MakeControl picks the control class from
 * the row's slot variant, creates and places the control, and writes the new pointer back through
 * the slot. BuildPanelRows then sets the object name, the accessible name and, where the control
 * has no caption of its own, a tool tip. Every control is created with `parent`, which owns it.
 */
#include "editors/ui/panel_rows.h"

#include "widgets/picture_button.h"
#include "widgets/skin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

namespace corvane {

namespace {

// Only the top left of `where` is used; adjustSize then sizes the button to fit its caption.
template <typename Button>
Button* MakeButton(QWidget* parent, const PanelRow& row) {
    auto* b = new Button(row.caption, parent);
    b->move(row.where.topLeft());
    b->adjustSize();
    return b;
}

QWidget* MakeControl(QWidget* parent, const PanelRow& row) {
    return std::visit(
        [&](auto slot) -> QWidget* {
            using Control = std::remove_pointer_t<std::remove_pointer_t<decltype(slot)>>;
            Control* control = nullptr;
            // if constexpr compiles each branch only for its own type, so the spin box and combo
            // box calls are never checked against a check box.
            if constexpr (std::is_same_v<Control, QCheckBox> || std::is_same_v<Control, QRadioButton>) {
                control = MakeButton<Control>(parent, row);
            } else if constexpr (std::is_same_v<Control, QSpinBox>) {
                control = new QSpinBox(parent);
                control->setGeometry(row.where);
                // The range is set before the value, so the value is held to the row's range and
                // not to the QSpinBox default of 0..99.
                control->setRange(row.minimum, row.maximum);
                control->setSingleStep(row.step);
                control->setValue(row.value);
                control->setSuffix(row.suffix);
            } else {
                control = new QComboBox(parent);
                // For example, a caption "A|B" gives a list of two items, A and B.
                control->addItems(row.caption.split(QLatin1Char('|')));
                control->setGeometry(row.where);
                control->setAccessibleDescription(row.accessibleName);
            }
            *slot = control;
            return control;
        },
        row.slot);
}

}  // namespace

void BuildPanelRows(QWidget* parent, std::initializer_list<PanelRow> rows) {
    for (const PanelRow& row : rows) {
        QWidget* control = MakeControl(parent, row);
        control->setObjectName(QLatin1String(row.objectName));
        // An empty accessibleName falls back to the caption.
        control->setAccessibleName(row.accessibleName.isEmpty() ? row.caption : row.accessibleName);
        // A box or list shows a value, not what it is: the pointer tells.
        const bool captioned = (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) &&
                               !row.caption.isEmpty();
        // Number boxes, lists and check boxes with an empty caption show their accessible name
        // when hovered.
        if (!captioned) control->setToolTip(control->accessibleName());
    }
}

// Button i sits at row i / 3 and column i % 3, 22 pixels apart. For example, i = 5 is row 1 and
// column 2: it is named alignMiddleRight, read as "Align middle right", and sits 44 right and 22
// down from topLeft.
std::array<TQuenButton*, 9> BuildAlignmentGrid(QWidget* parent, QPoint topLeft) {
    static const char* const names[9] = {"alignTopLeft",    "alignTopCentre",    "alignTopRight",
                                         "alignMiddleLeft", "alignMiddleCentre", "alignMiddleRight",
                                         "alignBottomLeft", "alignBottomCentre", "alignBottomRight"};
    static const char* const rows[3] = {"top", "middle", "bottom"};
    static const char* const cols[3] = {"left", "centre", "right"};
    std::array<TQuenButton*, 9> grid{};
    for (int i = 0; i < 9; ++i) {
        const QString name = QStringLiteral("Align %1 %2").arg(QLatin1String(rows[i / 3]), QLatin1String(cols[i % 3]));
        const QRect where(topLeft + QPoint(22 * (i % 3), 22 * (i / 3)), QSize(14, 14));
        grid[static_cast<size_t>(i)] =
            new TQuenButton(parent, names[i], where, QString(), skin::Glyph::None, skin::Tone::Dialog, name);
    }
    return grid;
}

}  // namespace corvane
