// Drawing cells on the graphics screen: a run of one attribute costs one
// store of 8 pixels per cell and pixel line (the glyph's bits in the
// foreground colour, the others in the background colour), whatever its
// colours.
#include <algorithm>

#include "screen/internal.h"

namespace tograph::internal {

namespace {

// One run: cells col .. col+n-1 of a row, all of attribute attr.
void DrawRun(const uint8_t* cells, int row, int col, int n, uint8_t attr) {
    pc::Adapter& a = pc::adapter();
    const int h = screen.BytePerChar;
    const int top = row * h;
    const uint8_t bg = uint8_t(attr >> 4), fg = uint8_t(attr & 15);
    if (!screen.FontBits) {
        for (int y = 0; y < h; ++y) a.FillSpan(top + y, col * 8, (col + n) * 8, bg);
        return;
    }
    const uint8_t* c = cells + (row * Cols + col) * 2;
    uint8_t bits[Cols];
    for (int y = 0; y < h; ++y) {
        const uint8_t* line = screen.FontBits + y * 256;
        for (int i = 0; i < n; ++i) bits[i] = line[c[2 * i]];
        a.PutBits(top + y, col, n, bits, fg, bg);
    }
}

}  // namespace

void DrawSpan(const uint8_t* cells, int row, int col0, int col1) {
    const uint8_t* c = cells + row * Cols * 2;
    int start = col0;
    while (start < col1) {
        const uint8_t attr = c[start * 2 + 1];
        int end = start + 1;
        while (end < col1 && c[end * 2 + 1] == attr) ++end;
        DrawRun(cells, row, start, end - start, attr);
        start = end;
    }
}

void DrawCellRange(const uint8_t* cells, int first, int end) {
    while (first < end) {
        const int row = first / Cols, col = first % Cols;
        const int stop = std::min(end, (row + 1) * Cols);
        DrawSpan(cells, row, col, col + (stop - first));
        first = stop;
    }
}

void DrawCleared(int yLo, int xLo, int yHi, int xHi, uint8_t attr, uint8_t ch) {
    pc::Adapter& a = pc::adapter();
    const int h = screen.BytePerChar;
    const uint8_t bg = uint8_t(attr >> 4), fg = uint8_t(attr & 15);
    for (int y = yLo * h; y < yHi * h; ++y) a.FillSpan(y, xLo * 8, xHi * 8, bg);
    if (ch == Blank || !screen.FontBits) return;
    for (int row = yLo; row < yHi; ++row)
        for (int y = 0; y < h; ++y) {
            const uint8_t bits = screen.FontBits[y * 256 + ch];
            for (int col = xLo; col < xHi; ++col) a.SetBits(row * h + y, col, bits, fg);
        }
}

void RedrawPage() {
    const uint8_t* cells = Cells(screen.CurrPg);
    for (int row = 0; row < Rows; ++row) DrawSpan(cells, row, 0, Cols);
}

}  // namespace tograph::internal
