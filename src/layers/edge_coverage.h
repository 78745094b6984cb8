#pragma once
// The area arithmetic shared by the anti-aliased fillers of shapes and text:
// how much of each pixel column one straight piece of a polygon edge covers
// within one pixel row, stored as differences of neighbouring cells so that
// prefix sums over a row give each pixel's signed covered fraction.

#include <cmath>
#include <cstdint>
#include <utility>

namespace corvane {

// The piece crosses the row from x0 to x1 (0 <= x0 <= x1, both inside the
// cells) over the signed height d. Returns the first and one past the last
// cell written.
inline std::pair<int, int> AddEdgePiece(float* acc, double x0, double x1, double d) {
    const double floor0 = std::floor(x0);
    const int i0 = static_cast<int>(floor0);
    const int i1 = static_cast<int>(std::ceil(x1));
    if (i1 <= i0 + 1) {
        // Within one pixel column: split at the piece's mean x.
        const double mid = 0.5 * (x0 + x1) - floor0;
        acc[i0] += static_cast<float>(d * (1 - mid));
        acc[i0 + 1] += static_cast<float>(d * mid);
        return {i0, i0 + 2};
    }
    // Across several columns the area to the right of the piece grows as a
    // triangle in the first column, linearly in between, and completes in
    // the last.
    const double s = 1 / (x1 - x0);
    const double f0 = x0 - floor0;
    const double a0 = 0.5 * s * (1 - f0) * (1 - f0);
    const double f1 = x1 - i1 + 1;
    const double am = 0.5 * s * f1 * f1;
    acc[i0] += static_cast<float>(d * a0);
    if (i1 == i0 + 2) {
        acc[i0 + 1] += static_cast<float>(d * (1 - a0 - am));
    } else {
        const double a1 = s * (1.5 - f0);
        acc[i0 + 1] += static_cast<float>(d * (a1 - a0));
        for (int i = i0 + 2; i < i1 - 1; ++i) acc[i] += static_cast<float>(d * s);
        const double a2 = a1 + (i1 - i0 - 3) * s;
        acc[i1 - 1] += static_cast<float>(d * (1 - a2 - am));
    }
    acc[i1] += static_cast<float>(d * am);
    return {i0, i1 + 1};
}

// The pixel `d` with the colour (sr, sg, sb) blended in at strength `a`
// (1..255), each channel rounded; the fourth byte of `d` is kept. Both
// fillers blend their covered pixels so.
inline uint32_t BlendCovered(uint32_t d, int sr, int sg, int sb, int a) {
    if (a >= 255) return (d & 0xFF000000u) | (uint32_t(sr) << 16) | (uint32_t(sg) << 8) | uint32_t(sb);
    const int dr = static_cast<int>((d >> 16) & 0xFF), dg = static_cast<int>((d >> 8) & 0xFF),
              db = static_cast<int>(d & 0xFF);
    const int nr = (dr * (255 - a) + sr * a + 127) / 255;
    const int ng = (dg * (255 - a) + sg * a + 127) / 255;
    const int nb = (db * (255 - a) + sb * a + 127) / 255;
    return (d & 0xFF000000u) | (static_cast<uint32_t>(nr) << 16) | (static_cast<uint32_t>(ng) << 8) |
           static_cast<uint32_t>(nb);
}

}  // namespace corvane
