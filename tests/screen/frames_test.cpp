// Saved rectangles, framed windows and the message box.
#include <cstring>

#include "pc/heap.h"
#include "pc/program.h"
#include "tests/screen/screen_fixture.h"

namespace screentest {
namespace {

using namespace tograph;

using FramesTest = ScreenTest;
using FramesDeathTest = ScreenTest;

// A cell with the right character in the wrong colour counts as different, because the defaulted
// comparison covers both bytes.
struct Cell {
    uint8_t ch, attr;
    bool operator==(const Cell&) const = default;
};

// The 25 x 80 cells of page pg.
std::vector<Cell> PageCells(unsigned pg) {
    // Row by row, so cell (r, c) lands at index r * 80 + c, the index that Put writes and PageIs
    // turns back into a position.
    std::vector<Cell> cells;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) cells.push_back({CellChar(pg, r, c), CellAttr(pg, r, c)});
    return cells;
}

// A copy with one byte per pixel, so that drawing done later cannot alter the picture a test
// compares against.
std::vector<uint8_t> Frame() {
    const uint8_t* p = pc::adapter().Pixels();
    return std::vector<uint8_t>(p, p + pc::ScreenWidth * pc::ScreenHeight);
}

// Compares the page with the expected cells and names the first difference.
::testing::AssertionResult PageIs(unsigned pg, const std::vector<Cell>& want) {
    // The loop runs over the 2000 cells read here and indexes want unchecked, so want must be as
    // long. Index 1111 is reported as cell (13,71). Characters print in decimal and attributes in
    // hex, hence the std::dec in between.
    const std::vector<Cell> got = PageCells(pg);
    for (size_t i = 0; i < got.size(); ++i)
        if (!(got[i] == want[i]))
            return ::testing::AssertionFailure() << "cell (" << i / 80 << "," << i % 80 << "): " << int(got[i].ch)
                                                 << "/" << std::hex << int(got[i].attr) << ", expected " << std::dec
                                                 << int(want[i].ch) << "/" << std::hex << int(want[i].attr);
    return ::testing::AssertionSuccess();
}

// Changes the expected cells, not the screen. A later call replaces an earlier one, so the tests
// lay down the top line first and the title over it.
void Put(std::vector<Cell>& cells, int row, int col, uint8_t ch, uint8_t attr) {
    cells[size_t(row * 80 + col)] = {ch, attr};
}

// Fills page 0 with 'z' in graphics mode and keeps those cells in before. A test copies before,
// puts the expected changes into the copy and compares the whole page, so a write outside the
// window shows up as a lost 'z'.
class FrameWindowTest : public FramesTest {
protected:
    void SetUp() override {
        FramesTest::SetUp();
        Graphics();
        TPgClearWindow(0, 0, 0, 25, 80, 0x07, 'z');
        before = PageCells(0);
    }
    std::vector<Cell> before;
};

// The ends 15 and 41 are exclusive, so the rectangle is rows 5-14 and columns 10-40. The shadow
// takes its last row and last column, which leaves rows 5-13 and columns 10-39 for the frame.
TEST_F(FrameWindowTest, FrameWithTitleAndShadow) {
    TPgFrameWindow(0, 5, 10, 15, 41, 0x17, Frame_1_11, " Help ", 0x1F, 0x1E, 0x11);
    std::vector<Cell> want = before;
    // The shadow starts one column in and one row down, so (14,10) and (5,40) keep their old
    // attribute.
    for (int c = 11; c <= 40; ++c) Put(want, 14, c, 'z', 8);
    for (int r = 6; r <= 13; ++r) Put(want, r, 40, 'z', 8);
    Put(want, 5, 10, 0xDA, 0x1F);
    Put(want, 13, 10, 0xC0, 0x1F);
    Put(want, 5, 39, 0xBF, 0x1F);
    Put(want, 13, 39, 0xD9, 0x1F);
    for (int c = 11; c <= 38; ++c) {
        Put(want, 5, c, 0xC4, 0x1F);
        Put(want, 13, c, 0xC4, 0x1F);
    }
    // The title is centred on the 30 columns of the frame: 10 + (30 - 6) / 2 = 22. Its six
    // characters, blanks included, replace the top line in columns 22-27.
    for (int c = 22; c <= 27; ++c) Put(want, 5, c, uint8_t(" Help "[c - 22]), 0x1E);
    for (int r = 6; r <= 12; ++r) {
        Put(want, r, 10, 0xB3, 0x1F);
        Put(want, r, 39, 0xB3, 0x1F);
        for (int c = 11; c <= 38; ++c) Put(want, r, c, ' ', 0x17);
    }
    // This compares the cells in the page; the CellDrawn checks below compare pixels. Either could
    // be right while the other is wrong.
    EXPECT_TRUE(PageIs(0, want));
    // Drawn: the shadow keeps its characters in dark grey, the inside is
    // cleared with the blank.
    EXPECT_TRUE(CellDrawn(14, 11, 'z', 8));
    EXPECT_TRUE(CellDrawn(14, 40, 'z', 8));
    EXPECT_TRUE(CellDrawn(6, 40, 'z', 8));
    EXPECT_TRUE(CellDrawn(14, 10, 'z', 7));
    EXPECT_TRUE(CellDrawn(5, 10, 0xDA, 0x1F));
    EXPECT_TRUE(CellDrawn(5, 22, ' ', 0x1E));
    EXPECT_TRUE(CellDrawn(5, 23, 'H', 0x1E));
    EXPECT_TRUE(CellDrawn(12, 39, 0xB3, 0x1F));
    EXPECT_TRUE(CellBackground(9, 20, 0x17));
}

// With no border to draw, the blank fill takes the border's cells too, and the title is dropped
// although one is passed. The shadow still appears.
TEST_F(FrameWindowTest, WithoutFrameTheWholeWindowIsFilledAndNoTitleWritten) {
    TPgFrameWindow(0, 5, 10, 15, 41, 0x17, Frame_0, " Help ", 0x1F, 0x1E, 0x11);
    std::vector<Cell> want = before;
    for (int c = 11; c <= 40; ++c) Put(want, 14, c, 'z', 8);
    for (int r = 6; r <= 13; ++r) Put(want, r, 40, 'z', 8);
    for (int r = 5; r <= 13; ++r)
        for (int c = 10; c <= 39; ++c) Put(want, r, c, ' ', 0x17);
    EXPECT_TRUE(PageIs(0, want));
}

// 256 lies past the range of an attribute byte, so it can mean "no fill" without taking a colour
// away. The last argument 0 gives no shadow, and the frame gets the full rectangle, rows 2-5 and
// columns 2-19.
TEST_F(FrameWindowTest, WinAttr256LeavesTheInsideUntouched) {
    TPgFrameWindow(0, 2, 2, 6, 20, 256, Frame_1_22, "T", 0x1F, 0x1E, 0);
    std::vector<Cell> want = before;
    Put(want, 2, 2, 0xC9, 0x1F);
    Put(want, 5, 2, 0xC8, 0x1F);
    Put(want, 2, 19, 0xBB, 0x1F);
    Put(want, 5, 19, 0xBC, 0x1F);
    for (int c = 3; c <= 18; ++c) {
        Put(want, 2, c, 0xCD, 0x1F);
        Put(want, 5, c, 0xCD, 0x1F);
    }
    // With 17 columns to share out, the division rounds 8.5 down to 8: the title stands at column
    // 10 and the spare column falls on its right.
    Put(want, 2, 2 + (18 - 1) / 2, 'T', 0x1E);
    for (int r = 3; r <= 4; ++r) {
        Put(want, r, 2, 0xBA, 0x1F);
        Put(want, r, 19, 0xBA, 0x1F);
    }
    EXPECT_TRUE(PageIs(0, want));
    EXPECT_TRUE(CellDrawn(3, 5, 'z', 0x07));
}

// Page 4 is not the one on show, so its cells must change while the pixels and page 0 stay. The
// shadow value 0x22 sets aside two rows and two columns: the frame's lower right corner is at
// (7,37) and the shadow reaches (9,39).
TEST_F(FrameWindowTest, FrameOnAHiddenPageDrawsNothing) {
    const std::vector<uint8_t> pixels = Frame();
    TPgFrameWindow(4, 0, 0, 10, 40, 0x17, Frame_1_12, " x ", 0x1F, 0x1E, 0x22);
    EXPECT_EQ(CellChar(4, 0, 0), 0xD6);
    EXPECT_EQ(CellChar(4, 7, 37), 0xBD);
    EXPECT_EQ(CellAttr(4, 9, 39), 8);
    EXPECT_EQ(Frame(), pixels);
    EXPECT_TRUE(PageIs(0, before));
}

// Two characters are too few for a frame, so the blanks fill the first window to its edge, columns
// 1-8. The second window is 6 columns wide; its two borders leave 4 for the title, which keeps its
// first four characters.
TEST_F(FrameWindowTest, ShortFrameStringsDrawNoFrameAndLongTitlesAreCut) {
    TPgFrameWindow(0, 1, 1, 4, 9, 0x30, "\xC4\xDA", "", 0x1F, 0x1E, 0);
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(CellChar(0, 1, c), ' ');
    EXPECT_EQ(CellAttr(0, 1, 1), 0x30);
    TPgFrameWindow(0, 10, 10, 13, 16, 0x30, Frame_1_11, "a long title", 0x1F, 0x1E, 0);
    // The literals are split because a hex escape swallows the hex digits that follow it: the 'a'
    // would otherwise join \xDA. Starting at column 9, the eight cells include the untouched
    // neighbour on either side.
    EXPECT_EQ(PageText(0, 10, 9, 8),
              "z\xDA"
              "a lo"
              "\xBF"
              "z");
}

// --- saved rectangles ---------------------------------------------------------------

TEST_F(FrameWindowTest, SaveAndRestoreWithAllocation) {
    TWriteString("saved text", 3, 3, 0x2E);
    const std::vector<Cell> saved = PageCells(0);
    const std::vector<uint8_t> pixels = Frame();
    const size_t used = pc::heap::Used();
    void* p = nullptr;
    TSaveWindow(2, 2, 6, 20, p, true);
    ASSERT_NE(p, nullptr);
    // Four rows of 18 columns at two bytes a cell make 144 bytes. The text starts one row and one
    // column into the rectangle, so its first character is at byte (1 * 18 + 1) * 2 = 38 and its
    // attribute at byte 39.
    EXPECT_EQ(pc::heap::Used() - used, 4 * 18 * 2);
    EXPECT_EQ(static_cast<uint8_t*>(p)[(1 * 18 + 1) * 2], 's');
    EXPECT_EQ(static_cast<uint8_t*>(p)[(1 * 18 + 1) * 2 + 1], 0x2E);
    // Overwrites exactly the saved rectangle, so cells and pixels must both be put back by the
    // restore. The final true there also frees the block, which the heap count confirms.
    TPgFrameWindow(0, 2, 2, 6, 20, 0x4E, Frame_1_11, " W ", 0x4E, 0x4F, 0);
    TRestoreWindow(2, 2, 6, 20, p, true);
    EXPECT_EQ(pc::heap::Used(), used);
    EXPECT_TRUE(PageIs(0, saved));
    EXPECT_EQ(Frame(), pixels);
}

// With false the buffer stays the caller's: the save must not replace the pointer and the restore
// must not free it. One row of 80 cells needs 160 bytes.
TEST_F(FrameWindowTest, SaveIntoTheCallersBuffer) {
    TWriteString("status row", 24, 0, 0x70);
    std::vector<uint8_t> buf(80 * 2);
    void* p = buf.data();
    TSaveWindow(24, 0, 25, 80, p, false);
    EXPECT_EQ(p, buf.data());
    EXPECT_EQ(buf[0], 's');
    TClearWindow(24, 0, 25, 80, 0x1F);
    TRestoreWindow(24, 0, 25, 80, buf.data(), false);
    EXPECT_EQ(PageText(0, 24, 0, 10), "status row");
    EXPECT_TRUE(CellDrawn(24, 0, 's', 0x70));
}

TEST_F(FrameWindowTest, SaveWithoutMemoryGivesNilAndRestoringNilChangesNothing) {
    // Leaves the heap one byte short of the 144 the save needs. p starts out non-null, so the nil
    // found afterwards must have been written by the save.
    pc::heap::SetBudget(pc::heap::Used() + 4 * 18 * 2 - 1);
    void* p = reinterpret_cast<void*>(1);
    TSaveWindow(2, 2, 6, 20, p, true);
    EXPECT_EQ(p, nullptr);
    const size_t used = pc::heap::Used();
    const std::vector<uint8_t> pixels = Frame();
    TRestoreWindow(2, 2, 6, 20, p, true);
    EXPECT_EQ(pc::heap::Used(), used);
    EXPECT_TRUE(PageIs(0, before));
    EXPECT_EQ(Frame(), pixels);
    EXPECT_EQ(pc::heap::Mismatches(), 0u);
}

// --- the message box --------------------------------------------------------------------

TEST_F(FrameWindowTest, MessageBoxGeometryFor5Characters) {
    // The text area is at least 14 columns wide, the length of the key prompt. For five characters
    // it starts at (80 - 14) / 2 = 33, and the border lies two columns further out on the left, at
    // 31, and at 48 on the right.
    RecordingFeeder feeder;
    feeder.Key(pc::keys::WordOfChar('x'));
    ErrMess("abcde");
    // The box is gone once ErrMess returns, so the checks read the snapshot the feeder took at the
    // moment of the key read. One snapshot also means one key was asked for.
    ASSERT_EQ(feeder.snaps.size(), 1u);
    const Snapshot& s = feeder.snaps[0];
    EXPECT_EQ(s.mode, 16);
    // Rows 7-11, columns 31-48.
    const auto cell = [&](int r, int c) { return Cell{s.Char(r, c), s.Attr(r, c)}; };
    EXPECT_EQ(cell(7, 31), (Cell{0xDA, 0x4E}));
    EXPECT_EQ(cell(7, 48), (Cell{0xBF, 0x4E}));
    EXPECT_EQ(cell(11, 31), (Cell{0xC0, 0x4E}));
    EXPECT_EQ(cell(11, 48), (Cell{0xD9, 0x4E}));
    for (int c = 32; c <= 47; ++c) EXPECT_EQ(cell(7, c), (Cell{0xC4, 0x4E}));
    for (int c = 32; c <= 33; ++c) EXPECT_EQ(cell(11, c), (Cell{0xC4, 0x4E}));
    for (int r = 8; r <= 10; ++r) {
        EXPECT_EQ(cell(r, 31), (Cell{0xB3, 0x4E}));
        EXPECT_EQ(cell(r, 48), (Cell{0xB3, 0x4E}));
    }
    for (int c = 0; c < 5; ++c) EXPECT_EQ(cell(9, 33 + c), (Cell{uint8_t("abcde"[c]), 0x4E}));
    for (int c = 38; c <= 47; ++c) EXPECT_EQ(cell(9, c), (Cell{' ', 0x4E}));
    EXPECT_EQ(cell(9, 32), (Cell{' ', 0x4E}));
    // The prompt sits in the bottom border and ends against the right corner, in columns 34-47,
    // which leaves columns 32 and 33 to the line.
    for (int c = 0; c < 14; ++c) EXPECT_EQ(cell(11, 34 + c), (Cell{uint8_t("Press any key."[c]), 0x47}));
    // Nothing outside the box.
    for (int r = 6; r <= 12; ++r) {
        EXPECT_EQ(cell(r, 30), (Cell{'z', 0x07}));
        EXPECT_EQ(cell(r, 49), (Cell{'z', 0x07}));
    }
    for (int c = 31; c <= 48; ++c) {
        EXPECT_EQ(cell(6, c), (Cell{'z', 0x07}));
        EXPECT_EQ(cell(12, c), (Cell{'z', 0x07}));
    }
    // BoxMessageRow puts blanks outside the box; here the 31 columns on either side hold 'z'
    // instead.
    EXPECT_EQ(s.Row(9), BoxMessageRow("abcde").replace(0, 31, 31, 'z').replace(49, 31, 31, 'z'));
}

TEST_F(FrameWindowTest, MessageBoxReturnsWithTheScreenAsItWasAndTheKeyConsumed) {
    for (bool graphics : {true, false}) {
        SCOPED_TRACE(graphics ? "graphics mode" : "text mode");
        if (!graphics) {
            TSetCRTMode(CrtMode);
            TPgClearWindow(0, 0, 0, 25, 80, 0x07, 'z');
        }
        // Lies under the box: "Something failed" has 16 characters, so the box covers columns
        // 30-49 of this row. Two keys are queued below so that reading one too many would show in
        // Pending.
        TWriteString("under the box", 9, 30, 0x5F);
        const std::vector<Cell> cells = PageCells(0);
        const std::vector<uint8_t> pixels = Frame();
        const size_t used = pc::heap::Used();
        RecordingFeeder feeder;
        feeder.Key(pc::keys::Esc).Key(pc::keys::Enter);
        ErrMess("Something failed");
        EXPECT_EQ(feeder.snaps.size(), 1u);
        EXPECT_EQ(feeder.Pending(), 1u) << "exactly one key is consumed";
        EXPECT_EQ(feeder.snaps[0].Row(9).substr(30, 20), "# Something failed #");
        EXPECT_TRUE(PageIs(0, cells));
        EXPECT_EQ(Frame(), pixels);
        EXPECT_EQ(pc::heap::Used(), used);
    }
}

// The frame against the expected one; names the first pixel that differs.
::testing::AssertionResult FrameIs(const std::vector<uint8_t>& want) {
    const std::vector<uint8_t> got = Frame();
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return ::testing::AssertionFailure() << "pixel (" << i % pc::ScreenWidth << "," << i / pc::ScreenWidth
                                                 << "): " << int(got[i]) << ", expected " << int(want[i]);
    return ::testing::AssertionSuccess();
}

// Pixels drawn over the cells where a message box comes: the training
// screen's plot (a bar, its frame and diagonal), lines across the box, a bar
// combined with what was there.
struct UnderTheBox {
    const char* name;
    void (*draw)();
};

// Built on the plain fixture, so the test body has to select graphics mode and fill the page
// itself.
class MessageBoxOver : public FramesTest, public ::testing::WithParamInterface<UnderTheBox> {};

TEST_P(MessageBoxOver, LeavesEveryPixelAsItWas) {
    Graphics();
    TPgClearWindow(0, 0, 0, 25, 80, 0x68, char(177));
    GetParam().draw();
    // Both are taken after the drawing. Pixels are not recorded in cells, so a box that merely
    // redrew the cells under it would pass PageIs and fail FrameIs.
    const std::vector<Cell> cells = PageCells(0);
    const std::vector<uint8_t> pixels = Frame();
    RecordingFeeder feeder;
    feeder.Key(pc::keys::Enter);
    const std::string m = "Can't save the map: disk full.";  // rows 7-11, columns 23-56
    ErrMess(m);
    ASSERT_EQ(feeder.snaps.size(), 1u);
    EXPECT_EQ(feeder.snaps[0].Row(9).substr(23, 34), "# " + m + " #") << "the box was shown";
    EXPECT_TRUE(PageIs(0, cells));
    EXPECT_TRUE(FrameIs(pixels));
    // A cell written again as it stands is drawn from its cell, over the
    // pixels put back.
    TPgWriteChar(char(177), 0, 9, 30, 0x68);
    EXPECT_TRUE(CellDrawn(9, 30, 177, 0x68));
}

// At 8 by 14 pixels a cell, the box covers x 184-455 and y 98-167, and the drawn shapes cross its
// edges. The names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Pixels, MessageBoxOver,
                         ::testing::Values(UnderTheBox{"TheCellsAlone", [] {}},
                                           UnderTheBox{"ThePlot",
                                                       [] {
                                                           Bar(10, 20, 230, 240, 2);
                                                           VertLine(220, 30, 200, 10);
                                                           Line(20, 30, 220, 230, 10);
                                                       }},
                                           UnderTheBox{"LinesAcrossIt",
                                                       [] {
                                                           HorizLine(0, 126, 640, 12);
                                                           VertLine(240, 0, 350, 9);
                                                           Line(0, 349, 639, 0, 14);
                                                       }},
                                           UnderTheBox{"ABarCombinedByXor",
                                                       [] {
                                                           screen.PutMode = XorPut;
                                                           Bar(150, 90, 500, 120, 15);
                                                           // PutMode is shared by the drawing routines, so it
                                                           // goes back to plain writing before the box opens.
                                                           screen.PutMode = MovePut;
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Border and padding take 4 of the 80 columns, so 76 of the 90 characters remain. The box then
// spans the full width and the prompt starts at column 65.
TEST_F(FrameWindowTest, MessageTooLongForTheScreenIsCut) {
    RecordingFeeder feeder;
    feeder.Key(pc::keys::Enter);
    const std::string m(90, 'm');
    ErrMess(m);
    const Snapshot& s = feeder.snaps.at(0);
    EXPECT_EQ(s.Row(9), "# " + std::string(76, 'm') + " #");
    EXPECT_EQ(s.Row(11).substr(65), "Press any key.#");
    EXPECT_TRUE(PageIs(0, before));
}

// Writes what the out-of-memory box showed to standard error.
RecordingFeeder* oomFeeder = nullptr;
// The exit handler takes no arguments, so the feeder and the handler to put back reach it through
// globals.
pc::ExitHandler oomNext = nullptr;
void PrintOutOfMemoryBox() {
    pc::ExitProc = oomNext;
    for (const Snapshot& s : oomFeeder->snaps)
        std::fprintf(stderr, "mode=%d blink=%d row9=[%s] row10=[%s] attr10=%02X row11=[%s]\n", s.mode, s.blink,
                     s.Row(9).c_str(), s.Row(10).c_str(), s.Attr(10, 33), s.Row(11).c_str());
}

// The block runs in a child process, so its exit, handler and heap budget do not reach later
// tests. The budget equals what is in use, so the next allocation fails. The pattern is anchored
// at both ends: a second key read, or the word "returned", would break the match.
TEST_F(FrameWindowTest, MessageBoxWithoutMemoryEndsTheProgramInTextMode) {
    const std::string row9 = BoxMessageRow("boom");
    // The 19 characters start at column 33 and run to column 51, over the right border at column
    // 48, so no '#' closes this row: 31 + 2 + 19 + 28 = 80.
    const std::string row10 = std::string(31, ' ') + "# " + " + OUT OF MEMORY ! " + std::string(28, ' ');
    EXPECT_EXIT(
        {
            RecordingFeeder feeder;
            feeder.Key(pc::keys::Enter);
            oomFeeder = &feeder;
            oomNext = pc::ExitProc;
            pc::ExitProc = &PrintOutOfMemoryBox;
            pc::heap::SetBudget(pc::heap::Used());
            ErrMess("boom");
            std::fprintf(stderr, "returned\n");
        },
        ::testing::ExitedWithCode(0),
        "^mode=3 blink=1 row9=\\[" + Literal(row9) + "\\] row10=\\[" + Literal(row10) + "\\] attr10=CE row11=\\[" +
            Literal(BoxBottomRow("boom")) + "\\]\n$");
}

}  // namespace
}  // namespace screentest
