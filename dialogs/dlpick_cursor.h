// The layout of a pick list and the highlight that the pick commands move
// over it (unit DlPick): where items go and which one is chosen, apart
// from their drawing.
#pragma once
#include "dialogs/dlpick.h"

namespace dlpick {

// How the items of one pick fill its window: columns of itemRows rows,
// rows of them shown at a time, a frame line below them that may hold the
// more indicator.
struct PickLayout {
    int numItems = 0;
    int width = 0;      // interior columns
    int rows = 0;       // rows shown
    int frameRow = 0;   // interior height: the row of the bottom frame line
    int itemRows = 0;   // rows of items per column
    int itemW = 0;      // width of one column
    int matrix = 1;     // item columns
    bool wrap = false;  // moves go round from one end of the list to the other
    bool showMore = false;
    int moreW = 0, moreCol = 0;  // the more indicator's width and window column

    // Lays out n items in the window whose frame runs from (yLow, xLow) to
    // row yHigh - 1, column xHigh - 1, by the options; false when no row of
    // items shows.
    bool Compute(int n, int xLow, int yLow, int xHigh, int yHigh, const Options& o);
    // The column (0-based) of item 1 .. numItems.
    int Column(int item) const { return (item - 1) / itemRows; }
};

// The highlight: the item chosen, the screen row it stands on, and the
// item row shown on the top line. The commands move the first two; Place
// then keeps the highlight in view.
class PickCursor {
public:
    // Starts on item start, or on the first when start is no item.
    PickCursor(const PickLayout& layout, const Options& o, int start);

    // Moves screenRow and first so that the highlight is in view.
    void Place();
    // Carries out a moving command; others change nothing.
    void Move(PKType cmd);
    // The highlight goes to item, its screen row moving as far.
    void JumpTo(int item);
    const PickLayout& Layout() const { return l_; }

    int choice = 1;
    int screenRow = 0;
    int first = 1;

private:
    // The highlight's row in its column, 1 .. itemRows.
    int RowInColumn() const { return (choice - 1) % l_.itemRows + 1; }
    void Up();
    void Down();
    void Left();
    void Right();
    void PageUp();
    void PageDown();
    void End();
    // Round from the first item to the last, and back.
    void WrapUp();
    void WrapDown();

    const PickLayout& l_;
    const Options& o_;
};

}  // namespace dlpick
