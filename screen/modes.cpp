// Start-up, the two video modes, page selection and the termination
// handler that puts the display back into text mode.
#include <cstring>
#include <mutex>

#include "pc/heap.h"
#include "pc/program.h"
#include "screen/internal.h"

namespace tograph {

using namespace internal;

namespace {

size_t ShadowBytes() { return size_t(PgMask + 1) * screen.PageBytes; }

void FillBlank(uint8_t* cells, size_t bytes) {
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        cells[i] = Blank;
        cells[i + 1] = BlankAttr;
    }
}

// Runs at every end of the program: text mode (which also unhooks the
// tick), the font given back, then the rest of the chain.
void ExitHandler() {
    pc::ExitProc = hooks.SavedExitHook;
    hooks.ExitHooked = false;
    TSetCRTMode(CrtMode);
    TDoneFont();
}

}  // namespace

namespace internal {
void Fatal(const std::string& message) {
    TSetCRTMode(CrtMode);
    ErrMess(message);
    pc::Halt(0);
}
}  // namespace internal

void Init() {
    pc::Adapter& a = pc::adapter();
    {
        std::lock_guard g(DrawBusy);
        screen.CellBase = a.TextMemory();
    }
    TSetCRTMode(CrtMode);
    // The BIOS data area holds the active page's offset: with page 1 active
    // it is the size of a page.
    a.SelectPage(1);
    screen.PageBytes = a.ActivePageOffset();
    a.SelectPage(0);
    for (unsigned p = 0; p <= PgMask; ++p) screen.PageOffset[p] = uint16_t(p * screen.PageBytes);
    // Start-up runs once per program; a second call must not put the
    // handler into the chain twice.
    if (!hooks.ExitHooked) {
        hooks.SavedExitHook = pc::ExitProc;
        pc::ExitProc = &ExitHandler;
        hooks.ExitHooked = true;
    }
}

void TSetGraphMode(uint8_t Mode) {
    if (Mode != GraphMode) return;
    if (!screen.FontBits) LoadFont();
    if (!screen.ShadowCells) {
        if (pc::heap::MaxAvail() < ShadowBytes()) Fatal("Not enough memory to set Graph mode.");
        auto* cells = static_cast<uint8_t*>(pc::heap::GetMem(ShadowBytes()));
        if (!cells) Fatal("Not enough memory to set Graph mode.");
        FillBlank(cells, ShadowBytes());
        std::lock_guard g(DrawBusy);
        screen.ShadowCells = cells;
    } else {
        // Already in graphics mode: the mode set below clears the screen,
        // so the cells start blank again as on every entry.
        std::lock_guard g(DrawBusy);
        FillBlank(screen.ShadowCells, ShadowBytes());
    }
    {
        std::lock_guard g(DrawBusy);
        screen.CellBase = screen.ShadowCells;
        for (auto& c : screen.CursorTable) c = {HiddenCrs, 0};
        screen.CurrPg = 0;
        screen.CurrVM = GraphMode;
        pc::adapter().SetMode(GraphMode);
        pc::adapter().SetGraphicsCells(screen.CellBase + screen.PageOffset[0], 0);
    }
    TSetPage(0);
    // Hook the tick once: a second entry must not chain CursorTick to itself.
    if (!hooks.SavedTickHook.load()) {
        pc::TickHandler prev = pc::GetTickVector();
        if (prev != &CursorTick) {
            hooks.SavedTickHook.store(prev);
            pc::SetTickVector(&CursorTick);
        }
    }
}

void TSetCRTMode(uint8_t Mode) {
    if (Mode != CrtMode) {
        TSetCRTMode(CrtMode);
        ErrMess("Incorrect VideoMode.");
        pc::Halt(0);
    }
    if (pc::TickHandler prev = hooks.SavedTickHook.load()) {
        pc::SetTickVector(prev);
        hooks.SavedTickHook.store(nullptr);
    }
    uint8_t* shadow;
    {
        std::lock_guard g(DrawBusy);
        pc::Adapter& a = pc::adapter();
        screen.CurrVM = CrtMode;
        a.SetMode(CrtMode);  // the screen log still sees the graphics cells here
        a.SetGraphicsCells(nullptr, 0);
        shadow = screen.ShadowCells;
        screen.ShadowCells = nullptr;
        screen.CellBase = a.TextMemory();
        screen.CurrPg = 0;
    }
    if (shadow) pc::heap::FreeMem(shadow, ShadowBytes());
}

uint8_t TGetPage() { return uint8_t(screen.CurrPg); }

void TSetPage(uint8_t Pg) {
    Pg = uint8_t(PageNo(Pg));
    if (Pg == screen.CurrPg) return;
    std::lock_guard g(DrawBusy);
    screen.CurrPg = Pg;
    if (screen.CurrVM == GraphMode) {
        pc::adapter().SetGraphicsCells(screen.CellBase + screen.PageOffset[Pg], Pg);
        RedrawPage();
    } else {
        pc::adapter().SelectPage(Pg);
    }
}

}  // namespace tograph
