// The text of the totals row without a screen is what the training screen
// shows in row 23 once ShowHTotal has written its fields, however long the
// numbers are.
#include <gtest/gtest.h>

#include "book/totals_row.h"
#include "book/vesk.h"
#include "pc/adapter.h"
#include "screen/tograph.h"

namespace {

using net::RealType;

// Columns TotalsFrom .. TotalsTo - 1 of row 23 as shown.
std::string ShownTotals() {
    // Each cell is two bytes with the character first, so the factor 2 in the index skips the
    // attributes.
    const uint8_t* cells = pc::adapter().ShownCells();
    std::string s;
    for (int c = vesk::TotalsFrom; c < vesk::TotalsTo; ++c)
        s.push_back(char(cells[(vesk::TotalsRow * pc::TextCols + c) * 2]));
    return s;
}

// Index 0 of both arrays is Red and index 1 is Blue, the order in which the case names below speak
// of them.
vesk::Tally Of(int16_t red, int16_t blue, double hRed, double hBlue, int16_t wrong) {
    vesk::Tally t;
    t.ExCount[0] = red;
    t.ExCount[1] = blue;
    t.HTotal[0] = RealType(hRed);
    t.HTotal[1] = RealType(hBlue);
    t.ErrCount = wrong;
    return t;
}

// Each tally takes two paths: ShowHTotal writes it to the screen, from which ShownTotals reads the
// characters back, and TotalsText builds the string directly. The two must agree in every column.
TEST(TotalsRow, TheTextIsTheRowTheScreenShows) {
    struct Case {
        const char* what;
        vesk::Tally tally;
    } cases[] = {
        {"no walk yet: blank averages", Of(0, 0, 0, 0, 0)},
        {"both classes", Of(148, 250, 31.25, 80.5, 17)},
        {"Red alone: Blue's field blank", Of(3, 0, 1.5, 0, 3)},
        {"Blue alone: Red's field blank", Of(0, 7, 0, 2.75, 0)},
        {"wrong answers wider than their field", Of(20000, 12000, 1, 1, 31999)},
        {"an average longer than its field runs under the next one", Of(1, 1, 123456.125, 7654321.5, 1)},
        {"the total average longer than its field", Of(1, 0, 98765432.25, 0, 1)},
    };
    tograph::Init();
    vesk::Book book;
    vesk::Init(book);
    tograph::TSetGraphMode(tograph::GraphMode);
    vesk::VeskInit(book);
    // All cases write to the same row without clearing it here, so characters left over from a
    // longer number would show up as a difference in the next case.
    for (const Case& c : cases) {
        vesk::ShowHTotal(book, c.tally);
        const std::string text = vesk::TotalsText(c.tally);
        EXPECT_EQ(text.size(), size_t(vesk::TotalsTo - vesk::TotalsFrom)) << c.what;
        EXPECT_EQ(text, ShownTotals()) << c.what;
    }
    tograph::TSetCRTMode(tograph::CrtMode);
    tograph::TDoneFont();
}

}  // namespace
