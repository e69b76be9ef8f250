/*
 * Clears the adapter's text and pixel memory and keeps the page and cursor state behind the video
 * calls. SetMode clears only the memory of the mode it enters, and an accepted change ends by
 * marking the picture dirty for the presenter. ShownCells picks its source from the current mode.
 */
#include "pc/adapter.h"

namespace pc {

const uint32_t EgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

Adapter::Adapter() {
    std::memset(pixels_, 0, sizeof pixels_);
    for (int i = 0; i < TextPages * TextPageBytes; i += 2) {
        text_[i] = ' ';
        text_[i + 1] = 7;
    }
}

void Adapter::SetMode(uint8_t mode) {
    // Called before anything is cleared, so the callback still finds the old screen and mode.
    if ((mode == 3 || mode == 16) && beforeModeSwitch) beforeModeSwitch(mode);
    if (mode == 3) {
        for (int i = 0; i < TextPages * TextPageBytes; i += 2) {
            text_[i] = ' ';
            text_[i + 1] = 7;
        }
        for (auto& p : cursorPos_) p = 0;
        cursorShape_ = 0x0607;
        page_.store(0, std::memory_order_relaxed);
        mode_.store(3, std::memory_order_relaxed);
    } else if (mode == 16) {
        std::memset(pixels_, 0, sizeof pixels_);
        page_.store(0, std::memory_order_relaxed);
        mode_.store(16, std::memory_order_relaxed);
    } else {
        return;
    }
    // Counted for mode 3 too, although the pixels are kept, so whoever watches PixelWrites notices
    // the switch.
    WrotePixels();
}

void Adapter::SelectPage(uint8_t page) {
    // Wraps the number to 0..7: page 9 selects page 1.
    page_.store(uint8_t(page & (TextPages - 1)), std::memory_order_relaxed);
    MarkDirty();
}

void Adapter::SetCursorShape(uint8_t start, uint8_t end) {
    cursorShape_ = uint16_t(start << 8 | end);
    MarkDirty();
}

void Adapter::SetCursorPos(uint8_t page, uint8_t row, uint8_t col) {
    cursorPos_[page & (TextPages - 1)] = uint16_t(row << 8 | col);
    MarkDirty();
}

void Adapter::GetCursor(uint8_t page, uint8_t& row, uint8_t& col, uint16_t& shape) const {
    uint16_t p = cursorPos_[page & (TextPages - 1)];
    row = uint8_t(p >> 8);
    col = uint8_t(p & 0xFF);
    shape = cursorShape_;
}

const uint8_t* Adapter::ShownCells() const {
    if (Mode() == 3) return text_ + ActivePage() * TextPageBytes;
    return graphicsCells_.load(std::memory_order_relaxed);
}

}  // namespace pc
