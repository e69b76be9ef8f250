// Shared set-up of the screen layer's tests: a temporary program directory
// holding a synthetic font whose glyph lines are known, the unit started in
// text mode, and checks of cells and pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/tograph.h"
#include "tests/support/key_feeder.h"

namespace screentest {

// Pixel line y of character ch in the synthetic font. Every glyph, the
// blank included, has set and clear bits, so a missing or misplaced glyph
// pass shows.
inline uint8_t Glyph(unsigned ch, unsigned y) { return uint8_t((ch * 0x3B) ^ (y * 0x2D) ^ 0xA5); }

// Writes a font file of height h; `shortBy` bytes are left off its end.
void WriteFont(const std::string& path, unsigned h, size_t shortBy = 0);

inline uint8_t Px(int x, int y) { return pc::adapter().Pixels()[y * pc::ScreenWidth + x]; }
// The number of pixels of the frame that are not black.
int LitPixels();
// The cell's pixels as a run draws them: background, then the glyph in the
// foreground colour (h lines per cell).
::testing::AssertionResult CellDrawn(int row, int col, uint8_t ch, uint8_t attr, int h = 14);
// The cell's pixels all in the background colour of attr.
::testing::AssertionResult CellBackground(int row, int col, uint8_t attr, int h = 14);
// Each pixel line of the cell is either the glyph's line of ch in attr or
// bare background (a clear, with some lines drawn again since).
::testing::AssertionResult CellLinesDrawnOrBackground(int row, int col, uint8_t ch, uint8_t attr, int h = 14);
// Every cell of the screen drawn from the cells of page pg.
::testing::AssertionResult ScreenShowsPage(unsigned pg);

// A cell of page pg in the current cell buffer.
inline uint8_t CellChar(unsigned pg, int row, int col) {
    return tograph::screen.CellBase[tograph::screen.PageOffset[pg] + (row * 80 + col) * 2];
}
inline uint8_t CellAttr(unsigned pg, int row, int col) {
    return tograph::screen.CellBase[tograph::screen.PageOffset[pg] + (row * 80 + col) * 2 + 1];
}
// The characters of n cells of a row of page pg.
std::string PageText(unsigned pg, int row, int col, int n);

// The shown screen at a key read: mode, blink bit and the 80 x 25 cells.
struct Snapshot {
    uint8_t mode = 0;
    bool blink = false;
    std::vector<uint8_t> cells;
    uint8_t Char(int row, int col) const { return cells[size_t(row * 80 + col) * 2]; }
    uint8_t Attr(int row, int col) const { return cells[size_t(row * 80 + col) * 2 + 1]; }
    // One row, characters outside printable ASCII shown as '#'.
    std::string Row(int row) const;
};

// A key feeder that also keeps the mode and the attributes at every read.
class RecordingFeeder : public testsupport::KeyFeeder {
public:
    uint16_t Read() override;
    std::vector<Snapshot> snaps;
};

// At the end of the program (inside a death test) writes every snapshot of
// the feeder to standard error, one line each:
//   "read mode=M blink=B row7=[...] row8=[...] ... row11=[...]"
void PrintSnapshotsAtExit(RecordingFeeder& feeder);
// A regular expression matching the text literally.
std::string Literal(const std::string& text);
// Rows 9 and 11 of the message box for message m as Snapshot::Row shows
// them (frame characters as '#').
std::string BoxMessageRow(const std::string& m);
std::string BoxBottomRow(const std::string& m);
// Matches a snapshot line of a text-mode message box showing m.
std::string FatalBoxRegex(const std::string& m);

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Graphics mode with the synthetic 14-line font.
    void Graphics();
    std::string dir;
    std::string fontPath;
    size_t heapAtStart = 0;
};

}  // namespace screentest
