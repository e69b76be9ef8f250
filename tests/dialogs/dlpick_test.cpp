#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "dialogs/dlpick.h"
#include "pc/heap.h"
#include "pc/program.h"
#include "screen/tograph.h"
#include "tests/dialogs/dialog_fixture.h"

using namespace dlpick;
using namespace dialogtest;

namespace {

std::vector<std::string> items;
std::set<int> altItems;

std::string ItemFunc(uint16_t i) {
    if (altItems.count(i)) options.AltPickAttr = true;
    return items[i - 1u];
}

void MakeItems(int n) {
    items.clear();
    altItems.clear();
    for (int i = 1; i <= n; ++i) {
        char b[32];
        std::snprintf(b, sizeof b, " Item %03d", i);
        items.push_back(b);
    }
}

const PickColorArray colors = {0x70, 0x7F, 0x7E, 0x1E, 0x30, 0x4F};

// The list of the tests: XLow 2 .. XHigh 78 gives 74 interior columns, 14
// per column with 5 columns; rows 2 .. 25 give 21 visible rows.
struct PickRun {
    bool ok;
    uint16_t choice;
};

class PickTest : public DialogTest {
protected:
    PickRun Pick(int n, uint16_t choice, std::initializer_list<uint16_t> ks, uint8_t cols = 5, uint8_t xLow = 2,
                 uint8_t yLow = 2, uint8_t xHigh = 78, uint8_t yHigh = 25) {
        MakeItems(n);
        options.PickMatrix = cols;
        feeder.Keys(ks);
        bool ok = PickWindow(ItemFunc, uint16_t(n), xLow, yLow, xHigh, yHigh, colors, " Items ", choice);
        EXPECT_EQ(feeder.Pending(), 0u) << "keys left unread";
        return {ok, choice};
    }
    // The item text shown at a screen cell of a shot, trimmed.
    static std::string At(const Screen& s, int row, int col) {
        std::string t = s.Text(row, col, 14);
        size_t a = t.find_first_not_of(' ');
        return a == std::string::npos ? "" : t.substr(a, t.find_last_not_of(' ') + 1 - a);
    }
    // Where the highlight is in a shot: the first cell in SelectAttr.
    static std::pair<int, int> Highlight(const Screen& s) {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                if (s.Attr(r, c) == colors[SelectAttr]) return {r, c};
        return {-1, -1};
    }
    Feeder feeder;
};

}  // namespace

TEST_F(PickTest, NothingToPickDrawsNothing) {
    MakeItems(3);
    Screen before = ShownScreen();
    uint16_t choice = 1;
    EXPECT_FALSE(PickWindow(ItemFunc, 0, 2, 2, 30, 10, colors, "", choice));
    EXPECT_FALSE(PickWindow(nullptr, 3, 2, 2, 30, 10, colors, "", choice));
    EXPECT_FALSE(PickWindow(ItemFunc, 3, 2, 2, 30, 4, colors, "", choice));  // no interior row
    EXPECT_EQ(ShownScreen().cells, before.cells);
    EXPECT_TRUE(feeder.shots.empty());
}

TEST_F(PickTest, OneItemStaysHighlightedUnderEveryMove) {
    PickRun r = Pick(1, 1,
                     {keys::Up, keys::Down, keys::Left, keys::Right, keys::PgUp, keys::PgDn, keys::Home, keys::End,
                      keys::Ctrl('Q'), keys::WordOfChar('r'), keys::Enter});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.choice, 1);
    EXPECT_EQ(input.PickCmdNum, PKSSelect);
    EXPECT_EQ(input.PickChar, '\r');
    for (const Screen& s : feeder.shots) {
        EXPECT_EQ(Highlight(s), std::make_pair(3, 3));
        EXPECT_EQ(At(s, 3, 3), "Item 001");
    }
}

TEST_F(PickTest, ChoiceOutsideTheItemsStartsOnTheFirst) {
    for (uint16_t start : {uint16_t(0), uint16_t(8), uint16_t(9999)}) {
        feeder.shots.clear();
        PickRun r = Pick(7, start, {keys::Esc}, 1);
        EXPECT_EQ(r.choice, 1) << start;
        EXPECT_EQ(input.PickCmdNum, PKSExit);
        ASSERT_EQ(feeder.shots.size(), 1u);
        EXPECT_EQ(Highlight(feeder.shots[0]), std::make_pair(3, 3)) << start;
    }
}

