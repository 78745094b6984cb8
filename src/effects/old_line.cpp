/*
 * Paints a scratch column and moves it on, and makes new random scratches from the effect
 * generator.
 */
#include "effects/old_line.h"

#include "layers/colors.h"
#include "layers/numeric.h"

#include <algorithm>

namespace corvane {

// Ties go to the even column: X = 2.5 gives 2 and X = 3.5 gives 4.
int64_t TOLDLine::Column() const { return RoundEven(static_cast<Real>(X)); }

void TOLDLine::Draw(QImage& bitmap) {
    const int64_t column = Column();
    if (!bitmap.isNull() && column >= 0 && column < bitmap.width() &&
        (bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32)) {
        const uint32_t rgb = ColorToRgb(Color) & 0x00FFFFFFu;
        const int x = static_cast<int>(column);
        for (int y = 0; y < bitmap.height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(bitmap.scanLine(y));
            // Each pixel keeps its top byte and takes the line's three colour bytes.
            row[x] = (row[x] & 0xFF000000u) | rgb;
        }
    }
    // The line moves and ages even when nothing was drawn, so a line off the picture still
    // finishes.
    X += Drift;
    Life -= 1;
    Finished = Life <= 0;
}

TOLDLine TOLDLine::Random(EffectRandom& random, int frameWidth) {
    TOLDLine line;
    // A width of 0 or less becomes Below(1), which is column 0.
    line.X = static_cast<double>(random.Below(static_cast<uint32_t>(std::max(frameWidth, 1))));
    line.Color = 0;
    // Below(10) gives 0..9, so the drift is one of -1.0, -0.8, ..., 0.8 pixels per frame, and r =
    // 5 gives none.
    line.Drift = (static_cast<double>(random.Below(10)) - 5) / 5;
    line.Life = 10 + static_cast<int32_t>(random.Below(90));
    return line;
}

}  // namespace corvane
