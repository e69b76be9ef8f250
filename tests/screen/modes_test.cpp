// Modes, the font file, start-up and the termination handler.
#include <filesystem>
#include <fstream>

#include "pc/heap.h"
#include "pc/program.h"
#include "pc/timer.h"
#include "tests/screen/screen_fixture.h"

namespace screentest {
namespace {

using namespace tograph;

using ModesTest = ScreenTest;
using ModesDeathTest = ScreenTest;

TEST_F(ModesTest, StartUpIsTextModeWithPagesOfTheAdapter) {
    EXPECT_EQ(screen.CurrVM, CrtMode);
    EXPECT_EQ(pc::adapter().Mode(), 3);
    EXPECT_EQ(screen.CurrPg, 0);
    // The cells take 80 * 25 * 2 = 4000 bytes, so 96 bytes lie between the last cell of a page and
    // the start of the next.
    EXPECT_EQ(screen.PageBytes, 4096);
    for (unsigned p = 0; p < 8; ++p) EXPECT_EQ(screen.PageOffset[p], p * 4096);
    EXPECT_EQ(screen.CellBase, pc::adapter().TextMemory());
    EXPECT_EQ(pc::adapter().ActivePage(), 0);
}

TEST_F(ModesTest, FontOfExactSizeLoads) {
    struct Case {
        unsigned h;
    } cases[] = {{14}, {8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        WriteFont(fontPath, c.h);
        // Two bytes of height come before one byte per character and pixel line, which makes 2050
        // bytes for height 8 and 3586 for height 14.
        ASSERT_EQ(std::filesystem::file_size(fontPath), 2 + 256 * c.h);
        TSetGraphMode(GraphMode);
        ASSERT_EQ(screen.CurrVM, GraphMode);
        EXPECT_EQ(screen.BytePerChar, c.h);
        ASSERT_NE(screen.FontBits, nullptr);
        for (unsigned y = 0; y < c.h; ++y)
            for (unsigned ch = 0; ch < 256; ++ch) ASSERT_EQ(screen.FontBits[y * 256 + ch], Glyph(ch, y));
        // A cell of row 1 covers pixel lines h .. 2h-1.
        TWriteString("Q", 1, 2, 0x1E);
        EXPECT_TRUE(CellDrawn(1, 2, 'Q', 0x1E, int(c.h)));
        // This pixel is the first one below the cell. It stays black if the glyph is drawn with
        // exactly h lines.
        EXPECT_EQ(Px(16, int(2 * c.h)), 0);
        TSetCRTMode(CrtMode);
        // Leaving graphics mode keeps the font, so it has to be dropped here or the next round
        // would not read its own file.
        TDoneFont();
        screen.BytePerChar = 14;
    }
}

TEST_F(ModesTest, FontIsReadFromTheProgramsDirectory) {
    // The program's directory is the path up to its last "/"; a path
    // without one means the current directory.
    std::filesystem::create_directories(dir + "/bin");
    std::filesystem::create_directories(dir + "/cwd");
    // The two heights tell the files apart: 8 can come only from bin and 10 only from cwd.
    WriteFont(dir + "/bin/ega.fnt", 8);
    WriteFont(dir + "/cwd/ega.fnt", 10);
    const auto cwd = std::filesystem::current_path();
    struct Case {
        std::string program;
        unsigned height;
    } cases[] = {{dir + "/bin/teacher", 8}, {"teacher", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // Both cases run inside cwd. In the first one a load that ignored the program's path would
        // find the font there and report height 10 instead of 8.
        std::filesystem::current_path(dir + "/cwd");
        pc::SetProgramPath(c.program);
        TSetGraphMode(GraphMode);
        // The old directory is restored before the checks, so the process is no longer inside the
        // tree that TearDown removes.
        std::filesystem::current_path(cwd);
        EXPECT_EQ(screen.BytePerChar, c.height);
        TSetCRTMode(CrtMode);
        TDoneFont();
    }
    screen.BytePerChar = 14;
}

TEST_F(ModesTest, WriteProtectedFontLoads) {
    // With only the owner's read bit left, an ordinary user's attempt to open the file for writing
    // as well would be refused.
    std::filesystem::permissions(fontPath, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
    TSetGraphMode(GraphMode);
    EXPECT_EQ(screen.CurrVM, GraphMode);
}

TEST_F(ModesTest, GraphModeWithAnotherValueChangesNothing) {
    TWriteString("kept", 3, 4, 0x1F);
    // The value 3 is the number the adapter itself reports in text mode, and even that must not be
    // taken as a request to change anything.
    for (uint8_t m : {uint8_t(3), uint8_t(0), uint8_t(18), uint8_t(255)}) {
        TSetGraphMode(m);
        EXPECT_EQ(screen.CurrVM, CrtMode);
        EXPECT_EQ(pc::adapter().Mode(), 3);
        EXPECT_EQ(screen.FontBits, nullptr) << "the font is read only on entry to graphics mode";
        EXPECT_EQ(screen.ShadowCells, nullptr);
        EXPECT_EQ(PageText(0, 3, 4, 4), "kept");
    }
}

TEST_F(ModesTest, EnteringGraphicsGivesBlankPagesHiddenCursorsAndAHookedTick) {
    // Kept so that the end of the test can check that leaving graphics mode puts back the handler
    // found on entry.
    const pc::TickHandler before = pc::GetTickVector();
    Graphics();
    ASSERT_NE(screen.ShadowCells, nullptr);
    EXPECT_EQ(screen.CellBase, screen.ShadowCells);
    // Eight pages of shadow cells and a 14-line font make 32768 + 3584 = 36352 bytes, and nothing
    // else may stay allocated.
    EXPECT_EQ(pc::heap::Used() - heapAtStart, 8 * 4096 + 256 * 14);
    EXPECT_EQ(pc::adapter().ShownCells(), screen.ShadowCells);
    EXPECT_EQ(pc::adapter().ShownPage(), 0);
    EXPECT_EQ(LitPixels(), 0) << "the mode set clears the screen";
    EXPECT_EQ(pc::GetTickVector(), &CursorTick);
    TSetCRTMode(CrtMode);
    EXPECT_EQ(pc::GetTickVector(), before);
}

TEST_F(ModesTest, RoundTripResetsCellsAndCursorsWithoutReopeningTheFont) {
    Graphics();
    // Every page gets text and a moved cursor, and page 3 becomes the current one, so that each
    // reset checked below has something to undo.
    for (uint8_t p = 0; p < 8; ++p) {
        TPgWriteString("page text", p, 5, 5, 0x2A);
        TSetPgCrsPos(p, 3, 4);
    }
    TSetPage(3);
    TSetCrsStartEnd(0, 7);
    // This applies to the current page, which is page 3 by now, so the window is read back from
    // page 3 at the end.
    TSetWindow(1, 2, 3, 4);

    TSetCRTMode(CrtMode);
    EXPECT_EQ(screen.CurrVM, CrtMode);
    EXPECT_EQ(screen.CurrPg, 0);
    EXPECT_EQ(screen.ShadowCells, nullptr);
    EXPECT_EQ(screen.CellBase, pc::adapter().TextMemory());
    EXPECT_EQ(pc::adapter().ShownCells(), pc::adapter().TextMemory());
    EXPECT_NE(screen.FontBits, nullptr) << "the font is kept across text mode";

    // The font file is gone: the second entry must not need it.
    std::filesystem::remove(fontPath);
    Graphics();
    EXPECT_EQ(screen.CurrPg, 0);
    for (unsigned p = 0; p < 8; ++p)
        for (int i = 0; i < 2000; ++i) {
            // Each of the 2000 cells is a character byte at the even offset followed by its
            // attribute at the odd one. A blank cell is a space with attribute 7.
            ASSERT_EQ(screen.CellBase[screen.PageOffset[p] + 2 * i], ' ');
            ASSERT_EQ(screen.CellBase[screen.PageOffset[p] + 2 * i + 1], 7);
        }
    for (unsigned p = 0; p < 8; ++p) {
        uint8_t row, col;
        uint16_t shape;
        TGetPgCrsState(uint8_t(p), row, col, shape);
        EXPECT_EQ(shape, HiddenCrs);
        EXPECT_EQ(row, 0);
        EXPECT_EQ(col, 0);
    }
    uint8_t a, b, c, d;
    TPgGetWindow(3, a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({1, 2, 3, 4})) << "windows are kept across modes";
}

TEST_F(ModesTest, GraphModeAgainDoesNotChainTheTickToItself) {
    Graphics();
    TWriteString("old", 0, 0, 0x1F);
    const uint32_t ticks = pc::BiosTickCount();
    Graphics();
    EXPECT_EQ(pc::GetTickVector(), &CursorTick);
    pc::RunTicks(1);  // would never end if CursorTick handed the tick to itself
    // The count rises by exactly one, so the cursor's handler still passes the tick on to the BIOS
    // handler, and does so once.
    EXPECT_EQ(pc::BiosTickCount(), ticks + 1);
    // The second entry starts blank, as the cleared screen shows.
    EXPECT_EQ(PageText(0, 0, 0, 3), "   ");
    EXPECT_EQ(LitPixels(), 0);
    // The same 36352 bytes as after a single entry: the second entry must not leave a first set of
    // shadow cells or a first font behind.
    EXPECT_EQ(pc::heap::Used() - heapAtStart, 8 * 4096 + 256 * 14);
    TSetCRTMode(CrtMode);
    // One return to text mode has to undo both entries. If the second entry had saved CursorTick
    // as the earlier handler, that is what would be found here.
    EXPECT_EQ(pc::GetTickVector(), &pc::BiosTick);
}

TEST_F(ModesTest, PageSwitchInTextModeSelectsTheAdaptersPage) {
    TPgWriteString("on two", 2, 0, 0, 0x17);
    // Page 2 starts at byte 2 * 4096 = 8192 of text memory. The write lands there while page 0
    // stays the one on show.
    EXPECT_EQ(pc::adapter().TextMemory()[2 * 4096], 'o');
    EXPECT_EQ(pc::adapter().ActivePage(), 0);
    TSetPage(2);
    EXPECT_EQ(TGetPage(), 2);
    EXPECT_EQ(pc::adapter().ActivePage(), 2);
    EXPECT_EQ(testsupport::ShownText(0, 0, 6), "on two");
}

// --- fatal failures: text mode, the message box, exit status 0 -------------------

// Expects the run of `what` to end with status 0 after a message box with
// `message` shown in text mode and closed by a key.
#define EXPECT_FATAL(what, message)       \
    EXPECT_EXIT(                          \
        {                                 \
            RecordingFeeder feeder;       \
            feeder.Key(pc::keys::Enter);  \
            PrintSnapshotsAtExit(feeder); \
            what;                         \
        },                                \
        ::testing::ExitedWithCode(0), FatalBoxRegex(message))

TEST_F(ModesDeathTest, BadFontFilesAreFatal) {
    // A complete 14-line file has 3586 bytes, so leaving off 3586, 3585 or 1 gives an empty file,
    // a single byte, or a file that lacks only its last glyph byte. Height 15 would need 25 * 15 =
    // 375 pixel lines where the screen has 350, which 14 lines fill exactly.
    struct Case {
        const char* what;
        int height;      // -1: no file
        size_t shortBy;  // bytes left off the end
    } cases[] = {
        {"no file", -1, 0},
        {"empty file", 14, 2 + 256 * 14},
        {"one byte", 14, 1 + 256 * 14},
        {"one glyph byte short", 14, 1},
        {"height 0", 0, 0},
        {"taller than 25 rows allow", 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp has already written a good font, which must go first or the "no file" case would
        // load it.
        std::filesystem::remove(fontPath);
        if (c.height >= 0) WriteFont(fontPath, unsigned(c.height), c.shortBy);
        // A death test runs its statement in a child process, so the program's end there does not
        // stop this loop, and each case starts from the parent's unchanged state.
        EXPECT_FATAL(TSetGraphMode(GraphMode), "Can't load graphic font");
    }
}

TEST_F(ModesDeathTest, NotEnoughMemoryForFontOrShadowCellsIsFatal) {
    // The first budget is 3583 bytes, one short of the font. The second is 36351, enough for the
    // font but one byte short of font and shadow cells together.
    struct Case {
        const char* what;
        size_t budget;  // above what is in use
    } cases[] = {
        {"font", 256 * 14 - 1},
        {"shadow cells", 256 * 14 + 8 * 4096 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The budget is set inside the statement so that it binds only the child process. The
        // parent's heap keeps its own limit for the next case.
        EXPECT_FATAL(
            {
                pc::heap::SetBudget(pc::heap::Used() + c.budget);
                TSetGraphMode(GraphMode);
            },
            "Not enough memory to set Graph mode.");
    }
}

TEST_F(ModesDeathTest, TextModeWithAnotherValueIsFatal) {
    // Graphics mode is entered first, so the failure has to switch back to text mode before it
    // shows its box. The expected snapshot demands mode 3.
    EXPECT_FATAL(
        {
            Graphics();
            TSetCRTMode(16);
        },
        "Incorrect VideoMode.");
}

// At every end of the program the layer's handler puts the display back
// into text mode, unhooks the tick and gives back what it holds.
void ReportEnd(int status) {
    // The tick field is 1 when the BIOS handler is installed again, and the font field is 1 while
    // a font is still loaded.
    std::fprintf(stderr, "end status=%d mode=%d tick=%d heap=%zu font=%d\n", status, pc::adapter().Mode(),
                 pc::GetTickVector() == &pc::BiosTick ? 1 : 0, pc::heap::Used(), screen.FontBits ? 1 : 0);
}

TEST_F(ModesDeathTest, TerminationHandlerRestoresTextMode) {
    // The hook's line can match only if the layer's clean-up ran before the hook: text mode, the
    // BIOS tick, no font, and the heap back at the level measured in SetUp.
    EXPECT_EXIT(
        {
            Graphics();
            pc::SetEndHook(&ReportEnd);
            pc::Halt(0);
        },
        ::testing::ExitedWithCode(0), "end status=0 mode=3 tick=1 heap=" + std::to_string(heapAtStart) + " font=0");
}

}  // namespace
}  // namespace screentest
