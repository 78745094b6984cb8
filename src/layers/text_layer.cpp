#include "layers/text_layer.h"

#include "layers/colors.h"
#include "layers/key_evaluation.h"
#include "layers/numeric.h"
#include "layers/pixel_ops.h"
#include "layers/text_layout.h"
#include "layers/text_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace corvane {

namespace {

// Band and tile pictures larger than this are not drawn: values typed into
// a design file must not exhaust the memory (256 MiB per picture).
constexpr int64_t kMaxBlockPixels = int64_t(1) << 26;
constexpr int32_t kMaxLineSpacing = 1 << 24;

constexpr uint32_t kWhite = 0xFFFFFFu;

uint32_t Argb(uint32_t rgb, int alpha) {
    return (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24) | (rgb & 0x00FFFFFFu);
}

int HalfOpacity(int opacity) { return static_cast<int>(RoundEven(Real(opacity) * Real(0.5))); }

bool UsableBlock(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxBlockPixels / height;
}

QImage FilledImage(int width, int height, uint32_t rgb) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFF000000u | rgb);
    return image;
}

QPolygonF Offset(const QPolygonF& path, double d) { return path.translated(d, d); }

// What one draw works with, shared by the layouts.
struct DrawContext {
    const TMyTEXT_LAYER& s;
    const QStringList& lines;
    TText32& text;
    TextMetrics m;
    uint32_t rgb = 0;          // Color
    uint32_t shadowRgb = 0;    // ShadowColor
    uint32_t fillRgb = 0;      // OutlineFillColor
    int opacity = 0;
    double pen = 1;            // outline pen width
};

// The arc path of line i around (cx, cy), or nothing once the ellipse has
// shrunk away.
QPolygonF ArcLinePath(const TMyTEXT_LAYER& s, double cx, double cy, int i, int advance) {
    const double J = static_cast<double>(i) * advance;
    const double rx = s.ArcRadiusX - J, ry = s.ArcRadiusY - J;
    if (!(rx > 0) || !(ry > 0)) return {};
    return ArcPoints(QRectF(QPointF(cx - rx, cy - ry), QPointF(cx + rx, cy + ry)), s.ArcStart, s.ArcEnd);
}

// Straight layout: every line into the frame, its start turned about the
// block centre with the glyphs.
QPointF StraightLineStart(const DrawContext& c, qsizetype i, double Q, double R, QPointF centre, int64_t angle) {
    const QPointF start(Q + AlignmentShift(c.s, c.m.BlockWidth, c.m.Widths[static_cast<size_t>(i)]),
                        R + static_cast<double>(i) * c.m.Advance());
    return angle != 0 ? TurnAbout(start, centre, angle) : start;
}

void DrawStraight(QImage& frame, DrawContext& c, double Q, double R, QPointF centre, int64_t angle) {
    const TMyTEXT_LAYER& s = c.s;
    const int shadowAlpha = HalfOpacity(c.opacity);
    const double off = s.ShadowOffset;
    for (qsizetype i = 0; i < c.lines.size(); ++i) {
        const QPointF start = StraightLineStart(c, i, Q, R, centre, angle);
        const QString& line = c.lines[i];
        const double x = start.x(), y = start.y();
        if (!s.Outline) {
            if (s.Shadow) c.text.Draw(frame, line, x + off, y + off, Argb(c.shadowRgb, shadowAlpha));
            c.text.Draw(frame, line, x, y, Argb(c.rgb, c.opacity));
        } else {
            if (s.Shadow)
                c.text.DrawOutlined(frame, line, x + off, y + off, c.pen, Argb(c.shadowRgb, shadowAlpha),
                                    Argb(c.shadowRgb, s.OutlineFill ? shadowAlpha : 0));
            c.text.DrawOutlined(frame, line, x, y, c.pen, Argb(c.rgb, c.opacity),
                                Argb(c.fillRgb, s.OutlineFill ? c.opacity : 0));
        }
    }
}

