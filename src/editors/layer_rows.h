#pragma once
// The editors' layer list column: which row and which part of a row a
// click hits, and the Delete, Move up and Move down commands on the design.
// Callers hold the design's mutex.

#include "layers/design.h"

#include <QPoint>
#include <QString>

namespace corvane {

constexpr int kLayerRowHeight = 46;

// The row under a click at y with the list scrolled by `firstRow` rows;
// -1 past the last layer.
int LayerRowAt(int y, int firstRow, int rowCount);
// Whether a click in a row hits its eye icon (8 < x < 35, 10 < y mod 46 < 35).
bool EyeIconHit(QPoint p);

// "Delete": releases and removes the layer at CurrentLayer, of any kind.
// CurrentLayer then names the row below it, or the new last row, or -1
// when that layer is of another kind than `kind` or the list is empty.
// Returns whether a layer was removed.
bool DeleteCurrentLayer(Design& design, int32_t kind);
// "Move up" / "Move down": swaps CurrentLayer with its neighbour and
// follows it. Nothing at the ends. Return whether something moved.
bool MoveCurrentLayerUp(Design& design);
bool MoveCurrentLayerDown(Design& design);

// The label of a row: a text layer's first line (empty without lines), a
// shape's kind name; empty for image layers, which show their picture.
QString LayerRowLabel(const TLayer& layer);

}  // namespace corvane
