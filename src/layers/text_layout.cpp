/*
 * Computes the measures and geometry that text-layer drawing is built from: line widths and the
 * first line's cell height, per-line alignment shifts, turned points and the turned block's
 * bounding rectangle, and the scrolling band's size, text origin and clock. It also draws the
 * fades and border on the band's images. The functions share no state. Each takes the evaluated
 * layer state or plain numbers and returns values, except FadeBandMask and DrawBandFrame, which
 * write into the images passed to them.
 */
#include "layers/text_layout.h"

#include "layers/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace corvane {

namespace {

constexpr Real kPi = 3.14159265358979323846264338327950288L;
constexpr Real kMaxBandLength = Real(1) * (int64_t(1) << 31);

// Saturates instead of wrapping: a band size or shift beyond int's range becomes the largest or
// smallest int.
int ClampInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Subtracts `loss` from each of the three low bytes, the colour channels, floored at 0, and keeps
// the top byte as it is; a loss of 0 or less returns the pixel unchanged. Example: 0xFF806040 with
// loss 0x50 gives 0xFF301000.
inline uint32_t Lowered(uint32_t pixel, int loss) {
    if (loss <= 0) return pixel;
    uint32_t out = pixel & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = std::max(0, static_cast<int>((pixel >> shift) & 0xFF) - loss);
        out |= static_cast<uint32_t>(c) << shift;
    }
    return out;
}

}  // namespace

