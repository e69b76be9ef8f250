// The texts booktool writes for Teacher: the pattern file and the problem
// book of an imported task.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace booktool {

// One field of the pattern file: a column of the CSV file.
struct PatternField {
    std::string label;  // the column's name, UTF-8
    bool holeable = false;
};

// The pattern file: the two class names (UTF-8, cut to 10 characters of
// code page 866), the blank third line, one line of one entry per field
// ("*" marks a hole-able one), then the bias entry when wanted.
std::string PatternText(const std::string& red, const std::string& blue, const std::vector<PatternField>& fields,
                        bool bias);

// The label of the bias entry in the pattern file.
inline const std::string BiasLabel = "bias: always 1 (the net has no bias of its own)";

// An example of the book: its entries and its class.
struct BookExample {
    std::vector<double> values;  // scaled, the bias included
    bool blue = false;
};

// The book text of these pages.
std::string BookText(const std::vector<BookExample>& examples, const std::vector<std::vector<size_t>>& pages);

}  // namespace booktool
