#pragma once
// The conversion's frame hook for a watermark design: every frame gets the
// visible layers and then the effects. Without effects only the part the
// layers cover is turned into 32-bit pixels and back.
//
// Threads: call on the main thread while no run is going. The hook runs on
// the encoder's task thread and takes design.Mutex for each frame.

#include "layers/design.h"
#include "media/ff_encoder.h"

namespace corvane {

// Sets (or, when the design changes nothing, clears) the encoder's video
// hook for `design`, which must outlive the run. Returns whether frames need
// the hook (a visible layer or an effect), as the option builder wants it.
bool SetDesignHook(FFEncoder& encoder, Design& design);

}  // namespace corvane
