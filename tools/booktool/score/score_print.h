// What booktool score prints and writes of a walk: the table of class
// against answer, the wrong answers, the average errors and Teacher's
// totals row; and every answer as a CSV file.
#pragma once
#include <string>

#include "tools/booktool/score/score_walk.h"

namespace booktool {

// example,class,x,y,answer: one row an answer, x and y to 17 digits.
std::string AnswersText(const WalkResult& r, const std::string names[2]);

// The result of map on data on standard output.
void PrintResult(const std::string& map, const std::string& data, const WalkResult& r, const std::string names[2]);

}  // namespace booktool
