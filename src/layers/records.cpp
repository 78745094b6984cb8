/*
 * Builds the default records for new text, image and shape layers, setting only the fields whose
 * zero default is not wanted.
 */
#include "layers/records.h"

namespace corvane {

namespace {
// TColor is 0x00BBGGRR, so 0x0000FF is pure red and 0x00FFFF, red plus green, is yellow.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kYellow = 0x00FFFF;
constexpr TColor kBlack = 0x000000;
}  // namespace

TMyTEXT_LAYER NewTextState() {
    TMyTEXT_LAYER s;
    s.PosX = 10;
    s.PosY = 30;
    s.Color = kRed;
    s.Opacity = 255;
    s.FontName = QStringLiteral("Arial");
    s.FontSize = 18;
    s.LineSpacing = 10;
    s.ScaleW = 100;
    s.ScaleH = 100;
    s.ShadowColor = kBlack;
    s.ShadowOffset = 2;
    s.AlignLeft = true;
    s.OutlineWidth = 1;
    s.OutlineFillColor = kYellow;
    s.ArcRadiusX = 100;
    s.ArcRadiusY = 100;
    s.ArcStart = 180;
    s.ArcEnd = -179;
    s.BandLength = 200;
    s.ScrollSpeed = 50;
    return s;
}

TMyImage_LAYER NewImageState() {
    TMyImage_LAYER s;
    s.PosX = 40;
    s.PosY = 40;
    s.ScaleW = 100;
    s.ScaleH = 100;
    s.Opacity = 255;
    return s;
}

TMySign_LAYER NewSignState() {
    TMySign_LAYER s;
    s.PosX = 50;
    s.PosY = 50;
    s.Opacity = 255;
    s.LineWidth = 2;
    // One point at the origin, the same point the TSignLayer constructor pushes.
    s.Points = {{0, 0}};
    s.Color = kRed;
    s.FillColor = kYellow;
    s.ArrowSize = 8;
    return s;
}

}  // namespace corvane
