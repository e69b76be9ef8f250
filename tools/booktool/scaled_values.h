// The values of a CSV file as a book holds them: each feature scaled by
// its range over the training rows, written as plain decimals. Import
// scales the task's rows so, score the rows of new data by the task's
// scale file.
#pragma once
#include <string>
#include <vector>

#include "tools/booktool/csv_table.h"
#include "tools/booktool/failure.h"
#include "tools/booktool/scale_file.h"

namespace booktool {

// x mapped linearly from [minimum, maximum] onto [-1, 1]; 0 for a constant
// column (minimum = maximum). A value beyond the range lands beyond [-1, 1].
double Scaled(double x, double minimum, double maximum);

// How far beyond the training range a value to score may lie before it is
// counted as beyond it: a tenth of the range on either side.
inline constexpr double RangeMargin = 0.1;
// Whether x lies beyond [minimum, maximum] by more than the margin (for a
// constant column: whether x differs from its value).
bool BeyondRange(double x, double minimum, double maximum);

// A value as the book holds it: plain decimal with at most 10 decimals,
// trailing zeros dropped ("-0.25", "1", "0.0000000001"), so that it reads
// back within 1e-9 of the value.
std::string ValueText(double v);

// The entries of one CSV row as the book holds them: each feature scaled
// by s, a missing value of a hole-able feature as 0 (missing: an empty
// cell or one of s's markers), then the bias. False
// with the failure (a value that is not a number, a missing value, a value
// scaled beyond what a book holds).
bool ScaledEntries(const CsvTable& t, const CsvRow& row, const std::vector<size_t>& columns, const Scale& s,
                   std::vector<double>& out, Failure& failure);

}  // namespace booktool
