#pragma once
// Turning stored colours (TColor, 0x00BBGGRR or a system colour) into the
// 0xRRGGBB values the renderers paint with, and into "#RRGGBB" text.

#include "layers/records.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace corvane {

// 0x00RRGGBB. A system colour (high bit set) resolves to the classic
// desktop default of its index; an unknown index resolves to black.
uint32_t ColorToRgb(TColor color);

// Opaque colour for 0xRRGGBB.
TColor ColorFromRgb(uint32_t rgb);

// "#RRGGBB" of the resolved colour.
QString ColorToHex(TColor color);

// Parses "#RRGGBB" (hex digits of either case); nothing for anything else.
std::optional<TColor> ColorFromHex(const QString& text);

}  // namespace corvane
