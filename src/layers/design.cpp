/*
 * Holds the design's layer list, with the top layer at index 0, and whether a frame needs
 * composing at all.
 */
#include "layers/design.h"

#include <algorithm>

namespace corvane {

// An effect counts as set when any value differs from the all-zero default.
bool EffectValues::AnySet() const { return !(*this == EffectValues{}); }

TLayer* Design::InsertLayer(std::unique_ptr<TLayer> layer) {
    TLayer* raw = layer.get();
    if (!layer) return nullptr;
    LayerList.push_back(std::move(layer));
    // The new layer was appended, and rotating right by one moves it to index 0.
    std::rotate(LayerList.rbegin(), LayerList.rbegin() + 1, LayerList.rend());
    return raw;
}

void Design::DeleteLayer(int index) {
    if (index < 0 || static_cast<size_t>(index) >= LayerList.size()) return;
    // The layer is taken out of the list before Release runs on it.
    std::unique_ptr<TLayer> layer = std::move(LayerList[static_cast<size_t>(index)]);
    LayerList.erase(LayerList.begin() + index);
    layer->Release();
}

void Design::Clear() {
    while (!LayerList.empty()) DeleteLayer(static_cast<int>(LayerList.size()) - 1);
    CurrentLayer = -1;
    EffectSettings = EffectValues{};
}

bool Design::NeedsFrameHook() const {
    if (EffectSettings.AnySet()) return true;
    for (const auto& layer : LayerList)
        if (layer && layer->Visible) return true;
    return false;
}

}  // namespace corvane
