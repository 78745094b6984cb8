/*
 * Computes the job list's pixel geometry: content height and scroll bar from the job count, the
 * rows to draw for a scroll position, hit tests for a row and its "More..." link, the wheel step,
 * and a per-byte darkening of the drawn list.
 */
#include "app/list_geometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace corvane {

using namespace list_view;

int ListContentHeight(int jobCount, int areaHeight) {
    return ListScrollBarShown(jobCount, areaHeight) ? jobCount * kRowPitch : areaHeight;
}

bool ListScrollBarShown(int jobCount, int areaHeight) { return jobCount * kRowPitch >= areaHeight; }

int MaxRowsDrawn(int areaHeight) { return std::max(areaHeight, 0) / kRowPitch + 2; }

ListRowsToDraw RowsToDraw(int jobCount, int scrollPos, int areaHeight) {
    ListRowsToDraw rows;
    if (jobCount <= 0) return rows;
    const int top = -scrollPos;
    // For example, scrollPos 100 gives a top of -100, so row 1 is drawn first, at y = -100 % 81 =
    // -19.
    rows.first = std::abs(top) / kRowPitch;
    rows.y = top % kRowPitch;  // the remainder keeps the sign of the top
    rows.count = std::clamp(jobCount - rows.first, 0, MaxRowsDrawn(areaHeight));
    return rows;
}

int RowAt(int y, int scrollPos) { return (y + scrollPos) / kRowPitch; }

bool OverMoreLink(int x, int y, int scrollPos, int jobCount) {
    const int yc = y + scrollPos;
    if (yc > jobCount * kRowPitch) return false;
    const int rowTop = (yc / kRowPitch) * kRowPitch;
    // The link's hot area is x 351..389 and 57..70 pixels below the row's top, measured in content
    // coordinates.
    return x > 350 && x < 390 && yc > rowTop + 56 && yc < rowTop + 71;
}

int WheelScrollChange(int wheelDelta) {
    const auto d = static_cast<std::uint16_t>(wheelDelta);
    return d <= 120 ? -kWheelStep : kWheelStep;
}

void MultiplyShade(QImage& picture, const QImage& shadow) {
    const int h = std::min(picture.height(), shadow.height());
    const int w = std::min(picture.width(), shadow.width());
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = picture.scanLine(y);
        const std::uint8_t* s = shadow.constScanLine(y);
        for (int i = 0; i < w * 4; i += 4) {
            // Only bytes 0 to 2 of each 4-byte pixel are scaled, so 200 with a shadow byte of 128
            // becomes 200 x 128 >> 8 = 100.
            p[i] = static_cast<std::uint8_t>((p[i] * s[i]) >> 8);
            p[i + 1] = static_cast<std::uint8_t>((p[i + 1] * s[i + 1]) >> 8);
            p[i + 2] = static_cast<std::uint8_t>((p[i + 2] * s[i + 2]) >> 8);
        }
    }
}

}  // namespace corvane
