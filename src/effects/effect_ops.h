#pragma once
// The pixel operations of the video effects, one function per effect, each
// in place on a Format_RGB32 or Format_ARGB32 image (B, G, R and a fourth
// byte per pixel in memory). They compute on the B, G and R bytes with the
// integer arithmetic stated for each; the fourth byte of every pixel is kept
// (mirror and flip move it with its pixel). "div" truncates toward zero,
// ">>" rounds toward minus infinity, clamp limits to 0..255.
//
// Threads: no shared state; callers keep an image to one thread at a time.

#include "effects/effect_random.h"

#include <QImage>

#include <array>
#include <cstdint>

namespace corvane {

using ChannelTable = std::array<uint8_t, 256>;

// Swaps columns x and W-1-x.
void ApplyMirror(QImage& image);
// Swaps rows y and H-1-y.
void ApplyFlip(QImage& image);

// b < 0: c - ((c * |b|) >> 8); b > 0: c + ((b * (255 - c)) >> 8); clamped.
ChannelTable BrightnessTable(int b);
// q = (|128 - c| * k) div 256; c - q for c <= 126, c + q from 127 on; clamped.
ChannelTable ContrastTable(int k);
// Every channel of every pixel through the table.
void ApplyTable(QImage& image, const ChannelTable& table);
// The brightness and contrast tables applied (computed with the same
// arithmetic, several pixels at a time).
void ApplyBrightness(QImage& image, int b);
void ApplyContrast(QImage& image, int k);

// s in 0..510 (256 leaves colours as they are): with g = (B + G + R) div 3,
// each channel becomes clamp(g - ((s * g) >> 8) + ((s * c) >> 8)).
void ApplySaturation(QImage& image, int s);

// Blocks of v x v from the top-left corner, each painted with the pixel at
// (min(x0 + v div 2 + v mod 2, W - 1), min(y0 + v div 2 + v mod 2, H - 1)).
void ApplyMosaic(QImage& image, int v);

// Passes with offsets n, n - 1, ..., 1. A pass works in place, rows from the
// top and pixels from the left: each pixel becomes the channel-wise sum of
// the pixels at (x +- a, y +- a) (coordinates clamped to the picture) >> 2,
// reading pixels the pass may already have replaced.
void ApplyBlur(QImage& image, int n);

// In place in the same order: with c the pixel and S the sum of its eight
// neighbours at offsets -a, 0, +a (clamped, the centre left out), each
// channel becomes clamp((256 * c - 16 * S) / 128), the division truncating.
void ApplySharpen(QImage& image, int a);

// Each channel p becomes ((255 - n) + p) >> 1 with n the pixel at
// (min(x + 1, W - 1), min(y + 1, H - 1)) before this step.
void ApplyEmboss(QImage& image);

// Each channel becomes clamp(c + r - a div 2), r a random whole number in
// 0..a-1 drawn for blue, green and red of every pixel.
void ApplyNoise(QImage& image, int a, EffectRandom& random);

// The old film's blend of the film value f with the picture value s:
// m = f * s div 255, then f + ((255 * (m - f)) >> 8).
int FilmBlend(int f, int s);

// Every pixel of `image` blended with the same pixel of `film` (same size,
// 32 bits per pixel, fourth byte ignored), film value first.
void ApplyFilmBlend(QImage& image, const uint32_t* film, int filmStride);

}  // namespace corvane
