// Text output, clearing, attributes, windows, cell blocks and page switches.
#include <cstring>

#include "pc/heap.h"
#include "tests/screen/screen_fixture.h"

namespace screentest {
namespace {

using namespace tograph;

using TextTest = ScreenTest;

// Returns a copy of all the pixels, so a frame taken before a call can be compared with the one
// after it.
std::vector<uint8_t> Frame() {
    const uint8_t* p = pc::adapter().Pixels();
    return std::vector<uint8_t>(p, p + pc::ScreenWidth * pc::ScreenHeight);
}

// Without Graphics() the unit is still in text mode, where the write must reach the adapter's text
// memory itself and leave the pixels alone.
TEST_F(TextTest, TextModeWritesGoStraightToTextMemory) {
    const std::vector<uint8_t> before = Frame();
    TPgWriteString("Hi", 2, 3, 4, 0x1E);
    TPgWriteChar('!', 2, 3, 6, 0x4F);
    // Pages lie 4096 bytes apart and a cell takes two bytes, character first: page 2, row 3,
    // column 4 is at 8192 + (240 + 4) * 2 = 8680.
    const uint8_t* t = pc::adapter().TextMemory() + 2 * 4096 + (3 * 80 + 4) * 2;
    const uint8_t want[] = {'H', 0x1E, 'i', 0x1E, '!', 0x4F};
    EXPECT_EQ(std::memcmp(t, want, sizeof want), 0);
    // The count comes first, then the page, so this recolours two cells, the 'H' and the 'i'.
    TPgChangeAttr(2, 2, 3, 4, 0x70);
    EXPECT_EQ(t[1], 0x70);
    EXPECT_EQ(t[3], 0x70);
    EXPECT_EQ(t[0], 'H');
    EXPECT_EQ(Frame(), before) << "text mode draws no pixels";
}

TEST_F(TextTest, WriteOnTheShownPageDrawsARun) {
    Graphics();
    TWriteString("Abc", 4, 10, 0x1E);
    EXPECT_EQ(PageText(0, 4, 10, 3), "Abc");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(CellAttr(0, 4, 10 + i), 0x1E);
        EXPECT_TRUE(CellDrawn(4, 10 + i, uint8_t("Abc"[i]), 0x1E));
    }
    // Nothing outside the run changes.
    int lit = 0;
    // Columns 10 to 12 of row 4 cover x 80 to 103 and y 56 to 69. If the whole frame has no more
    // lit pixels than this rectangle, nothing was drawn outside it.
    for (int y = 4 * 14; y < 5 * 14; ++y)
        for (int x = 80; x < 104; ++x) lit += Px(x, y) != 0;
    EXPECT_EQ(LitPixels(), lit);
    TPgWriteChar('Z', 0, 24, 79, 0xF0);
    EXPECT_TRUE(CellDrawn(24, 79, 'Z', 0xF0));
}

// Rows follow each other in the cell buffer: the text starts at cell 2 * 80 + 78 = 238, and its
// third character falls on cell 240, which is row 3, column 0. The pixels must make the same jump
// to the left edge.
TEST_F(TextTest, TextPastColumn79ContinuesInTheNextRow) {
    Graphics();
    TWriteString("wrap", 2, 78, 0x2F);
    EXPECT_EQ(PageText(0, 2, 78, 2), "wr");
    EXPECT_EQ(PageText(0, 3, 0, 2), "ap");
    EXPECT_TRUE(CellDrawn(2, 79, 'r', 0x2F));
    EXPECT_TRUE(CellDrawn(3, 0, 'a', 0x2F));
    EXPECT_TRUE(CellDrawn(3, 1, 'p', 0x2F));
}

TEST_F(TextTest, TextPastThePagesLastCellIsDropped) {
    Graphics();
    TPgWriteString("overflow", 0, 24, 77, 0x1F);
    EXPECT_EQ(PageText(0, 24, 77, 3), "ove");
    EXPECT_EQ(CellChar(1, 0, 0), ' ') << "the next page is untouched";
    // The 25 x 80 cells of page 0 fill bytes 0 to 3999, so byte 4000 is where the dropped 'r'
    // would land. Looking only at the start of page 1 could miss it, as pages may be spaced wider
    // than their cells.
    EXPECT_EQ(screen.ShadowCells[4000], ' ');
    EXPECT_EQ(screen.ShadowCells[4001], 7);
}

TEST_F(TextTest, EmptyWritesChangeNothing) {
    Graphics();
    TWriteString("keep", 5, 5, 0x1E);
    const std::vector<uint8_t> before = Frame();
    struct Case {
        const char* what;
        void (*run)();
    } cases[] = {
        {"empty string", [] { TWriteString("", 5, 5, 0x70); }},
        {"attribute count 0", [] { TChangeAttr(0, 5, 5, 0x70); }},
        {"no rows", [] { TPgClearWindow(0, 5, 0, 5, 80, 0x70, 'x'); }},
        {"no columns", [] { TPgClearWindow(0, 0, 6, 25, 6, 0x70, 'x'); }},
        {"odd single byte of pairs", [] { TWrStrAttr("x", 0, 5, 5); }},
        {"empty block", [] { WriteCellBlock("", 0, 5, 5, 0, 3); }},
    };
    // The cases share one screen without a reset. Each aims at the row of "keep" with another
    // attribute, so even one cell written by mistake changes the characters, the attribute or the
    // frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        EXPECT_EQ(PageText(0, 5, 5, 4), "keep");
        EXPECT_EQ(CellAttr(0, 5, 5), 0x1E);
        EXPECT_EQ(Frame(), before);
    }
}

