/*
 * Builds the text editor's records and values. It covers a new text layer's starting state and a
 * tiled variant, parsing and filtering of the font size box, the percent positions of the
 * alignment grid, the auto-size ratios, the typeface list, and copying style from one record to
 * another. Positions are worked as percentages of the frame and rounded with RoundEven32.
 */
#include "editors/text_logic.h"

#include "layers/numeric.h"

#include <Qt>

#include <algorithm>

namespace corvane {

namespace {
// Maps any int, including a negative one, into 0 .. kNewTextPosSpread - 1. For v = -3, -3 % N is
// -3, and adding N and taking % N gives N - 3.
int Spread(int v) { return ((v % kNewTextPosSpread) + kNewTextPosSpread) % kNewTextPosSpread; }
}  // namespace

// The caller supplies randomX and randomY, which spread new layers across a range starting at
// kNewTextPosXLow and kNewTextPosYLow.
TMyTEXT_LAYER NewTextLayerState(const NewTextStyle& style, int randomX, int randomY) {
    TMyTEXT_LAYER s;
    s.PosX = kNewTextPosXLow + Spread(randomX);
    s.PosY = kNewTextPosYLow + Spread(randomY);
    s.Color = style.Color;
    s.Opacity = 255;
    s.Angle = 0;
    s.BaseAngle = 0;
    s.Tile = false;
    s.FontName = style.FontName;
    // Text that does not parse falls back to a size of 18.
    s.FontSize = FontSizeFromText(style.FontSizeText, 18);
    s.LineSpacing = RoundEven32(style.LineSpacing);
    s.ScaleW = 100;
    s.ScaleH = 100;
    s.ShadowColor = 0;
    s.ShadowOffset = 2;
    s.Shadow = false;
    s.AlignLeft = true;
    s.OutlineWidth = 1;
    s.Outline = false;
    s.OutlineFill = false;
    s.OutlineFillColor = style.OutlineFillColor;
    s.Arc = false;
    s.ArcRadiusX = 100;
    s.ArcRadiusY = 100;
    s.ArcStart = 180;
    s.ArcEnd = -179;
    s.Scroll = false;
    s.ScrollDirection = 0;
    s.BandLength = 200.0;
    s.ScrollSpeed = 50.0;
    return s;
}

TMyTEXT_LAYER RecipientTiledLayerState(const NewTextStyle& style) {
    // Passing zeros puts the layer at the low corner of the spread. It is then made white, opacity
    // 64 of 255, turned 30 degrees and tiled with gap 40.
    TMyTEXT_LAYER s = NewTextLayerState(style, 0, 0);
    s.Color = 0xFFFFFF;
    s.Opacity = 64;
    s.BaseAngle = 30;
    s.Angle = 30;
    s.Tile = true;
    s.TileGap = 40;
    return s;
}

int FontSizeFromText(const QString& text, int fallback) {
    bool ok = false;
    // toInt fails on empty or non-numeric text, which returns the fallback. A signed value such as
    // "-5" is returned as it is.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

bool SizeBoxAcceptsKey(int key, const QString& text) {
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    // Editing and navigation keys are always accepted. Any other key is accepted only when all of
    // its text is ASCII digits, so "12a" is refused.
    if (text.isEmpty()) return true;  // modifiers and other keys that type nothing
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

std::optional<int> AlignTextX(int column, QSize frame, int s, int w) {
    const Real W = frame.width();
    if (W <= 0) return std::nullopt;
    switch (column) {
    // Column 0 is the left, 1 the centre, and anything else the right. With W = 400, s = 40 gives
    // 40 / 400 * 100 / 2 = 5, and centring w = 120 gives 280 / 2 / 400 * 100 = 35.
    case 0:
        return RoundEven32(s / W * 100 / 2);
    case 1:
        return RoundEven32((W - w) / 2 / W * 100);
    default:
        return RoundEven32((W - w - Real(s) / 2) / W * 100);
    }
}

std::optional<int> AlignTextY(int row, QSize frame, int s, int h, int d) {
    const Real H = frame.height();
    if (H <= 0) return std::nullopt;
    // Row 0 is the top, 1 the middle, and anything else the bottom. d is added in full for the
    // middle row and in half for the bottom.
    switch (row) {
    case 0:
        return RoundEven32(s / H * 100);
    case 1:
        return RoundEven32(((H - h) / 2 + d) / H * 100);
    default:
        return RoundEven32(((H - h) + Real(d) / 2) / H * 100);
    }
}

bool DeriveAutoSizeRatios(TMyTEXT_LAYER& state, QSize frame) {
    // With an empty frame the state is left unchanged and false is returned.
    if (frame.width() <= 0 || frame.height() <= 0) return false;
    state.FontScale = static_cast<double>(state.FontSize) / frame.width();
    state.SpacingScale = static_cast<double>(state.LineSpacing) / frame.height();
    return true;
}

QStringList TypefaceList(const QStringList& families) {
    QStringList list = families;
    list << QStringLiteral("Arial");
    // Sorting case-insensitively, with an exact comparison to break ties, puts identical names
    // next to each other, so unique drops exact duplicates. "arial" and "Arial" are both kept.
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

QString ScrollNoticeText() {
    return QStringLiteral("After activated the \"Scrolling\" function, you will can not\n"
                          "use \"Tile\" and \"Distorted Text\" function.");
}

// Only the look fields are copied. Text, position, opacity, rotation, tiling and scrolling are
// left as they were.
void CopyStyleFields(const TMyTEXT_LAYER& from, TMyTEXT_LAYER& to) {
    to.Bold = from.Bold;
    to.Italic = from.Italic;
    to.FontName = from.FontName;
    to.FontSize = from.FontSize;
    to.Color = from.Color;
    to.LineSpacing = from.LineSpacing;
    to.CharSpacing = from.CharSpacing;
    to.AlignLeft = from.AlignLeft;
    to.AlignCenter = from.AlignCenter;
    to.AlignRight = from.AlignRight;
    to.ScaleW = from.ScaleW;
    to.ScaleH = from.ScaleH;
    to.Shadow = from.Shadow;
    to.ShadowOffset = from.ShadowOffset;
    to.ShadowColor = from.ShadowColor;
    to.Outline = from.Outline;
    to.OutlineWidth = from.OutlineWidth;
    to.OutlineFill = from.OutlineFill;
    to.OutlineFillColor = from.OutlineFillColor;
    to.Arc = from.Arc;
    to.ArcRadiusX = from.ArcRadiusX;
    to.ArcRadiusY = from.ArcRadiusY;
    to.ArcStart = from.ArcStart;
    to.ArcEnd = from.ArcEnd;
    to.AutoSize = from.AutoSize;
    to.FontScale = from.FontScale;
    to.SpacingScale = from.SpacingScale;
}

}  // namespace corvane
