// The text cursor: the adapter's own in text mode; in graphics mode a bar
// drawn over its cell and blinked by the timer tick (3 ticks on, 3 off).
#include <algorithm>
#include <mutex>

#include "screen/internal.h"

namespace tograph {

using namespace internal;

namespace {

// Pixel lines first .. first+count-1 of the cell, cut to the cell's height.
void CursorLineRange(const CursorLines& l, int& from, int& to) {
    from = l.First;
    to = std::min(int(l.First) + int(l.Count), int(screen.BytePerChar));
}

bool CellOnScreen(const CursorCell& c) { return c.Row < Rows && c.Col < Cols; }

// Draws the bar in the foreground colour of the cell's attribute.
void DrawBar(const uint8_t* cells) {
    if (!CellOnScreen(screen.DrawnCursorCell)) return;
    const int row = screen.DrawnCursorCell.Row, col = screen.DrawnCursorCell.Col;
    const uint8_t fg = uint8_t(cells[(row * Cols + col) * 2 + 1] & 15);
    int from, to;
    CursorLineRange(screen.DrawnCursorLines, from, to);
    for (int y = from; y < to; ++y) pc::adapter().FillSpan(row * screen.BytePerChar + y, col * 8, col * 8 + 8, fg);
}

// Draws the bar's lines again from the cell: background, then the glyph.
void EraseBar(const uint8_t* cells) {
    if (!CellOnScreen(screen.DrawnCursorCell)) return;
    const int row = screen.DrawnCursorCell.Row, col = screen.DrawnCursorCell.Col;
    const uint8_t ch = cells[(row * Cols + col) * 2];
    const uint8_t attr = cells[(row * Cols + col) * 2 + 1];
    int from, to;
    CursorLineRange(screen.DrawnCursorLines, from, to);
    pc::Adapter& a = pc::adapter();
    for (int y = from; y < to; ++y) {
        a.FillSpan(row * screen.BytePerChar + y, col * 8, col * 8 + 8, uint8_t(attr >> 4));
        if (screen.FontBits)
            a.SetBits(row * screen.BytePerChar + y, col, screen.FontBits[y * 256 + ch], uint8_t(attr & 15));
    }
}

// One blink step; DrawBusy is held.
void Blink() {
    if (--screen.BlinkCountdown != 0) return;
    screen.BlinkCountdown = 3;
    const uint8_t* cells = Cells(screen.CurrPg);
    if (screen.CursorShown) {
        screen.CursorShown = false;
        EraseBar(cells);
        return;
    }
    const CursorRec& c = screen.CursorTable[PageNo(screen.CurrPg)];
    const uint8_t first = uint8_t(2 * (c.Shape >> 8));
    const uint8_t last = uint8_t(2 * (c.Shape & 0xFF));
    // A start line with bit 5 set (HiddenCrs) doubles to at least the end.
    if (!(int8_t(last) > int8_t(first))) return;
    screen.CursorShown = true;
    screen.DrawnCursorLines = {first, uint8_t(last - first)};
    screen.DrawnCursorCell = {uint8_t(c.Pos >> 8), uint8_t(c.Pos & 0xFF)};
    DrawBar(cells);
}

}  // namespace

void CursorTick() {
    // Never waits: while a drawing holds the lock this tick is skipped.
    if (DrawBusy.try_lock()) {
        if (screen.CurrVM == GraphMode) Blink();
        DrawBusy.unlock();
    }
    pc::TickHandler next = hooks.SavedTickHook.load();
    if (!next) {
        // Unhooked while this tick was under way: the vector holds the
        // handler that was put back.
        next = pc::GetTickVector();
        if (next == &CursorTick) next = nullptr;
    }
    if (next) next();
}

void TSetPgCrsPos(uint8_t Pg, uint8_t Row, uint8_t Col) {
    std::lock_guard g(DrawBusy);
    if (screen.CurrVM == GraphMode) screen.CursorTable[PageNo(Pg)].Pos = uint16_t(Row << 8 | Col);
    else pc::adapter().SetCursorPos(uint8_t(PageNo(Pg)), Row, Col);
}

void TSetCrsPos(uint8_t Row, uint8_t Col) { TSetPgCrsPos(uint8_t(screen.CurrPg), Row, Col); }

void TGetPgCrsState(uint8_t Pg, uint8_t& Row, uint8_t& Col, uint16_t& Shape) {
    if (screen.CurrVM == GraphMode) {
        const CursorRec& c = screen.CursorTable[PageNo(Pg)];
        Row = uint8_t(c.Pos >> 8);
        Col = uint8_t(c.Pos & 0xFF);
        Shape = c.Shape;
    } else {
        pc::adapter().GetCursor(uint8_t(PageNo(Pg)), Row, Col, Shape);
    }
}

void TGetCrsState(uint8_t& Row, uint8_t& Col, uint16_t& Shape) {
    TGetPgCrsState(uint8_t(screen.CurrPg), Row, Col, Shape);
}

void TSetCrsStartEnd(uint8_t Start, uint8_t End) {
    std::lock_guard g(DrawBusy);
    if (screen.CurrVM == GraphMode) screen.CursorTable[PageNo(screen.CurrPg)].Shape = uint16_t(Start << 8 | End);
    else pc::adapter().SetCursorShape(Start, End);
}

}  // namespace tograph
