// The lawn, the marks, the cursors, the estimates and the totals.
#include "book/lawn.h"

#include <algorithm>
#include <cmath>

#include "book/totals_row.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/numtext.h"
#include "screen/tograph.h"

namespace vesk {

using pc::StrFixed;
using pc::StrInt;
using tograph::Bar;
using tograph::HorizLine;
using tograph::TWriteString;
using tograph::VertLine;

namespace {
constexpr char Shade = char(177);
constexpr uint16_t LawnColour = 34, FrameColour = 170, EstFrameColour = 119;

void DrawFrame() {
    VertLine(20, 30, 200, FrameColour);
    VertLine(220, 30, 200, FrameColour);
    HorizLine(20, 30, 200, FrameColour);
    HorizLine(20, 230, 200, FrameColour);
    tograph::Line(20, 30, 220, 230, FrameColour);
}

void DrawCursor(const Book& book, bool t, uint16_t colour) {
    // The square is centred on Cx + 10, Cy + 20. Cursor values of 10 to 210 thus put its centre at
    // x 20 to 220 and y 30 to 230, exactly the frame drawn above.
    Bar(uint16_t(book.Cx[t] + 7), uint16_t(book.Cy[t] + 17), uint16_t(book.Cx[t] + 13), uint16_t(book.Cy[t] + 23),
        colour);
}
}  // namespace

// One unit is 100 pixels, rounded to the nearest with halves away from zero: 0.256 gives 26 and
// -0.125 gives -13, before the offset is added.
uint16_t MarkPixel(RealType v, int offset) { return uint16_t(int(std::round((RealType(100) * v).value())) + offset); }

// Clears the whole text page, estimates and totals included, so callers draw those again
// afterwards. The shifts by 0 merely paint the two cursors where they stand.
void LawnDraw(Book& book) {
    tograph::TPgClearWindow(uint8_t(tograph::screen.CurrPg), 0, 0, 25, 80, 104, Shade);
    Bar(10, 20, 230, 240, LawnColour);
    DrawFrame();
    ShiftCursor(book, 0, 0, false);
    ShiftCursor(book, 0, 0, true);
    TWriteString("     F1 - for HELP     ", 24, 27, 3);
}

// Repaints over the lawn without clearing it, which restores frame lines and crosses that an
// erased mark or cursor has cut. The crosses come last and so lie on top.
void DrawLawnMarks(Book& book) {
    DrawFrame();
    ShiftCursor(book, 0, 0, false);
    ShiftCursor(book, 0, 0, true);
    if (book.PageOn) {
        if (!book.CurrPage) return;
        const TExample* e = book.CurrPage->FirstEx;
        // In page mode the count keeps the walk on the current page, as Next leads on into the
        // following one.
        for (int k = 0; k < book.CurrPage->NEx && e; ++k, e = e->Next) DrawCross(e->Xp, e->Yp, ExColor[e->ExType]);
    } else if (book.FirstPage) {
        // Outside page mode the chain is followed to its end on purpose: it links the examples of
        // all pages, so the whole book's marks appear.
        for (const TExample* e = book.FirstPage->FirstEx; e; e = e->Next) DrawCross(e->Xp, e->Yp, ExColor[e->ExType]);
    }
}

void ShiftCursor(Book& book, int16_t DeltaX, int16_t DeltaY, bool Class) {
    // The old square is painted over before the position changes, otherwise it would stay behind.
    // This also wipes any mark beneath it until the next redraw.
    DrawCursor(book, Class, LawnColour);
    // A move beyond the edge stops on it: 208 + 5 gives 210.
    book.Cx[Class] = int16_t(std::clamp(book.Cx[Class] + DeltaX, 10, 210));
    book.Cy[Class] = int16_t(std::clamp(book.Cy[Class] + DeltaY, 10, 210));
    DrawCursor(book, Class, ExColor[Class]);
}

void DrawCross(uint16_t X, uint16_t Y, uint16_t Colour) {
    // Eleven pixels from X - 5 reach X + 5, so the cross is centred on the point. Drawing it again
    // in the lawn colour erases it.
    HorizLine(uint16_t(X - 5), Y, 11, Colour);
    VertLine(X, uint16_t(Y - 5), 11, Colour);
}

void ShowEst(const Book& book, int16_t Row, const TExample* Sample, uint8_t Attribute) {
    if (!book.PageOn) return;
    const bool t = Sample->ExType;
    // Rows count from 1 and start on text row 2, so a class of 20 ends on row 21, just inside the
    // window that EstDraw clears.
    const int row = Row + 1;
    tograph::TPgClearWindow(uint8_t(tograph::screen.CurrPg), uint8_t(row), uint8_t(EstPos[t]), uint8_t(row + 1),
                            uint8_t(EstPos[t] + 13), 0, ' ');
    // Cut to 11 characters so that a wide number cannot spill over: weight, number and final blank
    // fill the 13 columns cleared above.
    const std::string h = StrFixed(Sample->H.value(), 11, 7).substr(0, 11);
    TWriteString(std::string(1, Sample->Weight) + h + " ", uint8_t(row), uint8_t(EstPos[t]), Attribute & 15);
    // A text row is 14 pixels high, so the box for text row 2 starts at y = 28.
    const uint16_t y = uint16_t(14 * row), x = EstBoxX[t];
    HorizLine(x, y, 105, EstFrameColour);
    HorizLine(x, uint16_t(y + 14), 105, EstFrameColour);
    VertLine(x, y, 14, EstFrameColour);
    VertLine(uint16_t(x + 12), y, 14, EstFrameColour);
    VertLine(uint16_t(x + 105), y, 14, EstFrameColour);
}

void EstDraw(Book& book, const Tally& tally) {
    if (!book.PageOn) return;
    tograph::TPgClearWindow(uint8_t(tograph::screen.CurrPg), 2, 40, 22, 72, 134, Shade);
    if (book.CurrPage) {
        // Each class has its own row counter, so the mixed chain falls into two columns that both
        // begin at row 1.
        int16_t k[2] = {0, 0};
        const TExample* e = book.CurrPage->FirstEx;
        for (int i = 0; i < book.CurrPage->NEx && e; ++i, e = e->Next) {
            const bool t = e->ExType;
            ShowEst(book, ++k[t], e, ExColor[t]);
        }
    }
    ShowHTotal(book, tally);
}

void DisplayExample(const Book& book, Tally& tally, TExample& Sample, int32_t Count, RealType X, RealType Y,
                    RealType E) {
    // The tally is brought up to date first, because DrawExample takes its row from it and cannot
    // change it.
    TallyExample(tally, Sample, X, Y, E);
    DrawExample(book, tally, Sample, Count, X, Y);
}

void DrawExample(const Book& book, const Tally& tally, TExample& Sample, int32_t Count, RealType X, RealType Y) {
    const bool t = Sample.ExType;
    TWriteString(" Count = ", 24, 59, 3);
    // The counter and its blank put together in place, as on every
    // presentation.
    char count[24];
    // StrInt returns the length written, and the blank goes right behind it. Even the longest
    // int32_t, 11 characters with its sign, leaves room for that in the buffer.
    const size_t n = StrInt(Count, 9, count);
    count[n] = ' ';
    TWriteString({count, n + 1}, 24, 68, 11);
    // The old cross must be erased while Xp and Yp still hold its position; they take the new one
    // only after that.
    DrawCross(Sample.Xp, Sample.Yp, LawnColour);
    const uint16_t xp = MarkPixel(X, MarkX0), yp = MarkPixel(Y, MarkY0);
    DrawCross(xp, yp, ExColor[t]);
    Sample.Xp = xp;
    Sample.Yp = yp;
    ShowEst(book, int16_t(tally.ExCount[t] + 1), &Sample, ExColor[t]);
}

void WritePage(const Book& book) { TWriteString(" Page " + StrInt(book.PageNum, 2) + " ", 0, 70, 3); }

void ShowHTotal(Book& book, const Tally& tally) {
    // Drawing single examples wipes bits of frame and neighbouring crosses, so the marks are
    // repaired here along with the totals.
    DrawLawnMarks(book);
    if (book.PageOn) WritePage(book);
    tograph::TPgClearWindow(uint8_t(tograph::screen.CurrPg), TotalsRow, TotalsFrom, TotalsRow + 1, TotalsTo, 3, ' ');
    for (const TotalsField& f : TotalsFields(tally)) TWriteString(f.Text, TotalsRow, f.Column, f.Attribute);
}

void MoveCursor(Book& book, const Tally& tally) {
    // Starts with the Red cursor, and Tab switches between the two. An arrow moves the selected
    // one by 5, so crossing the lawn from 10 to 210 takes 40 presses.
    bool selected = false;
    for (;;) {
        const tograph::KeyWord k{tograph::TReadKeyWord()};
        if (k.BLo() == 0) {
            switch (k.BHi()) {
            case pc::keys::UpScan: ShiftCursor(book, 0, -5, selected); break;
            case pc::keys::DownScan: ShiftCursor(book, 0, 5, selected); break;
            case pc::keys::LeftScan: ShiftCursor(book, -5, 0, selected); break;
            case pc::keys::RightScan: ShiftCursor(book, 5, 0, selected); break;
            default: break;
            }
        } else if (k.BLo() == pc::keys::TabChar) {
            selected = !selected;
        } else if (k.BLo() == pc::keys::EnterChar) {
            break;
        }
        // A close gives Esc, which moves nothing: it ends as Enter.
        if (pc::CloseRequested()) break;
    }
    // Moving the cursors leaves blotches in the lawn colour, so the screen is rebuilt in full;
    // LawnDraw clears it and must come first.
    LawnDraw(book);
    EstDraw(book, tally);
    WritePage(book);
}

void VeskInit(Book& book) { LawnDraw(book); }

}  // namespace vesk
