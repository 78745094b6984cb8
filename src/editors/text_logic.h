#pragma once
// What the text editor and its style dialog decide: the record of a new
// text layer, the alignment grid, the auto-size ratios, the size box's
// number and key filter, and the typeface list.

#include "layers/records.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// The style that a new layer takes from the style dialog's controls.
struct NewTextStyle {
    TColor Color = 0x0000FF;           // red
    QString FontName = QStringLiteral("Arial");
    QString FontSizeText = QStringLiteral("18");
    double LineSpacing = 10;
    TColor OutlineFillColor = 0x00FFFF;  // yellow
};

// Ranges of a new layer's random position: PosX 10..49, PosY 30..69.
constexpr int kNewTextPosXLow = 10;
constexpr int kNewTextPosYLow = 30;
constexpr int kNewTextPosSpread = 40;

// The record of a new text layer. randomX and randomY are whole numbers
// 0..39 (reduced into that range when outside).
TMyTEXT_LAYER NewTextLayerState(const NewTextStyle& style, int randomX, int randomY);

// The ready "Recipient, tiled" layer, the usual mark that names whom a
// leaked copy was sent to: {recipient} in white, repeated over the whole
// frame, turned 30 degrees, at a quarter opacity so that the picture stays
// watchable; the font and size of `style`.
inline const QString kRecipientTiledText = QStringLiteral("{recipient}");
TMyTEXT_LAYER RecipientTiledLayerState(const NewTextStyle& style);

// The size box's text as a font size: the integer it holds, else `fallback`
// (18 for a new layer, 20 for an edit).
int FontSizeFromText(const QString& text, int fallback);

// Whether the size box takes a key: digits, and the editing keys
// (Backspace, Delete, arrows, Home, End, Tab); other characters are refused.
bool SizeBoxAcceptsKey(int key, const QString& text);

// The alignment grid: `text_x` for a column (0 left, 1 centre, 2 right) and
// `text_y` for a row (0 top, 1 middle, 2 bottom), whole percent. s is the
// font size, w, h the text's measured size and d its line height. nullopt
// while there is no frame.
std::optional<int> AlignTextX(int column, QSize frame, int s, int w);
std::optional<int> AlignTextY(int row, QSize frame, int s, int h, int d);

// The auto-size ratios from the frame shown in the editor: FontScale =
// FontSize / width, SpacingScale = LineSpacing / height. Nothing is changed
// while there is no frame. Returns whether they were set.
bool DeriveAutoSizeRatios(TMyTEXT_LAYER& state, QSize frame);

// The typeface list: the given families and "Arial", sorted without regard
// to case, without duplicates.
QStringList TypefaceList(const QStringList& families);

// The notice shown the first time scrolling is switched on.
QString ScrollNoticeText();

// The symbols of the style dialog: (c), (R) and TM.
inline const QString kCopyrightSign = QString(QChar(0x00A9));
inline const QString kRegisteredSign = QString(QChar(0x00AE));
inline const QString kTradeMarkSign = QString(QChar(0x2122));

// The style fields of a text layer that the style dialog edits, with the
// auto-size ratios. Cancel puts exactly these back.
void CopyStyleFields(const TMyTEXT_LAYER& from, TMyTEXT_LAYER& to);

}  // namespace corvane