// Arc layout: line i along the ellipse stepping inwards by the advance.
void DrawArc(QImage& frame, DrawContext& c, double Q, double R, int64_t angle) {
    const TMyTEXT_LAYER& s = c.s;
    c.text.SetAngle(0);
    const int shadowAlpha = HalfOpacity(c.opacity);
    for (qsizetype i = 0; i < c.lines.size(); ++i) {
        QPolygonF path = ArcLinePath(s, Q, R, static_cast<int>(i), c.m.Advance());
        if (path.size() < 2) continue;
        if (angle != 0)
            for (QPointF& p : path) p = TurnAbout(p, QPointF(Q, R), angle);
        if (s.Shadow) c.text.DrawAlongPath(frame, c.lines[i], Offset(path, s.ShadowOffset), Argb(c.shadowRgb, shadowAlpha));
        c.text.DrawAlongPath(frame, c.lines[i], path, Argb(c.rgb, c.opacity));
    }
}

// One copy of a line in the band: colour into the image, white into the mask.
void BandCopy(QImage& image, QImage& mask, DrawContext& c, const QString& line, double x, double y, bool shadow,
              bool horizontal) {
    const TMyTEXT_LAYER& s = c.s;
    // Shadows go in at full strength, the text in the text colour (with the
    // layer's opacity); the mask alone carries the shadow's half strength.
    if (!s.Outline) {
        c.text.Draw(image, line, x, y, shadow ? Argb(c.shadowRgb, 255) : Argb(c.rgb, c.opacity));
        c.text.Draw(mask, line, x, y, Argb(kWhite, shadow ? 0x80 : 255));
        return;
    }
    if (shadow) {
        c.text.DrawOutlined(image, line, x, y, c.pen, Argb(c.shadowRgb, horizontal ? 128 : 255),
                            Argb(c.shadowRgb, s.OutlineFill ? 128 : 0));
        c.text.DrawOutlined(mask, line, x, y, c.pen, Argb(kWhite, 0x80), Argb(kWhite, s.OutlineFill ? 128 : 0));
    } else {
        c.text.DrawOutlined(image, line, x, y, c.pen, Argb(c.rgb, c.opacity), Argb(c.fillRgb, s.OutlineFill ? 255 : 0));
        c.text.DrawOutlined(mask, line, x, y, c.pen, Argb(kWhite, 255), Argb(kWhite, s.OutlineFill ? 255 : 0));
    }
}

// Scroll layout: the lines move through a band that is composited at the
// reference point.
void DrawBand(QImage& frame, DrawContext& c, TMyTEXT_LAYER& state, double Q, double R, bool ForOutput,
              int64_t currentTime, int64_t start) {
    const TMyTEXT_LAYER& s = c.s;
    const int n = static_cast<int>(c.lines.size());
    const BandGeometry g = ScrollBandGeometry(s, c.m, n);
    const int E0 = c.m.Ascent, E = c.m.Advance(), F = c.m.BlockWidth;
    state.Bounds = {RoundEven32(Real(Q)), RoundEven32(Real(R) - E0), RoundEven32(Real(RoundEven(Real(Q))) + g.Width),
                    RoundEven32(Real(RoundEven(Real(R) - E0)) + g.Height)};
    if (!UsableBlock(g.Width, g.Height)) return;
    QImage image = FilledImage(g.Width, g.Height, c.rgb);
    QImage mask = FilledImage(g.Width, g.Height, 0);
    if (!ForOutput) DrawBandFrame(image, mask);

    const bool horizontal = s.ScrollDirection != 1;
    const double off = s.ShadowOffset;
    const double sOff = ScrollOffset(currentTime, start, s.ScrollSpeed);
    const double descent = static_cast<double>(RoundEven(Real(E) * Real(0.38)));
    if (currentTime >= start) {
        for (int i = 0; i < n; ++i) {
            const QString& line = c.lines[i];
            const double K = g.StartX + AlignmentShift(s, F, c.m.Widths[static_cast<size_t>(i)]);
            for (const bool shadow : {true, false}) {
                if (shadow && !s.Shadow) continue;
                const double d = shadow ? off : 0;
                auto draw = [&](double x, double y) { BandCopy(image, mask, c, line, x + d, y + d, shadow, horizontal); };
                if (horizontal) {
                    double X = K - sOff;
                    const double H = g.FirstBaseline + static_cast<double>(i) * E;
                    if (F + X + d > 0) draw(X, H);
                    if (!s.ScrollLoop || F <= 0) continue;
                    // Copies left of the band are skipped a whole number of periods at a time.
                    if (F + X + d <= 0) X += std::floor((-(F + X + d)) / F) * F;
                    while (g.Width > F + X + d) {
                        X += F;
                        if (F + X + d > 0) draw(X, H);
                    }
                } else {
                    double V = g.FirstBaseline + static_cast<double>(i) * E - sOff;
                    const bool visible = s.Outline || shadow ? V > 0 : V > -descent;
                    if (visible) draw(K, V);
                    const double period = static_cast<double>(n) * E;
                    if (!s.ScrollLoop || period <= 0) continue;
                    const double last = static_cast<double>(n - 1) * E;
                    if (last + V + E + d <= 0) V += std::floor((-(last + V + E + d)) / period) * period;
                    while (g.Height > last + V + c.m.Spacing + d) {
                        V += period;
                        if (last + V + E + d > 0) draw(K, V);
                    }
                }
            }
        }
    }
    FadeBandMask(mask, s.ScrollDirection, s.BandLength, s.FadeIn, s.FadeOut);
    const MaskedPicture band = MaskedPicture::FromImages(image, mask);
    const int64_t left = RoundEven(Real(Q)), top = RoundEven(Real(R) - E0 - kBandMargin);
    CompositePlain(frame, band, static_cast<int>(std::clamp<int64_t>(left, INT32_MIN / 2, INT32_MAX / 2)),
                   static_cast<int>(std::clamp<int64_t>(top, INT32_MIN / 2, INT32_MAX / 2)), c.opacity, kBlendNormal);
}

