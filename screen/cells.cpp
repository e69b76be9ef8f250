// Cell blocks: rectangles of cells copied between a page and a buffer of
// Rows x Cols cells (character, attribute), row after row, without gaps.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "screen/internal.h"

namespace tograph {

using namespace internal;

namespace {
// Columns of a block row that lie on the page.
int ColsOnPage(int col, int cols) { return col >= Cols ? 0 : std::min(cols, Cols - col); }
}  // namespace

void ReadCellBlock(void* Buf, uint16_t Pg, uint16_t Row, uint16_t Col, uint16_t nRows, uint16_t nCols) {
    uint8_t* out = static_cast<uint8_t*>(Buf);
    const uint8_t* c = Cells(Pg);
    const int inside = ColsOnPage(Col, nCols);
    for (int i = 0; i < nRows; ++i) {
        uint8_t* o = out + size_t(i) * nCols * 2;
        const int row = Row + i;
        const int n = row < Rows ? inside : 0;
        if (n > 0) std::memcpy(o, c + (row * Cols + Col) * 2, size_t(n) * 2);
        // Cells off the page read as blanks.
        for (int j = n; j < nCols; ++j) {
            o[2 * j] = Blank;
            o[2 * j + 1] = BlankAttr;
        }
    }
}

void WriteCellBlock(const void* Buf, uint16_t Pg, uint16_t Row, uint16_t Col, uint16_t nRows, uint16_t nCols) {
    const uint8_t* in = static_cast<const uint8_t*>(Buf);
    const int n = ColsOnPage(Col, nCols);
    const int rows = Row >= Rows ? 0 : std::min(int(nRows), Rows - Row);
    if (n <= 0 || rows <= 0) return;
    std::lock_guard g(DrawBusy);
    uint8_t* c = Cells(Pg);
    for (int i = 0; i < rows; ++i)
        std::memcpy(c + ((Row + i) * Cols + Col) * 2, in + size_t(i) * nCols * 2, size_t(n) * 2);
    if (!Shown(Pg)) return;
    for (int i = 0; i < rows; ++i) DrawSpan(c, Row + i, Col, Col + n);
}

}  // namespace tograph
