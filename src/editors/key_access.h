#pragma once
// Reaching the record and the keys of a layer of any kind, for the editor
// code that treats the three kinds alike (the timeline, the knobs, the
// position boxes).

#include "layers/image_layer.h"
#include "layers/sign_layer.h"
#include "layers/text_layer.h"

#include <cstdint>
#include <vector>

namespace corvane {

// Calls f(State, Keys) with the layer's own record type; false for a layer
// of no known kind.
template <class F>
bool VisitRecord(TLayer& layer, F&& f) {
    if (auto* t = dynamic_cast<TTextLayer*>(&layer)) {
        f(t->State, t->Keys);
        return true;
    }
    if (auto* i = dynamic_cast<TImageLayer*>(&layer)) {
        f(i->State, i->Keys);
        return true;
    }
    if (auto* s = dynamic_cast<TSignLayer*>(&layer)) {
        f(s->State, s->Keys);
        return true;
    }
    return false;
}

// The keys' times in list order (sort first where the order matters).
std::vector<int64_t> KeyTimes(TLayer& layer);
// The selected key of the editor (State.KeyIndex), -1 for none or an
// unknown kind.
int SelectedKey(TLayer& layer);
void SetSelectedKey(TLayer& layer, int keyIndex);
// Sets key k's time; nothing when k is no key.
void SetKeyTime(TLayer& layer, int k, int64_t time);
// Stores a copy of State at `time` as a new key and re-sorts the keys.
void AddKeyAt(TLayer& layer, int64_t time);
// Removes key k; nothing when k is no key. Returns whether one was removed.
bool DeleteKey(TLayer& layer, int k);

// Copies the animated values that a control edited from State into the
// selected key, when the cursor is on one (KeyIndex names a key).
enum class KeyField { Position, Opacity, Rotation };
void WriteSelectedKey(TLayer& layer, KeyField field);

}  // namespace corvane
