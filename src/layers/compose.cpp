/*
 * Carries out compose.h: each public overload passes either null or a job's field values to one of
 * two helpers, and null means the design's own Fields. Draw paints the visible layers from the
 * back of the list to the front. Compose makes sure the frame is RGB32, takes design.Mutex, draws
 * the layers for output and then runs the effects function on design.EffectSettings. Covered gives
 * the part of the frame a compose would change.
 */
#include "layers/compose.h"

namespace corvane {

namespace {

// `fields` null: the design's own.
void Draw(Design& design, QImage& frame, int64_t time, bool ForOutput, const FieldValues* fields) {
    const FieldValues& values = fields ? *fields : design.Fields;
    // Walking from the last index to the first paints index 0 last, so it ends on top.
    for (auto it = design.LayerList.rbegin(); it != design.LayerList.rend(); ++it) {
        TLayer* layer = it->get();
        if (!layer || !layer->Visible) continue;
        // Each layer gets the field values just before it draws, because its text may depend on
        // them.
        layer->SetFields(values);
        layer->Draw(frame, ForOutput, time);
    }
}

void Compose(Design& design, QImage& frame, int64_t time, const EffectsFunction& effects, const FieldValues* fields) {
    // A null frame returns before the lock is taken, and the effects are not run.
    if (frame.isNull()) return;
    if (frame.format() != QImage::Format_RGB32) frame = frame.convertToFormat(QImage::Format_RGB32);
    // The format is converted before the lock is taken, so the conversion never holds up the user
    // interface's edits.
    std::lock_guard<std::mutex> lock(design.Mutex);
    Draw(design, frame, time, true, fields);
    if (effects) effects(frame, design.EffectSettings);
}

QRegion Covered(Design& design, const QSize& frameSize, int64_t time, bool withEffects, const FieldValues* fields) {
    const QRect whole(QPoint(0, 0), frameSize);
    // An empty size yields an empty region even when effects are on, because this check comes
    // first.
    if (frameSize.isEmpty()) return {};
    // Effects touch every pixel, so the whole frame is returned without looking at the layers or
    // taking the lock.
    if (withEffects) return whole;
    std::lock_guard<std::mutex> lock(design.Mutex);
    const FieldValues& values = fields ? *fields : design.Fields;
    QRegion region;
    for (const std::unique_ptr<TLayer>& layer : design.LayerList) {
        if (!layer || !layer->Visible) continue;
        // The fields are set before Extent so that each layer is measured with the values a draw
        // would use.
        layer->SetFields(values);
        region += layer->Extent(frameSize, time) & whole;
    }
    return region;
}

}  // namespace

void DrawLayers(Design& design, QImage& frame, int64_t time, bool ForOutput) {
    Draw(design, frame, time, ForOutput, nullptr);
}

void DrawLayers(Design& design, QImage& frame, int64_t time, bool ForOutput, const FieldValues& fields) {
    Draw(design, frame, time, ForOutput, &fields);
}

void ComposeFrame(Design& design, QImage& frame, int64_t time, const EffectsFunction& effects) {
    Compose(design, frame, time, effects, nullptr);
}

void ComposeFrame(Design& design, QImage& frame, int64_t time, const EffectsFunction& effects,
                  const FieldValues& fields) {
    Compose(design, frame, time, effects, &fields);
}

QRegion CoveredRegion(Design& design, const QSize& frameSize, int64_t time, bool withEffects) {
    return Covered(design, frameSize, time, withEffects, nullptr);
}

QRegion CoveredRegion(Design& design, const QSize& frameSize, int64_t time, bool withEffects,
                      const FieldValues& fields) {
    return Covered(design, frameSize, time, withEffects, &fields);
}

}  // namespace corvane
