/*
 * Pure conversions among strip pixels, ticks of 1/50 s and microseconds; the functions share no
 * state. Positions are measured from kTimelineMargin. The fixed zooms map one pixel to 1 or 60
 * ticks, while Fit takes ticks per pixel from the duration over the strip's span, and
 * RulerMarksFor, SnapToMark(x, spacing) and TicksAtX(x, ticksPerPixel) build on that figure.
 * Rounding goes through RoundEven or RoundEven32, except CursorXAtPosition, which truncates. Key
 * times go to and from text in microseconds at millisecond resolution.
 */
#include "editors/timeline_math.h"

#include "layers/numeric.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <limits>

namespace corvane {

// At Seconds zoom a 90 s clip gives 90 * 50 + 20 = 4520 pixels; at Minutes it gives 1.5 * 50 + 20
// = 95.
int TimelineWidth(int64_t D, TimelineZoom zoom, int viewWidth) {
    if (!DurationKnown(D)) return 2 * kTimelineMargin;
    // Fit ignores the duration. The floor of 21 keeps the span W - 20 positive, which
    // TicksPerPixel and SeekTimeAtX need.
    if (zoom == TimelineZoom::Fit) return std::max(viewWidth, 2 * kTimelineMargin + 1);
    const Real seconds = static_cast<Real>(D) / 1000000;
    const Real marks = zoom == TimelineZoom::Seconds ? seconds : seconds / 60;
    // Keep the widget width in int range even for absurd durations.
    const int64_t w = RoundEven(marks * kPixelsPerMark) + 2 * kTimelineMargin;
    // Caps the width at 1 << 24 = 16777216 pixels before narrowing to int.
    return static_cast<int>(std::min<int64_t>(w, 1 << 24));
}

// Rounds the offset to the nearest multiple of 50, halves upward. For x = 62, (52 + 25) / 50 = 1
// gives mark 60, which is 2 away, so the result is 60. For x = 80 the mark is also 60, but it is
// 20 away, so 80 stays. Pixels left of the margin pass through unchanged.
int SnapToMark(int x) {
    if (x < kTimelineMargin) return x;
    const int offset = x - kTimelineMargin;
    const int mark = kTimelineMargin + (offset + kPixelsPerMark / 2) / kPixelsPerMark * kPixelsPerMark;
    return std::abs(x - mark) <= kMarkSnap ? mark : x;
}

int SnapToMark(int x, double spacing) {
    // The negated test also rejects a NaN spacing. floor(v + 0.5) rounds halves upward.
    if (x < kTimelineMargin || !(spacing > 0)) return x;
    const Real k = std::floor((x - kTimelineMargin) / spacing + 0.5);
    const int mark = kTimelineMargin + RoundEven32(k * spacing);
    return std::abs(x - mark) <= kMarkSnap ? mark : x;
}

double TicksPerPixel(TimelineZoom zoom, int W, int64_t D) {
    switch (zoom) {
    case TimelineZoom::Minutes:
        return 60;
    case TimelineZoom::Seconds:
        return 1;
    case TimelineZoom::Fit:
        break;
    }
    // For a 60 s clip: 60,000,000 / 20000 = 3000 ticks, over a span of 600 gives 5 ticks per
    // pixel.
    const int span = W - 2 * kTimelineMargin;
    if (!DurationKnown(D) || span <= 0) return 1;
    return static_cast<double>(D) / kMicrosPerTick / span;
}

RulerMarks RulerMarksFor(TimelineZoom zoom, int W, int64_t D) {
    if (zoom == TimelineZoom::Minutes) return {kPixelsPerMark, 60000000};
    if (zoom == TimelineZoom::Seconds) return {kPixelsPerMark, 1000000};
    // Steps a reader counts in: tenths, seconds, minutes, hours.
    static constexpr int64_t kSteps[] = {100000,    200000,    500000,     1000000,    2000000,   5000000,
                                         10000000,  15000000,  30000000,   60000000,   120000000, 300000000,
                                         600000000, 900000000, 1800000000, 3600000000, 7200000000};
    // With 5 ticks per pixel, one pixel is 100000 µs, so pixelsPerMicro is 1e-5. A 2 s step is 20
    // px, which is too close; 5 s is 50 px and is chosen.
    const double pixelsPerMicro = kMicrosPerTick > 0 ? 1.0 / (TicksPerPixel(zoom, W, D) * kMicrosPerTick) : 0;
    int64_t step = kSteps[std::size(kSteps) - 1];
    for (int64_t s : kSteps) {
        if (static_cast<double>(s) * pixelsPerMicro >= kPixelsPerMark) {
            step = s;
            break;
        }
    }
    // Beyond the table: whole multiples of its last step.
    while (static_cast<double>(step) * pixelsPerMicro < kPixelsPerMark) step *= 2;
    return {static_cast<double>(step) * pixelsPerMicro, step};
}

QString RulerLabel(TimelineZoom zoom, const RulerMarks& marks, int k) {
    if (zoom != TimelineZoom::Fit) return QString::number(k);
    const int64_t t = marks.step * k;
    // Steps under a second print seconds with one decimal: step 200000 at k = 3 gives "0.6".
    if (marks.step < 1000000) return QString::number(static_cast<double>(t) / 1000000, 'f', 1);
    const int64_t s = t / 1000000;
    const QChar zero(u'0');
    // A 5 s step at k = 25 gives 125 s, shown as "2:05"; 3725 s gives "1:02:05".
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, zero).arg(s % 60, 2, 10, zero);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, zero);
}

