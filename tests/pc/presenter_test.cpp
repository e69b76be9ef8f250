// The window's presenter shows only whole frames: none taken between the
// steps of one redraw, even when it looks at every release of the drawing
// lock.
#include "pc/presenter.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "pc/adapter.h"

namespace {

// Row 23 of the screen, pixel lines 322 to 335.
constexpr int RowTop = 23 * 14, RowLines = 14;

// A redraw as the totals row gets one: the row is cleared, then written,
// each step under the drawing lock.
void Clear(pc::Adapter& a) {
    std::lock_guard g(a.busy);
    for (int y = RowTop; y < RowTop + RowLines; ++y) a.FillSpan(y, 0, pc::ScreenWidth, 0);
}

void Write(pc::Adapter& a) {
    std::lock_guard g(a.busy);
    for (int y = RowTop; y < RowTop + RowLines; ++y)
        for (int x = 0; x < pc::TextCols; ++x) a.SetBits(y, x, 0x3C, 15);
}

bool RowBlank(const std::vector<uint8_t>& frame) {
    for (int y = RowTop; y < RowTop + RowLines; ++y)
        for (int x = 0; x < pc::ScreenWidth; ++x)
            if (frame[size_t(y * pc::ScreenWidth + x)] != 0) return false;
    return true;
}

class PresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        a.SetMode(16);
        Write(a);
    }
    void TearDown() override { a.SetMode(3); }
    // One look of the window; counts the frames it got and those that show
    // the row blank.
    void Look() {
        if (!p.Next(frame, true, false, false)) return;
        ++frames;
        if (RowBlank(frame)) ++blank;
    }
    pc::Adapter& a = pc::adapter();
    pc::Presenter p;
    std::vector<uint8_t> frame;
    int frames = 0, blank = 0;
};

TEST_F(PresenterTest, NoFrameIsTakenInsideARedraw) {
    for (int i = 0; i < 50; ++i) {
        Clear(a);
        Look();  // the window looks at every release of the lock
        Write(a);
        Look();
        p.AtKeyboard();  // the program tests the keyboard between redraws
        Look();
    }
    EXPECT_EQ(blank, 0) << "frames showing the row cleared but not written";
    EXPECT_GE(frames, 49) << "a frame at every keyboard test the window asked for";
}

TEST_F(PresenterTest, AScreenNobodyDrawsOnIsShownWithoutTheKeyboard) {
    // The program waits for a key in a read that does not return: the
    // picture it drew last is shown once no drawing has been seen for a
    // look of the window.
    Look();
    Clear(a);
    Write(a);
    Look();
    EXPECT_EQ(frames, 0) << "drawn since the last look";
    Look();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(blank, 0);
    Look();
    EXPECT_EQ(frames, 1) << "nothing new to show";
}

}  // namespace
