#pragma once
// Geometry of the job list view: rows every 81 pixels in an area 408 pixels
// high at the window's default size (higher in a larger window), a scroll
// bar once the rows no longer fit, the "More..." link of each
// row, the wheel step, and the shading multiplied over the drawn list.

#include <QImage>

namespace corvane {

namespace list_view {
constexpr int kRowPitch = 81;
constexpr int kAreaHeight = 408;
constexpr int kAreaWidth = 435;
constexpr int kRowPictureWidth = 413;
constexpr int kRowPictureHeight = 85;  // rows overlap their neighbours by 4 pixels
constexpr int kWheelStep = 30;
}  // namespace list_view

// Height of the scrolled content: n rows, at least the visible area.
int ListContentHeight(int jobCount, int areaHeight = list_view::kAreaHeight);

// The scroll bar shows once n x 81 reaches the area's height: from the
// sixth job at the default 408.
bool ListScrollBarShown(int jobCount, int areaHeight = list_view::kAreaHeight);

// The most rows an area shows at once, the partly shown ones at both ends
// included: 7 at the default 408.
int MaxRowsDrawn(int areaHeight);

struct ListRowsToDraw {
    int first = 0;   // index of the first job drawn
    int y = 0;       // its top, 0 or negative
    int count = 0;   // rows drawn, at most MaxRowsDrawn
};

// Which rows the list draws when the content is scrolled to scrollPos (the
// content's top is -scrollPos).
ListRowsToDraw RowsToDraw(int jobCount, int scrollPos, int areaHeight = list_view::kAreaHeight);

// Index of the row under y (list pixels) at scrollPos; may be past the end.
int RowAt(int y, int scrollPos);

// Whether (x, y) is over the "More..." link of its row, which turns the
// pointer into a hand.
bool OverMoreLink(int x, int y, int scrollPos, int jobCount);

// Scroll change for one wheel event: the wheel delta read as an unsigned
// 16-bit number; up to 120 (a notch away from the user) scrolls up 30
// pixels, anything else down 30.
int WheelScrollChange(int wheelDelta);

// Multiplies every colour byte of picture by the matching byte of shadow:
// byte = (byte x shadow byte) >> 8. Both are 32-bit; the fourth byte is left
// alone. Works over the area both cover.
void MultiplyShade(QImage& picture, const QImage& shadow);

}  // namespace corvane
