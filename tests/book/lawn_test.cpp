// The training screen from headless snapshots: the lawn, its frame and
// diagonal, the cursors, the marks, the estimate columns, the totals and
// the help screen.
#include <gtest/gtest.h>

#include <fstream>

#include "book/vesk.h"
#include "net/net.h"
#include "pc/adapter.h"
#include "pc/heap.h"
#include "pc/snapshot.h"
#include "problem/ptn.h"
#include "problem/walk.h"
#include "screen/tograph.h"
#include "tests/problem/probl_fixture.h"
#include "tests/support/key_feeder.h"

namespace {

using namespace probltest;
using net::RealType;
using testsupport::ShownAttr;
namespace keys = pc::keys;

constexpr uint8_t Lawn = 2, Frame = 10, RedC = 12, BlueC = 9, EstFrame = 7;

uint8_t Px(int x, int y) { return pc::adapter().Pixels()[y * pc::ScreenWidth + x]; }

// How many pixels of colour c lie in the rectangle x0 <= x < x1, y0 <= y < y1,
// and their bounding box.
struct Found {
    int count = 0, x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
};
Found Find(uint8_t c, int x0 = 0, int y0 = 0, int x1 = pc::ScreenWidth, int y1 = pc::ScreenHeight) {
    Found f;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Px(x, y) == c) {
                ++f.count;
                f.x0 = std::min(f.x0, x);
                f.y0 = std::min(f.y0, y);
                f.x1 = std::max(f.x1, x);
                f.y1 = std::max(f.y1, y);
            }
    return f;
}

class LawnTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::heap::SetBudget(pc::heap::Unlimited);
        // As at start-up: the help screen is composed in text mode.
        StartScreen();
        vesk::Init(book);
        tograph::TSetGraphMode(tograph::GraphMode);
    }
    void Book(const std::string& entries, const std::string& text) {
        u.SetPtn(dir, "A\nB\n\n" + entries);
        ASSERT_NE(u.ptn, nullptr);
        u.GetBook(dir.Write("b.pbl", text));
        ASSERT_NE(book.CurrPage, nullptr);
    }
    std::vector<vesk::TExample*> Examples() const {
        std::vector<vesk::TExample*> v;
        for (vesk::TExample* e = book.FirstPage->FirstEx; e; e = e->Next) v.push_back(e);
        return v;
    }
    TempDir dir;
    TimedKeys k;
    Units u;
    vesk::Book& book = u.book;
    // The statistics the screen shows.
    vesk::Tally tally;
};

TEST_F(LawnTest, LawnFrameDiagonalCursorsAndHint) {
    vesk::LawnDraw(book);
    auto rows = ShownRows();
    EXPECT_EQ(rows[24].substr(27, 23), "     F1 - for HELP     ");
    EXPECT_EQ(ShownAttr(24, 30), 3);
    EXPECT_EQ(rows[0], std::string(80, char(177)));
    EXPECT_EQ(ShownAttr(12, 40), 104);
    EXPECT_EQ(rows[24].substr(0, 27), std::string(27, char(177)));

    // The lawn bar covers (10, 20) .. (229, 239); the shaded cells lie around it.
    EXPECT_EQ(Px(10, 20), Lawn);
    EXPECT_EQ(Px(229, 239), Lawn);
    EXPECT_EQ(Px(100, 100 + 100), Lawn);
    EXPECT_NE(Px(9, 100), Lawn);
    EXPECT_NE(Px(230, 100), Lawn);
    EXPECT_NE(Px(100, 240), Lawn);
    // The frame: two vertical and two horizontal lines of 200 pixels, and
    // the diagonal; the cursors lie on top of the corners they sit at.
    const auto frame = [](int x, int y) {
        const bool underCursor = (x >= 17 && x <= 22 && y >= 227 && y <= 232) ||
                                 (x >= 217 && x <= 222 && y >= 27 && y <= 32);
        return underCursor || Px(x, y) == Frame;
    };
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(frame(20, 30 + i)) << i;
        EXPECT_TRUE(frame(220, 30 + i)) << i;
        EXPECT_TRUE(frame(20 + i, 30)) << i;
        EXPECT_TRUE(frame(20 + i, 230)) << i;
        EXPECT_TRUE(frame(20 + i, 30 + i)) << i;  // the diagonal x = y
    }
    EXPECT_EQ(Px(21, 100), Lawn);
    EXPECT_EQ(Px(219, 100), Lawn);
    // Red's cursor around (20, 230), Blue's around (220, 30): 6 x 6 pixels.
    const Found red = Find(RedC), blue = Find(BlueC);
    EXPECT_EQ(red.count, 36);
    EXPECT_EQ(red.x0, 17);
    EXPECT_EQ(red.y0, 227);
    EXPECT_EQ(red.x1, 22);
    EXPECT_EQ(red.y1, 232);
    EXPECT_EQ(blue.count, 36);
    EXPECT_EQ(blue.x0, 217);
    EXPECT_EQ(blue.y0, 27);

    // A PNG through the machine's snapshot.
    std::string err;
    const std::string png = dir.Path("lawn.png");
    ASSERT_TRUE(pc::WriteSnapshot(png, err)) << err;
    std::ifstream f(png, std::ios::binary);
    char sig[8] = {};
    f.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