TEST_F(PickTest, TwentyThreeItemsInFiveColumnsAllFitAndWrap) {
    // ItemRows 5: the window shrinks to 5 rows and Up on the first item
    // goes to the last.
    PickRun r = Pick(23, 1, {keys::Up, keys::Enter});
    EXPECT_EQ(r.choice, 23);
    const Screen& s = feeder.shots[0];
    EXPECT_EQ(s.Char(2, 2), 0xDA);
    EXPECT_EQ(s.Char(8, 2), 0xC0);  // bottom frame right under row 5 of the items
    EXPECT_EQ(s.Char(8, 77), 0xD9);
    EXPECT_EQ(At(s, 3, 3), "Item 001");
    EXPECT_EQ(At(s, 7, 3), "Item 005");
    EXPECT_EQ(At(s, 3, 17), "Item 006");
    EXPECT_EQ(At(s, 5, 59), "Item 023");
    EXPECT_EQ(At(s, 6, 59), "");
    EXPECT_EQ(s.Text(8, 3, 74), std::string(74, '\xC4'));  // no more indicator
    EXPECT_EQ(Highlight(feeder.shots[1]), std::make_pair(5, 59));
}

TEST_F(PickTest, MovesInAListThatFits) {
    // 23 items, 5 columns of 5 rows (the last with 3): start, key, result.
    struct Case {
        uint16_t start, key, want;
    } cases[] = {
        {1, keys::Up, 23},        {23, keys::Down, 1},      {5, keys::Down, 6},
        {7, keys::Up, 6},         {3, keys::Left, 22},      {1, keys::Left, 20},
        {12, keys::Left, 7},      {18, keys::Right, 23},    {19, keys::Right, 5},
        {20, keys::Right, 1},     {2, keys::Right, 7},      {1, keys::PgDn, 5},
        {5, keys::PgDn, 6},       {22, keys::PgDn, 23},     {8, keys::PgUp, 6},
        {6, keys::PgUp, 5},       {1, keys::PgUp, 23},      {14, keys::Home, 1},
        {3, keys::End, 23},       {9, keys::F(1), 9},       {9, keys::Ctrl('E'), 8},
        {9, keys::Ctrl('X'), 10}, {9, keys::Ctrl('S'), 4},  {9, keys::Ctrl('D'), 14},
        {9, keys::Ctrl('R'), 6},  {9, keys::Ctrl('C'), 10}, {9, keys::WordOfChar('z'), 9},
    };
    for (const Case& c : cases) {
        PickRun r = Pick(23, c.start, {c.key, keys::Enter});
        EXPECT_EQ(r.choice, c.want) << "from " << c.start << " key " << std::hex << c.key;
    }
}

TEST_F(PickTest, ALongListScrollsWithTheMoreIndicator) {
    // 150 items: 30 rows per column, 21 shown.
    PickRun r = Pick(150, 1, {keys::Up, keys::PgDn, keys::End, keys::Down, keys::Home, keys::Esc});
    EXPECT_EQ(r.choice, 1);
    ASSERT_EQ(feeder.shots.size(), 6u);
    auto indicator = [](const Screen& s) { return s.Text(24, 62, 16); };
    // First view: only the down arrow; Up on the first item does not wrap.
    EXPECT_EQ(indicator(feeder.shots[0]), "\xC4  \x19 for more \xC4\xD9");
    EXPECT_EQ(indicator(feeder.shots[1]), "\xC4  \x19 for more \xC4\xD9");
    EXPECT_EQ(Highlight(feeder.shots[1]), std::make_pair(3, 3));
    // PgDn: 21 rows on, the highlight moved down a page: both arrows.
    EXPECT_EQ(indicator(feeder.shots[2]), "\xC4 \x18\x19 for more \xC4\xD9");
    EXPECT_EQ(At(feeder.shots[2], 23, 3), "Item 022");
    // End: item 150 at the bottom, first row 10 on top: only the up arrow.
    EXPECT_EQ(indicator(feeder.shots[3]), "\xC4 \x18  for more \xC4\xD9");
    EXPECT_EQ(At(feeder.shots[3], 3, 3), "Item 010");
    EXPECT_EQ(Highlight(feeder.shots[3]), std::make_pair(23, 59));
    // Down on the last item does not wrap.
    EXPECT_EQ(Highlight(feeder.shots[4]), std::make_pair(23, 59));
    EXPECT_EQ(At(feeder.shots[5], 3, 3), "Item 001");
}

