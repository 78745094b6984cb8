#pragma once
// Frame composition: the whole layer stack drawn into one frame, then the
// effects. This is what the encoder's and the player's frame hooks do with
// every frame, and what `corvane-cli render` does with one picture.

#include "layers/design.h"

#include <QImage>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <functional>

namespace corvane {

// Applies the effect values to a composed frame in place.
using EffectsFunction = std::function<void(QImage& frame, const EffectValues& settings)>;

// Draws the visible layers from the last index to 0 (index 0 ends on top)
// at `time` (microseconds), text fields filled from design.Fields. The caller holds design.Mutex. Editors pass
// ForOutput false to get the editing marks.
void DrawLayers(Design& design, QImage& frame, int64_t time, bool ForOutput);
// The same with the text fields filled from `fields` instead of
// design.Fields (a conversion job's values).
void DrawLayers(Design& design, QImage& frame, int64_t time, bool ForOutput, const FieldValues& fields);

// The frame hook: under design.Mutex, the layers (ForOutput true) and then
// `effects`, when given. A frame in another format than RGB32 is converted
// to RGB32 first.
void ComposeFrame(Design& design, QImage& frame, int64_t time, const EffectsFunction& effects = {});
void ComposeFrame(Design& design, QImage& frame, int64_t time, const EffectsFunction& effects,
                  const FieldValues& fields);

// The part of a frame of `frameSize` that ComposeFrame changes at `time`:
// the visible layers' extents within the frame, or the whole frame when
// `withEffects` (effects touch every pixel). Under design.Mutex; the layers
// are brought to `time` as a draw would bring them, so the design must not
// change between this call and the ComposeFrame it prepares.
QRegion CoveredRegion(Design& design, const QSize& frameSize, int64_t time, bool withEffects);
QRegion CoveredRegion(Design& design, const QSize& frameSize, int64_t time, bool withEffects,
                      const FieldValues& fields);

}  // namespace corvane
