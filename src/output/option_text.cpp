/*
 * Locale-independent number text, a black pad filter that keeps sizes even, and an option string
 * and filter chain that grow one piece at a time.
 */
#include "output/option_text.h"

#include <charconv>

namespace corvane {

QString FloatToDotStr(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    QString s = QString::fromLatin1(text, static_cast<qsizetype>(result.ptr - text));
    // The loop starts at index 1, so a leading minus sign is kept and any later separator becomes
    // ".".
    for (qsizetype i = 1; i < s.size(); ++i)
        if (!s[i].isDigit()) s[i] = QLatin1Char('.');
    return s;
}

QString MakePadFilter(int w, int h, int top, int left, int right, int bottom) {
    // Dividing by two and doubling rounds toward zero: 61 becomes 60 and -3 becomes -2. So w=640,
    // h=480, top=bottom=61 gives "pad=640:600:0:60:black".
    const auto even = [](int amount) { return amount / 2 * 2; };
    top = even(top);
    left = even(left);
    right = even(right);
    bottom = even(bottom);
    if (top <= 0 && left <= 0 && right <= 0 && bottom <= 0) return {};
    return QStringLiteral("pad=%1:%2:%3:%4:black").arg(w + left + right).arg(h + top + bottom).arg(left).arg(top);
}

void OptionText::AddOption(const QString& text) {
    Options += QLatin1Char(' ');
    Options += text;
}

void OptionText::AddFilter(const QString& text) {
    if (text.isEmpty()) return;
    if (!Filters.isEmpty()) Filters += QLatin1Char(',');
    Filters += text;
}

}  // namespace corvane
