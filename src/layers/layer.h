#pragma once
// The layer base class. A design is a stack of layers (design.h); each
// layer holds a settings record (`State`) and keys, brings the record to a
// frame's time and draws itself into the frame.
//
// Threads: a layer is used by one thread at a time. The frame hooks hold
// Design::Mutex while they draw; editors hold it while they change a layer.

#include "layers/text_fields.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvane {

enum LayerKind : int32_t { kTextLayer = 0, kImageLayer = 1, kSignLayer = 2 };

class TLayer {
public:
    virtual ~TLayer() = default;
    TLayer(const TLayer&) = delete;
    TLayer& operator=(const TLayer&) = delete;

    int32_t Kind;          // LayerKind, fixed by the derived class
    bool Visible = true;   // drawn only while true
    int64_t CurrentTime = 0;  // microseconds of the most recent draw (text)

    // Brings the layer to `time` (microseconds from the start of the video)
    // and draws it into `frame`, a Format_RGB32 image that must not be
    // shared with another QImage (drawing would detach it). `ForOutput` is
    // true for the preview and the conversion; false adds the editing marks.
    virtual void Draw(QImage& frame, bool ForOutput, int64_t time);

    // A rectangle holding every pixel that Draw(frame, true, time) may
    // change in a frame of `frameSize`; empty when it changes none. The
    // conversion turns only these parts of a video frame into 32-bit pixels
    // and back. Brings the layer to `time` as Draw does, so a Draw at the
    // same time that follows it draws exactly what was measured. The base
    // class answers the whole frame.
    virtual QRect Extent(const QSize& frameSize, int64_t time);

    // The job values that fields in the layer's text take in the draws
    // that follow (text_fields.h). Layers without text ignore them.
    virtual void SetFields(const FieldValues& values);

    // Appends a copy of `State` to the keys and points LastKey at it. The
    // caller sets State.KeyTime first and sorts the keys afterwards.
    virtual void AddKey();

    // Frees what the layer owns (keys, pictures, working images), leaving an
    // empty layer; the owner (Design::DeleteLayer) then destroys it.
    virtual void Release();

    // Re-sorts the keys ascending by KeyTime (stable: equal times keep their order).
    virtual void SortKeys();
    virtual int KeyCount() const;

protected:
    explicit TLayer(int32_t kind) : Kind(kind) {}
};

// The whole pixels an area touches once grown by `margin` on every side,
// kept within +-2^29 so that sums of them stay in int. Empty for a null
// (nothing measured) or non-finite area.
QRect PixelBounds(const QRectF& area, double margin);

// A layer's keys: owned copies of its record, ascending by KeyTime.
template <class Record>
using KeyList = std::vector<std::unique_ptr<Record>>;

template <class Record>
void SortKeyList(KeyList<Record>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const std::unique_ptr<Record>& a, const std::unique_ptr<Record>& b) {
                         return a->KeyTime < b->KeyTime;
                     });
}

// The layer clock's origin: the first key's time, or 0 without keys.
template <class Record>
int64_t LayerStart(const KeyList<Record>& keys) {
    return keys.empty() ? 0 : keys.front()->KeyTime;
}

}  // namespace corvane
