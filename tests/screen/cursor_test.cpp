// The cursor: the adapter's own in text mode, a blinking bar drawn by the
// timer tick in graphics mode.
#include <algorithm>

#include "pc/timer.h"
#include "tests/screen/screen_fixture.h"

namespace screentest {
namespace {

using namespace tograph;

using CursorTest = ScreenTest;

// The pixel lines of cell (row, col) that are wholly in colour c.
std::vector<int> LinesInColour(int row, int col, uint8_t c) {
    // A cell is 8 pixels wide and 14 high, so cell (3, 5) starts at pixel (40, 42). The lines are
    // collected in rising order, which lets the tests compare them directly with Range.
    std::vector<int> lines;
    for (int y = 0; y < 14; ++y) {
        bool all = true;
        for (int i = 0; i < 8; ++i) all = all && Px(col * 8 + i, row * 14 + y) == c;
        if (all) lines.push_back(y);
    }
    return lines;
}

// Both ends belong to the range, so Range(12, 13) is {12, 13}; a from above to gives an empty
// list.
std::vector<int> Range(int from, int to) {
    std::vector<int> r;
    for (int i = from; i <= to; ++i) r.push_back(i);
    return r;
}

TEST_F(CursorTest, TextModeCursorRoutinesGoToTheAdapter) {
    // Keeps the cursor table as it stood before any call, for the loop at the end that shows text
    // mode leaves it alone.
    const Screen before = screen;
    TSetPgCrsPos(2, 5, 7);
    TSetCrsPos(11, 12);
    TSetCrsStartEnd(0, 7);
    uint8_t row, col;
    uint16_t shape;
    pc::adapter().GetCursor(2, row, col, shape);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 7);
    EXPECT_EQ(shape, FullCrs);
    pc::adapter().GetCursor(0, row, col, shape);
    EXPECT_EQ(row, 11);
    EXPECT_EQ(col, 12);
    // Set straight on the adapter, so the position read next can only come from there. The shape,
    // set above without naming a page, is expected on page 3 as well.
    pc::adapter().SetCursorPos(3, 9, 8);
    TGetPgCrsState(3, row, col, shape);
    EXPECT_EQ(row, 9);
    EXPECT_EQ(col, 8);
    EXPECT_EQ(shape, FullCrs);
    TGetCrsState(row, col, shape);
    EXPECT_EQ(row, 11);
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(screen.CursorTable[p].Shape, before.CursorTable[p].Shape);
        EXPECT_EQ(screen.CursorTable[p].Pos, before.CursorTable[p].Pos);
    }
}

TEST_F(CursorTest, GraphicsCursorRoutinesChangeOnlyTheTable) {
    Graphics();
    // These values differ from the ones set below: if the routines reached the adapter in graphics
    // mode, the last checks would no longer find (1, 1) and NormalCrs.
    pc::adapter().SetCursorPos(2, 1, 1);
    pc::adapter().SetCursorShape(6, 7);
    TSetPgCrsPos(2, 5, 7);
    TSetCrsStartEnd(0, 7);  // page 0
    uint8_t row, col;
    uint16_t shape;
    TGetPgCrsState(2, row, col, shape);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 7);
    // The shape was set for page 0 alone, so page 2 still has its hidden one: in graphics mode the
    // shape is kept by page.
    EXPECT_EQ(shape, HiddenCrs);
    TGetCrsState(row, col, shape);
    EXPECT_EQ(shape, FullCrs);
    pc::adapter().GetCursor(2, row, col, shape);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(shape, NormalCrs);
}

TEST_F(CursorTest, NoCursorIsVisibleAfterEnteringGraphics) {
    Graphics();
    TWriteString("text", 0, 0, 0x1E);
    const int lit = LitPixels();
    // Twelve ticks cover two full blinks of three on and three off, enough for a visible shape to
    // show itself.
    for (int i = 0; i < 12; ++i) {
        CursorTick();
        EXPECT_FALSE(screen.CursorShown);
        EXPECT_EQ(LitPixels(), lit);
    }
}

TEST_F(CursorTest, BarCoversTheShapesLinesAndBlinksThreeOnThreeOff) {
    struct Case {
        const char* name;
        uint16_t shape;
        std::vector<int> lines;  // pixel lines of the bar
    } cases[] = {
        {"NormalCrs", NormalCrs, Range(12, 13)},
        {"FullCrs", FullCrs, Range(0, 13)},
        {"HiddenCrs", HiddenCrs, {}},
    };
    Graphics();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The glyph has no line wholly in the foreground colour 14, so every
        // such line belongs to the bar.
        TWriteString("A", 3, 5, 0x1E);
        ASSERT_TRUE(LinesInColour(3, 5, 14).empty());
        TSetCrsPos(3, 5);
        TSetCrsStartEnd(uint8_t(c.shape >> 8), uint8_t(c.shape & 0xFF));
        // Starts the case with the bar down and the change due on the very next tick; the phase
        // left by the case before would otherwise shift the expected pattern.
        screen.CursorShown = false;
        screen.BlinkCountdown = 1;
        std::string seen;
        for (int tick = 0; tick < 12; ++tick) {
            pc::RunTicks(1);
            const auto lines = LinesInColour(3, 5, 14);
            if (lines.empty()) {
                seen += '.';
                EXPECT_TRUE(CellDrawn(3, 5, 'A', 0x1E)) << "tick " << tick;
            } else {
                seen += '#';
                EXPECT_EQ(lines, c.lines);
                // The lines outside the bar keep the glyph.
                for (int y = 0; y < 14; ++y) {
                    // Bit 7 of a glyph byte is the leftmost pixel, and attribute 0x1E gives colour
                    // 14 for a set bit and 1 for a clear one.
                    if (std::find(lines.begin(), lines.end(), y) != lines.end()) continue;
                    for (int i = 0; i < 8; ++i)
                        EXPECT_EQ(Px(40 + i, 42 + y), (Glyph('A', unsigned(y)) >> (7 - i)) & 1 ? 14 : 1);
                }
            }
        }
        EXPECT_EQ(seen, c.lines.empty() ? "............" : "###...###...");
    }
}

