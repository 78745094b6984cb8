#pragma once
// TOLDLine: one scratch of the old-film look, a dark vertical line that
// drifts sideways for a number of frames.

#include "effects/effect_random.h"
#include "layers/records.h"

#include <QImage>

#include <cstdint>

namespace corvane {

struct TOLDLine {
    bool Finished = false;
    int32_t Life = 0;  // frames left
    double X = 0;      // pixel column
    double Drift = 0;  // pixels per frame
    TColor Color = 0;  // 0x00BBGGRR

    // A vertical line in Color over the whole height of `bitmap` (Format_RGB32
    // or ARGB32) at column round(X), ties to even, when that column lies in
    // the picture; then X moves by Drift, Life drops by one and Finished
    // tells whether it has run out.
    void Draw(QImage& bitmap);

    // The column Draw paints next.
    int64_t Column() const;

    // A new scratch for a picture `frameWidth` wide: black, at a random
    // column, drifting (r - 5) / 5 pixels per frame for a random r in 0..9,
    // living 10..99 frames.
    static TOLDLine Random(EffectRandom& random, int frameWidth);
};

}  // namespace corvane
