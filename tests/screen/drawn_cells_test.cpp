// A text write draws only the cells it changes or that do not stand on the
// screen as their cells say: writing the same text again draws nothing, and
// never changes the picture that drawing every cell would give, whatever
// was drawn over the cells in between (lines, bars, the cursor's bar, a
// clear with a blank whose glyph has bits, pixels written past the screen
// layer, other pages and modes).
#include <random>

#include "pc/timer.h"
#include "screen/internal.h"
#include "tests/screen/screen_fixture.h"

namespace screentest {
namespace {

using namespace tograph;

class DrawnCellsTest : public ScreenTest {
protected:
    void TearDown() override {
        internal::drawn.keep = true;
        ScreenTest::TearDown();
    }
    static std::vector<uint8_t> Frame() {
        const uint8_t* p = pc::adapter().Pixels();
        return {p, p + pc::ScreenWidth * pc::ScreenHeight};
    }
};

TEST_F(DrawnCellsTest, TheSameTextAgainDrawsNothingAndAChangeOnlyItsCells) {
    Graphics();
    TWriteString("Count =  1234", 24, 59, 0x1E);
    const uint64_t writes = pc::adapter().PixelWrites();
    TWriteString("Count =  1234", 24, 59, 0x1E);
    EXPECT_EQ(pc::adapter().PixelWrites(), writes);
    TWriteString("Count =  1235", 24, 59, 0x1E);
    EXPECT_EQ(pc::adapter().PixelWrites(), writes + 14) << "one cell of 14 lines";
    EXPECT_TRUE(CellDrawn(24, 71, '5', 0x1E));
    // Another attribute is another picture.
    TWriteString("Count =  1235", 24, 59, 0x1F);
    EXPECT_GT(pc::adapter().PixelWrites(), writes + 14);
    for (int col = 59; col < 72; ++col) EXPECT_TRUE(CellDrawn(24, col, uint8_t("Count =  1235"[col - 59]), 0x1F));
}

TEST_F(DrawnCellsTest, CellsDrawnOverAreDrawnAgain) {
    Graphics();
    struct Over {
        const char* name;
        void (*draw)();
    };
    const Over overs[] = {
        {"line", [] { HorizLine(0, 3 * 14 + 5, 640, 4); }},
        {"vertical line", [] { VertLine(13 * 8 + 3, 0, 350, 4); }},
        {"diagonal", [] { Line(90, 30, 150, 60, 4); }},
        {"bar", [] { Bar(100, 40, 110, 50, 2); }},
        {"pixels past the screen layer", [] { pc::adapter().FillSpan(3 * 14 + 2, 100, 120, 6); }},
        {"cursor bar",
         [] {
             TSetCrsPos(3, 13);
             TSetCrsStartEnd(0, 7);
             pc::RunTicks(3);
         }},
    };
    for (const Over& over : overs) {
        SCOPED_TRACE(over.name);
        TWriteString("some text", 3, 10, 0x2E);
        over.draw();
        TWriteString("some text", 3, 10, 0x2E);
        for (int col = 10; col < 19; ++col) EXPECT_TRUE(CellDrawn(3, col, uint8_t("some text"[col - 10]), 0x2E));
        TSetCrsStartEnd(0x20, 0);
    }
}

// A run of any length takes only its own cells as drawn, and a line of any
// length gives up all the cells it touches: the row written again as it
// stands draws exactly what it should.
TEST_F(DrawnCellsTest, RunsAndLinesOfEveryLengthMarkTheirOwnCells) {
    Graphics();
    const std::string row(40, 'x');
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        TWriteString(row, 3, 10, 0x2E);
        Bar(0, 3 * 14, 640, 4 * 14, 5);  // every cell of the row drawn over
        TWriteString(std::string(size_t(n), 'y'), 3, 20, 0x2E);
        TWriteString(row.substr(0, 10) + std::string(size_t(n), 'y') + row.substr(size_t(10 + n)), 3, 10, 0x2E);
        for (int col = 10; col < 50; ++col)
            ASSERT_TRUE(CellDrawn(3, col, col >= 20 && col < 20 + n ? 'y' : 'x', 0x2E)) << "column " << col;
    }
    for (int x0 : {80, 83, 87}) {
        for (int len = 1; len <= 72; ++len) {
            SCOPED_TRACE(testing::Message() << "from " << x0 << ", " << len << " pixels");
            TWriteString(row, 5, 5, 0x2E);
            TWriteString(row, 6, 5, 0x2E);
            HorizLine(uint16_t(x0), 5 * 14 + 3, uint16_t(len), 4);
            // Down from somewhere in row 5 to its last line or one or two
            // lines into row 6.
            VertLine(uint16_t(x0 + len), uint16_t(5 * 14 + len % 14), uint16_t(14 - len % 14 + len % 3), 4);
            TWriteString(row, 5, 5, 0x2E);
            TWriteString(row, 6, 5, 0x2E);
            for (int col = 5; col < 45; ++col) {
                ASSERT_TRUE(CellDrawn(5, col, 'x', 0x2E)) << "column " << col;
                ASSERT_TRUE(CellDrawn(6, col, 'x', 0x2E)) << "column " << col;
            }
        }
    }
}

// A long write over rows draws each run of changed cells of a row in one
// go (the adapter counts a write per line of a run), wherever the runs
// begin and end.
TEST_F(DrawnCellsTest, ALongWriteDrawsEachRunOfChangedCellsOfARowOnce) {
    Graphics();
    std::mt19937 rng(7);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    constexpr int Length = 300;
    for (const int col : {0, 37}) {
        SCOPED_TRACE(col);
        std::string text(Length, 'a');
        TWriteString(text, 2, uint8_t(col), 0x1E);
        for (int step = 0; step < 200; ++step) {
            std::string next = text;
            for (int k = pick(6); k > 0; --k) {
                const int at = pick(Length), len = 1 + pick(70);
                for (int j = at; j < std::min(at + len, Length); ++j) next[size_t(j)] = char('a' + pick(3));
            }
            int runs = 0;
            for (int i = 0; i < Length; ++i)
                if (next[size_t(i)] != text[size_t(i)] &&
                    (i == 0 || next[size_t(i - 1)] == text[size_t(i - 1)] || (col + i) % 80 == 0))
                    ++runs;
            const uint64_t writes = pc::adapter().PixelWrites();
            TWriteString(next, 2, uint8_t(col), 0x1E);
            ASSERT_EQ(pc::adapter().PixelWrites() - writes, uint64_t(14 * runs)) << "step " << step;
            for (int i = 0; i < Length; ++i)
                ASSERT_TRUE(CellDrawn(2 + (col + i) / 80, (col + i) % 80, uint8_t(next[size_t(i)]), 0x1E))
                    << "step " << step << ", cell " << i;
            text = next;
        }
    }
}

TEST_F(DrawnCellsTest, ABlankClearedToItsBackgroundIsDrawnWithItsGlyph) {
    Graphics();
    // The test font's blank has bits: a clear shows the background alone,
    // a run the glyph.
    TPgClearWindow(uint8_t(screen.CurrPg), 5, 0, 6, 80, 0x30, ' ');
    ASSERT_TRUE(CellBackground(5, 4, 0x30));
    TWriteString("    ", 5, 2, 0x30);
    for (int col = 2; col < 6; ++col) EXPECT_TRUE(CellDrawn(5, col, ' ', 0x30));
}

TEST_F(DrawnCellsTest, PagesAndModesInBetween) {
    Graphics();
    TPgWriteString("page one", 1, 2, 0, 0x1F);
    TWriteString("page zero", 2, 0, 0x1E);
    TSetPage(1);
    TWriteString("page one", 2, 0, 0x1F);  // the same cells, another page
    TSetPage(0);
    TWriteString("page zero", 2, 0, 0x1E);
    EXPECT_TRUE(ScreenShowsPage(0));
    // The mode set clears the frame, and the cells start blank again.
    TSetCRTMode(CrtMode);
    Graphics();
    TWriteString("page zero", 2, 0, 0x1E);
    for (int col = 0; col < 9; ++col) EXPECT_TRUE(CellDrawn(2, col, uint8_t("page zero"[col]), 0x1E));
}

// Random drawing, once as it is and once drawing every cell of every text
// write: the same picture after every step.
TEST_F(DrawnCellsTest, RandomDrawingGivesThePictureOfFullDrawing) {
    const auto run = [this](bool keep) {
        internal::drawn.keep = keep;
        Graphics();
        std::mt19937 rng(3);
        const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        std::vector<std::vector<uint8_t>> frames;
        const char* texts[] = {" Count = ", "   12", "   13", ":", "Wait a bit", "     ", "\xB1\xB1\xB1"};
        for (int step = 0; step < 400; ++step) {
            const uint8_t row = uint8_t(pick(25)), col = uint8_t(pick(70)), attr = uint8_t(pick(2) ? 0x1E : 0x34);
            switch (pick(10)) {
            case 0: HorizLine(uint16_t(pick(640)), uint16_t(pick(350)), uint16_t(pick(100)), uint16_t(pick(16))); break;
            case 1: VertLine(uint16_t(pick(640)), uint16_t(pick(350)), uint16_t(pick(60)), uint16_t(pick(16))); break;
            case 2: Bar(uint16_t(pick(600)), uint16_t(pick(300)), uint16_t(pick(640)), uint16_t(pick(350)), 5); break;
            case 3:
                TPgClearWindow(uint8_t(screen.CurrPg), row, col, uint8_t(row + 2), uint8_t(col + 9), attr, ' ');
                break;
            case 4: TChangeAttr(5, row, col, attr); break;
            case 5: TSetPage(uint8_t(pick(2))); break;
            case 6:
                Line(uint16_t(pick(640)), uint16_t(pick(350)), uint16_t(pick(640)), uint16_t(pick(350)),
                     uint16_t(pick(16)));
                break;
            default: TWriteString(texts[pick(7)], row % 3 ? 24 : row, col, attr); break;
            }
            frames.push_back(Frame());
        }
        return frames;
    };
    const auto full = run(false);
    const auto kept = run(true);
    ASSERT_EQ(kept.size(), full.size());
    for (size_t k = 0; k < full.size(); ++k) ASSERT_TRUE(kept[k] == full[k]) << "step " << k;
}

}  // namespace
}  // namespace screentest
