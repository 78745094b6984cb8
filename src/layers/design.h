#pragma once
// A watermark design: the layer stack and the effect values, shared by the
// editors, the preview and the conversion.
//
// Threads: the frame hooks hold Mutex while they compose a frame
// (compose.h); the user interface holds it while it changes a layer, the
// list or the effect values.

#include "layers/layer.h"
#include "layers/text_fields.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace corvane {

// The eleven effect values applied to every frame after the layers; 0 is
// off. The effect routine lives in the effects module.
struct EffectValues {
    int32_t Mirror = 0;      // 0/1
    int32_t Flip = 0;        // 0/1
    int32_t Brightness = 0;  // -255..255
    int32_t Contrast = 0;    // -255..255
    int32_t Saturation = 0;  // -255..255
    int32_t Mosaic = 0;      // 0..100
    int32_t Blur = 0;        // 0..10
    int32_t Sharpen = 0;     // 0..10
    int32_t Emboss = 0;      // 0..10
    int32_t Noise = 0;       // 0..255
    int32_t OldFilm = 0;     // 0..10

    bool AnySet() const;
    friend bool operator==(const EffectValues&, const EffectValues&) = default;
};

struct Design {
    // Index 0 is the top of the stack. The list owns its layers.
    std::vector<std::unique_ptr<TLayer>> LayerList;
    // Layer selected in the open editor, -1 for none.
    int CurrentLayer = -1;
    EffectValues EffectSettings;
    // What text fields show where no job hands its own values in: the
    // preview's and the editors' drawing (compose.h). Nothing known by
    // default, so fields stay as typed.
    FieldValues Fields;
    mutable std::mutex Mutex;

    // Puts a layer on top of the stack (index 0).
    TLayer* InsertLayer(std::unique_ptr<TLayer> layer);
    // Takes the layer out of the list, releases and destroys it. Indexes
    // outside the list are ignored. CurrentLayer is the caller's to update.
    void DeleteLayer(int index);
    // Deletes every layer and resets the effect values and CurrentLayer.
    void Clear();
    // Whether composing a frame changes it: a visible layer or an effect.
    bool NeedsFrameHook() const;
};

}  // namespace corvane
