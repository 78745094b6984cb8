/*
 * Hands each field of a settings record to a visitor as a name and a reference, with one
 * VisitFields overload per record type, so one visitor type can read or write a whole record. The
 * calls follow the struct's declaration order, and a visitor that works by position depends on
 * that order. Each Int32 call also passes the inclusive bounds the field may take, where
 * kMin..kMax means any int32_t.
 */
#pragma once
// The fields of each settings record by name, in record order, for code
// that reads or writes records field by field (design files).
//
// A visitor offers: Real(name, double&), Int32(name, int32_t&, min, max),
// Int64(name, int64_t&), Byte(name, uint8_t&), Bool(name, bool&),
// Color(name, TColor&), String(name, QString&), Rect(name, TRect&),
// Points(name, std::vector<TFixedPoint>&).

#include "layers/design.h"
#include "layers/records.h"

#include <cstdint>
#include <limits>

namespace corvane {

namespace fields {
// The full int32_t range, passed as the bounds of Int32 fields that take any value.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
}  // namespace fields

template <class V>
void VisitFields(V& v, TMyTEXT_LAYER& r) {
    using namespace fields;
    v.Real("PosX", r.PosX);
    v.Real("PosY", r.PosY);
    // Bounds, TextWidth, TextHeight and LineHeight are written by Draw, yet they are visited like
    // every other field.
    v.Rect("Bounds", r.Bounds);
    v.Bool("AutoSize", r.AutoSize);
    v.Real("FontScale", r.FontScale);
    v.Real("SpacingScale", r.SpacingScale);
    v.Int32("TextWidth", r.TextWidth, kMin, kMax);
    v.Int32("TextHeight", r.TextHeight, kMin, kMax);
    v.Int32("LineHeight", r.LineHeight, kMin, kMax);
    // Opacity is a uint8_t here and goes through Byte, which takes no bounds; the image and shape
    // records hold it as int32_t bounded to 0..255.
    v.Byte("Opacity", r.Opacity);
    v.Color("Color", r.Color);
    // Angle is int64_t and goes through Int64, which takes no bounds.
    v.Int64("Angle", r.Angle);
    v.Int32("BaseAngle", r.BaseAngle, kMin, kMax);
    v.Bool("Tile", r.Tile);
    v.Int32("TileGap", r.TileGap, kMin, kMax);
    v.Bool("Scroll", r.Scroll);
    // Bounded to 0..1 because only 0 (horizontal) and 1 (vertical) are defined.
    v.Int32("ScrollDirection", r.ScrollDirection, 0, 1);
    v.Real("BandLength", r.BandLength);
    v.Real("ScrollSpeed", r.ScrollSpeed);
    v.Bool("ScrollLoop", r.ScrollLoop);
    v.Bool("FadeIn", r.FadeIn);
    v.Bool("FadeOut", r.FadeOut);
    v.Bool("Bold", r.Bold);
    v.Bool("Italic", r.Italic);
    v.String("FontName", r.FontName);
    v.Int32("FontSize", r.FontSize, kMin, kMax);
    v.Int32("LineSpacing", r.LineSpacing, kMin, kMax);
    v.Int32("CharSpacing", r.CharSpacing, kMin, kMax);
    v.Bool("AlignLeft", r.AlignLeft);
    v.Bool("AlignCenter", r.AlignCenter);
    v.Bool("AlignRight", r.AlignRight);
    v.Int32("ScaleW", r.ScaleW, kMin, kMax);
    v.Int32("ScaleH", r.ScaleH, kMin, kMax);
    v.Bool("Shadow", r.Shadow);
    v.Color("ShadowColor", r.ShadowColor);
    v.Int32("ShadowOffset", r.ShadowOffset, kMin, kMax);
    v.Bool("Outline", r.Outline);
    v.Int32("OutlineWidth", r.OutlineWidth, kMin, kMax);
    v.Bool("OutlineFill", r.OutlineFill);
    v.Color("OutlineFillColor", r.OutlineFillColor);
    v.Bool("Arc", r.Arc);
    v.Int32("ArcRadiusX", r.ArcRadiusX, kMin, kMax);
    v.Int32("ArcRadiusY", r.ArcRadiusY, kMin, kMax);
    v.Int32("ArcStart", r.ArcStart, kMin, kMax);
    v.Int32("ArcEnd", r.ArcEnd, kMin, kMax);
    v.Int64("KeyTime", r.KeyTime);
    // The lower bound is -1 because -1 means no key is selected.
    v.Int32("KeyIndex", r.KeyIndex, -1, kMax);
}

template <class V>
void VisitFields(V& v, TMyImage_LAYER& r) {
    using namespace fields;
    v.Real("PosX", r.PosX);
    v.Real("PosY", r.PosY);
    v.Int32("ScaleW", r.ScaleW, kMin, kMax);
    v.Int32("ScaleH", r.ScaleH, kMin, kMax);
    v.Rect("Bounds", r.Bounds);
    v.Int32("Opacity", r.Opacity, 0, 255);
    v.Int64("Angle", r.Angle);
    v.Int32("BaseAngle", r.BaseAngle, kMin, kMax);
    // 0..8 covers the nine modes kBlendNormal..kBlendDifference.
    v.Int32("BlendMode", r.BlendMode, 0, 8);
    v.Bool("Tile", r.Tile);
    v.Int32("TileGap", r.TileGap, kMin, kMax);
    v.Bool("AutoSize", r.AutoSize);
    v.Real("WidthFraction", r.WidthFraction);
    v.Real("HeightFraction", r.HeightFraction);
    v.Int32("DrawnWidth", r.DrawnWidth, kMin, kMax);
    v.Int32("DrawnHeight", r.DrawnHeight, kMin, kMax);
    v.Int64("KeyTime", r.KeyTime);
    v.Int32("KeyIndex", r.KeyIndex, -1, kMax);
}

template <class V>
void VisitFields(V& v, TMySign_LAYER& r) {
    using namespace fields;
    v.Real("PosX", r.PosX);
    v.Real("PosY", r.PosY);
    v.Int32("Opacity", r.Opacity, 0, 255);
    v.Int64("Angle", r.Angle);
    v.Int64("AppliedAngle", r.AppliedAngle);
    v.Int32("BaseAngle", r.BaseAngle, kMin, kMax);
    v.Int32("LineWidth", r.LineWidth, kMin, kMax);
    // The point list passes as a whole, not point by point.
    v.Points("Points", r.Points);
    v.Color("Color", r.Color);
    v.Color("FillColor", r.FillColor);
    v.Bool("Arrow", r.Arrow);
    v.Int32("ArrowSize", r.ArrowSize, kMin, kMax);
    v.Bool("Closed", r.Closed);
    v.Bool("Filled", r.Filled);
    v.Int64("KeyTime", r.KeyTime);
    v.Int32("KeyIndex", r.KeyIndex, -1, kMax);
}

template <class V>
void VisitFields(V& v, EffectValues& e) {
    // Mirror and Flip are visited as 0/1 integers, not through Bool.
    v.Int32("Mirror", e.Mirror, 0, 1);
    v.Int32("Flip", e.Flip, 0, 1);
    // Brightness, Contrast and Saturation are signed (-255..255); the effects that follow start at
    // 0.
    v.Int32("Brightness", e.Brightness, -255, 255);
    v.Int32("Contrast", e.Contrast, -255, 255);
    v.Int32("Saturation", e.Saturation, -255, 255);
    v.Int32("Mosaic", e.Mosaic, 0, 100);
    v.Int32("Blur", e.Blur, 0, 10);
    v.Int32("Sharpen", e.Sharpen, 0, 10);
    v.Int32("Emboss", e.Emboss, 0, 10);
    v.Int32("Noise", e.Noise, 0, 255);
    v.Int32("OldFilm", e.OldFilm, 0, 10);
}

}  // namespace corvane
