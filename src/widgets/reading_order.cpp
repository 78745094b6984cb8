#include "widgets/reading_order.h"

#include <QWidget>

#include <algorithm>

namespace corvane {

namespace {

// Where a control shows within the window: a strip wider than its view is
// taken by the part that shows.
QRect PlaceIn(QWidget* window, QWidget* w) {
    const QRect whole(w->mapTo(window, QPoint(0, 0)), w->size());
    const QRect shown = whole.intersected(window->rect());
    return shown.isEmpty() ? whole : shown;
}

bool TakesTab(QWidget* w) {
    // A control's inner parts (a number box's line) are reached through it.
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !w->isWindow();
}

}  // namespace

std::vector<QWidget*> ReadingOrder(QWidget* window, const std::vector<QRect>& parts) {
    struct Item {
        QWidget* widget;
        size_t part;
        QRect place;
    };
    std::vector<Item> items;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!TakesTab(w) || w->window() != window) continue;
        // Inside another control that takes the focus (a list's viewport):
        // that control is the stop.
        bool inner = false;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) inner |= TakesTab(p);
        if (inner) continue;
        const QRect place = PlaceIn(window, w);
        size_t part = parts.size();
        for (size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].contains(place.center())) {
                part = i;
                break;
            }
        }
        items.push_back({w, part, place});
    }
    // By part, then by top; then rows are cut where a top lies further than
    // the slack below the row's first, and each row is read left to right.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.part != b.part) return a.part < b.part;
        return a.place.top() < b.place.top();
    });
    for (size_t start = 0; start < items.size();) {
        size_t end = start + 1;
        while (end < items.size() && items[end].part == items[start].part &&
               items[end].place.top() - items[start].place.top() <= kReadingRowSlack)
            ++end;
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(start),
                         items.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Item& a, const Item& b) { return a.place.left() < b.place.left(); });
        start = end;
    }
    std::vector<QWidget*> order;
    order.reserve(items.size());
    for (const Item& item : items) order.push_back(item.widget);
    return order;
}

void SetReadingTabOrder(QWidget* window, const std::vector<QRect>& parts) {
    const std::vector<QWidget*> order = ReadingOrder(window, parts);
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace corvane
