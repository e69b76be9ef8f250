// The rows of a CSV file to score, scaled as import scaled the task (its
// NAME.scale): the feature columns found by their header name (by number in
// a file without one), each row's entries as the book would hold them and
// its class, where the file has a class column and the row a class value.
// Values beyond the training range by more than its margin are counted per
// column, or refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/booktool/failure.h"
#include "tools/booktool/scale_file.h"
#include "tools/booktool/score/score_walk.h"

namespace booktool {

struct CsvToScore {
    std::string data, scale;
    std::string id;            // a column copied through to the answers ("" none)
    bool strictRange = false;  // refuse values beyond the training range
};

struct ScoredRows {
    Scale scale;
    std::vector<RowExample> rows;
    std::string idName;             // the id column's header (or "id")
    std::vector<std::string> ids;   // its value in each row
    std::vector<Failure> warnings;  // one per column with values beyond the training range
};

// The rows of the data scaled by the scale file for a task of entries
// entries; false with the faults (every fault of the rows, in file order).
bool RowsFromCsv(const CsvToScore& request, int16_t entries, ScoredRows& out, std::vector<Failure>& faults);

}  // namespace booktool
