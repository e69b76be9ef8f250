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

pc::ExitHandler SavedExitHook = nullptr;
bool ExitHooked = false;

size_t ShadowBytes() { return size_t(PgMask + 1) * PageBytes; }

void FillBlank(uint8_t* cells, size_t bytes) {
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        cells[i] = Blank;
        cells[i + 1] = BlankAttr;
    }
}

// Runs at every end of the program: text mode (which also unhooks the
// tick), the font given back, then the rest of the chain.
void ExitHandler() {
    pc::ExitProc = SavedExitHook;
    ExitHooked = false;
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
        CellBase = a.textMemory();
    }
    TSetCRTMode(CrtMode);
    // The BIOS data area holds the active page's offset: with page 1 active
    // it is the size of a page.
    a.selectPage(1);
    PageBytes = a.activePageOffset();
    a.selectPage(0);
    CurrPg = 0;
    for (unsigned p = 0; p <= PgMask; ++p) PageOffset[p] = uint16_t(p * PageBytes);
    // Start-up runs once per program; a second call must not put the
    // handler into the chain twice.
    if (!ExitHooked) {
        SavedExitHook = pc::ExitProc;
        pc::ExitProc = &ExitHandler;
        ExitHooked = true;
    }
}

void TSetGraphMode(uint8_t Mode) {
    if (Mode != GraphMode) return;
    if (!FontBits) LoadFont();
    if (!ShadowCells) {
        if (pc::heap::MaxAvail() < ShadowBytes()) Fatal("Not enough memory to set Graph mode.");
        auto* cells = static_cast<uint8_t*>(pc::heap::GetMem(ShadowBytes()));
        if (!cells) Fatal("Not enough memory to set Graph mode.");
        FillBlank(cells, ShadowBytes());
        std::lock_guard g(DrawBusy);
        ShadowCells = cells;
    } else {
        // Already in graphics mode: the mode set below clears the screen,
        // so the cells start blank again as on every entry.
        std::lock_guard g(DrawBusy);
        FillBlank(ShadowCells, ShadowBytes());
    }
    {
        std::lock_guard g(DrawBusy);
        CellBase = ShadowCells;
        for (auto& c : CursorTable) c = {HiddenCrs, 0};
        CurrPg = 0;
        CurrVM = GraphMode;
        pc::adapter().setMode(GraphMode);
        pc::adapter().setGraphicsCells(CellBase + PageOffset[0], 0);
    }
    TSetPage(0);
    // Hook the tick once: a second entry must not chain CursorTick to itself.
    if (!SavedTickHook.load()) {
        pc::TickHandler prev = pc::GetTickVector();
        if (prev != &CursorTick) {
            SavedTickHook.store(prev);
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
    if (pc::TickHandler prev = SavedTickHook.load()) {
        pc::SetTickVector(prev);
        SavedTickHook.store(nullptr);
    }
    uint8_t* shadow;
    {
        std::lock_guard g(DrawBusy);
        pc::Adapter& a = pc::adapter();
        CurrVM = CrtMode;
        a.setMode(CrtMode);  // the screen log still sees the graphics cells here
        a.setGraphicsCells(nullptr, 0);
        shadow = ShadowCells;
        ShadowCells = nullptr;
        CellBase = a.textMemory();
        CurrPg = 0;
    }
    if (shadow) pc::heap::FreeMem(shadow, ShadowBytes());
}

uint8_t TGetPage() { return uint8_t(CurrPg); }

void TSetPage(uint8_t Pg) {
    Pg = uint8_t(PageNo(Pg));
    if (Pg == CurrPg) return;
    std::lock_guard g(DrawBusy);
    CurrPg = Pg;
    if (CurrVM == GraphMode) {
        pc::adapter().setGraphicsCells(CellBase + PageOffset[Pg], Pg);
        RedrawPage();
    } else {
        pc::adapter().selectPage(Pg);
    }
}

}  // namespace tograph