// Tiled layout: the block drawn once in colour and once as a mask, then
// repeated over a square twice the frame width across, turned clockwise.
void DrawTiled(QImage& frame, DrawContext& c) {
    const TMyTEXT_LAYER& s = c.s;
    constexpr int G = 3;
    const int E = c.m.Advance(), F = c.m.BlockWidth;
    const int64_t n = c.lines.size();
    const int64_t bw = s.Arc ? 2 * int64_t(s.ArcRadiusX) + 2 * G : int64_t(F) + 2 * G;
    // The last baseline lies G above the block's bottom: below it the
    // block also holds the font's descent, so that g, j, p, q and y keep
    // their tails.
    const int64_t descent = static_cast<int64_t>(std::ceil(c.text.font()->Descent * c.text.ScaleY()));
    const int64_t bh = s.Arc ? 2 * int64_t(s.ArcRadiusY) + 2 * G : n * E + 2 * G + descent;
    if (!UsableBlock(bw, bh)) return;
    const int width = static_cast<int>(bw), height = static_cast<int>(bh);
    QImage image = FilledImage(width, height, c.rgb);
    QImage mask = FilledImage(width, height, 0);
    const double off = s.ShadowOffset;

    for (qsizetype i = 0; i < c.lines.size(); ++i) {
        const QString& line = c.lines[i];
        if (s.Arc) {
            const QPolygonF path = ArcLinePath(s, width / 2, height / 2, static_cast<int>(i), E);
            if (path.size() < 2) continue;
            if (s.Shadow) {
                const QPolygonF shadow = Offset(path, off);
                c.text.DrawAlongPath(image, line, shadow, Argb(c.shadowRgb, 255));
                c.text.DrawAlongPath(mask, line, shadow, Argb(kWhite, 0x80));
            }
            c.text.DrawAlongPath(image, line, path, Argb(c.rgb, 255));
            c.text.DrawAlongPath(mask, line, path, Argb(kWhite, 255));
            continue;
        }
        const double x = AlignmentShift(s, F, c.m.Widths[static_cast<size_t>(i)]) + G;
        const double y = static_cast<double>(i + 1) * E + G;
        if (!s.Outline) {
            if (s.Shadow) {
                c.text.Draw(image, line, x + off, y + off, Argb(c.shadowRgb, 255));
                c.text.Draw(mask, line, x + off, y + off, Argb(kWhite, 0x80));
            }
            c.text.Draw(image, line, x, y, Argb(c.rgb, 255));
            c.text.Draw(mask, line, x, y, Argb(kWhite, 255));
        } else {
            if (s.Shadow) {
                c.text.DrawOutlined(image, line, x + off, y + off, c.pen, Argb(c.shadowRgb, 255),
                                    Argb(c.shadowRgb, s.OutlineFill ? 255 : 0));
                c.text.DrawOutlined(mask, line, x + off, y + off, c.pen, Argb(kWhite, 0x80),
                                    Argb(kWhite, s.OutlineFill ? 128 : 0));
            }
            c.text.DrawOutlined(image, line, x, y, c.pen, Argb(c.rgb, 255),
                                Argb(c.fillRgb, s.OutlineFill ? c.opacity : 0));
            c.text.DrawOutlined(mask, line, x, y, c.pen, Argb(kWhite, 255), Argb(kWhite, s.OutlineFill ? 255 : 0));
        }
    }

    const MaskedPicture block = MaskedPicture::FromImages(image, mask);
    const int W = frame.width(), H = frame.height();
    const int side = static_cast<int>(std::min<int64_t>(2 * int64_t(W), INT32_MAX));
    const int64_t angle = s.Angle % 360;
    if (angle != 0)  // clockwise, unlike every other turn of the layers
        CompositeTiledRotated(frame, block, s.TileGap, side, W / 2, H / 2, -static_cast<double>(angle), c.opacity,
                              kBlendNormal);
    else
        CompositeTiled(frame, block, s.TileGap, side, W / 2 - side / 2, H / 2 - side / 2, c.opacity, kBlendNormal);
}

}  // namespace

