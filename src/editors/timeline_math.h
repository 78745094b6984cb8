#pragma once
// The arithmetic of the editors' timeline strip: pixels, ticks of 1/50 s and
// microseconds, the strip's width per zoom, where keys sit and which key a
// pixel selects, scrolling the cursor back into view.
//
// Every function is pure. D is the video's duration in microseconds; a
// duration that is not positive is unknown, and the functions that would
// divide by it answer a neutral value instead (callers skip those steps).

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

// Minutes and Seconds are the fixed scales of 50 pixels per minute or
// second; Fit spreads the whole clip over the visible strip, whatever its
// length, so that a short clip is not a few pixels wide.
enum class TimelineZoom { Minutes, Seconds, Fit };

constexpr int kTimelineMargin = 10;   // x of time 0; the end sits this far from the right
constexpr int kPixelsPerMark = 50;    // per minute or per second
constexpr int64_t kMicrosPerTick = 20000;
constexpr int kKeyRowTop = 38;        // key diamonds: y 38..54, x X+2..X+18
constexpr int kKeyRowBottom = 54;
constexpr int kKeyRowCentre = 46;

// Whether steps that divide by the duration may run.
inline bool DurationKnown(int64_t D) { return D > 0; }

// Width of the strip for a duration; 20 (the two margins) when unknown.
// At Fit the strip is as wide as the visible part of its scroll box,
// `viewWidth` (at least the margins and one pixel).
int TimelineWidth(int64_t D, TimelineZoom zoom, int viewWidth = 0);

// Ticks per strip pixel: 60 at minutes zoom, 1 at seconds zoom, the clip's
// ticks over the strip's span (W - 20) at Fit; 1 when that is unknown.
double TicksPerPixel(TimelineZoom zoom, int W, int64_t D);

// The distance in pixels between two numbered ruler marks, and the time
// in microseconds between them. Minutes and seconds zoom number every
// 50 pixels; Fit numbers the first of 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30 s,
// 1, 2, 5, 10, 15, 30 min, 1, 2, 5, 10 h... that leaves 50 pixels or more
// between two numbers.
struct RulerMarks {
    double spacing = kPixelsPerMark;
    int64_t step = 1000000;
};
RulerMarks RulerMarksFor(TimelineZoom zoom, int W, int64_t D);
// The number printed at mark k: a count of seconds or minutes at the fixed
// zooms, "m:ss" (or "h:mm:ss", or seconds with a fraction below one
// second) at Fit.
QString RulerLabel(TimelineZoom zoom, const RulerMarks& marks, int k);

// A press this close to a ruler mark (or on its number) lands on the mark.
constexpr int kMarkSnap = 5;
// The pixel a press at x puts the cursor on: the nearest mark within
// kMarkSnap, so that a press on "0" means time 0, else x itself.
int SnapToMark(int x);
// The same for marks `spacing` pixels apart (Fit).
int SnapToMark(int x, double spacing);

// Ticks at a cursor pixel: x - 10 at seconds zoom, (x - 10) * 60 at minutes.
double TicksAtX(int x, TimelineZoom zoom);
// (x - 10) * ticksPerPixel, for any zoom.
double TicksAtX(int x, double ticksPerPixel);

// Microseconds of a tick count: round(20000 * n), ties to even.
int64_t MicrosFromTicks(double ticks);

// Offset X of a key's mark from the left margin: round(t * (W - 20) / D).
// 0 when the duration is unknown.
int KeyOffset(int64_t keyTime, int W, int64_t D);

// The time a press or drag at x seeks to: round(D / (W - 20) * (x - 10)).
// nullopt when the duration is unknown or the strip has no length.
std::optional<int64_t> SeekTimeAtX(int x, int W, int64_t D);

// Cursor pixel of a decoded frame at p: ((W - 20) * p) div D + 10, with a
// 64-bit product. nullopt when the duration is unknown.
std::optional<int> CursorXAtPosition(int64_t p, int W, int64_t D);

// Ticks of a decoded position: p / 1 000 000 * 50.
double TicksAtPosition(int64_t p);

// A pressed key's time set again from its pixel offset, so that it lies on
// the pixel grid: round(X * 1 200 000) at minutes zoom, round(X * 20 000) at
// seconds zoom.
int64_t KeyTimeOnGrid(int X, TimelineZoom zoom);

// A key's time as the user reads and types it: "hh:mm:ss.mmm", rounded to
// the millisecond.
QString FormatKeyTime(int64_t micros);
// What the user typed: "hh:mm:ss.mmm", "mm:ss.mmm" or "ss.mmm" (one to
// three decimals, or none; hours may have more digits, minutes and seconds
// after the first field stay below 60). nullopt for anything else.
std::optional<int64_t> ParseKeyTime(const QString& text);

// The cursor time after a step from the keyboard at time t: Left/Right one
// frame (`frame` microseconds), with Shift one second, Home and End the
// clip's ends; clamped to 0..D.
enum class StripStep { Back, Forward, BackSecond, ForwardSecond, Start, End };
int64_t SteppedTime(int64_t t, StripStep step, int64_t frame, int64_t D);

// The head's hit area for a cursor: CursorX-5 .. CursorX+5, CursorY-3 ..
// CursorY+10, edges included.
QRect HeadRectFor(int cursorX, int cursorY);
// Whether a point lies in a rectangle given by its inclusive edges.
bool InsideInclusive(const QRect& r, int x, int y);

// Which key is selected at the cursor: the last key in list order whose
// mark sits on the cursor pixel (X + 10 == cursorX); -1 when none.
int KeyAtCursor(const std::vector<int>& keyOffsets, int cursorX);

// The key under a point of the strip, tested from the last to the first
// against x X+2..X+18, y 38..54 (edges included); -1 when none.
int KeyAtPoint(const std::vector<int>& keyOffsets, int x, int y);

// Which of the four key buttons are enabled once a key index is selected
// (KeyIndex -1: only "Add key").
struct KeyButtons {
    bool add = true;
    bool del = false;
    bool next = false;
    bool prev = false;
    friend bool operator==(const KeyButtons&, const KeyButtons&) = default;
};
KeyButtons KeyButtonsFor(int keyIndex, int keyCount);

// Whether a head drag by dx keeps the cursor inside [10, W - 11].
bool HeadDragAllowed(int cursorX, int dx, int W);
// Whether a key drag by dx keeps the key's offset inside [0, W - 20].
bool KeyDragAllowed(int keyOffset, int dx, int W);

// Cursor pixel after a zoom switch: to seconds round((x - 10) * 60) + 10,
// to minutes round((x - 10) / 60) + 10.
int CursorXAfterZoom(int cursorX, TimelineZoom newZoom);

// The scroll position that brings a cursor that has left the visible part
// back 30 pixels from the left edge; clamped to 0..maxScroll.
int ScrollForCursor(int scroll, int viewWidth, int cursorX, int maxScroll);

}  // namespace corvane
