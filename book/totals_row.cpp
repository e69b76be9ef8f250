/*
 * Turns a walk's counters into placed, coloured text fields, and replays the same fields over
 * blanks to give the finished row as plain text.
 */
#include "book/totals_row.h"

#include "pc/numtext.h"

namespace vesk {

namespace {

// An average with 7 decimals, or a blank field when nothing was counted.
std::string Average(RealType sum, int count, int width) {
    // Avoids dividing by zero while keeping the field's full width.
    if (count == 0) return std::string(size_t(width), ' ');
    return pc::StrFixed((sum / RealType(count)).value(), width, 7);
}

}  // namespace

std::vector<TotalsField> TotalsFields(const Tally& tally) {
    return {
        {13, " Errors:", 3},
        {21, pc::StrInt(tally.ErrCount, 3), 14},
        {27, " Average:", 3},
        {36, Average(tally.HTotal[0] + tally.HTotal[1], tally.ExCount[0] + tally.ExCount[1], 11), 11},
        {47, " : ", 3},
        {50, Average(tally.HTotal[0], tally.ExCount[0], 10), 12},
        {60, " ; ", 3},
        {63, Average(tally.HTotal[1], tally.ExCount[1], 10), 3},
    };
}

std::string TotalsText(const Tally& tally) {
    std::string row(size_t(TotalsTo - TotalsFrom), ' ');
    // Order matters: a later field overwrites an earlier one's overflow, so 100.1234567 at column
    // 50 loses its last digit to the " ; " at 60.
    for (const TotalsField& f : TotalsFields(tally))
        for (size_t i = 0; i < f.Text.size() && f.Column + i < TotalsTo; ++i)
            row[f.Column - TotalsFrom + i] = f.Text[i];
    return row;
}

}  // namespace vesk
