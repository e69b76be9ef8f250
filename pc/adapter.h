// The display adapter of the emulated PC: an EGA with text mode 3 (8 pages of
// 80 x 25 cells in text memory) and graphics mode 16 (640 x 350, 16 colours).
// Pixel writes are offered as what the adapter's register sequences achieve,
// a byte (8 pixels) or a span at a time; there is no per-pixel virtual call.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>

#include "pc/draw_lock.h"

namespace pc {

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 350;
constexpr int TextRows = 25;
constexpr int TextCols = 80;
constexpr int TextPages = 8;
constexpr int TextPageBytes = 4096;  // what the BIOS data area reports for 80 x 25 colour

// Raster operations of the Graphics Controller's function select register.
enum RasterOp : uint8_t { OpMove = 0x00, OpAnd = 0x08, OpOr = 0x10, OpXor = 0x18 };

// The standard 16-colour EGA palette as 0xRRGGBB.
extern const uint32_t EgaPalette[16];

namespace detail {
// For every bit pattern of a byte, the 8 pixel bytes it selects (bit 7 is
// the leftmost pixel, the lowest address).
struct ByteMasks {
    uint64_t m[256];
    constexpr ByteMasks() : m() {
        for (int b = 0; b < 256; ++b) {
            uint64_t v = 0;
            for (int i = 0; i < 8; ++i)
                if (b & (0x80 >> i)) v |= uint64_t(0xFF) << (8 * i);
            m[b] = v;
        }
    }
};
}  // namespace detail

class Adapter {
public:
    Adapter();

    // --- video BIOS ---------------------------------------------------------
    // Set video mode 3 or 16 (function 00h). Mode 3 clears text memory to
    // blanks in attribute 7 and resets the cursors; mode 16 clears the frame
    // to black. Other values are ignored.
    void SetMode(uint8_t mode);
    uint8_t Mode() const { return mode_.load(std::memory_order_relaxed); }

    // Select the active display page (function 05h).
    void SelectPage(uint8_t page);
    uint8_t ActivePage() const { return page_.load(std::memory_order_relaxed); }
    // The word at 0040:004E: the offset of the active page in text memory.
    uint16_t ActivePageOffset() const { return uint16_t(ActivePage() * TextPageBytes); }

    // Cursor (functions 01h, 02h, 03h). The shape is shared by all pages,
    // the position is kept per page.
    void SetCursorShape(uint8_t start, uint8_t end);
    void SetCursorPos(uint8_t page, uint8_t row, uint8_t col);
    void GetCursor(uint8_t page, uint8_t& row, uint8_t& col, uint16_t& shape) const;

    // Function 10h/03h: true = attribute bit 7 blinks, false = bright background.
    void SetBlink(bool on) {
        blink_.store(on, std::memory_order_relaxed);
        MarkDirty();
    }
    bool Blink() const { return blink_.load(std::memory_order_relaxed); }

    // Text memory (segment B800h): 8 pages of 4096 bytes, cells of
    // (character, attribute).
    uint8_t* TextMemory() { return text_; }
    const uint8_t* TextMemory() const { return text_; }

    // --- graphics memory, mode 16 -------------------------------------------
    // One byte per pixel holding its colour number 0..15, for reading: the
    // frame is written through the calls below, which count their writes.
    const uint8_t* Pixels() const { return pixels_; }
    // How many pixel writes there have been (FillSpan, SetBits, each line of
    // PutGlyphs, Combine, CombineColumn, and a mode set): who keeps track of
    // what stands in the frame can tell whether anyone else wrote to it since.
    uint64_t PixelWrites() const { return pixelWrites_.load(std::memory_order_relaxed); }

    // Whether anything will look at the frame's pixels (the window, a
    // snapshot): on unless the front end knows that nothing will, as
    // headless with no snapshot in its key script. While off, the writes
    // below leave the frame alone and the screen layer draws nothing; the
    // text memory, which the screen log and wait-text read, is kept as
    // always.
    void SetPixelsWatched(bool on) { pixelsWatched_.store(on, std::memory_order_relaxed); }
    bool PixelsWatched() const { return pixelsWatched_.load(std::memory_order_relaxed); }

    // Pixels x0 <= x < x1 of line y take colour c (write mode 2 over bytes).
    void FillSpan(int y, int x0, int x1, uint8_t c) {
        if (!PixelsWatched()) return;
        std::memset(pixels_ + y * ScreenWidth + x0, c & 15, size_t(x1 - x0));
        WrotePixels();
    }
    // The pixels of byte column xByte on line y whose bits are set in bits
    // (bit 7 leftmost) take colour c; the others are kept.
    void SetBits(int y, int xByte, uint8_t bits, uint8_t c) {
        if (!PixelsWatched()) return;
        uint8_t* p = pixels_ + y * ScreenWidth + xByte * 8;
        const uint64_t m = ByteMask[bits];
        uint64_t v;
        std::memcpy(&v, p, 8);
        v = (v & ~m) | (Spread(c) & m);
        std::memcpy(p, &v, 8);
        WrotePixels();
    }
    // The glyphs of n characters in byte columns xByte .. xByte+n-1 of lines
    // top .. top+height-1: on line top + l, column k takes the bits
    // glyphs[256 l + chars[k]] (the font: 256 glyph bytes per line); its
    // pixels whose bits are set take colour fg, the others colour bg (one
    // store per byte column and line).
    void PutGlyphs(int top, int height, int xByte, int n, const uint8_t* chars, const uint8_t* glyphs, uint8_t fg,
                   uint8_t bg) {
        if (!PixelsWatched()) return;
        const uint64_t b = Spread(bg), x = Spread(fg) ^ b;
        for (int k = 0; k < n; ++k) {
            uint8_t* p = pixels_ + top * ScreenWidth + (xByte + k) * 8;
            const uint8_t* g = glyphs + chars[k];
            for (int y = 0; y < height; ++y, p += ScreenWidth, g += 256) {
                const uint64_t v = b ^ (x & ByteMask[*g]);
                std::memcpy(p, &v, 8);
            }
        }
        WrotePixels(uint64_t(height));  // a write per line
    }
    // The pixels selected by mask in byte column xByte of line y are combined
    // with colour c by op (bit mask + set/reset + function select).
    void Combine(int y, int xByte, uint8_t mask, uint8_t c, RasterOp op) {
        if (!PixelsWatched()) return;
        uint8_t* p = pixels_ + y * ScreenWidth + xByte * 8;
        const uint64_t m = ByteMask[mask];
        const uint64_t cc = Spread(c);
        uint64_t v, r;
        std::memcpy(&v, p, 8);
        switch (op) {
        case OpAnd: r = v & cc; break;
        case OpOr: r = v | cc; break;
        case OpXor: r = v ^ cc; break;
        default: r = cc; break;
        }
        v = (v & ~m) | (r & m);
        std::memcpy(p, &v, 8);
        WrotePixels();
    }

