#include "layers/compose.h"

namespace corvane {

void DrawLayers(Design& design, QImage& frame, int64_t time, bool ForOutput) {
    for (auto it = design.LayerList.rbegin(); it != design.LayerList.rend(); ++it) {
        TLayer* layer = it->get();
        if (layer && layer->Visible) layer->Draw(frame, ForOutput, time);
    }
}

void ComposeFrame(Design& design, QImage& frame, int64_t time, const EffectsFunction& effects) {
    if (frame.isNull()) return;
    if (frame.format() != QImage::Format_RGB32) frame = frame.convertToFormat(QImage::Format_RGB32);
    std::lock_guard<std::mutex> lock(design.Mutex);
    DrawLayers(design, frame, time, true);
    if (effects) effects(frame, design.EffectSettings);
}

QRegion CoveredRegion(Design& design, const QSize& frameSize, int64_t time, bool withEffects) {
    const QRect whole(QPoint(0, 0), frameSize);
    if (frameSize.isEmpty()) return {};
    if (withEffects) return whole;
    std::lock_guard<std::mutex> lock(design.Mutex);
    QRegion region;
    for (const std::unique_ptr<TLayer>& layer : design.LayerList)
        if (layer && layer->Visible) region += layer->Extent(frameSize, time) & whole;
    return region;
}

}  // namespace corvane
