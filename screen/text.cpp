// Text output, clearing and attribute changes on the pages of the cell
// buffer, and the per-page windows of TWindowWriteString.
#include <algorithm>
#include <mutex>

#include "screen/internal.h"

namespace tograph {

namespace internal {

namespace {
// The cell offsets [first, end) of count cells from (row, col), cut at the
// page's last cell; empty when the start lies outside the page.
bool CellRange(int row, int col, int count, int& first, int& end) {
    // Only the lower bounds of row and col are tested here; a row below the page shows up as first
    // >= end. A column past the right edge counts on into the next row: with 80 columns, row 2,
    // column 85 is offset 245, the cell at row 3, column 5.
    if (row < 0 || col < 0 || count <= 0) return false;
    first = row * Cols + col;
    end = std::min(first + count, PageCells);
    return first < end;
}
}  // namespace

// The caller holds DrawBusy, and s must have n readable bytes. Text too long for its row goes on
// in the next one: 5 characters from row 0, column 78 fill cells 78 to 82, the last three at the
// start of row 1.
void WriteCells(unsigned pg, int row, int col, const char* s, int n, uint8_t attr) {
    int first, end;
    if (!CellRange(row, col, n, first, end)) return;
    uint8_t* c = Cells(pg);
    // A page that is not shown just takes the bytes; in graphics mode TSetPage redraws the whole
    // page when it is selected.
    if (!Shown(pg)) {
        for (int i = first; i < end; ++i) {
            c[2 * i] = uint8_t(s[i - first]);
            c[2 * i + 1] = attr;
        }
        return;
    }
    // Only the cells that change, or that are not on the screen as their
    // cells say, are drawn.
    drawn.Begin();
    // Most writes of a presentation's counters leave most of their cells as
    // they stand: those in front are passed over without writing them.
    int start = first;
    while (start < end && c[2 * start] == uint8_t(s[start - first]) && c[2 * start + 1] == attr && drawn.on[start])
        ++start;
    // Neighbouring cells to draw are joined into one run. "ABXD" written over a drawn "ABCD" with
    // the same attribute skips two cells, opens a run at the third and closes it at the fourth, so
    // one cell is drawn.
    int from = -1;  // the first cell of the run to draw
    for (int i = start; i < end; ++i) {
        const uint8_t ch = uint8_t(s[i - first]);
        // Must be worked out before the two stores below, after which the cell would match in any
        // case.
        const bool same = c[2 * i] == ch && c[2 * i + 1] == attr && drawn.on[i];
        c[2 * i] = ch;
        c[2 * i + 1] = attr;
        if (!same && from < 0) from = i;
        if (same && from >= 0) {
            DrawCellRange(c, from, i);
            from = -1;
        }
    }
    // A run that reaches the last cell has met no unchanged cell to close it, so it is drawn here.
    if (from >= 0) DrawCellRange(c, from, end);
}

// Draws the whole range on a shown page, without the comparison WriteCells makes.
void FillCells(unsigned pg, int row, int col, uint8_t ch, int n, uint8_t attr) {
    int first, end;
    if (!CellRange(row, col, n, first, end)) return;
    uint8_t* c = Cells(pg);
    for (int i = first; i < end; ++i) {
        c[2 * i] = ch;
        c[2 * i + 1] = attr;
    }
    if (Shown(pg)) DrawCellRange(c, first, end);
}

// Writes only the odd bytes, so the characters stay as they are.
void ChangeAttr(unsigned pg, int row, int col, int count, uint8_t attr) {
    int first, end;
    if (!CellRange(row, col, count, first, end)) return;
    uint8_t* c = Cells(pg);
    for (int i = first; i < end; ++i) c[2 * i + 1] = attr;
    if (Shown(pg)) DrawCellRange(c, first, end);
}

// Each side is clipped by itself, so unlike the cell ranges above nothing runs on into the next
// row: xHi 90 becomes 80. A reversed rectangle, or one wholly outside the page, is left alone.
void ClearRect(unsigned pg, int yLo, int xLo, int yHi, int xHi, uint8_t attr, uint8_t ch) {
    yLo = std::max(yLo, 0);
    xLo = std::max(xLo, 0);
    yHi = std::min(yHi, Rows);
    xHi = std::min(xHi, Cols);
    if (yLo >= yHi || xLo >= xHi) return;
    uint8_t* c = Cells(pg);
    for (int row = yLo; row < yHi; ++row)
        for (int col = xLo; col < xHi; ++col) {
            c[(row * Cols + col) * 2] = ch;
            c[(row * Cols + col) * 2 + 1] = attr;
        }
    if (Shown(pg)) DrawCleared(yLo, xLo, yHi, xHi, attr, ch);
}

}  // namespace internal

using namespace internal;

// --- windows ------------------------------------------------------------------

void TSetWindow(uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi) {
    TPgSetWindow(uint8_t(screen.CurrPg), YLo, XLo, YHi, XHi);
}

// The bounds are stored as given; TWindowWriteString copes with a right edge at or before the left
// one.
void TPgSetWindow(uint8_t Pg, uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi) {
    screen.WindowTable[PageNo(Pg)] = {YLo, XLo, YHi, XHi};
}

void TGetWindow(uint8_t& YLo, uint8_t& XLo, uint8_t& YHi, uint8_t& XHi) {
    TPgGetWindow(uint8_t(screen.CurrPg), YLo, XLo, YHi, XHi);
}

void TPgGetWindow(uint8_t Pg, uint8_t& YLo, uint8_t& XLo, uint8_t& YHi, uint8_t& XHi) {
    const WindowRec& w = screen.WindowTable[PageNo(Pg)];
    YLo = w.YLo;
    XLo = w.XLo;
    YHi = w.YHi;
    XHi = w.XHi;
}

void TWindowWriteString(const std::string& S, uint8_t Row, uint8_t Col, uint8_t Attr) {
    const WindowRec w = screen.WindowTable[PageNo(screen.CurrPg)];
    // Worked out in int so that a column past the window gives a negative room instead of
    // wrapping. A window from column 10 to 20 with Col 7 leaves 3 cells, and "HELLO" is cut to
    // "HEL".
    const int room = int(w.XHi) - int(w.XLo) - int(Col);
    if (room <= 0) return;
    const int n = std::min(int(S.size()), room);
    std::lock_guard g(DrawBusy);
    WriteCells(screen.CurrPg, int(w.YLo) + Row, int(w.XLo) + Col, S.data(), n, Attr);
}

// --- text output and attributes -------------------------------------------------

void TWriteString(std::string_view S, uint8_t Row, uint8_t Col, uint8_t Attr) {
    TPgWriteString(S, uint8_t(screen.CurrPg), Row, Col, Attr);
}

void TPgWriteString(std::string_view S, uint8_t Pg, uint8_t Row, uint8_t Col, uint8_t Attr) {
    if (S.empty()) return;
    std::lock_guard g(DrawBusy);
    WriteCells(Pg, Row, Col, S.data(), int(S.size()), Attr);
}

void TPgWriteChar(char Ch, uint8_t Pg, uint8_t Row, uint8_t Col, uint8_t Attr) {
    std::lock_guard g(DrawBusy);
    WriteCells(Pg, Row, Col, &Ch, 1, Attr);
}

void TWrStrAttr(const std::string& S, uint8_t Pg, uint8_t Row, uint8_t Col) {
    // Two bytes make a cell, so a shorter string holds no whole one, and an odd last byte is
    // dropped: 7 bytes give 3 cells.
    if (S.size() < 2) return;
    WriteCellBlock(S.data(), Pg, Row, Col, 1, uint16_t(S.size() / 2));
}

void TClearWindow(uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi, uint8_t Attr) {
    TPgClearWindow(uint8_t(screen.CurrPg), YLo, XLo, YHi, XHi, Attr, screen.FilChar);
}

void TPgClearWindow(uint8_t Pg, uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi, uint8_t Attr, char Ch) {
    std::lock_guard g(DrawBusy);
    ClearRect(Pg, YLo, XLo, YHi, XHi, Attr, uint8_t(Ch));
}

void TChangeAttr(uint8_t Count, uint8_t Row, uint8_t Col, uint8_t Attr) {
    TPgChangeAttr(Count, uint8_t(screen.CurrPg), Row, Col, Attr);
}

// Count may run over row ends: 255 cells from the top left corner end at row 3, column 14.
void TPgChangeAttr(uint8_t Count, uint8_t Pg, uint8_t Row, uint8_t Col, uint8_t Attr) {
    if (Count == 0) return;
    std::lock_guard g(DrawBusy);
    ChangeAttr(Pg, Row, Col, Count, Attr);
}

void TBlinkOnOff(bool On) {
    std::lock_guard g(DrawBusy);
    pc::adapter().SetBlink(On);
}

}  // namespace tograph