TEST_F(TextTest, ClearingWithTheBlankPaintsOnlyTheBackground) {
    Graphics();
    TWriteString("xxxxxx", 3, 3, 0x1E);
    // Bottom and right are exclusive: rows 2 to 4 and columns 4 to 6 are cleared, so the 'x' in
    // columns 3 and 7 must survive.
    TPgClearWindow(0, 2, 4, 5, 7, 0x4E, ' ');
    for (int row = 2; row < 5; ++row)
        for (int col = 4; col < 7; ++col) {
            EXPECT_EQ(CellChar(0, row, col), ' ');
            EXPECT_EQ(CellAttr(0, row, col), 0x4E);
            // The synthetic blank has set bits, so drawing its glyph instead of plain background
            // would fail here.
            EXPECT_TRUE(CellBackground(row, col, 0x4E));
        }
    EXPECT_TRUE(CellDrawn(3, 3, 'x', 0x1E));
    EXPECT_TRUE(CellDrawn(3, 7, 'x', 0x1E));
}

TEST_F(TextTest, ClearingWithAGlyphDrawsItInEveryCell) {
    Graphics();
    // TClearWindow takes no fill character of its own; it uses this setting, unlike
    // TPgClearWindow, which is given one.
    screen.FilChar = '\xB0';
    TClearWindow(10, 0, 12, 80, 0x3C);
    // Rows 9 and 12 are the neighbours of the cleared rows 10 and 11 and must still be black.
    // Columns are sampled at 0, 13 and so on up to 78.
    for (int row = 9; row < 13; ++row)
        for (int col = 0; col < 80; col += 13) {
            if (row == 9 || row == 12) {
                EXPECT_TRUE(CellBackground(row, col, 0x00));
                continue;
            }
            EXPECT_EQ(CellChar(0, row, col), 0xB0);
            EXPECT_TRUE(CellDrawn(row, col, 0xB0, 0x3C));
        }
    // A rectangle reaching past the page is cut at its edge.
    TPgClearWindow(0, 23, 78, 30, 90, 0x5A, '#');
    // Of rows 23 to 29 and columns 78 to 89 only the four cells in the page's bottom right corner
    // exist.
    EXPECT_TRUE(CellDrawn(24, 79, '#', 0x5A));
    EXPECT_EQ(CellChar(1, 0, 0), ' ');
}

TEST_F(TextTest, ChangeAttrKeepsCharactersAndRedraws) {
    Graphics();
    TWriteString("colours", 6, 76, 0x07);
    // Five cells from column 77 are 77, 78 and 79 of row 6, then 0 and 1 of row 7. The 'c' before
    // them and the 's' behind them keep 0x07.
    TChangeAttr(5, 6, 77, 0x5E);
    EXPECT_EQ(PageText(0, 6, 76, 4), "colo");
    EXPECT_EQ(PageText(0, 7, 0, 3), "urs");
    EXPECT_TRUE(CellDrawn(6, 76, 'c', 0x07));
    EXPECT_TRUE(CellDrawn(6, 77, 'o', 0x5E));
    EXPECT_TRUE(CellDrawn(7, 1, 'r', 0x5E));
    EXPECT_TRUE(CellDrawn(7, 2, 's', 0x07));
}

