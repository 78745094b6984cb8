#pragma once
// Glyph sources for the text renderer: a typeface in one style at one cell
// height, with every line it has been asked for shaped once and kept as glyph
// outlines.
//
// Lines are shaped at a large reference size (kReferenceEm pixels to the em)
// and the outlines are scaled to the cell height when drawn, so every height
// of a face shares one store of shaped lines.
//
// Threads: every function here may be called from any thread. The caches are
// process-wide and guarded by their own locks; a ShapedLine, once handed out,
// is never changed.

#include <QPainterPath>
#include <QString>

#include <memory>
#include <vector>

namespace corvane {

// Pixels to the em at which lines are shaped.
constexpr double kReferenceEm = 1000;

// One glyph of a shaped line, in reference pixels: its outline with the pen
// at (0, 0) on the baseline, the pen position within the line and the pen
// travel to the next glyph.
struct ShapedGlyph {
    QPainterPath outline;
    double x = 0;
    double y = 0;  // baseline shift (0 except for marks placed by the shaper)
    double advance = 0;
};

struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;  // in visual order, left to right
    double advance = 0;               // pen travel of the whole line
};

class FontFace;

// A face, style and cell height. Shape() gives outlines in reference pixels;
// Scale turns them into pixels of this height.
struct TTrueTypeFontCache {
    QString RequestedName;  // the name the layer asked for
    QString Family;         // the face used: the requested one, or "Arial" in its place
    bool Bold = false;
    bool Italic = false;
    int Height = 0;         // cell height (ascent + descent) in pixels
    double Scale = 0;       // reference pixels to pixels
    double Ascent = 0;      // pixels above the baseline
    double Descent = 0;     // pixels below it

    std::shared_ptr<const ShapedLine> Shape(const QString& line) const;

    std::shared_ptr<FontFace> face;
};

// Cell heights the caches serve; a layer asking for another height draws nothing.
constexpr int kMinFontHeight = 1;
constexpr int kMaxFontHeight = 10000;

// The glyph source for `name` in the given style and cell height (pixels).
// A name that is empty, not installed or not a scalable outline face is
// replaced by "Arial" (which fontconfig resolves to a metric-compatible
// face). Null for a height outside kMinFontHeight..kMaxFontHeight.
std::shared_ptr<TTrueTypeFontCache> FontCacheFor(const QString& name, bool bold, bool italic, int height);

}  // namespace corvane
