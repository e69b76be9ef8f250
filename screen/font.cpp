// The font file ega.fnt: a 2-byte line count H, then H lines of 256 bytes,
// line y holding pixel line y of every character. It lies in the program's
// directory and is read at the first switch into graphics mode.
#include <mutex>

#include "pc/dos.h"
#include "pc/heap.h"
#include "pc/program.h"
#include "screen/internal.h"

namespace tograph {

namespace internal {

namespace {
constexpr const char* CantLoad = "Can't load graphic font";
constexpr const char* NoMemory = "Not enough memory to set Graph mode.";
// The layer always draws 25 rows: taller cells would run past the 350
// pixel lines, a height of 0 leaves nothing to draw.
constexpr unsigned MaxFontHeight = 14;

std::string FontPath() {
    const std::string prog = pc::ProgramPath();
    const size_t slash = prog.rfind('/');
    return (slash == std::string::npos ? std::string() : prog.substr(0, slash + 1)) + "ega.fnt";
}
}  // namespace

void LoadFont() {
    // Read only: an installed, write-protected font must still load.
    pc::dos::File f;
    uint8_t head[2];
    if (!f.OpenRead(FontPath()) || f.Read(head, 2) != 2) {
        f.Close();
        Fatal(CantLoad);
    }
    const unsigned h = unsigned(head[0]) | unsigned(head[1]) << 8;
    if (h == 0 || h > MaxFontHeight) {
        f.Close();
        Fatal(CantLoad);
    }
    const size_t bytes = 256 * size_t(h);
    if (pc::heap::MaxAvail() < bytes) {
        f.Close();
        Fatal(NoMemory);
    }
    auto* bits = static_cast<uint8_t*>(pc::heap::GetMem(bytes));
    if (!bits) {
        f.Close();
        Fatal(NoMemory);
    }
    if (f.Read(bits, bytes) != bytes) {
        pc::heap::FreeMem(bits, bytes);
        f.Close();
        Fatal(CantLoad);
    }
    f.Close();
    std::lock_guard g(DrawBusy);
    screen.FontBits = bits;
    screen.BytePerChar = uint16_t(h);
}

}  // namespace internal

void TDoneFont() {
    if (screen.CurrVM == GraphMode || !screen.FontBits) return;
    std::lock_guard g(DrawBusy);
    pc::heap::FreeMem(screen.FontBits, 256 * size_t(screen.BytePerChar));
    screen.FontBits = nullptr;
}

}  // namespace tograph
