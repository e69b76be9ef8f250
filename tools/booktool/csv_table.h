// A CSV file read with libcsv: comma, semicolon or tab as delimiter (the
// one the first line uses most), quoted fields, blank lines skipped. Each
// row keeps the line it starts on (the first line of the file is line 1),
// so that every refusal can name its place.
#pragma once
#include <string>
#include <vector>

#include "tools/booktool/failure.h"

namespace booktool {

struct CsvRow {
    int line = 0;                     // where the row starts
    std::vector<std::string> fields;  // as read, quotes removed, unquoted blanks around a field dropped
};

struct CsvTable {
    std::string path;
    char delimiter = ',';
    std::vector<CsvRow> rows;  // every row, the header (if any) included
    // The file is empty or ends with a line end.
    bool lastLineEnded = true;
};

// Reads the whole file; false with the failure (a file that cannot be read,
// a quote that is never closed, a stray quote inside a field).
bool ReadCsv(const std::string& path, CsvTable& table, Failure& failure);

// The delimiter that the first line (outside quotes) holds most often:
// comma, semicolon or tab, comma when it holds none.
char DetectDelimiter(const std::string& text);

// A field that is a number: optional sign, digits with an optional
// fraction, an optional exponent; blanks around it are allowed. The value
// must be finite.
bool ParseNumber(const std::string& field, double& value);

// A field that is empty or only blanks: a missing value.
bool IsMissing(const std::string& field);

}  // namespace booktool
