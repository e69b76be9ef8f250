// What fits the file chooser's list (unit DlDir): the columns of its
// window between its left edge and the screen's, and the entries its
// table can hold in the memory left.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

namespace dldir {

// The list's window: its columns of items and its right edge.
struct ListWindow {
    int cols = 0;
    int xHigh = 0;
    bool operator==(const ListWindow&) const = default;
};

// As many of pickCols columns of items of pitch characters as fit from
// xLow to the screen's edge, the window wide enough for a header of
// maskWidth characters as far as the screen allows; none when not even one
// column fits.
std::optional<ListWindow> FitListWindow(int pickCols, int xLow, int maskWidth, int pitch);

// How many entries the table may take of maxAvail free bytes, when
// windowBytes (and a little more) stay free for the cells the list's
// window covers: MostEntries at most, 0 when fewer than two fit.
uint16_t EntriesThatFit(int64_t windowBytes, size_t maxAvail);

}  // namespace dldir