TEST_F(LawnTest, CursorsStopAtTheBorders) {
    vesk::LawnDraw(book);
    for (int i = 0; i < 60; ++i) k.Key(keys::Right);
    for (int i = 0; i < 60; ++i) k.Key(keys::Up);
    k.Key(keys::WordOfChar('x')).Key(keys::F(1)).Key(keys::Tab);
    for (int i = 0; i < 60; ++i) k.Key(keys::Down);
    for (int i = 0; i < 60; ++i) k.Key(keys::Left);
    k.Key(keys::Enter);
    vesk::MoveCursor(book, tally);
    EXPECT_EQ(k.Pending(), 0u);
    EXPECT_EQ(book.Cx[0], 210);
    EXPECT_EQ(book.Cy[0], 10);
    EXPECT_EQ(book.Cx[1], 10);
    EXPECT_EQ(book.Cy[1], 210);
    // Drawn once each, at most 3 pixels outside the frame (20 .. 220, 30 .. 230).
    const Found red = Find(RedC), blue = Find(BlueC);
    EXPECT_EQ(red.count, 36);
    EXPECT_EQ(blue.count, 36);
    for (const Found& f : {red, blue}) {
        EXPECT_GE(f.x0, 17);
        EXPECT_LE(f.x1, 223);
        EXPECT_GE(f.y0, 27);
        EXPECT_LE(f.y1, 233);
    }
    EXPECT_EQ(red.x0, 217);
    EXPECT_EQ(red.y0, 27);
    EXPECT_EQ(blue.x0, 17);
    EXPECT_EQ(blue.y1, 232);
    // The screen was drawn again afterwards.
    EXPECT_EQ(ShownRows()[0].substr(70, 9), " Page  0 ");
}

TEST_F(LawnTest, ShiftCursorMovesAndErases) {
    vesk::LawnDraw(book);
    vesk::ShiftCursor(book, 50, -20, false);
    EXPECT_EQ(book.Cx[0], 60);
    EXPECT_EQ(book.Cy[0], 190);
    const Found red = Find(RedC);
    EXPECT_EQ(red.count, 36);
    EXPECT_EQ(red.x0, 67);
    EXPECT_EQ(red.y0, 207);
    EXPECT_EQ(Px(18, 228), Lawn);  // the old place is lawn again
}

TEST_F(LawnTest, CrossesAndTheMarkOfAPresentation) {
    Book(" 1 a\n", "1 1\n1\nR\n2\nL\n");
    vesk::LawnDraw(book);
    vesk::DrawCross(120, 130, vesk::ExColor[1]);
    Found c = Find(BlueC, 100, 110, 140, 150);
    EXPECT_EQ(c.count, 21);
    EXPECT_EQ(c.x0, 115);
    EXPECT_EQ(c.x1, 125);
    EXPECT_EQ(c.y0, 125);
    EXPECT_EQ(c.y1, 135);

    // A presentation of the Blue example: the old mark erased, the new one at
    // (round(100 X) + 120, round(100 Y) + 130), halves away from zero.
    const auto ex = Examples();
    tally.ErrCount = 0;
    tally.HTotal[1] = 1;
    vesk::DisplayExample(book, tally, *ex[1], 1234567, RealType(-0.125), RealType(0.375), RealType(0.5));
    EXPECT_EQ(ex[1]->Xp, 107);
    EXPECT_EQ(ex[1]->Yp, 168);
    EXPECT_EQ(ex[1]->H, RealType(0.5));
    EXPECT_EQ(tally.HTotal[1], RealType(1.5));
    EXPECT_EQ(tally.ErrCount, 1);  // Blue below the diagonal: X < Y
    EXPECT_EQ(Find(BlueC, 100, 110, 140, 150).count, 0);
    c = Find(BlueC, 95, 155, 120, 180);
    EXPECT_EQ(c.count, 21);
    EXPECT_EQ(c.x0, 102);
    EXPECT_EQ(c.y0, 163);
    const auto rows = ShownRows();
    EXPECT_EQ(rows[24].substr(59, 19), " Count =   1234567 ");
    EXPECT_EQ(ShownAttr(24, 60), 3);
    EXPECT_EQ(ShownAttr(24, 70), 11);

    vesk::DisplayExample(book, tally, *ex[1], 1234567, RealType(0.125), RealType(-0.125), RealType(0.25));
    EXPECT_EQ(ex[1]->Xp, 133);
    EXPECT_EQ(ex[1]->Yp, 117);
    EXPECT_EQ(ex[1]->H, RealType(0.75));
}