namespace {

constexpr std::size_t kKeptLayouts = 4;

// The kept entry for `key`, moved to the front; nullptr when there is none.
template <class Kept, class Key>
const Kept* Recall(std::vector<Kept>& kept, const Key& key) {
    const auto it = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.key == key; });
    if (it == kept.end()) return nullptr;
    std::rotate(kept.begin(), it, it + 1);
    return &kept.front();
}

template <class Kept>
void Keep(std::vector<Kept>& kept, Kept entry) {
    // The oldest entry gives its place to the new one, which goes first.
    if (kept.size() < kKeptLayouts)
        kept.emplace_back(std::move(entry));
    else
        kept.back() = std::move(entry);
    std::rotate(kept.begin(), kept.end() - 1, kept.end());
}

}  // namespace

TTextLayer::TTextLayer(const QStringList& lines) : TLayer(kTextLayer), Lines(lines) {}

TTextLayer::~TTextLayer() = default;

void TTextLayer::SetFields(const FieldValues& values) {
    if (!(fields_ == values)) fields_ = values;
}

const QStringList& TTextLayer::ShownLines(int64_t time) {
    if (parsedLines_ != Lines) {
        parsedLines_ = Lines;
        parsed_.clear();
        anyFill_ = false;
        anyPerFrame_ = false;
        for (const QString& line : Lines) {
            parsed_.emplace_back(line);
            anyFill_ = anyFill_ || parsed_.back().NeedsFill();
            anyPerFrame_ = anyPerFrame_ || parsed_.back().PerFrame();
        }
        shownValid_ = false;
    }
    if (!anyFill_) return Lines;
    const int64_t frame = fields_.FrameRate > 0 ? FrameAt(time, fields_.FrameRate) : 0;
    const bool sameJob = shownValid_ && shownFields_ == fields_;
    if (sameJob && frame == shownFrame_) return shown_;
    if (!shownValid_) shown_ = Lines;
    for (qsizetype i = 0; i < shown_.size(); ++i) {
        const FieldText& line = parsed_[static_cast<size_t>(i)];
        if (!line.NeedsFill() || (sameJob && !line.PerFrame())) continue;
        QString filled = line.Fill(fields_, frame);
        if (filled != shown_[i]) shown_[i] = std::move(filled);
    }
    shownValid_ = true;
    shownFields_ = fields_;
    shownFrame_ = frame;
    return shown_;
}

std::optional<TText32> TTextLayer::Prepare(const QStringList& lines, const QSize& frameSize, int64_t time,
                                           int32_t* spacing) {
    if (lines.isEmpty()) return std::nullopt;
    if (!EvaluateKeys(State, Keys, time)) return std::nullopt;
    if (State.Opacity == 0 || frameSize.isEmpty()) return std::nullopt;
    const int W = frameSize.width(), H = frameSize.height();
    const int64_t fontHeight = State.AutoSize ? RoundEven(Real(W) * State.FontScale) : State.FontSize;
    // Lines further apart than any frame is tall all fall outside it alike;
    // bounding the spacing there keeps the layout's sums in range.
    *spacing = std::clamp(State.AutoSize ? RoundEven32(Real(H) * State.SpacingScale) : State.LineSpacing,
                          -kMaxLineSpacing, kMaxLineSpacing);
    // Scrolling runs on this clock.
    CurrentTime = time;
    if (fontHeight < kMinFontHeight || fontHeight > kMaxFontHeight) {
        FontCache.reset();
        return std::nullopt;
    }
    FontCache = FontCacheFor(State.FontName, State.Bold, State.Italic, static_cast<int>(fontHeight));
    if (!FontCache) return std::nullopt;
    std::optional<TText32> text(std::in_place, FontCache);
    text->SetSpacing(State.CharSpacing);
    text->SetScale(State.ScaleW / 100.0, State.ScaleH / 100.0);
    return text;
}

