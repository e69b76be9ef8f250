// Turns what the adapter shows into colour numbers: the frame as it is in
// graphics mode, the cells of the active page drawn with the ROM font in
// text mode.
#include <cstring>

#include "pc/adapter.h"
#include "pc/rom_font.h"

namespace pc {

static_assert(TextRows * RomFontHeight == ScreenHeight, "25 rows of the ROM font fill the screen");

void Adapter::Render(uint8_t* out) const { Render(out, true, false); }

void Adapter::Render(uint8_t* out, bool blinkOn, bool cursorOn) const {
    if (Mode() == 16) {
        for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) out[i] = pixels_[i] & 15;
        return;
    }
    const uint8_t* cells = text_ + ActivePage() * TextPageBytes;
    const bool blinking = Blink();
    for (int r = 0; r < TextRows; ++r) {
        for (int c = 0; c < TextCols; ++c) {
            uint8_t ch = cells[(r * TextCols + c) * 2];
            uint8_t attr = cells[(r * TextCols + c) * 2 + 1];
            uint8_t fg = attr & 15, bg = attr >> 4;
            if (blinking) {
                bg &= 7;
                if ((attr & 0x80) && !blinkOn) fg = bg;
            }
            for (int y = 0; y < RomFontHeight; ++y) {
                uint8_t bits = RomFont[y * 256 + ch];
                uint8_t* p = out + (r * RomFontHeight + y) * ScreenWidth + c * 8;
                for (int i = 0; i < 8; ++i) p[i] = (bits & (0x80 >> i)) ? fg : bg;
            }
        }
    }
    if (!cursorOn) return;
    // The hardware cursor: start and end line in the 8-line scale, doubled
    // for the 14-line cell; a start line with bit 5 set hides it.
    uint8_t row, col;
    uint16_t shape;
    GetCursor(ActivePage(), row, col, shape);
    int start = shape >> 8, end = shape & 0xFF;
    if ((start & 0x20) || row >= TextRows || col >= TextCols) return;
    int first = 2 * (start & 0x1F), last = 2 * (end & 0x1F) - 1;
    if (last < first) return;
    if (last >= RomFontHeight) last = RomFontHeight - 1;
    uint8_t fg = cells[(row * TextCols + col) * 2 + 1] & 15;
    for (int y = first; y <= last; ++y) std::memset(out + (row * RomFontHeight + y) * ScreenWidth + col * 8, fg, 8);
}

}  // namespace pc
