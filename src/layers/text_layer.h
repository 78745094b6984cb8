#pragma once
// Text layers: lines of text in one font, colour, opacity and rotation.
// The record, keys and evaluation are complete; the glyph renderer draws
// through Draw.

#include "layers/layer.h"
#include "layers/records.h"

#include <QImage>
#include <QStringList>

#include <memory>

namespace corvane {

// Glyph source of one draw (font face, style and height), kept by the layer
// until its next draw.
struct TTrueTypeFontCache;

class TTextLayer : public TLayer {
public:
    explicit TTextLayer(const QStringList& Lines);
    ~TTextLayer() override;

    QImage Work;        // working copy of the frame for the untiled layouts
    QStringList Lines;  // the text, one item per line
    TMyTEXT_LAYER State;
    TMyTEXT_LAYER* LastKey = nullptr;
    KeyList<TMyTEXT_LAYER> Keys;
    std::unique_ptr<TTrueTypeFontCache> FontCache;

    // Evaluates the keys and stores the time in CurrentTime; nothing is
    // drawn without lines, before the first key or at opacity 0.
    void Draw(QImage& frame, bool ForOutput, int64_t time) override;
    void AddKey() override;
    void Release() override;
    void SortKeys() override;
    int KeyCount() const override;
};

}  // namespace corvane