TEST_F(LawnTest, OutputOnTheDiagonal) {
    Book(" 1 a\n", "1 1\n1\nR\n2\nL\n");
    const auto ex = Examples();
    struct Case {
        int example;
        double x, y;
        int wrong;
    } cases[] = {
        {0, 0.25, 0.25, 1}, {1, 0.25, 0.25, 0},  // X = Y: wrong for Red, right for Blue
        {0, 0.5, 0.25, 1},  {0, 0.25, 0.5, 0},  {1, 0.5, 0.25, 0}, {1, 0.25, 0.5, 1},
    };
    for (const Case& c : cases) {
        tally.ErrCount = 0;
        vesk::DisplayExample(book, tally, *ex[size_t(c.example)], 0, RealType(c.x), RealType(c.y), RealType(0));
        EXPECT_EQ(tally.ErrCount, c.wrong) << c.example << " " << c.x << " " << c.y;
    }
}

TEST_F(LawnTest, EstimateColumnsInPageMode) {
    Book(" 1 a\n", "2 3\n1\nL\n2\nR\n3\nL\n4\nR\n5\nL\n\n1 1\n6\nR\n7\nL\n");
    const auto ex = Examples();
    ex[0]->H = 0.5;
    ex[1]->H = 12345.678;  // does not fit 11 characters
    ex[2]->H = 1.0 / 3;
    ex[3]->H = 2;
    ex[3]->Weight = '7';
    book.PageOn = true;
    tally.ExCount[0] = 2;
    tally.ExCount[1] = 3;
    tally.HTotal[0] = 3;
    tally.HTotal[1] = 1.5;
    tally.ErrCount = 4;
    vesk::EstDraw(book, tally);
    const auto rows = ShownRows();
    // Red: the k-th on row k + 1, columns 43 .. 55; Blue 57 .. 69.
    EXPECT_EQ(rows[2].substr(43, 13), "112345.67800 ");
    EXPECT_EQ(rows[3].substr(43, 13), "7  2.0000000 ");
    EXPECT_EQ(rows[2].substr(57, 13), "1  0.5000000 ");
    EXPECT_EQ(rows[3].substr(57, 13), "1  0.3333333 ");
    EXPECT_EQ(rows[4].substr(57, 13), "1  0.0000000 ");
    EXPECT_EQ(ShownAttr(2, 44), 12);
    EXPECT_EQ(ShownAttr(2, 60), 9);
    // The cut estimate leaves the next cell alone; unused rows stay shaded.
    EXPECT_EQ(rows[2][56], char(177));
    EXPECT_EQ(rows[4].substr(40, 32), std::string(3, char(177)) + std::string(13, char(177)) + char(177) +
                                          "1  0.0000000 " + std::string(2, char(177)));
    EXPECT_EQ(rows[5].substr(40, 32), std::string(32, char(177)));
    EXPECT_EQ(ShownAttr(5, 50), 134);
    // The frame of the first Red estimate.
    for (int i = 0; i < 105; ++i) {
        EXPECT_EQ(Px(342 + i, 28), EstFrame) << i;
        EXPECT_EQ(Px(342 + i, 42), EstFrame) << i;
    }
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(Px(342, 28 + i), EstFrame);
        EXPECT_EQ(Px(354, 28 + i), EstFrame);
        EXPECT_EQ(Px(447, 28 + i), EstFrame);
        EXPECT_EQ(Px(454, 56 + i), EstFrame);  // the third Blue's
    }
    // The totals and the page number.
    EXPECT_EQ(rows[0].substr(70, 9), " Page  1 ");
    EXPECT_EQ(rows[23].substr(13, 60), " Errors:  4    Average:  0.9000000 :  1.5000000 ;  0.5000000");
    EXPECT_EQ(ShownAttr(23, 23), 14);
    EXPECT_EQ(ShownAttr(23, 40), 11);
    EXPECT_EQ(ShownAttr(23, 55), 12);
    EXPECT_EQ(ShownAttr(23, 65), 3);
    EXPECT_EQ(ShownAttr(23, 30), 3);
    // The crosses of the page only (the last drawn on the page is Blue).
    EXPECT_EQ(Find(BlueC, 100, 110, 140, 150).count, 21);
    ex[5]->Xp = 60;
    ex[5]->Yp = 70;
    vesk::DrawLawnMarks(book);
    EXPECT_EQ(Find(RedC, 50, 60, 75, 85).count, 0);
}