    // Pixel x of lines y0 <= y < y1 combined with colour c by op, line y0 + k
    // only when bit 7 - k % 8 of pattern is set (the bit mask set once, then
    // one read and write per line down the column).
    void CombineColumn(int x, int y0, int y1, uint8_t pattern, uint8_t c, RasterOp op) {
        if (y0 >= y1 || !pattern || !PixelsWatched()) return;
        uint8_t* p = pixels_ + y0 * ScreenWidth + x;
        c &= 15;
        // The operation chosen once for the column; a solid line (most
        // lines) skips the test of the pattern.
        const auto column = [&](auto apply) {
            if (pattern == 0xFF) {
                for (int k = 0; k < y1 - y0; ++k, p += ScreenWidth) apply(*p);
                return;
            }
            for (int k = 0; k < y1 - y0; ++k, p += ScreenWidth)
                if ((pattern >> (7 - (k & 7))) & 1) apply(*p);
        };
        switch (op) {
        case OpAnd: column([c](uint8_t& v) { v &= c; }); break;
        case OpOr: column([c](uint8_t& v) { v |= c; }); break;
        case OpXor: column([c](uint8_t& v) { v ^= c; }); break;
        default: column([c](uint8_t& v) { v = c; }); break;
        }
        WrotePixels();
    }

    // --- what the screen shows, for logs, wait-text and snapshots -----------
    // In graphics mode the adapter has no cells; the screen layer tells it
    // where the cells of the shown page are (nullptr: none).
    // `page` is the number of that page, for the screen log.
    void SetGraphicsCells(const uint8_t* cells, uint8_t page) {
        graphicsPage_.store(page, std::memory_order_relaxed);
        graphicsCells_.store(cells, std::memory_order_relaxed);
    }
    // The 80 x 25 cells of the shown page: the active text page in mode 3,
    // the screen layer's page in mode 16 (nullptr when it has none).
    const uint8_t* ShownCells() const;
    // The number of the shown page.
    uint8_t ShownPage() const { return Mode() == 3 ? ActivePage() : graphicsPage_.load(std::memory_order_relaxed); }

    // Called with the new mode before every mode switch (the screen log
    // writes a frame there).
    void (*beforeModeSwitch)(uint8_t newMode) = nullptr;

    // Render the shown screen into out (640 x 350 colour numbers, one byte
    // per pixel). In text mode the cells of the active page are drawn with
    // the ROM font; attribute bit 7 is a bright background while blink is
    // off, blinking text while it is on. This form is the snapshot's: blinking
    // text is shown in its "on" state and the hardware cursor is not drawn,
    // so the same screen always gives the same picture.
    void Render(uint8_t* out) const;
    // The window's form: blinkOn selects the phase of blinking text,
    // cursorOn draws the text-mode cursor of the active page.
    void Render(uint8_t* out, bool blinkOn, bool cursorOn) const;

    // The lock held by every drawing operation (the screen layer's DrawBusy).
    DrawLock busy;

    // Set by every change of the picture; the window presenter clears it.
    std::atomic<bool> dirty{true};
    void MarkDirty() { dirty.store(true, std::memory_order_relaxed); }

private:
    // Only the drawing side writes pixels, under the drawing lock: the count
    // needs no read-modify-write.
    void WrotePixels(uint64_t writes = 1) {
        pixelWrites_.store(pixelWrites_.load(std::memory_order_relaxed) + writes, std::memory_order_relaxed);
        MarkDirty();
    }

    static constexpr detail::ByteMasks Masks{};
    static constexpr const uint64_t* ByteMask = Masks.m;
    static constexpr uint64_t Spread(uint8_t c) { return uint64_t(c & 15) * 0x0101010101010101ull; }

    std::atomic<uint64_t> pixelWrites_{0};
    std::atomic<bool> pixelsWatched_{true};
    std::atomic<uint8_t> mode_{3};
    std::atomic<uint8_t> page_{0};
    std::atomic<bool> blink_{true};
    uint16_t cursorShape_ = 0x0607;
    uint16_t cursorPos_[TextPages] = {};
    std::atomic<const uint8_t*> graphicsCells_{nullptr};
    std::atomic<uint8_t> graphicsPage_{0};
    uint8_t text_[TextPages * TextPageBytes];
    uint8_t pixels_[ScreenWidth * ScreenHeight];
};

// The machine's one adapter. Inline: the drawing helpers ask for it on
// every call.
inline Adapter& adapter() {
    static Adapter a;
    return a;
}

}  // namespace pc
