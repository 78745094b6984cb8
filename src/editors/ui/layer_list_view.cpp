/*
 * Paints the layer list and keeps its rows in step with the design's layer list. The list holds
 * one empty QListWidgetItem per layer. RowDelegate paints each row straight from design_.LayerList
 * by row index while holding design_.Mutex, so an item carries only its accessible text, which
 * RefreshLabels sets through AccessibleRowText. SyncRows has to run after layers are added or
 * removed, because the rows match layers by index alone. A left press is passed on as rowPressed
 * with the row found from the scroll position.
 */
#include "editors/ui/layer_list_view.h"

#include "editors/layer_rows.h"
#include "layers/image_layer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <mutex>

namespace corvane {

namespace {

// The icons of the rows, 25 x 25: kinds 0..2, then shown and hidden.
void DrawIcon(QPainter& p, QPoint at, int icon) {
    // save and restore leave the caller's pen, brush and transform as they were; after the
    // translate, each icon is drawn in its own 25 x 25 space.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(at);
    const QColor ink(0x33, 0x3A, 0x45);
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case kTextLayer: {
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 25, 25), Qt::AlignCenter, QStringLiteral("T"));
        break;
    }
    case kImageLayer:
        p.drawRect(QRectF(2.5, 4.5, 20, 16));
        p.drawPolyline(QPolygonF({QPointF(4, 19), QPointF(10, 11), QPointF(14, 16), QPointF(17, 13), QPointF(21, 19)}));
        break;
    case kSignLayer:
        p.drawEllipse(QRectF(2.5, 3.5, 12, 12));
        p.drawRect(QRectF(10.5, 10.5, 12, 12));
        break;
    // Icons 3 and 4 are the same eye; 4 adds a red stroke across it.
    case 3:  // shown
    case 4:  // hidden
        p.drawEllipse(QRectF(2.5, 7.5, 20, 10));
        p.setBrush(ink);
        p.drawEllipse(QRectF(9.5, 9.5, 6, 6));
        if (icon == 4) {
            p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
            p.drawLine(QPointF(3, 21), QPointF(22, 4));
        }
        break;
    default:
        break;
    }
    p.restore();
}

// Paints a whole row from the layer at the row's index; the item's own data is not used for
// drawing.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(QObject* parent, Design& design, int32_t kind) : QStyledItemDelegate(parent), design_(design), kind_(kind) {}

    // Every row has the same height, which setUniformItemSizes in the constructor relies on.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {120, kLayerRowHeight}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The lock is held for the whole paint, because `layer` refers into the design's list
        // until the row is drawn.
        std::lock_guard lock(design_.Mutex);
        const int row = index.row();
        // A row with no layer behind it, or a null layer, is left unpainted.
        if (row < 0 || row >= static_cast<int>(design_.LayerList.size()) || !design_.LayerList[static_cast<size_t>(row)])
            return;
        const TLayer& layer = *design_.LayerList[static_cast<size_t>(row)];
        const QRect r = option.rect;
        // The blue selected look is used only when the layer's kind is the window's own kind.
        const bool selected = (option.state & QStyle::State_Selected) && layer.Kind == kind_;
        p->fillRect(r, selected ? QColor(0, 0, 255) : QColor(235, 235, 235));
        p->setBrush(Qt::white);
        p->setPen(QColor(188, 188, 188));
        p->drawRect(r.adjusted(5, 5, -6, -6));
        p->setPen(QColor(150, 30, 0));
        p->drawRect(r.adjusted(6, 6, -7, -7));
        p->setPen(QColor(220, 220, 220));
        p->drawLine(r.left() + 61, r.top() + 7, r.left() + 61, r.top() + 39);
        DrawIcon(*p, r.topLeft() + QPoint(9, 10), layer.Visible ? 3 : 4);
        DrawIcon(*p, r.topLeft() + QPoint(35, 10), layer.Kind);
        // An image layer shows a thumbnail of its picture at the row's right in place of the text
        // label, so painting stops there.
        if (auto* image = dynamic_cast<const TImageLayer*>(&layer)) {
            p->drawImage(QRect(QPoint(r.left() + 96, r.top() + 9), QPoint(r.left() + 124, r.bottom() - 9)),
                         image->Picture);
            return;
        }
        const QRect textBox(QPoint(r.left() + 64, r.top() + 14), QPoint(r.right() - 11, r.bottom() - 14));
        p->setPen(Qt::black);
        p->setFont(option.font);
        const QString label = LayerRowLabel(layer);
        // A label wider than the box is cut with an ellipsis at the right.
        p->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(label, Qt::ElideRight, textBox.width()));
    }

