#pragma once
// Small text helpers of the encoder option string: numbers written the same
// way whatever the locale, the pad filter, and the option string with its
// video filter chain as they grow.

#include <QString>

namespace corvane {

// The number with up to 15 significant digits ("23.976",
// "1.33333333333333"), every character after the first that is not a digit
// then written as ".", so that the text never depends on the locale.
QString FloatToDotStr(double value);

// "pad=W:H:X:Y:black" that puts a w x h picture on a black field grown by
// the four amounts (each first made even, toward zero): W = w + left +
// right, H = h + top + bottom, X = left, Y = top. Empty when no amount is
// positive.
QString MakePadFilter(int w, int h, int top, int left, int right, int bottom);

// The option string and the video filter chain as a build adds to them.
struct OptionText {
    QString Options;  // each option preceded by one blank: " -b:v 500k -r 25"
    QString Filters;  // "pad=...,scale=..."

    // Appends one blank and text.
    void AddOption(const QString& text);
    // Appends text to the chain, after a "," when the chain is not empty;
    // an empty text is ignored.
    void AddFilter(const QString& text);
};

}  // namespace corvane