TEST_F(TextTest, WrStrAttrWritesPairsAndIgnoresAnOddByte) {
    Graphics();
    // The literal is split because a hex escape takes in every hex digit that follows: "\x1Fb"
    // would be read as one escape. The explicit length 5 makes the 'c' a last character without an
    // attribute.
    TWrStrAttr(std::string("a\x1F"
                           "b\x2E"
                           "c",
                           5),
               0, 8, 8);
    EXPECT_EQ(PageText(0, 8, 8, 3), "ab ");
    EXPECT_EQ(CellAttr(0, 8, 8), 0x1F);
    EXPECT_EQ(CellAttr(0, 8, 9), 0x2E);
    EXPECT_EQ(CellAttr(0, 8, 10), 7);
    EXPECT_TRUE(CellDrawn(8, 8, 'a', 0x1F));
    EXPECT_TRUE(CellDrawn(8, 9, 'b', 0x2E));
}

TEST_F(TextTest, WindowWriteStringIsCutAtTheWindowsRightEdge) {
    struct Case {
        uint8_t col;
        const char* text;
        const char* written;  // at window column col
    } cases[] = {
        {0, "abc", "abc"}, {17, "abcdef", "abc"}, {19, "abcdef", "a"}, {20, "abcdef", ""}, {25, "abcdef", ""},
    };
    Graphics();
    // Right is exclusive, so the room left at window column 17 is 20 - 17 = 3 characters, and none
    // from column 20 on.
    TSetWindow(2, 10, 20, 30);  // 20 columns wide
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        // Wipes the previous case's text, which would otherwise stand where a blank is expected.
        TClearWindow(0, 0, 25, 80, 0x07);
        TWindowWriteString(c.text, 3, c.col, 0x1E);
        const std::string w = c.written;
        EXPECT_EQ(PageText(0, 5, 10 + c.col, int(w.size())), w);
        // The cell after the written text is still blank.
        const int after = 10 + c.col + int(w.size());
        if (after < 80) {
            EXPECT_EQ(CellChar(0, 5, after), ' ');
        }
        if (!w.empty()) {
            EXPECT_TRUE(CellDrawn(5, 10 + c.col, uint8_t(w[0]), 0x1E));
        }
    }
    // Rows are not checked against the window.
    TWindowWriteString("low", 20, 0, 0x1E);
    // Window row 20 is screen row 2 + 20 = 22, below the window's bottom, and the text is written
    // all the same.
    EXPECT_EQ(PageText(0, 22, 10, 3), "low");
}

TEST_F(TextTest, EachPageKeepsItsOwnWindow) {
    TPgSetWindow(1, 3, 4, 10, 40);
    uint8_t a, b, c, d;
    TPgGetWindow(1, a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({3, 4, 10, 40}));
    TGetWindow(a, b, c, d);  // page 0
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({0, 0, 24, 80}));
    // The calls without a page argument work on the current page, so from here they use the window
    // of page 1.
    TSetPage(1);
    TGetWindow(a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({3, 4, 10, 40}));
    TWindowWriteString("in one", 1, 2, 0x17);
    // Window positions are relative to its top left corner: row 3 + 1 = 4, column 4 + 2 = 6.
    EXPECT_EQ(PageText(1, 4, 6, 6), "in one");
    TSetPage(0);
}