namespace {

// Where the untiled layouts put the block: the reference point, the box's
// centre and the turn.
struct BlockPlace {
    double Q, R;
    QPointF centre;
    int64_t angle;
};

BlockPlace PlaceBlock(TMyTEXT_LAYER& state, const TextMetrics& m, int lineCount, int spacing, QSize frame) {
    BlockPlace p;
    p.Q = state.PosX / 100.0 * frame.width();
    p.R = state.PosY / 100.0 * frame.height();
    const int E0 = m.Ascent;
    state.TextWidth = m.BlockWidth;
    state.TextHeight = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t(lineCount) * E0 + int64_t(lineCount - 1) * spacing, INT32_MIN, INT32_MAX));
    state.LineHeight = E0;
    p.centre = QPointF(p.Q + m.BlockWidth / 2.0, p.R - E0 + state.TextHeight / 2.0);
    p.angle = state.Angle % 360;
    return p;
}

}  // namespace

void TTextLayer::Draw(QImage& frame, bool ForOutput, int64_t time) {
    if (frame.format() != QImage::Format_RGB32 && frame.format() != QImage::Format_ARGB32) return;
    int32_t spacing = 0;
    const QStringList& lines = ShownLines(time);
    std::optional<TText32> text = Prepare(lines, frame.size(), time, &spacing);
    if (!text) return;
    DrawContext c{State, lines, *text, {}, ColorToRgb(State.Color), ColorToRgb(State.ShadowColor),
                  ColorToRgb(State.OutlineFillColor), State.Opacity,
                  static_cast<double>(std::clamp(State.OutlineWidth, 1, 10000))};

    if (State.Tile) {
        text->SetAngle(0);
        c.m = MeasureLines(*text, lines, spacing, false);
        DrawTiled(frame, c);
        return;
    }

    std::optional<LayoutKey> key = KeyOf(lines, frame.size());
    if (const KeptDraw* kept = key ? Recall(keptDraws_, *key) : nullptr) {
        for (const CoverageMask& fill : kept->fills) BlendCoverage(frame, fill);
        Restore(kept->written, true);
        return;
    }
    std::vector<CoverageMask> fills;
    if (key) text->RecordFills(&fills);

    c.m = MeasureLines(*text, lines, spacing, true);
    const BlockPlace p = PlaceBlock(State, c.m, static_cast<int>(lines.size()), spacing, frame.size());
    const double Q = p.Q, R = p.R;
    text->SetAngle(static_cast<double>(p.angle));

    if (State.Arc) {
        DrawArc(frame, c, Q, R, p.angle);
        // The centre may lie anywhere a double reaches: sums in extended
        // precision (exact for whole numbers this size), then clamped.
        const Real q = static_cast<Real>(RoundEven(Real(Q))), r = static_cast<Real>(RoundEven(Real(R)));
        State.Bounds = {RoundEven32(q - State.ArcRadiusX), RoundEven32(r - State.ArcRadiusY),
                        RoundEven32(q + State.ArcRadiusX), RoundEven32(r + State.ArcRadiusY)};
    } else if (State.Scroll) {
        DrawBand(frame, c, State, Q, R, ForOutput, CurrentTime, LayerStart(Keys));
    } else {
        DrawStraight(frame, c, Q, R, p.centre, p.angle);
        State.Bounds = TurnedBlockBounds(Q, R - c.m.Ascent, c.m.BlockWidth, State.TextHeight, p.angle);
    }
    if (key) Keep(keptDraws_, KeptDraw{std::move(*key), std::move(fills), WrittenFields()});
}

std::optional<TTextLayer::LayoutKey> TTextLayer::KeyOf(const QStringList& lines, const QSize& frame) const {
    // A scrolling band moves with the clock, and tiles are composited from
    // a picture of their own. Text with {frame} or {timecode} filled is new
    // in every frame: keeping it would only cost. (The lines were parsed by
    // ShownLines for this draw.)
    if (State.Tile || State.Scroll || !FontCache || (anyPerFrame_ && fields_.FrameRate > 0)) return std::nullopt;
    LayoutKey key{State, lines, frame, FontCache->Family};
    key.state.Bounds = {};
    key.state.TextWidth = key.state.TextHeight = key.state.LineHeight = 0;
    key.state.KeyTime = 0;
    key.state.KeyIndex = -1;
    return key;
}