TEST_F(LawnTest, WholeBookModeDrawsNoEstimates) {
    Book(" 1 a\n", "1 1\n1\nR\n2\nL\n\n1 1\n6\nR\n7\nL\n");
    vesk::LawnDraw(book);
    const auto before = ShownRows();
    const auto ex = Examples();
    ex[3]->Xp = 60;  // a Blue mark of the second page
    ex[3]->Yp = 70;
    vesk::ShowEst(book, 1, ex[0], 12);
    vesk::EstDraw(book, tally);
    EXPECT_EQ(ShownRows(), before);
    vesk::ShowHTotal(book, tally);
    EXPECT_EQ(Find(BlueC, 50, 60, 75, 85).count, 21);  // every example's mark
}

TEST_F(LawnTest, AverageOverNoExamplesIsBlank) {
    vesk::ShowHTotal(book, tally);
    const std::string blank11(11, ' '), blank10(10, ' ');
    EXPECT_EQ(ShownRows()[23].substr(13, 65),
              " Errors:  0    Average:" + blank11 + " : " + blank10 + " ; " + blank10 + std::string(5, ' '));
    tally.ExCount[1] = 2;
    tally.HTotal[1] = 1;
    vesk::ShowHTotal(book, tally);
    EXPECT_EQ(ShownRows()[23].substr(36, 37), "  0.5000000 :            ;  0.5000000");
}

TEST_F(LawnTest, PageNumber) {
    book.PageNum = 12;
    vesk::WritePage(book);
    EXPECT_EQ(ShownRows()[0].substr(70, 9), " Page 12 ");
    EXPECT_EQ(ShownAttr(0, 72), 3);
}

TEST_F(LawnTest, HelpScreenIsComposedOnPageOne) {
    ASSERT_NE(book.HelpScreen, nullptr);
    const auto* cells = static_cast<const uint8_t*>(book.HelpScreen);
    const auto text = [cells](int row, int col, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(char(cells[(row * 80 + col + i) * 2]));
        return s;
    };
    const auto attr = [cells](int row, int col) { return cells[(row * 80 + col) * 2 + 1]; };
    EXPECT_EQ(text(0, 0, 80), std::string(80, ' '));
    EXPECT_EQ(attr(0, 5), 102);
    EXPECT_EQ(attr(20, 5), 102);
    EXPECT_EQ(text(1, 0, 1), "\xDA");
    EXPECT_EQ(text(18, 79, 1), "\xD9");
    EXPECT_NE(text(1, 0, 80).find(" Help "), std::string::npos);
    EXPECT_EQ(attr(1, 0), 127);
    EXPECT_EQ(attr(10, 40), 119);
    EXPECT_EQ(text(4, 3, 22), " F1             - Help");
    EXPECT_EQ(text(11, 3, 43), " F8             - Full ProblemBook teaching");
    EXPECT_EQ(text(16, 3, 22), " Esc            - Quit");
    EXPECT_EQ(text(17, 3, 22), std::string(22, ' '));
    EXPECT_EQ(attr(16, 5), 126);
    EXPECT_EQ(text(24, 23, 31), " Press any Key to leave Helper ");
    EXPECT_EQ(attr(24, 30), 126);
    EXPECT_EQ(tograph::screen.CurrPg, 0);
}

TEST_F(LawnTest, ShowHelpRoundTrip) {
    Book(" 1 a\n", "1 1\n1\nR\n2\nL\n");
    book.PageOn = true;
    book.PageNum = 1;
    k.Key(keys::F(1), 3);
    vesk::ShowHelp(book, tally);
    // The help was shown in text mode while the program waited.
    ASSERT_EQ(k.screens.size(), 1u);
    EXPECT_EQ(k.modes[0], 3);
    EXPECT_EQ(k.screens[0][4].substr(3, 22), " F1             - Help");
    EXPECT_EQ(k.screens[0][24].substr(23, 31), " Press any Key to leave Helper ");
    // The key is left for the dispatcher; the training screen is back.
    EXPECT_EQ(k.Pending(), 1u);
    EXPECT_EQ(pc::adapter().Mode(), 16);
    const auto rows = ShownRows();
    EXPECT_EQ(rows[24].substr(27, 23), "     F1 - for HELP     ");
    EXPECT_EQ(rows[0].substr(70, 9), " Page  1 ");
    EXPECT_EQ(rows[2].substr(43, 13), "1  0.0000000 ");
    EXPECT_EQ(Px(60, 70), Frame);
    EXPECT_EQ(Find(RedC, 0, 200, 40, 240).count, 36);
}

}  // namespace
