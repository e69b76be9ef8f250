/*
 * Works out how the items of a pick list fill its window and moves the highlight over them, by
 * arithmetic alone. Items run down the columns, so the item to the right is itemRows further on.
 * Compute must succeed before a cursor is placed or moved; the moves may leave screenRow out of
 * range, and Place has to follow to correct it and set first.
 */
#include "dialogs/dlpick_cursor.h"

#include <algorithm>

namespace dlpick {

bool PickLayout::Compute(int n, int xLow, int yLow, int xHigh, int yHigh, const Options& o) {
    numItems = n;
    width = xHigh - xLow - 2;
    rows = yHigh - yLow - 2;
    frameRow = rows;
    matrix = o.PickMatrix;
    if (width <= 0 || matrix == 0) return false;
    itemW = width / matrix;
    rows = std::min({rows, numItems, int(o.PickMaxRows)});
    // 10 items in 3 columns give itemRows 4, the last column holding 2. PickMinRows may lengthen
    // the columns, but not beyond numItems, so each row of the first column has an item.
    itemRows = (numItems + matrix - 1) / matrix;
    itemRows = std::max(itemRows, int(o.PickMinRows));
    itemRows = std::min(itemRows, numItems);
    rows = std::min(rows, itemRows);
    // A list shown whole goes round even with PickStick set.
    wrap = rows == itemRows || !o.PickStick;
    showMore = o.PickMore && itemRows > rows && width > 5;
    moreW = !showMore ? 0 : width <= 14 ? 5 : 14;
    moreCol = width - moreW;
    return rows > 0;
}

// Keeps references, so the layout and options must outlive the cursor.
PickCursor::PickCursor(const PickLayout& layout, const Options& o, int start) : l_(layout), o_(o) {
    choice = start >= 1 && start <= l_.numItems ? start : 1;
    screenRow = choice - 1;
}

void PickCursor::Place() {
    int r = (choice - 1) % l_.itemRows;
    int s = screenRow + 1;
    s = std::min(s, r + 1);
    s = std::min(s, l_.rows);
    // Keeps the view from running past the last item row: at r = 9 of 10 rows with 4 shown, s
    // becomes 4 and first 7.
    if (l_.rows > l_.itemRows - r) s = std::max(s, l_.rows - (l_.itemRows - r) + 1);
    s = std::max(s, 1);
    screenRow = s - 1;
    first = r - screenRow + 1;
}

void PickCursor::Move(PKType cmd) {
    switch (cmd) {
    case PKSUp: Up(); break;
    case PKSDown: Down(); break;
    case PKSLeft: Left(); break;
    case PKSRight: Right(); break;
    case PKSPgUp: PageUp(); break;
    case PKSPgDn: PageDown(); break;
    case PKSHome: choice = 1; break;
    case PKSEnd: End(); break;
    default: break;
    }
}

void PickCursor::JumpTo(int item) {
    screenRow += item - choice;
    choice = item;
}

void PickCursor::WrapUp() {
    choice = choice == 1 ? l_.numItems : choice - 1;
    screenRow = l_.rows;
}

void PickCursor::WrapDown() {
    choice = choice == l_.numItems ? 1 : choice + 1;
    screenRow = 1;
}

void PickCursor::Up() {
    if (RowInColumn() != 1) {
        --choice;
        --screenRow;
    } else if (l_.wrap) {
        WrapUp();
    }
}

void PickCursor::Down() {
    if (RowInColumn() != l_.itemRows && choice < l_.numItems) {
        ++choice;
        ++screenRow;
    } else if (l_.wrap) {
        WrapDown();
    } else if (choice == l_.numItems) {
        --screenRow;  // the view moves on over the rows other columns still have
    }
}

// Left of the first column is the last column one row up.
void PickCursor::Left() {
    if (choice > l_.itemRows) {
        choice -= l_.itemRows;
    } else if (choice > 1) {
        // With 10 items in columns of 4, item 4 leads to 11, which the loop below brings back to
        // 7.
        choice = choice - 1 + (l_.matrix - 1) * l_.itemRows;
        --screenRow;
    } else if (l_.wrap) {
        choice = l_.matrix * l_.itemRows;
    }
    while (choice > l_.numItems) choice -= l_.itemRows;
}

// Right of the last column is the first column one row down.
void PickCursor::Right() {
    const int row = RowInColumn();
    if (choice <= l_.numItems - l_.itemRows) {
        choice += l_.itemRows;
    } else if (row != l_.itemRows) {
        choice = row + 1;
        ++screenRow;
    } else if (l_.wrap) {
        choice = 1;
    }
}

void PickCursor::PageUp() {
    const int d = std::min(RowInColumn() - 1, l_.rows);
    if (d > 0) {
        choice -= d;
        if (o_.PickAlterPageRow) screenRow = screenRow <= d ? 1 : screenRow - d;
    } else if (l_.wrap) {
        WrapUp();
    }
}

void PickCursor::PageDown() {
    const int d = std::min(l_.itemRows - RowInColumn(), l_.rows);
    if (d > 0) {
        choice += d;
        // The last column may be short: from item 9 of 10, in columns of 4 all shown, d is 3 and
        // 12 becomes 10.
        if (choice > l_.numItems) {
            choice = l_.numItems;
            screenRow = 1;
        } else if (o_.PickAlterPageRow) {
            screenRow += d;
        }
    } else if (l_.wrap) {
        WrapDown();
    }
}

void PickCursor::End() {
    choice = l_.numItems;
    screenRow = 1;
}

}  // namespace dlpick
