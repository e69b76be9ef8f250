// Columns of a CSV file named on the command line: by their header name,
// or by their number from 1.
#pragma once
#include <string>
#include <vector>

#include "tools/booktool/csv_table.h"

namespace booktool {

// The columns of a table as the options name them.
struct Columns {
    const CsvTable* table = nullptr;
    bool header = false;  // the first row names the columns
    size_t width = 0;     // fields of the first row

    // The header name of column i (from 0), or "column N" without a header.
    std::string Name(size_t i) const;
    // The index of `column`: a header name, or a number from 1; false with
    // the failure.
    // A name that two columns of the header row have is refused.
    bool Find(const std::string& column, const char* option, size_t& index, Failure& failure) const;
    // The columns used (indices) have names of their own; false with the
    // failure at the header row's second column of a name.
    bool Distinct(const std::vector<size_t>& used, Failure& failure) const;
};

// True for a column named by its number: digits only.
bool IsColumnNumber(const std::string& column);

// Whether the first row is a header: some field of it, other than the
// column skip and empty ones, is not a number.
bool FirstRowIsHeader(const CsvTable& t, size_t skip);

}  // namespace booktool