TEST_F(PickTest, WithoutStickALongListWraps) {
    options.PickStick = false;
    EXPECT_EQ(Pick(150, 1, {keys::Up, keys::Enter}).choice, 150);
    EXPECT_EQ(Pick(150, 150, {keys::Down, keys::Enter}).choice, 1);
    options.PickStick = true;
}

TEST_F(PickTest, DownOnTheLastItemOfAShortColumnScrollsByOneRow) {
    // 148 items: the last column holds rows 1-28 of 30.
    Pick(148, 148, {keys::Down, keys::Down, keys::Down, keys::Enter});
    ASSERT_EQ(feeder.shots.size(), 4u);
    const char* tops[] = {"Item 008", "Item 009", "Item 010", "Item 010"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(At(feeder.shots[size_t(i)], 3, 3), tops[i]) << i;
        EXPECT_EQ(At(feeder.shots[size_t(i)], Highlight(feeder.shots[size_t(i)]).first, 59), "Item 148") << i;
    }
    // Rows 29 and 30 of the other columns came into view.
    EXPECT_EQ(At(feeder.shots[2], 23, 3), "Item 030");
    EXPECT_EQ(At(feeder.shots[2], 23, 59), "");
}

TEST_F(PickTest, PageMovesInALongList) {
    struct Case {
        uint16_t start;
        std::initializer_list<uint16_t> ks;
        uint16_t want;
    } cases[] = {
        {1, {keys::PgDn}, 22},
        {1, {keys::PgDn, keys::PgDn}, 30},
        {25, {keys::PgUp}, 4},
        {1, {keys::End, keys::PgUp}, 129},
        {1, {keys::End, keys::PgUp, keys::PgUp}, 121},
        {140, {keys::PgDn}, 150},
        {148, {keys::Right}, 29},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> ks(c.ks);
        ks.push_back(keys::Enter);
        MakeItems(150);
        options.PickMatrix = 5;
        for (uint16_t k : ks) feeder.Key(k);
        uint16_t choice = c.start;
        ASSERT_TRUE(PickWindow(ItemFunc, 150, 2, 2, 78, 25, colors, "", choice));
        EXPECT_EQ(choice, c.want) << "from " << c.start;
    }
}

