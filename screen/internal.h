// What the files of unit ToGraph share and nobody else uses: cell addressing,
// the drawing helpers and the unlocked forms of the cell routines. Every
// helper here expects DrawBusy to be held by its caller (it never locks), so
// that routines built from several of them hold the lock once.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "pc/adapter.h"
#include "pc/fill_bytes.h"
#include "pc/program.h"
#include "pc/timer.h"
#include "screen/tograph.h"

namespace tograph::internal {

constexpr int Rows = 25;
constexpr int Cols = 80;
constexpr int PageCells = Rows * Cols;
constexpr uint8_t Blank = ' ';
constexpr uint8_t BlankAttr = 7;

inline unsigned PageNo(unsigned pg) { return pg & PgMask; }
// The cells of page pg in the current cell buffer.
inline uint8_t* Cells(unsigned pg) { return screen.CellBase + screen.PageOffset[PageNo(pg)]; }
// The page is on the screen: graphics mode and the page is CurrPg, and
// something will look at its pixels (pc::Adapter::PixelsWatched).
inline bool Shown(unsigned pg) {
    return screen.CurrVM == GraphMode && PageNo(pg) == screen.CurrPg && pc::adapter().PixelsWatched();
}
// Pixels drawn now will be looked at: graphics mode, and pixels watched.
inline bool Drawing() { return screen.CurrVM == GraphMode && pc::adapter().PixelsWatched(); }

// --- drawing on the graphics screen -------------------------------------------
// Cells col0 <= c < col1 of one row, in runs of equal attributes.
void DrawSpan(const uint8_t* cells, int row, int col0, int col1);
// The cells first <= i < end (offsets within the page), row by row.
void DrawCellRange(const uint8_t* cells, int first, int end);
// The rectangle of cells drawn as cleared to (ch, attr): the background
// everywhere, the glyph only when ch is not the blank.
void DrawCleared(int yLo, int xLo, int yHi, int xHi, uint8_t attr, uint8_t ch);
// The whole shown page from its cells.
void RedrawPage();

// Which cells of the shown page stand on the screen exactly as their cells
// say (the pixels DrawRun gives their character and attribute), so that
// writing the same character and attribute there again would change no
// pixel and may be left out. The drawing helpers keep it: a cell drawn from
// the cells is on, one drawn over (a line, a bar) is off. Anything else
// that writes pixels (the cursor's bar, a mode set, a write behind the
// screen layer's back) is seen in the adapter's count of pixel writes and
// turns every cell off; so does another page, font or mode.
struct DrawnCells {
    uint8_t on[PageCells] = {};
    // What on[] was kept for: the adapter's count of pixel writes after the
    // last helper, the cells of the shown page, the font and its height.
    uint64_t writes = ~uint64_t(0);
    const uint8_t* cells = nullptr;
    const uint8_t* font = nullptr;
    int height = 0;
    // Off: no cell is ever taken as drawn (for tests against the full
    // drawing).
    bool keep = true;
    // 2^32 / height + 1: the row of pixel line y < Rows * height is
    // y * rowScale >> 32, without a division (exact for heights below
    // 13107; fonts have at most 14 lines).
    uint64_t rowScale = 0;

    // Before a helper draws on the shown page: every cell off unless on[]
    // is still right.
    void Begin() {
        const bool same = pc::adapter().PixelWrites() == writes && cells == Cells(screen.CurrPg) &&
                          font == screen.FontBits && height == screen.BytePerChar;
        if (!same || !keep) Forget();
    }
    // Every cell off, for the page, font and height in force.
    void Forget();
    // After it: on[] is right again.
    void End() { writes = pc::adapter().PixelWrites(); }
    // The cells under pixels x0 <= x < x1 of lines y0 <= y < y1 off.
    void Cover(int x0, int y0, int x1, int y1);
    // Cells i <= k < i + n := v (on or off); most runs and covers are a
    // cell or two.
    void Set(int i, int n, uint8_t v) {
        if (n > 0) pc::FillBytes(on + i, size_t(n), v);
    }
};

inline DrawnCells drawn;

// --- cell routines without locking ---------------------------------------------
// Cells from (row, col) onward take the characters of s (n of them) and
// attr; cells past the page's last cell are dropped. Drawn if shown.
void WriteCells(unsigned pg, int row, int col, const char* s, int n, uint8_t attr);
// n cells from (row, col) take ch and attr.
void FillCells(unsigned pg, int row, int col, uint8_t ch, int n, uint8_t attr);
// The attributes of count cells from (row, col).
void ChangeAttr(unsigned pg, int row, int col, int count, uint8_t attr);
// Every cell of the rectangle (clipped to the page) := (ch, attr).
void ClearRect(unsigned pg, int yLo, int xLo, int yHi, int xHi, uint8_t attr, uint8_t ch);

// What the unit has put into the machine's handler chains. Kept apart from
// Screen: resetting the screen's values must neither unhook nor hook twice.
struct Hooks {
    // The tick handler that was installed before CursorTick (nullptr while
    // the tick is not hooked). Atomic: the tick thread reads it without
    // DrawBusy.
    std::atomic<pc::TickHandler> SavedTickHook{nullptr};
    // The termination handler that was installed before the unit's own.
    pc::ExitHandler SavedExitHook = nullptr;
    bool ExitHooked = false;
};

inline Hooks hooks;

// --- modes and font --------------------------------------------------------------
// Loads ega.fnt into FontBits; ends the program on failure.
void LoadFont();
// Text mode, the message in a box, and the end of the program (status 0).
[[noreturn]] void Fatal(const std::string& message);

}  // namespace tograph::internal
