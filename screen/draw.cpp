// Drawing cells on the graphics screen: a run of one attribute costs one
// store of 8 pixels per cell and pixel line (the glyph's bits in the
// foreground colour, the others in the background colour), whatever its
// colours.
#include <algorithm>

#include "screen/internal.h"

namespace tograph::internal {

namespace {

// Whether the glyph of ch is empty on every line of the cell.
bool EmptyGlyph(uint8_t ch) {
    for (int y = 0; y < screen.BytePerChar; ++y)
        if (screen.FontBits[y * 256 + ch]) return false;
    return true;
}

// One run: cells col .. col+n-1 of a row, all of attribute attr. Between
// drawn.Begin() and drawn.End(), as everything below.
void DrawRun(const uint8_t* cells, int row, int col, int n, uint8_t attr) {
    drawn.Set(row * Cols + col, n, 1);
    pc::Adapter& a = pc::adapter();
    const int h = screen.BytePerChar;
    const int top = row * h;
    const uint8_t bg = uint8_t(attr >> 4), fg = uint8_t(attr & 15);
    if (!screen.FontBits) {
        for (int y = 0; y < h; ++y) a.FillSpan(top + y, col * 8, (col + n) * 8, bg);
    } else {
        // The characters are read once, then drawn glyph by glyph.
        const uint8_t* c = cells + (row * Cols + col) * 2;
        uint8_t ch[Cols];
        for (int i = 0; i < n; ++i) ch[i] = c[2 * i];
        a.PutGlyphs(top, h, col, n, ch, screen.FontBits, fg, bg);
    }
}

// Cells col0 <= c < col1 of one row, in runs of equal attributes.
void Runs(const uint8_t* cells, int row, int col0, int col1) {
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

}  // namespace

void DrawnCells::Forget() {
    for (uint8_t& c : on) c = 0;
    cells = Cells(screen.CurrPg);
    font = screen.FontBits;
    height = screen.BytePerChar;
    rowScale = height > 0 ? (uint64_t(1) << 32) / unsigned(height) + 1 : 0;
}

void DrawnCells::Cover(int x0, int y0, int x1, int y1) {
    // Cut to the pixels of the page's cells first: the rows then follow
    // from rowScale.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, Cols * 8);
    y1 = std::min(y1, Rows * height);
    if (height <= 0 || x0 >= x1 || y0 >= y1) return;
    const int rowEnd = int((uint64_t(y1 - 1) * rowScale) >> 32) + 1;
    const int col = x0 >> 3, n = ((x1 - 1) >> 3) + 1 - col;
    for (int row = int((uint64_t(y0) * rowScale) >> 32); row < rowEnd; ++row) Set(row * Cols + col, n, 0);
}

void DrawSpan(const uint8_t* cells, int row, int col0, int col1) {
    drawn.Begin();
    Runs(cells, row, col0, col1);
    drawn.End();
}

void DrawCellRange(const uint8_t* cells, int first, int end) {
    drawn.Begin();
    while (first < end) {
        const int row = first / Cols, col = first % Cols;
        const int stop = std::min(end, (row + 1) * Cols);
        Runs(cells, row, col, col + (stop - first));
        first = stop;
    }
    drawn.End();
}

void DrawCleared(int yLo, int xLo, int yHi, int xHi, uint8_t attr, uint8_t ch) {
    drawn.Begin();
    pc::Adapter& a = pc::adapter();
    const int h = screen.BytePerChar;
    const uint8_t bg = uint8_t(attr >> 4), fg = uint8_t(attr & 15);
    for (int y = yLo * h; y < yHi * h; ++y) a.FillSpan(y, xLo * 8, xHi * 8, bg);
    const bool glyph = ch != Blank && screen.FontBits;
    if (glyph)
        for (int row = yLo; row < yHi; ++row)
            for (int y = 0; y < h; ++y) {
                const uint8_t bits = screen.FontBits[y * 256 + ch];
                for (int col = xLo; col < xHi; ++col) a.SetBits(row * h + y, col, bits, fg);
            }
    // A blank is cleared to the background alone, which is how DrawRun
    // draws it only if its glyph is empty.
    const uint8_t as = glyph || !screen.FontBits || EmptyGlyph(Blank);
    for (int row = yLo; row < yHi; ++row) drawn.Set(row * Cols + xLo, xHi - xLo, as);
    drawn.End();
}

void RedrawPage() {
    const uint8_t* cells = Cells(screen.CurrPg);
    for (int row = 0; row < Rows; ++row) DrawSpan(cells, row, 0, Cols);
}

}  // namespace tograph::internal
