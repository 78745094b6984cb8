#include "output/design_hook.h"

#include "effects/effects.h"
#include "layers/compose.h"

#include <mutex>

namespace corvane {

bool SetDesignHook(FFEncoder& encoder, Design& design) {
    bool needed = false;
    bool withEffects = false;
    {
        std::lock_guard<std::mutex> lock(design.Mutex);
        needed = design.NeedsFrameHook();
        withEffects = design.EffectSettings.AnySet();
    }
    if (!needed) {
        encoder.SetVideoInputHook({});
        return false;
    }
    const EffectsFunction effects = withEffects ? ConversionEffects() : EffectsFunction{};
    encoder.SetVideoInputHook(
        [&design, effects](QImage& frame, std::int64_t ptsUs) { ComposeFrame(design, frame, ptsUs, effects); },
        [&design, withEffects](const QSize& size, std::int64_t ptsUs) {
            return CoveredRegion(design, size, ptsUs, withEffects);
        });
    return true;
}

}  // namespace corvane
