// The totals row of the training screen (row 23): the wrong answers and the
// average errors of a walk, each field with its column and colour, and the
// text the row holds once they are written. The screen writes the fields
// (vesk::ShowHTotal); a tool without a screen takes the text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "book/book.h"

namespace vesk {

constexpr uint8_t TotalsRow = 23;
// The columns the row's fields stand in, cleared before they are written:
// TotalsFrom .. TotalsTo - 1.
constexpr uint8_t TotalsFrom = 13, TotalsTo = 78;

struct TotalsField {
    uint8_t Column;     // where its text begins
    std::string Text;   // a number longer than its field runs into the next one
    uint8_t Attribute;  // its colour
};

// The fields in the order they are written: " Errors:", the wrong answers,
// " Average:", the average error of all examples, " : ", of Red, " ; ", of
// Blue (7 decimals; blanks for a class without examples).
std::vector<TotalsField> TotalsFields(const Tally& tally);

// Columns TotalsFrom .. TotalsTo - 1 of the row as they stand once the
// fields are written one after the other over blanks.
std::string TotalsText(const Tally& tally);

}  // namespace vesk
