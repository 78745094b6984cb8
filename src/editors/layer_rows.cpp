/*
 * Maps clicks in the layer list column to a row and to its eye icon. It edits the design's
 * LayerList and CurrentLayer for the Delete, Move up and Move down commands, and builds the text
 * shown in each row. CurrentLayer is the shared state: each command checks it against the list's
 * bounds before it touches the list.
 */
#include "editors/layer_rows.h"

#include "layers/sign_layer.h"
#include "layers/text_layer.h"

#include <utility>

namespace corvane {

int LayerRowAt(int y, int firstRow, int rowCount) {
    // This is tested before dividing because division truncates toward zero, so y from -45 to -1
    // would otherwise land on row firstRow.
    if (y < 0) return -1;
    // y = 100 with firstRow 2 gives 100 / 46 = 2, so row 4.
    const int row = y / kLayerRowHeight + firstRow;
    return row < rowCount ? row : -1;
}

bool EyeIconHit(QPoint p) {
    // Taking y modulo the row height lets one test serve every row. The bounds are strict, so x =
    // 8 or 35 misses.
    const int inRow = p.y() % kLayerRowHeight;
    return p.x() > 8 && p.x() < 35 && inRow > 10 && inRow < 35;
}

bool DeleteCurrentLayer(Design& design, int32_t kind) {
    const int count = static_cast<int>(design.LayerList.size());
    int current = design.CurrentLayer;
    if (current < 0 || current >= count) return false;
    design.DeleteLayer(current);
    // The list is now one shorter, so the old index names the layer that was below. For the last
    // row it steps back: count 3 with current 2 gives 1, and count 1 with current 0 gives -1.
    if (current >= count - 1) --current;
    if (current >= 0 && design.LayerList[static_cast<size_t>(current)]->Kind != kind) current = -1;
    design.CurrentLayer = current;
    return true;
}

bool MoveCurrentLayerUp(Design& design) {
    const int current = design.CurrentLayer;
    // Row 0 cannot move up. An index past the list also moves nothing.
    if (current <= 0 || current >= static_cast<int>(design.LayerList.size())) return false;
    std::swap(design.LayerList[static_cast<size_t>(current)], design.LayerList[static_cast<size_t>(current - 1)]);
    design.CurrentLayer = current - 1;
    return true;
}

bool MoveCurrentLayerDown(Design& design) {
    const int current = design.CurrentLayer;
    // The last row cannot move down.
    if (current < 0 || current >= static_cast<int>(design.LayerList.size()) - 1) return false;
    std::swap(design.LayerList[static_cast<size_t>(current)], design.LayerList[static_cast<size_t>(current + 1)]);
    design.CurrentLayer = current + 1;
    return true;
}

QString LayerRowLabel(const TLayer& layer) {
    // A non-text layer fails the cast and goes on to the shape check. Image layers and layers of
    // any other kind end with an empty label.
    if (auto* t = dynamic_cast<const TTextLayer*>(&layer)) return t->Lines.isEmpty() ? QString() : t->Lines.first();
    if (auto* s = dynamic_cast<const TSignLayer*>(&layer)) {
        switch (s->ShapeKind) {
        case kShapeLine:
            return QStringLiteral("Line segment");
        case kShapeCurve:
            return QStringLiteral("Curve");
        case kShapeRectangle:
            return QStringLiteral("Rectangle");
        case kShapeEllipse:
            return QStringLiteral("Circle");
        default:
            return QString();
        }
    }
    return QString();
}

}  // namespace corvane