TTextLayer::Written TTextLayer::WrittenFields() const {
    return {State.Bounds, State.TextWidth, State.TextHeight, State.LineHeight};
}

void TTextLayer::Restore(const Written& written, bool withBounds) {
    if (withBounds) State.Bounds = written.Bounds;
    State.TextWidth = written.TextWidth;
    State.TextHeight = written.TextHeight;
    State.LineHeight = written.LineHeight;
}

QRect TTextLayer::Extent(const QSize& frameSize, int64_t time) {
    int32_t spacing = 0;
    const QStringList& lines = ShownLines(time);
    std::optional<TText32> text = Prepare(lines, frameSize, time, &spacing);
    if (!text) return {};
    const QRect whole(QPoint(0, 0), frameSize);
    if (State.Tile) return whole;
    std::optional<LayoutKey> key = KeyOf(lines, frameSize);
    if (const KeptExtent* kept = key ? Recall(keptExtents_, *key) : nullptr) {
        Restore(kept->written, false);
        return kept->extent;
    }
    const auto keep = [&](const QRect& extent) {
        if (key) Keep(keptExtents_, KeptExtent{std::move(*key), extent, WrittenFields()});
        return extent;
    };
    DrawContext c{State, lines, *text, MeasureLines(*text, lines, spacing, true), 0, 0, 0, State.Opacity,
                  static_cast<double>(std::clamp(State.OutlineWidth, 1, 10000))};
    const BlockPlace p = PlaceBlock(State, c.m, static_cast<int>(lines.size()), spacing, frameSize);
    const double off = State.Shadow ? State.ShadowOffset : 0;
    // Mitred outline joins reach out up to twice the pen width; one more
    // pixel on each side holds the anti-aliased edge.
    const double margin = (State.Outline ? 2 * c.pen : 0) + 2;
    const auto withShadow = [off](const QRectF& r) { return off != 0 ? r.united(r.translated(off, off)) : r; };

    // An arc wins over scrolling when both are set, as in Draw.
    if (State.Scroll && !State.Arc) {
        // The band is composited whole at its place.
        const BandGeometry g = ScrollBandGeometry(State, c.m, static_cast<int>(lines.size()));
        if (!UsableBlock(g.Width, g.Height)) return {};
        const double left = static_cast<double>(RoundEven(Real(p.Q)));
        const double top = static_cast<double>(RoundEven(Real(p.R) - c.m.Ascent - kBandMargin));
        return PixelBounds(QRectF(left, top, g.Width, g.Height), 0);
    }
    QRectF area;
    if (State.Arc) {
        // Glyphs stand on the path, so they reach at most about a cell's
        // height (times the vertical scale) or a glyph's width off it.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QPolygonF path = ArcLinePath(State, p.Q, p.R, static_cast<int>(i), c.m.Advance());
            if (path.size() < 2) continue;
            if (p.angle != 0)
                for (QPointF& point : path) point = TurnAbout(point, QPointF(p.Q, p.R), p.angle);
            area = area.united(withShadow(path.boundingRect()));
        }
        const double cell = text->font()->Height * std::max(text->ScaleX(), text->ScaleY());
        return keep(PixelBounds(area, 2 * cell + margin));
    }
    text->SetAngle(static_cast<double>(p.angle));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QPointF start = StraightLineStart(c, i, p.Q, p.R, p.centre, p.angle);
        area = area.united(withShadow(text->LinePath(lines[i], start.x(), start.y()).boundingRect()));
    }
    return keep(PixelBounds(area, margin));
}

void TTextLayer::AddKey() {
    auto key = std::make_unique<TMyTEXT_LAYER>(State);
    LastKey = key.get();
    Keys.push_back(std::move(key));
}

void TTextLayer::Release() {
    Keys.clear();
    LastKey = nullptr;
    Lines.clear();
    FontCache.reset();
    keptDraws_.clear();
    keptExtents_.clear();
}

void TTextLayer::SortKeys() { SortKeyList(Keys); }

int TTextLayer::KeyCount() const { return static_cast<int>(Keys.size()); }

}  // namespace corvane
