// From a CSV file to an imported task: the class mapping, the features and
// their scaling, the examples of the training book and of the test book
// and their pages. Everything is checked here, before anything is written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/booktool/csv_table.h"
#include "tools/booktool/failure.h"
#include "tools/booktool/import/task_text.h"
#include "tools/booktool/scale_file.h"

namespace booktool {

struct ImportRequest {
    std::string csv;
    std::string classColumn;
    std::string red;  // empty: the first class value in sorted order
    bool redGiven = false;
    std::vector<std::string> columns;  // empty: every column but the class column
    std::vector<std::string> holes;    // {"all"}: every feature
    bool bias = true;
    double test = 0;  // share held back for the test book; 0: none
    uint64_t seed = 1;
    std::vector<std::string> naValues;  // texts that mark a missing value, besides an empty cell
    std::string redName, blueName;      // the names Teacher shows; empty: the class values
};

struct ImportedBook {
    std::vector<BookExample> examples;
    std::vector<std::vector<size_t>> pages;
    size_t count[2] = {0, 0};  // Red, Blue
};

struct ImportedTask {
    size_t rows = 0;                   // data rows of the CSV file
    std::string redName, blueName;     // the classes' names (UTF-8): the class values, or "other"
    std::string redShown, blueShown;   // what Teacher's screen shows of them (UTF-8)
    std::vector<PatternField> fields;  // one per feature
    Scale scale;
    ImportedBook train, test;
    size_t EntrySize() const { return fields.size() + (scale.bias ? 1 : 0); }
};

// The task of the request; false with the faults: every fault of the rows
// (in file order), or the one that stops the import.
bool ImportTask(const ImportRequest& request, ImportedTask& task, std::vector<Failure>& faults);

}  // namespace booktool