private:
    Design& design_;
    int32_t kind_;
};

// Builds the screen reader text of a row: the kind, the label after a colon when there is one,
// then " (hidden)". For example, a hidden image layer with an empty label reads "Image (hidden)",
// and a kind outside 0..2 gives an empty kind part.
QString AccessibleRowText(const TLayer& layer) {
    static const char* kinds[] = {"Text", "Image", "Shape"};
    const QString kind = layer.Kind >= 0 && layer.Kind < 3 ? QLatin1String(kinds[layer.Kind]) : QString();
    const QString label = LayerRowLabel(layer);
    QString text = label.isEmpty() ? kind : kind + QStringLiteral(": ") + label;
    if (!layer.Visible) text += QStringLiteral(" (hidden)");
    return text;
}

}  // namespace

// The delegate gets this list as its parent, so the list owns it.
TLayerListView::TLayerListView(QWidget* parent, Design& design, int32_t kind)
    : QListWidget(parent), design_(design), kind_(kind) {
    setObjectName(QStringLiteral("layer_list"));
    setAccessibleName(QStringLiteral("Layers"));
    setItemDelegate(new RowDelegate(this, design, kind));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameShape(QFrame::NoFrame);
    // The base colour matches the rows' background, so the space below the last row looks the
    // same.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(235, 235, 235));
    setPalette(pal);
}

// The blocker keeps the row removals and the setCurrentRow below from emitting selection signals.
// For example, with 5 items and 3 layers the last two items are deleted; with 1 item, two empty
// ones are appended.
void TLayerListView::SyncRows(int row) {
    const QSignalBlocker block(this);
    int count;
    {
        // The lock is held only to read the count; RefreshLabels takes it again by itself.
        std::lock_guard lock(design_.Mutex);
        count = static_cast<int>(design_.LayerList.size());
    }
    while (this->count() > count) delete takeItem(this->count() - 1);
    while (this->count() < count) addItem(new QListWidgetItem());
    RefreshLabels();
    // A row outside 0..count-1 clears both the current row and the selection.
    if (row >= 0 && row < count) setCurrentRow(row);
    else {
        setCurrentRow(-1);
        clearSelection();
    }
    viewport()->update();
}

// The loop stops at the smaller of the item count and the layer count, so it can run before
// SyncRows has matched them; null layers keep their old text.
void TLayerListView::RefreshLabels() {
    std::lock_guard lock(design_.Mutex);
    for (int i = 0; i < count() && i < static_cast<int>(design_.LayerList.size()); ++i) {
        const TLayer* layer = design_.LayerList[static_cast<size_t>(i)].get();
        if (layer) item(i)->setData(Qt::AccessibleTextRole, AccessibleRowText(*layer));
    }
    viewport()->update();
}

// A right press is dropped before the base class sees it, so it neither selects nor emits.
void TLayerListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) return;
    QListWidget::mousePressEvent(event);
    // The base class handles selection first; only the left button then emits rowPressed.
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    // The row is worked out from the y position, the scroll value and the row count; a negative
    // row means the press missed every row.
    const int row = LayerRowAt(p.y(), verticalScrollBar()->value(), count());
    if (row >= 0) emit rowPressed(row, p);
}

}  // namespace corvane
