// The layout of a pick list and the moves of its highlight, apart from the
// drawing: the numbers the window is drawn by, and where each command
// leaves the highlight and the view.
#include "dialogs/dlpick_cursor.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dlpick;

namespace {

// The corners as PickLayout takes them. The interior is the difference less 2 both ways: from 2 to
// 78 there are 74 columns, from 2 to 25 there are 21 rows.
struct Window {
    int xLow, yLow, xHigh, yHigh;
};
// The window of the file chooser's list: 74 interior columns, 21 rows.
constexpr Window Wide{2, 2, 78, 25};

// The matrix is the number of item columns; the other options keep their defaults.
Options With(uint8_t matrix) {
    Options o;
    o.PickMatrix = matrix;
    return o;
}

// Items divided by columns, rounded up, give itemRows: 23 in 5 columns make 5. The rows shown are
// those, limited by the interior and PickMaxRows. The indicator appears when rows are hidden and
// takes 14 columns, or 5 in a narrow window, off the right end: 74 - 14 = 60. An interior of 5 is
// too narrow even for the short one, so that list scrolls without it.
TEST(PickLayoutTest, RowsColumnsAndTheMoreIndicator) {
    struct Case {
        const char* what;
        int n;
        Window w;
        Options o;
        bool ok;
        int rows, itemRows, itemW, frameRow;
        bool wrap, showMore;
        int moreW, moreCol;
    };
    Options unstuck = With(5);
    // With PickStick off the highlight goes round even in a list that scrolls; a list that fits
    // goes round anyway.
    unstuck.PickStick = false;
    Options atLeast = With(5);
    atLeast.PickMinRows = 4;
    Options atMost = With(1);
    atMost.PickMaxRows = 6;
    const Case cases[] = {
        {"all fit", 23, Wide, With(5), true, 5, 5, 14, 21, true, false, 0, 74},
        {"scrolls", 150, Wide, With(5), true, 21, 30, 14, 21, false, true, 14, 60},
        {"scrolls round", 150, Wide, unstuck, true, 21, 30, 14, 21, true, true, 14, 60},
        {"narrow indicator", 150, {10, 5, 22, 15}, With(1), true, 8, 150, 10, 8, false, true, 5, 5},
        {"too narrow for one", 150, {10, 5, 17, 15}, With(1), true, 8, 150, 5, 8, false, false, 0, 5},
        {"at least four rows", 10, Wide, atLeast, true, 4, 4, 14, 21, true, false, 0, 74},
        {"at most six rows", 40, Wide, atMost, true, 6, 40, 74, 21, false, true, 14, 60},
        {"no interior row", 3, {10, 5, 30, 7}, With(1), false, 0, 3, 18, 0, false, true, 14, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickLayout l;
        // The fields are compared after a refusal too: with no interior row, Compute returns false
        // but has filled them in.
        EXPECT_EQ(l.Compute(c.n, c.w.xLow, c.w.yLow, c.w.xHigh, c.w.yHigh, c.o), c.ok);
        EXPECT_EQ(l.frameRow, c.frameRow);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.itemRows, c.itemRows);
        EXPECT_EQ(l.itemW, c.itemW);
        EXPECT_EQ(l.wrap, c.wrap);
        EXPECT_EQ(l.showMore, c.showMore);
        EXPECT_EQ(l.moreW, c.moreW);
        EXPECT_EQ(l.moreCol, c.moreCol);
    }
}

// The interior is 12 - 10 - 2 = 0 columns in the first call and 1 in the last. Zero item columns
// must be refused as well, as the width cannot be divided by them.
TEST(PickLayoutTest, NoInteriorColumnOrNoColumnOfItemsIsNoLayout) {
    PickLayout l;
    EXPECT_FALSE(l.Compute(3, 10, 5, 12, 15, With(1)));
    EXPECT_FALSE(l.Compute(3, Wide.xLow, Wide.yLow, Wide.xHigh, Wide.yHigh, With(0)));
    EXPECT_TRUE(l.Compute(3, 10, 5, 13, 15, With(1))) << "one interior column is enough";
}

// The choice and the first row in view count from 1, the screen row from 0. After Place, first +
// screenRow is the row of the choice within its column.
struct Where {
    int choice, screenRow, first;
    bool operator==(const Where&) const = default;
};

// Lets gtest print a mismatch as numbers instead of raw bytes; it must stay in the namespace of
// Where to be found.
std::ostream& operator<<(std::ostream& os, const Where& w) {
    return os << "{" << w.choice << ", " << w.screenRow << ", " << w.first << "}";
}

// The highlight of n items in the wide window after start and the
// commands, placed before the first and after each, as the pick loop does.
Where After(int n, const Options& o, int start, const std::vector<PKType>& cmds) {
    PickLayout l;
    // EXPECT and not ASSERT, which gtest allows only in functions that return void.
    EXPECT_TRUE(l.Compute(n, Wide.xLow, Wide.yLow, Wide.xHigh, Wide.yHigh, o));
    PickCursor c(l, o, start);
    c.Place();
    for (PKType cmd : cmds) {
        c.Move(cmd);
        c.Place();
    }
    return {c.choice, c.screenRow, c.first};
}

TEST(PickCursorTest, WhereTheCommandsLeaveTheHighlightAndTheView) {
    Options fixedRow = With(5);
    // A page then moves the view with the highlight. From item 1 the view would start at 22 but
    // stops at 30 - 21 + 1 = 10, so row 22 is at screen row 12.
    fixedRow.PickAlterPageRow = false;
    struct Case {
        const char* what;
        int n;
        Options o;
        int start;
        std::vector<PKType> cmds;
        Where want;
    };
    // In the 148 case the last column ends at row 28 while others reach 30, so Down keeps the
    // choice and scrolls until the view starts at 10. With 23 items the fifth column has only
    // three rows: Left from 1 goes to the end of row 5, which is item 20, and Right from 19 finds
    // no neighbour and goes on to row 5.
    const Case cases[] = {
        // 150 items: 30 rows a column, 21 shown, no wrapping.
        {"no item to start on", 150, With(5), 0, {}, {1, 0, 1}},
        {"started far down", 150, With(5), 30, {}, {30, 20, 10}},
        {"up on the first", 150, With(5), 1, {PKSUp}, {1, 0, 1}},
        {"a page down moves the row", 150, With(5), 1, {PKSPgDn}, {22, 20, 2}},
        {"a page down keeps the row", 150, fixedRow, 1, {PKSPgDn}, {22, 12, 10}},
        {"a page up keeps the row", 150, fixedRow, 30, {PKSPgUp}, {9, 8, 1}},
        {"end", 150, With(5), 1, {PKSEnd}, {150, 20, 10}},
        {"home", 150, With(5), 150, {PKSHome}, {1, 0, 1}},
        // 148 items: the last column holds 28 rows; the view goes on down.
        {"down on the last", 148, With(5), 148, {PKSDown}, {148, 19, 9}},
        {"down to the last row", 148, With(5), 148, {PKSDown, PKSDown, PKSDown}, {148, 18, 10}},
        {"right from the last column", 148, With(5), 148, {PKSRight}, {29, 20, 9}},
        // 23 items: 5 rows a column, all shown, wrapping.
        {"left round to the last", 23, With(5), 1, {PKSLeft}, {20, 4, 1}},
        {"right round to the first", 23, With(5), 20, {PKSRight}, {1, 0, 1}},
        {"right to the next row", 23, With(5), 19, {PKSRight}, {5, 4, 1}},
        {"left to the row above", 23, With(5), 4, {PKSLeft}, {23, 2, 1}},
        {"a page up at the top goes round", 23, With(5), 6, {PKSPgUp}, {5, 4, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(After(c.n, c.o, c.start, c.cmds), c.want) << c.what;
}

TEST(PickCursorTest, AMatchMovesTheRowAsFarAsTheChoice) {
    PickLayout l;
    const Options o = With(5);
    ASSERT_TRUE(l.Compute(23, Wide.xLow, Wide.yLow, Wide.xHigh, Wide.yHigh, o));
    PickCursor c(l, o, 3);
    c.Place();
    // The row moves by the same 9 as the choice, from 2 to 11, outside the five rows shown. Place
    // then brings it back: item 12 is the second in the third column, screen row 1. Drawing
    // between the two calls would use a row that is not there.
    c.JumpTo(12);
    EXPECT_EQ(c.choice, 12);
    EXPECT_EQ(c.screenRow, 11);
    c.Place();
    EXPECT_EQ((Where{c.choice, c.screenRow, c.first}), (Where{12, 1, 1}));
}

}  // namespace
