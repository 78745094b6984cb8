#pragma once
// Text layers: lines of text in one font, colour, opacity and rotation,
// optionally shadowed or outlined, laid out straight, along an elliptical
// arc, as a scrolling band, or tiled over the whole frame.

#include "layers/font_cache.h"
#include "layers/layer.h"
#include "layers/records.h"
#include "layers/text_fields.h"
#include "layers/text_renderer.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class TTextLayer : public TLayer {
public:
    explicit TTextLayer(const QStringList& Lines);
    ~TTextLayer() override;

    QStringList Lines;  // the text, one item per line, fields as typed
    TMyTEXT_LAYER State;
    TMyTEXT_LAYER* LastKey = nullptr;
    KeyList<TMyTEXT_LAYER> Keys;
    // Glyph source of the latest draw (face, style and cell height).
    std::shared_ptr<TTrueTypeFontCache> FontCache;

    // Evaluates the keys, stores the time in CurrentTime and draws the
    // text, its fields filled for the time (ShownLines), into `frame` (Format_RGB32 or ARGB32). Nothing is drawn without
    // lines, before the first key, at opacity 0 or at a cell height outside
    // kMinFontHeight..kMaxFontHeight. Tile decides the layout first; else
    // Arc, else Scroll. Arc and Scroll together draw the arc: a scrolling
    // band cannot carry arc text. The straight and scrolling layouts write
    // TextWidth, TextHeight and LineHeight; the untiled ones write Bounds.
    void Draw(QImage& frame, bool ForOutput, int64_t time) override;
    QRect Extent(const QSize& frameSize, int64_t time) override;
    void SetFields(const FieldValues& values) override;
    void AddKey() override;
    void Release() override;
    void SortKeys() override;
    int KeyCount() const override;

    // The lines as drawn at `time`: Lines itself when they hold no field,
    // else with the fields filled. A line is filled again only when its
    // values changed (a new job, or the next frame for a per-frame field),
    // so an unchanged text keeps its strings.
    const QStringList& ShownLines(int64_t time);

private:
    // Brings the state to `time` and sets up the glyph source; nothing when
    // the layer draws nothing at that time. `spacing` gets the line spacing
    // in pixels.
    std::optional<TText32> Prepare(const QStringList& lines, const QSize& frameSize, int64_t time,
                                   int32_t* spacing);

    // The straight and arc layouts draw the same pixels whenever the
    // evaluated state, the lines, the frame size and the font are the same,
    // which in most designs is every frame: their fills and measures are
    // kept for the next frame instead of laying out and rasterising the
    // glyph outlines again.
    struct LayoutKey {
        TMyTEXT_LAYER state;  // with the fields Draw writes cleared
        QStringList lines;
        QSize frame;
        QString family;  // the face the font cache resolved the name to
        friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
    };
    // Null when the layout is neither straight nor arc (nothing kept).
    std::optional<LayoutKey> KeyOf(const QStringList& lines, const QSize& frame) const;
    // The fields of State that Draw (and Extent) write for a key.
    struct Written {
        TRect Bounds;
        int32_t TextWidth = 0, TextHeight = 0, LineHeight = 0;
    };
    Written WrittenFields() const;
    void Restore(const Written& written, bool withBounds);

    struct KeptDraw {
        LayoutKey key;
        std::vector<CoverageMask> fills;
        Written written;
    };
    struct KeptExtent {
        LayoutKey key;
        QRect extent;
        Written written;
    };
    // Most recent first. Tasks converting side by side share the design,
    // each with its own job's fields: a few entries keep one per task.
    std::vector<KeptDraw> keptDraws_;
    std::vector<KeptExtent> keptExtents_;

    FieldValues fields_;
    // Lines as last parsed, their parse, and the filled lines with the
    // values they were filled for.
    QStringList parsedLines_;
    std::vector<FieldText> parsed_;
    bool anyFill_ = false;
    bool anyPerFrame_ = false;  // some line of parsedLines_ holds {frame} or {timecode}
    QStringList shown_;
    bool shownValid_ = false;
    FieldValues shownFields_;
    int64_t shownFrame_ = -1;
};

}  // namespace corvane
