/*
 * Takes raw cells to the numbers a book holds, and numbers to their text. ScaledEntries passes
 * each feature's cell through the missing test, the parser and Scaled, and stops at the first cell
 * it must refuse. BeyondRange measures with Scaled too, so both judge a value on the same scale.
 */
#include "tools/booktool/scaled_values.h"

#include <cmath>
#include <cstdio>

namespace booktool {

namespace {
constexpr double Largest = 1e30;  // beyond this a scaled value is surely a mistake
}  // namespace

double Scaled(double x, double minimum, double maximum) {
    // Also keeps the division below from a zero range. With a range of 2 to 10, 4 gives 2 * 2 / 8
    // - 1 = -0.5 and 12 gives 1.5.
    if (!(maximum > minimum)) return 0;
    if (std::isfinite(maximum - minimum)) return 2 * (x - minimum) / (maximum - minimum) - 1;
    // A range wider than the largest number: its halves (exact) do not overflow.
    return 2 * ((x / 2 - minimum / 2) / (maximum / 2 - minimum / 2)) - 1;
}

bool BeyondRange(double x, double minimum, double maximum) {
    if (!(maximum > minimum)) return x != minimum;
    // The range is 2 wide once scaled, so a tenth of it is 0.2 and the limit 1.2. For 0 to 10,
    // 10.5 scales to 1.1 and passes, 12 scales to 1.4 and is beyond.
    return std::fabs(Scaled(x, minimum, maximum)) > 1 + 2 * RangeMargin;
}

std::string ValueText(double v) {
    // Room for the largest double, which has 309 digits before the point.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.10f", v);
    std::string s = buf;
    // Zeros are dropped only behind a point, where the loop stops at the latest: 100.0000000000
    // becomes 100, not 1.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative value such as -1e-12 rounds to -0.0000000000 and arrives here as -0.
    if (s == "-0") s = "0";
    return s;
}

bool ScaledEntries(const CsvTable& t, const CsvRow& row, const std::vector<size_t>& columns, const Scale& s,
                   std::vector<double>& out, Failure& failure) {
    out.clear();
    for (size_t k = 0; k < columns.size(); ++k) {
        const ScaledFeature& f = s.features[k];
        const std::string& cell = row.fields[columns[k]];
        // The place is set before the tests, so failure is changed even on success; only the
        // result tells. columns[k] must be the field of feature k, counted from 0 and within the
        // row.
        failure = Failure{t.path, row.line, int(columns[k]) + 1, ""};
        double v = 0;
        // Comes before the parser, so that a marker that looks like a number still counts as
        // missing.
        if (IsMissingIn(s, cell)) {
            if (!f.holeable) {
                failure.message = "a missing value; expected a number (only a hole-able column may miss one)";
                return false;
            }
            out.push_back(0);
            continue;
        }
        if (!ParseNumber(cell, v)) {
            failure.message = Quote(cell) + " is not a number; expected a decimal number such as -0.25 or 3e-2";
            return false;
        }
        const double x = Scaled(v, f.minimum, f.maximum);
        if (!std::isfinite(x)) {
            failure.message = Quote(cell) + " is so far beyond the range " + Number(f.minimum) + " to " +
                              Number(f.maximum) + " of the training rows that its scaled value overflows";
            return false;
        }
        if (!(std::fabs(x) <= Largest)) {
            failure.message = Quote(cell) + " scales to " + Number(x) + ", too far beyond the range " +
                              Number(f.minimum) + " to " + Number(f.maximum) + " of the training rows";
            return false;
        }
        out.push_back(x);
    }
    // The bias goes last, after one entry per feature.
    if (s.bias) out.push_back(1);
    return true;
}

}  // namespace booktool
