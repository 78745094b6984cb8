#include "editors/timeline_math.h"

#include "layers/numeric.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace corvane {

int TimelineWidth(int64_t D, TimelineZoom zoom) {
    if (!DurationKnown(D)) return 2 * kTimelineMargin;
    const Real seconds = static_cast<Real>(D) / 1000000;
    const Real marks = zoom == TimelineZoom::Seconds ? seconds : seconds / 60;
    // Keep the widget width in int range even for absurd durations.
    const int64_t w = RoundEven(marks * kPixelsPerMark) + 2 * kTimelineMargin;
    return static_cast<int>(std::min<int64_t>(w, 1 << 24));
}

int SnapToMark(int x) {
    if (x < kTimelineMargin) return x;
    const int offset = x - kTimelineMargin;
    const int mark = kTimelineMargin + (offset + kPixelsPerMark / 2) / kPixelsPerMark * kPixelsPerMark;
    return std::abs(x - mark) <= kMarkSnap ? mark : x;
}

double TicksAtX(int x, TimelineZoom zoom) {
    const double n = x - kTimelineMargin;
    return zoom == TimelineZoom::Seconds ? n : n * 60;
}

int64_t MicrosFromTicks(double ticks) { return RoundEven(static_cast<Real>(kMicrosPerTick) * ticks); }

int KeyOffset(int64_t keyTime, int W, int64_t D) {
    if (!DurationKnown(D)) return 0;
    return RoundEven32(static_cast<Real>(keyTime) * (W - 2 * kTimelineMargin) / D);
}

std::optional<int64_t> SeekTimeAtX(int x, int W, int64_t D) {
    const int span = W - 2 * kTimelineMargin;
    if (!DurationKnown(D) || span <= 0) return std::nullopt;
    return RoundEven(static_cast<Real>(D) / span * (x - kTimelineMargin));
}

std::optional<int> CursorXAtPosition(int64_t p, int W, int64_t D) {
    if (!DurationKnown(D)) return std::nullopt;
    // 64-bit product and truncating division, as the strip has always done.
    const int64_t x = (static_cast<int64_t>(W - 2 * kTimelineMargin) * p) / D + kTimelineMargin;
    return static_cast<int>(std::clamp<int64_t>(x, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double TicksAtPosition(int64_t p) { return static_cast<double>(p) / 1000000.0 * 50.0; }

int64_t KeyTimeOnGrid(int X, TimelineZoom zoom) {
    return zoom == TimelineZoom::Minutes ? static_cast<int64_t>(X) * 1200000 : static_cast<int64_t>(X) * kMicrosPerTick;
}

QRect HeadRectFor(int cursorX, int cursorY) {
    return QRect(QPoint(cursorX - 5, cursorY - 3), QPoint(cursorX + 5, cursorY + 10));
}

bool InsideInclusive(const QRect& r, int x, int y) {
    return x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom();
}

int KeyAtCursor(const std::vector<int>& keyOffsets, int cursorX) {
    int found = -1;
    for (size_t k = 0; k < keyOffsets.size(); ++k)
        if (keyOffsets[k] + kTimelineMargin == cursorX) found = static_cast<int>(k);
    return found;
}

int KeyAtPoint(const std::vector<int>& keyOffsets, int x, int y) {
    if (y < kKeyRowTop || y > kKeyRowBottom) return -1;
    for (int k = static_cast<int>(keyOffsets.size()) - 1; k >= 0; --k) {
        const int X = keyOffsets[static_cast<size_t>(k)];
        if (x >= X + 2 && x <= X + 18) return k;
    }
    return -1;
}

KeyButtons KeyButtonsFor(int keyIndex, int keyCount) {
    KeyButtons b;
    if (keyIndex < 0 || keyIndex >= keyCount) return b;
    b.add = false;
    b.del = true;
    if (keyCount == 1) return b;
    b.next = keyIndex < keyCount - 1;
    b.prev = keyIndex > 0;
    return b;
}

bool HeadDragAllowed(int cursorX, int dx, int W) {
    const int x = cursorX + dx;
    return x >= kTimelineMargin && x <= W - kTimelineMargin - 1;
}

bool KeyDragAllowed(int keyOffset, int dx, int W) {
    const int m = keyOffset + dx;
    return m >= 0 && m <= W - 2 * kTimelineMargin;
}

int CursorXAfterZoom(int cursorX, TimelineZoom newZoom) {
    const Real n = cursorX - kTimelineMargin;
    const Real scaled = newZoom == TimelineZoom::Seconds ? n * 60 : n / 60;
    return RoundEven32(scaled) + kTimelineMargin;
}

int ScrollForCursor(int scroll, int viewWidth, int cursorX, int maxScroll) {
    int P = scroll;
    if (P + viewWidth < cursorX) P = std::clamp(cursorX + 30, 0, std::max(0, maxScroll));
    if (cursorX < P) P = std::clamp(cursorX - 30, 0, std::max(0, maxScroll));
    return P;
}

}  // namespace corvane
