// NAME.scale: how import scaled each feature and mapped the classes, so
// that new data is scaled the same way. A CSV file of six fields:
//
//   role,number,column,minimum,maximum,value
//   feature,3,radius_mean,6.981,28.11,      one row per feature, in entry order
//   hole-able,5,bare_nuclei,1,10,           a feature whose missing value is 0
//   bias,,,,,1                              the constant entry, when there is one
//   red,2,diagnosis,,,M                     the class column and its Red value
//   blue,2,diagnosis,,,B                    its Blue value ("rest": every other value)
//   missing,,,,,?                           a text that marks a missing value (import --na-values)
//   red-name,,,,,malignant                  the name Teacher shows for Red, where it was chosen
//   blue-name,,,,,benign                    (import --red-name, --blue-name)
//
// number is the column's number from 1, column its header name (empty
// without a header row); minimum and maximum read back exactly.
#pragma once
#include <string>
#include <vector>

#include "tools/booktool/failure.h"

namespace booktool {

struct ScaledFeature {
    int number = 0;      // column number, from 1
    std::string column;  // header name; empty without a header row
    double minimum = 0, maximum = 0;
    bool holeable = false;
};

struct Scale {
    std::vector<ScaledFeature> features;
    bool bias = true;
    int classNumber = 0;
    std::string classColumn;
    std::string red, blue;
    bool blueIsRest = false;  // Blue: every class value but the Red one
    // Texts that mark a missing value besides an empty cell.
    std::vector<std::string> missing;
    // The names Teacher shows, where they were chosen ("": the values' own).
    std::string redShown, blueShown;
};

// A cell that holds no value: empty, only blanks, or one of the markers
// (blanks around it ignored).
bool IsMissingIn(const Scale& s, const std::string& cell);

// The name of Blue when Red is one class value against all others.
inline const std::string RestName = "other";

// Class of a class value: Red, Blue, none (an empty value), or a value the
// mapping does not know.
enum class ClassOf { Red, Blue, None, Unknown };
ClassOf Classify(const Scale& s, const std::string& value);

std::string ScaleText(const Scale& s);
bool ReadScale(const std::string& path, Scale& s, Failure& failure);

// A CSV field, quoted when it holds a delimiter, a quote, a line end or
// blanks at either end.
std::string CsvField(const std::string& s);

}  // namespace booktool
