// The cursor tick running on its own thread while the program draws: the
// tick either finds DrawBusy free and blinks, or skips; it never corrupts a
// drawing, never waits, and never touches freed cells.
#include <atomic>
#include <thread>

#include "pc/timer.h"
#include "tests/screen/screen_fixture.h"

namespace screentest {
namespace {

using namespace tograph;

using ConcurrencyTest = ScreenTest;

TEST_F(ConcurrencyTest, TickThreadWhileDrawing) {
    Graphics();
    TSetCrsStartEnd(0, 7);
    std::atomic<bool> stop{false};
    std::atomic<int> ticks{0};
    std::thread tick([&] {
        while (!stop.load()) {
            pc::RunTicks(1);
            ticks.fetch_add(1);
        }
    });
    // Wait until the tick thread runs, so the drawing below overlaps it.
    while (ticks.load() == 0) std::this_thread::yield();

    for (int i = 0; i < 3000; ++i) {
        const uint8_t row = uint8_t(i % 25), col = uint8_t((i * 7) % 70);
        TPgWriteString("tick " + std::to_string(i), uint8_t(screen.CurrPg), row, col, uint8_t(0x10 + i % 0xEF));
        TSetCrsPos(row, col);
        if (i % 7 == 0) TChangeAttr(5, row, col, 0x4E);
        if (i % 11 == 0) TPgClearWindow(uint8_t(screen.CurrPg), 3, 3, 6, 20, 0x2F, '\xB1');
        if (i % 13 == 0) TSetCrsStartEnd(i % 2 ? 6 : 0, 7);
        if (i % 50 == 0) TSetPage(uint8_t((i / 50) % 3));
        if (i % 17 == 0)
            TPgFrameWindow(uint8_t(screen.CurrPg), 10, 10, 15, 40, 0x17, Frame_1_22, " T ", 0x1F, 0x1E, 0x11);
        if (i % 19 == 0) {
            Bar(100, 100, 200, 120, 5);
            Line(0, 0, 300, 200, 3);
        }
        if (i % 500 == 499) {
            TSetCRTMode(CrtMode);
            TWriteString("text mode", 0, 0, 0x1F);
            TSetGraphMode(GraphMode);
            TSetCrsStartEnd(0, 7);
        }
    }
    TPgFrameWindow(uint8_t(screen.CurrPg), 0, 0, 25, 80, 0x17, Frame_1_11, " end ", 0x1F, 0x1E, 0);
    TPgWriteString("final", uint8_t(screen.CurrPg), 12, 37, 0x4F);
    stop.store(true);
    tick.join();

    // With the bar erased, every cell is on the screen as the cells say:
    // the frame's edges and the text were drawn by runs. Erasing the bar
    // redraws its lines with the glyph, which for the test font's blank is
    // not the bare background that clearing with the blank leaves; a bar
    // drawn before the last frame and erased after it leaves those lines of
    // its cell drawn that way (all of them, or only the last few for a short
    // cursor shape).
    while (screen.CursorShown) CursorTick();
    EXPECT_EQ(PageText(screen.CurrPg, 12, 37, 5), "final");
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            const uint8_t ch = CellChar(screen.CurrPg, row, col), attr = CellAttr(screen.CurrPg, row, col);
            if (ch == ' ' && attr == 0x17) {
                ASSERT_TRUE(CellLinesDrawnOrBackground(row, col, ch, attr)) << row << "," << col;
            } else {
                ASSERT_TRUE(CellDrawn(row, col, ch, attr));
            }
        }
}

}  // namespace
}  // namespace screentest
