// The rows of a CSV file to score, scaled as import scaled the task (its
// NAME.scale): the feature columns found by their header name (by number in
// a file without one), each row's entries as the book would hold them and
// its class, where the file has a class column and the row a class value.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/booktool/failure.h"
#include "tools/booktool/score/score_walk.h"

namespace booktool {

// The rows of data scaled by the scale file for a task of entries entries;
// false with the failure.
bool RowsFromCsv(const std::string& data, const std::string& scale, int16_t entries, std::vector<RowExample>& out,
                 Failure& f);

}  // namespace booktool
