/*
 * Checks the picture the display adapter makes: text cells drawn with the ROM font, blinking, the
 * page shown and the cursor, then direct pixel writes. Tests fill text memory or call the drawing
 * methods, then compare either a frame rendered into a 640 by 350 buffer, one colour index per
 * byte, or the adapter's own pixels. The adapter is shared by the tests, so the fixture returns it
 * to text mode before each one, and the graphics tests switch to mode 16 themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/adapter.h"
#include "pc/rom_font.h"

namespace {

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        // Dropped before SetMode, so that a hook left on the shared adapter cannot run during this
        // switch.
        a.beforeModeSwitch = nullptr;
        a.SetMode(3);
        a.SetBlink(true);
    }
    void cell(int page, int row, int col, uint8_t ch, uint8_t attr) {
        // A cell is two bytes, character then attribute: row 24, column 79 of page 0 lies at (24 *
        // 80 + 79) * 2 = 3998.
        uint8_t* p = a.TextMemory() + page * pc::TextPageBytes + (row * 80 + col) * 2;
        p[0] = ch;
        p[1] = attr;
    }
    // Checks that cell (row, col) shows glyph ch in colours fg on bg.
    void expectCell(int row, int col, uint8_t ch, uint8_t fg, uint8_t bg) {
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 8; ++x) {
                // The font is stored line by line, 256 bytes to a line, and bit 7 is the leftmost
                // pixel.
                bool on = pc::RomFont[y * 256 + ch] & (0x80 >> x);
                ASSERT_EQ(out[size_t((row * 14 + y) * 640 + col * 8 + x)], on ? fg : bg)
                    << "line " << y << " pixel " << x;
            }
    }
    pc::Adapter& a = pc::adapter();
    std::vector<uint8_t> out = std::vector<uint8_t>(640 * 350);
};

TEST_F(Render, TextCellsUseTheRomFont) {
    cell(0, 0, 0, 'A', 0x1E);
    // 0x4F is foreground 15 on background 4; the last cell of the screen also checks the far end
    // of the frame.
    cell(0, 24, 79, 0xC9, 0x4F);
    a.Render(out.data());
    expectCell(0, 0, 'A', 14, 1);
    expectCell(24, 79, 0xC9, 15, 4);
    expectCell(10, 10, ' ', 7, 0);
}

TEST_F(Render, AttributeBit7BlinksOrBrightens) {
    // 0x9E is foreground 14, background 1 and bit 7. While blinking is on, bit 7 hides the glyph
    // in the off phase; otherwise it adds 8 to the background, giving 9.
    cell(0, 1, 1, 'B', 0x9E);
    a.Render(out.data());  // snapshot: blinking text in its "on" state
    expectCell(1, 1, 'B', 14, 1);
    a.Render(out.data(), false, false);  // the window's "off" phase
    expectCell(1, 1, ' ', 1, 1);
    a.SetBlink(false);
    a.Render(out.data(), false, false);
    expectCell(1, 1, 'B', 14, 9);  // bright background, never blinking
}

TEST_F(Render, ActivePageIsShown) {
    cell(1, 3, 3, 'P', 0x02);
    a.Render(out.data());
    expectCell(3, 3, ' ', 7, 0);
    a.SelectPage(1);
    a.Render(out.data());
    expectCell(3, 3, 'P', 2, 0);
}

TEST_F(Render, CursorOnlyInTheWindowForm) {
    cell(0, 2, 3, ' ', 0x0C);
    a.SetCursorPos(0, 2, 3);
    a.SetCursorShape(6, 7);
    a.Render(out.data());
    expectCell(2, 3, ' ', 12, 0);  // snapshots never show the cursor
    a.Render(out.data(), true, true);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(out[size_t((2 * 14 + y) * 640 + 24 + x)], y >= 12 ? 12 : 0) << y;
    a.SetCursorShape(0x20, 0);  // hidden
    a.Render(out.data(), true, true);
    expectCell(2, 3, ' ', 12, 0);
}

TEST_F(Render, GraphicsModeCopiesThePixels) {
    a.SetMode(16);
    // The third argument is the end of the span, not its length: pixels 10 to 19 are set and 20 is
    // not.
    a.FillSpan(5, 10, 20, 9);
    // Byte column 79 starts at pixel 632, and 0x81 sets only its first and last pixels, 632 and
    // 639.
    a.SetBits(349, 79, 0x81, 14);
    a.Render(out.data());
    for (int x = 0; x < 640; ++x) EXPECT_EQ(out[size_t(5 * 640 + x)], (x >= 10 && x < 20) ? 9 : 0);
    EXPECT_EQ(out[349 * 640 + 632], 14);
    EXPECT_EQ(out[349 * 640 + 633], 0);
    EXPECT_EQ(out[349 * 640 + 639], 14);
}

// Glyphs written at once are their pixels one by one: on each of their
// lines the glyph's bit in the foreground colour, the others in the
// background, nothing else of the frame touched; one line and whole cells
// of 14, runs of 0, 1, 7, 8, 9 and 80 columns at the frame's edges, colours
// with bits above the fourth.
TEST_F(Render, GlyphsAreTheirPixelsOneByOne) {
    a.SetMode(16);
    constexpr int Lines = 14;
    uint8_t font[Lines * 256];
    for (int i = 0; i < Lines * 256; ++i) font[i] = uint8_t(i * 0x3B ^ (i >> 8) * 0x55 ^ 0xA5);
    uint8_t chars[80];
    // 37 is odd, so the 80 codes all differ modulo 256 and a glyph in the wrong column can be
    // noticed.
    for (int k = 0; k < 80; ++k) chars[k] = uint8_t(k * 37 + 11);
    const struct {
        int top, height, xByte, n;
    } cases[] = {{0, 1, 0, 0},    {0, 14, 0, 1},   {7, 1, 3, 7},     {100, 14, 72, 8},
                 {200, 3, 71, 9}, {349, 1, 0, 80}, {336, 14, 0, 80}, {336, 14, 79, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "top " << c.top << " height " << c.height << " column " << c.xByte << " n " << c.n);
        for (int y = 0; y < 350; ++y) a.FillSpan(y, 0, 640, uint8_t(y & 15));
        // The low four bits differ by 6, so the two colours never coincide. With n = 8 they are
        // 0x2B and 0x11, which must be drawn as 11 and 1.
        const uint8_t fg = uint8_t(0x20 | ((c.n + 3) & 15)), bg = uint8_t(0x10 | ((c.n + 9) & 15));
        a.PutGlyphs(c.top, c.height, c.xByte, c.n, chars, font, fg, bg);
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) {
                // Both go negative before the glyphs begin. For column 71 and n = 9, pixels 568 to
                // 639 give k from 0 to 8.
                const int k = x / 8 - c.xByte, line = y - c.top;
                uint8_t want = uint8_t(y & 15);
                if (line >= 0 && line < c.height && k >= 0 && k < c.n)
                    want = (font[line * 256 + chars[k]] & (0x80 >> (x & 7))) ? fg & 15 : bg & 15;
                ASSERT_EQ(a.Pixels()[y * 640 + x], want) << "pixel " << x << ", " << y;
            }
    }
}

// While nothing looks at the pixels, no write changes them; once something
// does, every write does again.
TEST_F(Render, PixelWritesLeaveTheFrameAloneWhileNothingWatchesIt) {
    a.SetMode(16);
    const uint8_t chars[] = {'A', 'B'};
    std::vector<uint8_t> font(256 * 14, 0x5A);
    const auto writeAll = [&] {
        a.FillSpan(3, 0, 40, 9);
        a.SetBits(4, 2, 0xF0, 12);
        a.PutGlyphs(20, 14, 5, 2, chars, font.data(), 14, 1);
        a.Combine(40, 1, 0xFF, 7, pc::OpXor);
        a.CombineColumn(100, 50, 90, 0xFF, 10, pc::OpOr);
    };
    const std::vector<uint8_t> before(a.Pixels(), a.Pixels() + 640 * 350);
    a.SetPixelsWatched(false);
    writeAll();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), a.Pixels()));
    // Also leaves watching on for later tests, since SetUp does not restore it.
    a.SetPixelsWatched(true);
    writeAll();
    EXPECT_FALSE(std::equal(before.begin(), before.end(), a.Pixels()));
    EXPECT_EQ(a.Pixels()[3 * 640 + 39], 9);
    EXPECT_EQ(a.Pixels()[60 * 640 + 100], 10);
}

TEST(RomFont, HoldsDistinctGlyphs) {
    auto glyph = [](uint8_t ch) {
        std::vector<uint8_t> g;
        for (int y = 0; y < pc::RomFontHeight; ++y) g.push_back(pc::RomFont[y * 256 + ch]);
        return g;
    };
    EXPECT_NE(glyph('A'), glyph('B'));
    EXPECT_NE(glyph(0x86), glyph(0x20));  // Ж
    EXPECT_EQ(glyph(0), glyph(' '));
    for (uint8_t box : {0xC4, 0xDA, 0xC0, 0xBF, 0xD9, 0xB3, 0xCD, 0xC9, 0xBA, 0xD6, 0xD5})
        EXPECT_NE(glyph(box), glyph(' ')) << int(box);
}

}  // namespace
