#pragma once
// The layout arithmetic of text layers, apart from the drawing: line
// alignment, the turned block's bounds, the scrolling band's geometry,
// clock and fades. Draw (text_layer.h) is built from these.

#include "layers/records.h"
#include "layers/text_renderer.h"

#include <QImage>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace corvane {

// What one draw measures: the cell height of line 0 (E0), the widest line
// (F), each line's width, and the pixel values of the line spacing.
struct TextMetrics {
    int Ascent = 0;      // E0
    int BlockWidth = 0;  // F
    int Spacing = 0;
    std::vector<int> Widths;  // per line
    int Advance() const { return Ascent + Spacing; }  // E: baseline to baseline
};

// Widths are measured at angle 0 and rounded; with `emptyFirstAsSpace`
// an empty line 0 is measured as a single space (the untiled layouts).
TextMetrics MeasureLines(const TText32& text, const QStringList& lines, int spacing, bool emptyFirstAsSpace);

// How far a line of width `width` moves right in a block `blockWidth` wide:
// 0 when left-aligned or as wide as the block; F - w for right alignment;
// (F - w) div 2 for centred lines.
int AlignmentShift(const TMyTEXT_LAYER& state, int blockWidth, int width);

// p turned about c by `degrees` counter-clockwise on screen.
QPointF TurnAbout(QPointF p, QPointF c, int64_t degrees);

// The frame rectangle of the straight block's box (left, top, width,
// height in frame pixels) turned about its centre by `degrees`: each
// corner's distance and direction from the centre rounded to whole pixels
// and degrees, then turned; the box of the rounded corners.
TRect TurnedBlockBounds(double left, double top, double width, double height, int64_t degrees);

// The scrolling band: its size and where the text starts inside it.
struct BandGeometry {
    int Width = 0;
    int Height = 0;
    double StartX = 0;         // K0
    double FirstBaseline = 0;  // H0
};
constexpr int kBandMargin = 5;  // G

BandGeometry ScrollBandGeometry(const TMyTEXT_LAYER& state, const TextMetrics& m, int lineCount);

// Pixels the text has moved at `currentTime` (microseconds) since `start`:
// 1000 / scrollSpeed pixels per second. Negative before the start.
double ScrollOffset(int64_t currentTime, int64_t start, double scrollSpeed);

// The fades of the band's mask: the quarter of the band length where text
// enters (FadeIn: right columns, or bottom rows when vertical) ramps down to
// full transparency at the edge; the quarter where it leaves (FadeOut: left
// columns, top rows) ramps up from full transparency at the edge. Every
// channel is lowered and clamped at 0.
void FadeBandMask(QImage& mask, int scrollDirection, double bandLength, bool fadeIn, bool fadeOut);

// The editor's band border: on the colour image a 3-pixel pen along the
// edge in steps of five white and five black pixels; on the mask a solid
// white 1-pixel line.
void DrawBandFrame(QImage& image, QImage& mask);

}  // namespace corvane
