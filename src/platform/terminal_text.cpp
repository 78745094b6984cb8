#include "platform/terminal_text.h"

#include <algorithm>

namespace corvane {

namespace {

// The length of the well-formed UTF-8 sequence at bytes[at] and its code
// point, or 0 when none starts there (a stray continuation byte, an
// overlong form, a surrogate, beyond U+10FFFF, cut short).
int Utf8Sequence(QByteArrayView bytes, qsizetype at, char32_t* code) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t value = 0, least = 0;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) return 0;
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *code = value;
    return length;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

QByteArray TerminalSafe(QByteArrayView bytes, LineBreaks breaks) {
    static constexpr char kHex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t code = 0;
        const int length = Utf8Sequence(bytes, at, &code);
        if (length > 0 && (!IsControl(code) || (code == '\n' && breaks == LineBreaks::Keep))) {
            out.append(bytes.data() + at, length);
            at += length;
            continue;
        }
        // A control character shows all its bytes; a malformed sequence
        // only its first, and the rest is looked at afresh.
        for (int i = 0; i < std::max(length, 1); ++i) {
            const auto b = static_cast<unsigned char>(bytes[at + i]);
            out.append("\\x").append(kHex[b >> 4]).append(kHex[b & 0x0F]);
        }
        at += std::max(length, 1);
    }
    return out;
}

QString TerminalSafe(const QString& text, LineBreaks breaks) {
    return QString::fromUtf8(TerminalSafe(QByteArrayView(text.toUtf8()), breaks));
}

}  // namespace corvane