TEST_F(TextTest, TextOnAHiddenPageAppearsOnlyWhenThePageIsShown) {
    Graphics();
    TPgWriteString("Hidden", 3, 2, 5, 0x1E);
    TPgWriteString("red", 3, 2, 20, 0x4F);
    TPgClearWindow(3, 10, 0, 12, 80, 0x62, '=');
    // Recolours columns 5 to 7 only, so after the switch the 'H' shows 0x3A while the 'd' in
    // column 8 still has 0x1E.
    TPgChangeAttr(3, 3, 2, 5, 0x3A);
    WriteCellBlock(
        "b\x71"
        "c\x72",
        3, 20, 1, 1, 2);
    EXPECT_EQ(LitPixels(), 0) << "nothing is drawn for a hidden page";
    EXPECT_EQ(testsupport::ShownText(2, 5, 6), "      ");

    // Showing the page must draw it wholly from its cells, since none of the writes above left any
    // pixels.
    TSetPage(3);
    EXPECT_EQ(TGetPage(), 3);
    EXPECT_EQ(pc::adapter().ShownPage(), 3);
    EXPECT_EQ(testsupport::ShownText(2, 5, 6), "Hidden");
    EXPECT_EQ(testsupport::ShownAttr(2, 20), 0x4F);
    EXPECT_TRUE(ScreenShowsPage(3));
    EXPECT_TRUE(CellDrawn(2, 5, 'H', 0x3A));
    EXPECT_TRUE(CellDrawn(2, 8, 'd', 0x1E));
    EXPECT_TRUE(CellDrawn(20, 2, 'c', 0x72));

    // Back to page 0: its blank cells are drawn again.
    TSetPage(0);
    EXPECT_TRUE(ScreenShowsPage(0));
}

TEST_F(TextTest, ShowingTheCurrentPageAgainDoesNotRedraw) {
    Graphics();
    TSetPage(2);
    // Colour 9 in the corners is the marker: a redraw from the blank cells would paint over it.
    Bar(0, 0, 640, 350, 9);  // pixels only, the cells stay blank
    TSetPage(2);
    EXPECT_EQ(Px(0, 0), 9);
    EXPECT_EQ(Px(639, 349), 9);
    // In text mode neither does the page get selected again.
    TSetCRTMode(CrtMode);
    pc::adapter().SelectPage(5);  // behind the layer's back
    // The layer still counts page 0 as current, so it selects nothing and the adapter stays on
    // page 5.
    TSetPage(0);
    EXPECT_EQ(pc::adapter().ActivePage(), 5);
    pc::adapter().SelectPage(0);
}

TEST_F(TextTest, CellBlocksCopyRowsWithoutGapsAndRedrawByRuns) {
    Graphics();
    TWriteString("0123456789", 10, 30, 0x1E);
    TWriteString("abcdefghij", 11, 30, 0x2D);
    TChangeAttr(2, 11, 33, 0x4C);
    // Two rows of four cells at two bytes each; the second row follows the first directly, with no
    // 80-column stride.
    std::vector<uint8_t> buf(2 * 4 * 2);
    ReadCellBlock(buf.data(), 0, 10, 32, 2, 4);
    const uint8_t want[] = {'2', 0x1E, '3', 0x1E, '4', 0x1E, '5', 0x1E, 'c', 0x2D, 'd', 0x4C, 'e', 0x4C, 'f', 0x2D};
    EXPECT_EQ(std::memcmp(buf.data(), want, sizeof want), 0);

    // The second row has attributes 0x2D, 0x4C, 0x4C, 0x2D and so needs three runs: 'c', "de" and
    // 'f'.
    WriteCellBlock(buf.data(), 0, 0, 76, 2, 4);
    EXPECT_EQ(PageText(0, 0, 76, 4), "2345");
    EXPECT_EQ(PageText(0, 1, 76, 4), "cdef");
    EXPECT_TRUE(CellDrawn(1, 77, 'd', 0x4C));
    EXPECT_TRUE(CellDrawn(1, 79, 'f', 0x2D));

    // Parts of a block off the page are neither written nor read.
    WriteCellBlock(buf.data(), 0, 24, 78, 2, 4);
    EXPECT_EQ(PageText(0, 24, 78, 2), "23");
    EXPECT_EQ(CellChar(1, 0, 0), ' ');
    // The filler 0xAA would show any byte that the read left alone.
    std::vector<uint8_t> out(16, 0xAA);
    ReadCellBlock(out.data(), 0, 24, 78, 2, 4);
    // Only the first two cells lie on the page; the other six must come back as blanks in
    // attribute 7.
    const uint8_t edge[] = {'2', 0x1E, '3', 0x1E, ' ', 7, ' ', 7, ' ', 7, ' ', 7, ' ', 7, ' ', 7};
    EXPECT_EQ(std::memcmp(out.data(), edge, sizeof edge), 0);
}

}  // namespace
}  // namespace screentest
