// What booktool score prints and writes of a walk: the table of class
// against answer, the wrong answers, the average errors and Teacher's
// totals row; and every answer as a CSV file. The classes are named by the
// user's labels, the table lined up by their width on a terminal.
#pragma once
#include <string>
#include <vector>

#include "tools/booktool/score/score_walk.h"

namespace booktool {

// A column copied from the data through to the answers.
struct IdColumn {
    std::string name;                                  // "" : none
    const std::vector<std::string>* values = nullptr;  // one per answer
};

// example,[ID,]class,x,y,answer,score: one row an answer, x and y to 17
// digits, score y - x (positive where the net answers Red).
std::string AnswersText(const WalkResult& r, const std::string names[2], const IdColumn& id = {});

// The result of map on data on standard output.
void PrintResult(const std::string& map, const std::string& data, const WalkResult& r, const std::string names[2]);

}  // namespace booktool