TEST_F(CursorTest, TickSkipsWhileDrawBusyIsHeld) {
    Graphics();
    TSetCrsStartEnd(0, 7);
    screen.BlinkCountdown = 1;
    const uint32_t bios = pc::BiosTickCount();
    // The lock is released only after RunTicks returns, so a tick that waited for it would hang
    // the test here. With the countdown at 1, a tick that did not skip would show the bar at once.
    DrawBusy.lock();
    pc::RunTicks(5);
    DrawBusy.unlock();
    EXPECT_EQ(screen.BlinkCountdown, 1) << "the countdown is not touched";
    EXPECT_FALSE(screen.CursorShown);
    EXPECT_EQ(LitPixels(), 0);
    EXPECT_EQ(pc::BiosTickCount(), bios + 5) << "the tick is still handed on";
    pc::RunTicks(1);
    EXPECT_TRUE(screen.CursorShown);
    EXPECT_EQ(LinesInColour(0, 0, 7), Range(0, 13));
}

TEST_F(CursorTest, TickInTextModeDoesNothing) {
    screen.BlinkCountdown = 2;
    CursorTick();
    EXPECT_EQ(screen.BlinkCountdown, 2);
    EXPECT_FALSE(screen.CursorShown);
}

TEST_F(CursorTest, BarMovedWhileUpIsErasedAtItsOldPlace) {
    Graphics();
    TWriteString("ab", 7, 7, 0x2F);
    TSetCrsPos(7, 7);
    TSetCrsStartEnd(6, 7);
    screen.BlinkCountdown = 1;
    CursorTick();
    ASSERT_EQ(LinesInColour(7, 7, 15), Range(12, 13));
    // The bar is up at (7, 7) while the table already says (7, 8). The erase three ticks later has
    // to go by the place where the bar was drawn, or the old one would stay on the screen.
    TSetCrsPos(7, 8);
    CursorTick();
    CursorTick();
    CursorTick();  // erase
    EXPECT_FALSE(screen.CursorShown);
    EXPECT_TRUE(CellDrawn(7, 7, 'a', 0x2F));
    EXPECT_TRUE(CellDrawn(7, 8, 'b', 0x2F));
    CursorTick();
    CursorTick();
    CursorTick();  // drawn at the new place
    EXPECT_EQ(LinesInColour(7, 8, 15), Range(12, 13));
    EXPECT_TRUE(CellDrawn(7, 7, 'a', 0x2F));
}

TEST_F(CursorTest, DrawingOverTheBarReplacesItAndTheEraseKeepsThePicture) {
    Graphics();
    TSetCrsPos(1, 1);
    TSetCrsStartEnd(0, 7);
    screen.BlinkCountdown = 1;
    CursorTick();
    ASSERT_TRUE(screen.CursorShown);
    // The write replaces the bar's pixels but leaves CursorShown set, so the coming erase works on
    // a cell without a bar. It has to redraw the cell from its contents; inverting pixels would
    // put a bar into the x.
    TWriteString("x", 1, 1, 0x4A);
    EXPECT_TRUE(CellDrawn(1, 1, 'x', 0x4A));
    EXPECT_TRUE(screen.CursorShown);
    CursorTick();
    CursorTick();
    CursorTick();
    EXPECT_FALSE(screen.CursorShown);
    EXPECT_TRUE(CellDrawn(1, 1, 'x', 0x4A));
}

TEST_F(CursorTest, ShapesBeyondTheCellAreCutToIt) {
    Graphics();
    TWriteString("q", 24, 79, 0x1E);
    TSetCrsPos(24, 79);
    TSetCrsStartEnd(5, 0x3F);  // lines 10 .. 125 doubled
    screen.BlinkCountdown = 1;
    CursorTick();
    EXPECT_TRUE(screen.CursorShown);
    EXPECT_EQ(LinesInColour(24, 79, 14), Range(10, 13));
    CursorTick();
    CursorTick();
    CursorTick();
    EXPECT_TRUE(CellDrawn(24, 79, 'q', 0x1E));
}

}  // namespace
}  // namespace screentest
