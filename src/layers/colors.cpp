#include "layers/colors.h"

#include <array>

namespace corvane {

namespace {

// Default desktop colours of the system colour indexes 0..30, as 0xRRGGBB.
constexpr std::array<uint32_t, 31> kSystemColors = {
    0xC8C8C8,  // scroll bar
    0x000000,  // desktop
    0x99B4D1,  // active caption
    0xBFCDDB,  // inactive caption
    0xF0F0F0,  // menu
    0xFFFFFF,  // window
    0x646464,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0x000000,  // caption text
    0xB4B4B4,  // active border
    0xF4F7FC,  // inactive border
    0xABABAB,  // application workspace
    0x3399FF,  // highlight
    0xFFFFFF,  // highlight text
    0xF0F0F0,  // button face
    0xA0A0A0,  // button shadow
    0x6D6D6D,  // grey text
    0x000000,  // button text
    0x434E54,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x696969,  // 3D dark shadow
    0xE3E3E3,  // 3D light
    0x000000,  // tooltip text
    0xFFFFE1,  // tooltip background
    0x000000,  // (unused)
    0x0066CC,  // hot-tracked item
    0xB9D1EA,  // gradient active caption
    0xD7E4F2,  // gradient inactive caption
    0x3399FF,  // menu highlight
    0xF0F0F0,  // menu bar
};

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

}  // namespace

uint32_t ColorToRgb(TColor color) {
    const uint32_t v = static_cast<uint32_t>(color);
    if (v & 0x80000000u) {
        const uint32_t index = v & 0xFFu;
        return index < kSystemColors.size() ? kSystemColors[index] : 0u;
    }
    const uint32_t r = v & 0xFFu;
    const uint32_t g = (v >> 8) & 0xFFu;
    const uint32_t b = (v >> 16) & 0xFFu;
    return (r << 16) | (g << 8) | b;
}

TColor ColorFromRgb(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFFu;
    const uint32_t g = (rgb >> 8) & 0xFFu;
    const uint32_t b = rgb & 0xFFu;
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

QString ColorToHex(TColor color) {
    return QStringLiteral("#%1").arg(ColorToRgb(color), 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColor> ColorFromHex(const QString& text) {
    if (text.size() != 7 || text[0] != QLatin1Char('#')) return std::nullopt;
    uint32_t rgb = 0;
    for (int i = 1; i < 7; ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) return std::nullopt;
        rgb = (rgb << 4) | static_cast<uint32_t>(d);
    }
    return ColorFromRgb(rgb);
}

}  // namespace corvane
