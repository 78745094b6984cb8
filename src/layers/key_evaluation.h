#pragma once
// Bringing a layer's State to a time from its keys.
//
// Keys must be ascending by KeyTime. Without keys the State is used as it
// stands. Before the first key the layer is absent: the functions return
// false and leave State alone. From the last key on, the last key's values
// hold. In between, the animated fields move in a straight line between the
// two keys around the time; the other fields keep the layer's settings.

#include "layers/layer.h"
#include "layers/records.h"

#include <cstdint>

namespace corvane {

// Each returns whether the layer is shown at `time` (microseconds).
bool EvaluateKeys(TMyTEXT_LAYER& state, const KeyList<TMyTEXT_LAYER>& keys, int64_t time);
bool EvaluateKeys(TMyImage_LAYER& state, const KeyList<TMyImage_LAYER>& keys, int64_t time);
// Points pair up by index; only as many as the shortest list involved
// holds are read or written.
bool EvaluateKeys(TMySign_LAYER& state, const KeyList<TMySign_LAYER>& keys, int64_t time);

}  // namespace corvane
