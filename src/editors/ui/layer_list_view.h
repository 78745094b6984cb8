#pragma once
// The editors' layer list: one owner-drawn row of 46 pixels per layer of
// the design, index 0 on top, with an eye icon that shows or hides the
// layer, the kind's icon and a label (a text's first line, a shape's kind,
// an image's picture). A row of another kind than the window's is never
// drawn as selected.

#include "layers/design.h"

#include <QListWidget>

namespace corvane {

class TLayerListView : public QListWidget {
    Q_OBJECT
public:
    TLayerListView(QWidget* parent, Design& design, int32_t kind);
    // Rebuilds the rows from the design (one per layer) and their accessible
    // texts; keeps the selection at `row` (-1 for none) without signals.
    void SyncRows(int row);
    // The accessible texts only, after a layer changed its label.
    void RefreshLabels();

signals:
    // A press of the left button on a row, with the point inside the list.
    void rowPressed(int row, QPoint point);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Design& design_;
    int32_t kind_;
};

}  // namespace corvane