TEST_F(PickTest, WindowCellsFrameShadowTitleAndColours) {
    Graphics();
    tograph::TClearWindow(0, 0, 25, 80, 0x07);
    Screen before = ShownScreen();
    MakeItems(5);
    altItems = {2};
    options.PickMatrix = 1;
    feeder.Keys({keys::Down, keys::Enter});
    // At the first key: the colours of the pixels of a highlighted cell, a
    // frame cell and a shadow cell.
    static std::set<int> high, frame, shadow;
    high.clear(), frame.clear(), shadow.clear();
    input.PickKeyPtr = [] {
        if (high.empty()) {
            const uint8_t* px = pc::adapter().Pixels();
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 8; ++x) {
                    high.insert(px[(6 * 14 + y) * 640 + 11 * 8 + x]);
                    frame.insert(px[(5 * 14 + y) * 640 + 10 * 8 + x]);
                    shadow.insert(px[(12 * 14 + y) * 640 + 20 * 8 + x]);
                }
        }
        return tograph::TReadKeyWord();
    };
    uint16_t choice = 1;
    ASSERT_TRUE(PickWindow(ItemFunc, 5, 10, 5, 30, 15, colors, " Pick ", choice));
    input.PickKeyPtr = tograph::TReadKeyWord;
    EXPECT_EQ(high, (std::set<int>{0x1, 0xE}));
    EXPECT_EQ(frame, (std::set<int>{0x7, 0xF}));
    EXPECT_EQ(shadow, (std::set<int>{0x0, 0x8}));
    EXPECT_EQ(choice, 2);
    ASSERT_EQ(feeder.shots.size(), 2u);
    const Screen& s = feeder.shots[0];
    // Frame rows 5-11 (the window shrank to 5 rows), columns 10-29.
    EXPECT_EQ(s.Char(5, 10), 0xDA);
    EXPECT_EQ(s.Char(5, 29), 0xBF);
    EXPECT_EQ(s.Char(11, 10), 0xC0);
    EXPECT_EQ(s.Char(11, 29), 0xD9);
    EXPECT_EQ(s.Char(8, 10), 0xB3);
    EXPECT_EQ(s.Attr(5, 10), 0x7F);
    // The title centred over columns 10-30 (the shadow column included).
    EXPECT_EQ(s.Text(5, 17, 6), " Pick ");
    EXPECT_EQ(s.Attr(5, 17), 0x7E);
    EXPECT_EQ(s.Char(5, 16), 0xC4);
    EXPECT_EQ(s.Char(5, 23), 0xC4);
    // Shadow: row 12 from column 11 to 30, column 30 from row 6 to 11.
    for (int c = 11; c <= 30; ++c) EXPECT_EQ(s.Attr(12, c), 0x08) << c;
    for (int r = 6; r <= 11; ++r) EXPECT_EQ(s.Attr(r, 30), 0x08) << r;
    EXPECT_EQ(s.Attr(12, 10), 0x07);
    EXPECT_EQ(s.Attr(5, 30), 0x07);
    // Items: the highlight in SelectAttr, the alternate item in AltNormal,
    // the rest in WindowAttr, all padded to the column width.
    EXPECT_EQ(s.Text(6, 11, 18), " Item 001         ");
    for (int c = 11; c <= 28; ++c) {
        EXPECT_EQ(s.Attr(6, c), 0x1E);
        EXPECT_EQ(s.Attr(7, c), 0x30);
        EXPECT_EQ(s.Attr(8, c), 0x70);
    }
    // The alternate item highlighted takes AltHigh, the first goes back.
    EXPECT_EQ(feeder.shots[1].Attr(7, 11), 0x4F);
    EXPECT_EQ(feeder.shots[1].Attr(6, 11), 0x70);
    EXPECT_EQ(options.AltPickAttr, false);
    // Afterwards the screen is as it was.
    EXPECT_EQ(ShownScreen().cells, before.cells);
}

TEST_F(PickTest, TheMoreIndicatorIsCoveredWhenThePickEnds) {
    // The last key read moves the current window to the top of the screen,
    // so the closing writes land outside the restored rectangle.
    static Feeder* f = nullptr;
    f = &feeder;
    input.PickKeyPtr = [] {
        uint16_t w = tograph::TReadKeyWord();
        if (f->Pending() == 0) tograph::screen.WindowTable[tograph::screen.CurrPg] = {0, 11, 8, 69};
        return w;
    };
    Pick(150, 1, {keys::Down, keys::Esc}, 4, 10, 10, 70, 20);
    input.PickKeyPtr = tograph::TReadKeyWord;
    // Interior 58 wide, 8 rows: MoreW 14 at column 44 of the window, on
    // the frame row 8 of the window.
    Screen s = ShownScreen();
    EXPECT_EQ(s.Text(8, 55, 14), std::string(14, '\xC4'));
    EXPECT_EQ(s.Attr(8, 55), colors[FrameAttr]);
    EXPECT_EQ(s.Char(8, 54), ' ');
    EXPECT_EQ(s.Char(8, 69), ' ');
    EXPECT_EQ(feeder.shots[0].Text(19, 55, 13), "  \x19 for more ");
    EXPECT_EQ(feeder.shots[1].Text(19, 55, 13), "  \x19 for more ");
}