double TicksAtX(int x, TimelineZoom zoom) {
    const double n = x - kTimelineMargin;
    return zoom == TimelineZoom::Seconds ? n : n * 60;
}

double TicksAtX(int x, double ticksPerPixel) { return (x - kTimelineMargin) * ticksPerPixel; }

int64_t MicrosFromTicks(double ticks) { return RoundEven(static_cast<Real>(kMicrosPerTick) * ticks); }

// A key at 30 s in a 60 s clip, with W = 620, sits at 30e6 * 600 / 60e6 = 300.
int KeyOffset(int64_t keyTime, int W, int64_t D) {
    if (!DurationKnown(D)) return 0;
    return RoundEven32(static_cast<Real>(keyTime) * (W - 2 * kTimelineMargin) / D);
}

std::optional<int64_t> SeekTimeAtX(int x, int W, int64_t D) {
    const int span = W - 2 * kTimelineMargin;
    if (!DurationKnown(D) || span <= 0) return std::nullopt;
    // Inverse of KeyOffset: x = 310 with W = 620 and D = 60e6 gives 60e6 / 600 * 300 = 30,000,000
    // µs.
    return RoundEven(static_cast<Real>(D) / span * (x - kTimelineMargin));
}

std::optional<int> CursorXAtPosition(int64_t p, int W, int64_t D) {
    if (!DurationKnown(D)) return std::nullopt;
    // 64-bit product and truncating division, as the strip has always done.
    const int64_t x = (static_cast<int64_t>(W - 2 * kTimelineMargin) * p) / D + kTimelineMargin;
    // Clamped before narrowing, because a position past D or a huge W can leave int range.
    return static_cast<int>(std::clamp<int64_t>(x, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// 50 ticks per second is 1,000,000 / kMicrosPerTick.
double TicksAtPosition(int64_t p) { return static_cast<double>(p) / 1000000.0 * 50.0; }

int64_t KeyTimeOnGrid(int X, TimelineZoom zoom) {
    // Minutes zoom is 60 ticks per pixel, and 60 * 20000 = 1,200,000 µs per pixel.
    return zoom == TimelineZoom::Minutes ? static_cast<int64_t>(X) * 1200000 : static_cast<int64_t>(X) * kMicrosPerTick;
}

QString FormatKeyTime(int64_t micros) {
    // Negative times show as zero. Hours are padded to two digits but not capped. 3,723,456,789 µs
    // rounds to 3723457 ms and shows as "01:02:03.457".
    const int64_t ms = RoundEven(static_cast<Real>(std::max<int64_t>(0, micros)) / 1000);
    const QChar zero(u'0');
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, zero)
        .arg(ms / 60000 % 60, 2, 10, zero)
        .arg(ms / 1000 % 60, 2, 10, zero)
        .arg(ms % 1000, 3, 10, zero);
}

std::optional<int64_t> ParseKeyTime(const QString& text) {
    // split always yields at least one field, so fields.back() below exists. Empty text gives one
    // empty field, which the digits check rejects.
    const QStringList fields = text.trimmed().split(QLatin1Char(':'));
    if (fields.size() > 3) return std::nullopt;
    auto digits = [](const QString& f, int most) {
        if (f.isEmpty() || f.size() > most) return false;
        return std::all_of(f.begin(), f.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // The last field holds the seconds and their fraction.
    QString seconds = fields.back();
    QString fraction;
    if (const qsizetype dot = seconds.indexOf(QLatin1Char('.')); dot >= 0) {
        // A fraction of one to three digits is padded on the right, so ".5" means 500 ms. A
        // trailing dot with no digits is refused.
        fraction = seconds.mid(dot + 1);
        seconds.truncate(dot);
        if (!digits(fraction, 3)) return std::nullopt;
    }
    // A lone field may hold up to 9 digits with no cap at 60: "90.25" gives 90,250,000 µs.
    const bool leading = fields.size() == 1;
    if (!digits(seconds, leading ? 9 : 2)) return std::nullopt;
    int64_t total = seconds.toLongLong();
    if (!leading && total >= 60) return std::nullopt;
    if (fields.size() >= 2) {
        const QString& minutes = fields[fields.size() - 2];
        // In "mm:ss" the minutes lead, so they take up to 9 digits and no cap. Under hours they
        // must be two digits below 60.
        const bool first = fields.size() == 2;
        if (!digits(minutes, first ? 9 : 2)) return std::nullopt;
        const int64_t m = minutes.toLongLong();
        if (!first && m >= 60) return std::nullopt;
        total += 60 * m;
    }
    if (fields.size() == 3) {
        if (!digits(fields[0], 6)) return std::nullopt;
        total += 3600 * fields[0].toLongLong();
    }
    const int64_t ms = fraction.isEmpty() ? 0 : fraction.leftJustified(3, QLatin1Char('0')).toLongLong();
    // "1:02:03.4" gives (3600 + 120 + 3) s and 400 ms, which is 3,723,400,000 µs.
    return total * 1000000 + ms * 1000;
}

int64_t SteppedTime(int64_t t, StripStep step, int64_t frame, int64_t D) {
    int64_t next = t;
    switch (step) {
    case StripStep::Back:
        next = t - frame;
        break;
    case StripStep::Forward:
        next = t + frame;
        break;
    case StripStep::BackSecond:
        next = t - 1000000;
        break;
    case StripStep::ForwardSecond:
        next = t + 1000000;
        break;
    case StripStep::Start:
        next = 0;
        break;
    case StripStep::End:
        next = D;
        break;
    }
    // With an unknown duration (D <= 0) the upper bound is 0, so every step lands on 0.
    return std::clamp<int64_t>(next, 0, std::max<int64_t>(0, D));
}

QRect HeadRectFor(int cursorX, int cursorY) {
    // QRect from two corner points includes both of them, so the area is 11 by 14 pixels.
    return QRect(QPoint(cursorX - 5, cursorY - 3), QPoint(cursorX + 5, cursorY + 10));
}

bool InsideInclusive(const QRect& r, int x, int y) {
    // Tests against right() and bottom() themselves, which are the inclusive edges QRect keeps.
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
    // Scans from the end, so where two keys' x ranges overlap the later key in the list is picked.
    for (int k = static_cast<int>(keyOffsets.size()) - 1; k >= 0; --k) {
        const int X = keyOffsets[static_cast<size_t>(k)];
        if (x >= X + 2 && x <= X + 18) return k;
    }
    return -1;
}

KeyButtons KeyButtonsFor(int keyIndex, int keyCount) {
    KeyButtons b;
    // An index out of range keeps the defaults: only Add enabled.
    if (keyIndex < 0 || keyIndex >= keyCount) return b;
    b.add = false;
    b.del = true;
    // A single key enables only Delete. Otherwise Next and Prev depend on whether the key has a
    // neighbour on that side.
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
    // Any zoom other than Seconds divides, Fit included. Going to seconds, x = 12 gives 2 * 60 +
    // 10 = 130.
    const Real scaled = newZoom == TimelineZoom::Seconds ? n * 60 : n / 60;
    return RoundEven32(scaled) + kTimelineMargin;
}

int ScrollForCursor(int scroll, int viewWidth, int cursorX, int maxScroll) {
    int P = scroll;
    // The two tests chain. For a cursor at 800 past a 500-wide view at scroll 0, P first becomes
    // 830, and then, since 800 < 830, it becomes 770, leaving the cursor 30 px from the left edge.
    // If maxScroll is 600, P stays 600 and the second test does not fire.
    if (P + viewWidth < cursorX) P = std::clamp(cursorX + 30, 0, std::max(0, maxScroll));
    if (cursorX < P) P = std::clamp(cursorX - 30, 0, std::max(0, maxScroll));
    return P;
}

}  // namespace corvane
