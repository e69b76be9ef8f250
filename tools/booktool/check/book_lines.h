// A problem book that Teacher's reader has taken, read again the same way
// for what the reader passes over in silence: each example's line and
// values, and what stands on a line after the numbers the reader takes.
#pragma once
#include <string>
#include <vector>

#include "tools/booktool/failure.h"

namespace booktool {

struct BookLine {
    int line = 0;                // the example's values line
    std::vector<double> values;  // its entries as the reader reads them
    bool blue = false;
};

struct BookLines {
    std::vector<BookLine> examples;
    std::vector<Failure> extra;  // text after a page header's or an example's numbers, ignored by the reader
};

// Reads the book at path with entries values an example; the book must be
// one Teacher's reader has taken.
BookLines ReadBookLines(const std::string& path, int entries);

}  // namespace booktool