TEST_F(PickTest, StringSearchFollowsTheTypedText) {
    options.PickSrch = StringPickSrch;
    MakeItems(0);
    items = {" ALPHA", " BETA", " BRAVO", " GAMMA"};
    options.PickMatrix = 1;
    feeder.Keys({keys::WordOfChar('b'), keys::WordOfChar('r'), keys::WordOfChar('x'), keys::Enter});
    uint16_t choice = 1;
    ASSERT_TRUE(PickWindow(ItemFunc, 4, 10, 5, 30, 15, colors, "", choice));
    EXPECT_EQ(choice, 3);
    ASSERT_EQ(feeder.shots.size(), 4u);
    // The search text on the bottom frame, from window column 1.
    EXPECT_EQ(feeder.shots[1].Text(10, 12, 3), " B ");
    EXPECT_EQ(feeder.shots[1].Attr(10, 13), colors[HeaderAttr]);
    EXPECT_EQ(feeder.shots[2].Text(10, 12, 4), " BR ");
    // No match: the highlight stays and the text is gone.
    EXPECT_EQ(feeder.shots[3].Text(10, 12, 4), "\xC4\xC4\xC4\xC4");
    EXPECT_EQ(Highlight(feeder.shots[3]).first, 8);
    options.PickSrch = NoPickSrch;
}

TEST_F(PickTest, CharPickNowChoosesOnAMatch) {
    options.PickSrch = CharPickNow;
    items = {" ALPHA", " BETA", " GAMMA"};
    altItems.clear();
    options.PickMatrix = 1;
    feeder.Keys({keys::WordOfChar('q'), keys::WordOfChar('g')});
    uint16_t choice = 1;
    ASSERT_TRUE(PickWindow(ItemFunc, 3, 10, 5, 30, 15, colors, "", choice));
    EXPECT_EQ(choice, 3);
    EXPECT_EQ(input.PickCmdNum, PKSSelect);
    EXPECT_EQ(input.PickChar, 'g');
    options.PickSrch = NoPickSrch;
}

TEST_F(PickTest, ExtendedKeysReportTheirScanCode) {
    Pick(3, 1, {keys::F(1), keys::Esc}, 1, 10, 5, 30, 15);
    EXPECT_EQ(input.PickCmdNum, PKSExit);
    EXPECT_EQ(input.PickChar, '\x1B');
    Pick(3, 1, {keys::Space}, 1, 10, 5, 30, 15);
    EXPECT_EQ(input.PickCmdNum, PKSProbe);
    feeder.Keys({keys::F(2), keys::Enter});
    Pick(3, 1, {}, 1, 10, 5, 30, 15);
    EXPECT_EQ(input.PickChar, '\r');
}

TEST_F(PickTest, TheKeyFunctionStartsAsTReadKeyWord) {
    input.PickKeyPtr = nullptr;
    input = Input{};
    EXPECT_EQ(input.PickKeyPtr, &tograph::TReadKeyWord);
}

TEST_F(PickTest, ATitleWiderThanTheWindowIsCut) {
    MakeItems(2);
    options.PickMatrix = 1;
    feeder.Key(keys::Enter);
    uint16_t choice = 1;
    ASSERT_TRUE(PickWindow(ItemFunc, 2, 10, 5, 20, 15, colors, " a title far too long ", choice));
    const Screen& s = feeder.shots[0];
    EXPECT_EQ(s.Text(5, 10, 10), " a title f");  // the frame's own columns 10 .. 19
    EXPECT_EQ(s.Attr(5, 20), 0x07);              // nothing in the shadow column
    EXPECT_EQ(s.Char(6, 19), 0xB3);
}

TEST_F(PickTest, NoMemoryForTheWindowEndsTheProgram) {
    EXPECT_EXIT(
        {
            MakeItems(40);
            options.PickMatrix = 1;
            feeder.Key(keys::Enter);
            // Room for the message box, not for the list.
            pc::heap::SetBudget(pc::heap::Used() + 1000);
            static Feeder* f = &feeder;
            pc::ExitProc = [] { std::fprintf(stderr, "shown: %s\n", f->shots.at(0).Text(9, 30, 20).c_str()); };
            uint16_t choice = 1;
            PickWindow(ItemFunc, 40, 2, 0, 60, 25, colors, "", choice);
            std::fprintf(stderr, "returned\n");
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "shown:    Out of memory!   ");
}
