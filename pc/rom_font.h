// The adapter's ROM font: 256 glyphs of 8 x 14 pixels for code page 866,
// the same glyphs as ega.fnt (both are made by mkfont at build time). Stored
// by pixel line: the byte for character ch and line y is RomFont[y * 256 + ch],
// bit 7 leftmost.
#pragma once
#include <cstdint>

namespace pc {

constexpr int RomFontHeight = 14;
extern const uint8_t RomFont[RomFontHeight * 256];

}  // namespace pc
