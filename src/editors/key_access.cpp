/*
 * Edits a layer's keyframes through VisitRecord, which hands each lambda the layer's state record
 * and its key list, so each function needs only one generic body. Reading and setting times,
 * selecting, adding, deleting and copying state values into the selected key all go through it.
 * DeleteKey also clears the layer's LastKey when it pointed at the removed key.
 */
#include "editors/key_access.h"

namespace corvane {

std::vector<int64_t> KeyTimes(TLayer& layer) {
    std::vector<int64_t> times;
    VisitRecord(layer, [&](auto&, auto& keys) {
        for (const auto& key : keys) times.push_back(key->KeyTime);
    });
    return times;
}

int SelectedKey(TLayer& layer) {
    // -1 remains when VisitRecord never calls the lambda.
    int index = -1;
    VisitRecord(layer, [&](auto& state, auto&) { index = state.KeyIndex; });
    return index;
}

void SetSelectedKey(TLayer& layer, int keyIndex) {
    VisitRecord(layer, [&](auto& state, auto&) { state.KeyIndex = keyIndex; });
}

void SetKeyTime(TLayer& layer, int k, int64_t time) {
    VisitRecord(layer, [&](auto&, auto& keys) {
        // A k out of range is ignored.
        if (k >= 0 && static_cast<size_t>(k) < keys.size()) keys[static_cast<size_t>(k)]->KeyTime = time;
    });
}

void AddKeyAt(TLayer& layer, int64_t time) {
    // The time goes into the state before AddKey. SortKeys afterwards reorders the list, so
    // indices held from before may name other keys.
    VisitRecord(layer, [&](auto& state, auto&) { state.KeyTime = time; });
    layer.AddKey();
    layer.SortKeys();
}

bool DeleteKey(TLayer& layer, int k) {
    const void* gone = nullptr;
    VisitRecord(layer, [&](auto&, auto& keys) {
        if (k < 0 || static_cast<size_t>(k) >= keys.size()) return;
        // The address is taken before erase drops the list's pointer. The compare below needs it.
        gone = keys[static_cast<size_t>(k)].get();
        keys.erase(keys.begin() + k);
    });
    // An index out of range deletes nothing and reports false.
    if (!gone) return false;
    // The layer's pointer at its newest key must not dangle.
    auto forget = [gone](auto*& last) {
        if (last == gone) last = nullptr;
    };
    // Only the cast matching the layer's kind succeeds.
    if (auto* t = dynamic_cast<TTextLayer*>(&layer)) forget(t->LastKey);
    if (auto* i = dynamic_cast<TImageLayer*>(&layer)) forget(i->LastKey);
    if (auto* s = dynamic_cast<TSignLayer*>(&layer)) forget(s->LastKey);
    return true;
}

void WriteSelectedKey(TLayer& layer, KeyField field) {
    VisitRecord(layer, [&](auto& state, auto& keys) {
        const int k = state.KeyIndex;
        // With no selected key, or a stale index, nothing is written.
        if (k < 0 || static_cast<size_t>(k) >= keys.size()) return;
        auto& key = *keys[static_cast<size_t>(k)];
        // Only the group named by field is copied; the key's other values stay as they were.
        switch (field) {
        case KeyField::Position:
            key.PosX = state.PosX;
            key.PosY = state.PosY;
            break;
        case KeyField::Opacity:
            key.Opacity = state.Opacity;
            break;
        case KeyField::Rotation:
            key.Angle = state.Angle;
            key.BaseAngle = state.BaseAngle;
            break;
        }
    });
}

}  // namespace corvane
