/*
 * Sizes the file list: columns across the screen, then records in free memory.
 */
#include "dialogs/dldir_fit.h"

#include <algorithm>

#include "dialogs/dldir.h"

namespace dldir {

std::optional<ListWindow> FitListWindow(int pickCols, int xLow, int maskWidth, int pitch) {
    for (int cols = pickCols; cols > 0; --cols) {
        const int wanted = cols * pitch > maskWidth + 2 ? xLow + cols * pitch + 1 : xLow + maskWidth + 3;
        const int xHigh = std::min(wanted, ScreenWidth);
        // With pitch 15, xLow 10 and a short mask, five columns need 75 cells but get 69; four
        // fit.
        if (cols * pitch <= xHigh - xLow - 1) return ListWindow{cols, xHigh};
    }
    return std::nullopt;
}

uint16_t EntriesThatFit(int64_t windowBytes, size_t maxAvail) {
    // Signed, so a shortage goes negative instead of wrapping round.
    const int64_t avail = int64_t(maxAvail) - windowBytes - 100;
    if (int64_t(MostEntries) * int64_t(EntryRecSize) < avail) return MostEntries;
    if (avail < 0 || avail / int64_t(EntryRecSize) < 2) return 0;
    return uint16_t(avail / int64_t(EntryRecSize));
}

}  // namespace dldir
