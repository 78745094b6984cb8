#pragma once
// Settings records of the three layer kinds. A layer's `State` is one of
// these, and every key is a full copy of it taken at `KeyTime`. Fields keep
// the names the editors, the design files and the renderers share.

#include <QString>

#include <cstdint>
#include <vector>

namespace corvane {

// A colour as the designer stored it: 0x00BBGGRR, or a system colour
// (0x80000000 | index). ColorToRgb (colors.h) resolves both.
using TColor = int32_t;

// Frame-pixel rectangle; Right and Bottom are exclusive.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

// A point in 16.16 fixed point (frame pixels times 65536).
struct TFixedPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TFixedPoint&, const TFixedPoint&) = default;
};

constexpr int32_t kFixedOne = 65536;

// Text layer settings and keys.
struct TMyTEXT_LAYER {
    double PosX = 0;  // left edge of the block, percent of frame width
    double PosY = 0;  // baseline of line 0, percent of frame height
    TRect Bounds;     // written by Draw
    bool AutoSize = false;
    double FontScale = 0;     // font size / frame width
    double SpacingScale = 0;  // line spacing / frame height
    int32_t TextWidth = 0;    // written by Draw
    int32_t TextHeight = 0;   // written by Draw
    int32_t LineHeight = 0;   // written by Draw
    uint8_t Opacity = 0;
    TColor Color = 0;
    int64_t Angle = 0;  // degrees, BaseAngle times turns
    int32_t BaseAngle = 0;
    bool Tile = false;
    int32_t TileGap = 0;
    bool Scroll = false;
    int32_t ScrollDirection = 0;  // 0 horizontal, 1 vertical
    double BandLength = 0;
    double ScrollSpeed = 0;
    bool ScrollLoop = false;
    bool FadeIn = false;
    bool FadeOut = false;
    bool Bold = false;
    bool Italic = false;
    QString FontName;
    int32_t FontSize = 0;
    int32_t LineSpacing = 0;
    int32_t CharSpacing = 0;
    bool AlignLeft = false;
    bool AlignCenter = false;
    bool AlignRight = false;
    int32_t ScaleW = 0;
    int32_t ScaleH = 0;
    bool Shadow = false;
    TColor ShadowColor = 0;
    int32_t ShadowOffset = 0;
    bool Outline = false;
    int32_t OutlineWidth = 0;
    bool OutlineFill = false;
    TColor OutlineFillColor = 0;
    bool Arc = false;
    int32_t ArcRadiusX = 0;
    int32_t ArcRadiusY = 0;
    int32_t ArcStart = 0;
    int32_t ArcEnd = 0;
    int64_t KeyTime = 0;   // microseconds
    int32_t KeyIndex = -1;  // selected key in the editor, -1 for none
    friend bool operator==(const TMyTEXT_LAYER&, const TMyTEXT_LAYER&) = default;
};

// Image layer settings and keys.
struct TMyImage_LAYER {
    double PosX = 0;  // top-left corner before rotation, percent of frame width
    double PosY = 0;
    int32_t ScaleW = 0;  // percent; above 100 the factor is s*s/10000
    int32_t ScaleH = 0;
    TRect Bounds;  // written by Draw
    int32_t Opacity = 0;
    int64_t Angle = 0;
    int32_t BaseAngle = 0;
    int32_t BlendMode = 0;  // see BlendMode in pixel_ops.h
    bool Tile = false;
    int32_t TileGap = 0;
    bool AutoSize = false;
    double WidthFraction = 0;   // drawn width / frame width
    double HeightFraction = 0;  // kept for the editor; drawing follows the aspect
    int32_t DrawnWidth = 0;     // written by Draw
    int32_t DrawnHeight = 0;    // written by Draw
    int64_t KeyTime = 0;
    int32_t KeyIndex = -1;
};

// Shape layer settings and keys.
struct TMySign_LAYER {
    double PosX = 0;  // editor position boxes; drawing reads Points only
    double PosY = 0;
    int32_t Opacity = 0;
    int64_t Angle = 0;
    int64_t AppliedAngle = 0;  // part of Angle already turned into the stored points
    int32_t BaseAngle = 0;
    int32_t LineWidth = 0;
    std::vector<TFixedPoint> Points;  // frame pixels, 16.16
    TColor Color = 0;                 // pen
    TColor FillColor = 0;
    bool Arrow = false;
    int32_t ArrowSize = 0;
    bool Closed = false;
    bool Filled = false;
    int64_t KeyTime = 0;
    int32_t KeyIndex = -1;
};

// Kinds of shape (TSignLayer::ShapeKind).
enum ShapeKindValue : int32_t { kShapeLine = 0, kShapeCurve = 1, kShapeRectangle = 2, kShapeEllipse = 3 };

// The values an editor gives a new layer where it does not pick them at
// random; the positions are the low ends of the editors' random ranges.
TMyTEXT_LAYER NewTextState();
TMyImage_LAYER NewImageState();
TMySign_LAYER NewSignState();

}  // namespace corvane