TextMetrics MeasureLines(const TText32& text, const QStringList& lines, int spacing, bool emptyFirstAsSpace) {
    TextMetrics m;
    m.Spacing = spacing;
    m.Widths.reserve(static_cast<size_t>(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = (i == 0 && emptyFirstAsSpace && lines[i].isEmpty()) ? QStringLiteral(" ") : lines[i];
        const TextBox box = text.Measure(line);
        const int width = RoundEven32(box.width);
        if (i == 0) m.Ascent = RoundEven32(box.height);
        m.Widths.push_back(width);
        m.BlockWidth = std::max(m.BlockWidth, width);
    }
    return m;
}

int AlignmentShift(const TMyTEXT_LAYER& state, int blockWidth, int width) {
    if (state.AlignLeft || width >= blockWidth) return 0;
    const int64_t gap = int64_t(blockWidth) - width;
    if (state.AlignRight) return ClampInt(gap);
    if (state.AlignCenter) return ClampInt(gap / 2);
    return 0;
}

// Degrees are reduced mod 360, and a negative count stays negative for the sine and cosine.
// Example: p 10 pixels right of c at 90 degrees has cos 0 and sin 1, so it lands 10 pixels above
// c.
QPointF TurnAbout(QPointF p, QPointF c, int64_t degrees) {
    const SinCos sc = SinCosDegrees(static_cast<Real>(degrees % 360));
    const Real dx = p.x() - c.x(), dy = p.y() - c.y();
    return QPointF(static_cast<double>(c.x() + dx * sc.cos + dy * sc.sin),
                   static_cast<double>(c.y() + dy * sc.cos - dx * sc.sin));
}

TRect TurnedBlockBounds(double left, double top, double width, double height, int64_t degrees) {
    const Real l = left, t = top, r = Real(left) + width, b = Real(top) + height;
    // At 0 degrees the box edges are only rounded, with none of the per-corner rounding below.
    if (degrees == 0) return {RoundEven32(l), RoundEven32(t), RoundEven32(r), RoundEven32(b)};
    const Real cx = l + Real(width) / 2, cy = t + Real(height) / 2;
    Real minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (const auto& [px, py] : {std::pair<Real, Real>{l, t}, {r, t}, {r, b}, {l, b}}) {
        const Real dx = px - cx, dy = py - cy;
        // Distance and direction are each rounded before the turn, so a turned corner can differ
        // by a pixel from an exact rotation; atan2 takes -dy because y grows downward on screen.
        const Real distance = static_cast<Real>(RoundEven(std::sqrt(dx * dx + dy * dy)));
        const Real direction = static_cast<Real>(RoundEven(std::atan2(-dy, dx) * 180 / kPi));
        const SinCos sc = SinCosDegrees(direction + static_cast<Real>(degrees % 360));
        const Real x = static_cast<Real>(RoundEven(cx + distance * sc.cos));
        const Real y = static_cast<Real>(RoundEven(cy - distance * sc.sin));
        minX = first ? x : std::min(minX, x), maxX = first ? x : std::max(maxX, x);
        minY = first ? y : std::min(minY, y), maxY = first ? y : std::max(maxY, y);
        first = false;
    }
    return {RoundEven32(minX), RoundEven32(minY), RoundEven32(maxX), RoundEven32(maxY)};
}

BandGeometry ScrollBandGeometry(const TMyTEXT_LAYER& state, const TextMetrics& m, int lineCount) {
    const int64_t G = kBandMargin;
    // c is the room the shadow needs: the absolute shadow offset with a shadow, 0 without one.
    const int64_t c = state.Shadow ? std::llabs(int64_t(state.ShadowOffset)) : 0;
    const int64_t E0 = m.Ascent, F = m.BlockWidth, S = m.Spacing, E = m.Advance(), n = lineCount;
    // descent is 0.38 of E0, rounded: E0 = 20 gives 8.
    const int64_t descent = RoundEven(Real(E0) * Real(0.38));
    // A band longer than any frame shows the same; bounded so that the sums
    // below stay in range.
    const int64_t length = RoundEven(std::clamp<Real>(state.BandLength, -kMaxBandLength, kMaxBandLength));
    int64_t width = 0, height = 0;
    BandGeometry g;
    // ScrollDirection 1 scrolls vertically: the band is the block's width and `length` tall, and
    // the first baseline starts E0 below the band's bottom edge.
    if (state.ScrollDirection == 1) {
        width = RoundEven(Real(E0) * Real(0.1)) + F + 2 * G + c;
        height = length + 2 * G + c + descent;
        // With a positive shadow offset the text starts at the margin G; otherwise it starts c
        // pixels further right.
        g.StartX = static_cast<double>(state.ShadowOffset > 0 ? G : c + G);
        g.FirstBaseline = static_cast<double>(height + E0);
    } else {
        width = length + 2 * G + c;
        // Example: E0 20, S 4, two lines, no shadow: descent 8, height 40 + 4 + 10 + 8 = 62, first
        // baseline 62 - 5 - 24 = 33, so the second baseline lands at 57, G above the bottom.
        height = n * E0 + (n - 1) * S + 2 * G + c + descent;
        // Horizontal scrolling starts the text at the band's right edge, just outside it.
        g.StartX = static_cast<double>(width);
        // Without a shadow below the text, the block sits on the band's
        // bottom margin: its last line's baseline there.
        g.FirstBaseline = static_cast<double>(state.ShadowOffset > 0 ? E0 + G : height - G - (n - 1) * E);
    }
    g.Width = ClampInt(width);
    g.Height = ClampInt(height);
    return g;
}

double ScrollOffset(int64_t currentTime, int64_t start, double scrollSpeed) {
    // The editor never goes below 1; a speed of 0 or less moves as 1 does.
    const double speed = scrollSpeed > 0 ? scrollSpeed : 1;
    // Keys may sit at the ends of the time range: the difference in
    // extended precision.
    const double elapsed = static_cast<double>(static_cast<Real>(currentTime) - static_cast<Real>(start));
    // Example: 1,000,000 microseconds at speed 100 gives 1000000 / 100000 / 1 = 10 pixels; at
    // speed 50 it gives 20.
    return elapsed / 100000.0 / (speed / 100.0);
}

void FadeBandMask(QImage& mask, int scrollDirection, double bandLength, bool fadeIn, bool fadeOut) {
    if ((!fadeIn && !fadeOut) || mask.isNull()) return;
    // a is the fade's length, a quarter of the band length rounded; a band short enough that a
    // rounds to 0 leaves the mask untouched.
    const int64_t a = RoundEven(static_cast<Real>(bandLength) * Real(0.25));
    if (a <= 0) return;
    const bool vertical = scrollDirection == 1;
    // extent counts pixels along the scroll axis: rows when vertical, columns otherwise.
    const int extent = vertical ? mask.height() : mask.width();
    // loss(p): what position p along the scroll axis loses.
    auto apply = [&](int p, int loss) {
        if (p < 0 || p >= extent || loss <= 0) return;
        if (vertical) {
            auto* row = reinterpret_cast<uint32_t*>(mask.scanLine(p));
            for (int x = 0; x < mask.width(); ++x) row[x] = Lowered(row[x], loss);
        } else {
            for (int y = 0; y < mask.height(); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(mask.scanLine(y));
                row[p] = Lowered(row[p], loss);
            }
        }
    };
    // span keeps the ramps inside the mask when a fade is longer than the axis; then only the last
    // span steps of the entering ramp are applied.
    const int64_t span = std::min<int64_t>(a, extent);
    // Example: a 25, extent 200: the entering ramp covers positions 175..199 with losses 10, 20,
    // ... up to 255 at 199; the leaving ramp covers 0..24, from 255 at 0 down to 10 at 24.
    if (fadeIn)  // entering edge: the end of the axis
        for (int64_t j = a - span + 1; j <= a; ++j)
            apply(static_cast<int>(extent - a + j - 1), static_cast<int>(255 * j / a));
    if (fadeOut)  // leaving edge: the start of the axis
        for (int64_t j = 0; j < span; ++j) apply(static_cast<int>(j), static_cast<int>(255 * (a - j) / a));
}

// All four sides share one step counter, so the five-pixel dash pattern runs on around the corners
// instead of restarting at each side.
void DrawBandFrame(QImage& image, QImage& mask) {
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) return;
    auto put = [](QImage& img, int x, int y, uint32_t rgb) {
        if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
        reinterpret_cast<uint32_t*>(img.scanLine(y))[x] = 0xFF000000u | rgb;
    };
    // The border walked pixel by pixel, clockwise from the top-left corner.
    const QPoint corners[] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}};
    int step = 0;
    for (int side = 0; side < 4; ++side) {
        const QPoint from = corners[side], to = corners[side + 1];
        const int dx = (to.x() > from.x()) - (to.x() < from.x()), dy = (to.y() > from.y()) - (to.y() < from.y());
        const int count = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
        // A side of zero length, as in an image 1 pixel wide or high, still draws its single
        // pixel.
        for (int k = 0; k < count || (count == 0 && k == 0); ++k, ++step) {
            const int x = from.x() + dx * k, y = from.y() + dy * k;
            const uint32_t rgb = (step / 5) % 2 == 0 ? 0xFFFFFFu : 0x000000u;
            // Three pixels across the edge, so that each step keeps its colour.
            for (int o = -1; o <= 1; ++o) put(image, x + (dy != 0 ? o : 0), y + (dx != 0 ? o : 0), rgb);
            put(mask, x, y, 0xFFFFFFu);
        }
    }
}

}  // namespace corvane
