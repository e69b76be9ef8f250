// The choice of a sweep with folds: each configuration (size, time,
// characteristic, length of training) summed up over the trainings of all
// its starts and folds, and the one chosen: the fewest mean wrong answers
// on the folds left out, then the smallest mean average error there, then
// the simpler net. Only a configuration whose every training has its
// scored row is ranked.
#pragma once
#include <string>
#include <vector>

#include "tools/booktool/sweep/sweep_rows.h"

namespace booktool {

struct Summary {
    Config config;
    std::vector<int> starts;  // ascending
    size_t planned = 0;       // starts x folds
    size_t scored = 0, failed = 0;
    // Means over the scored trainings, and the sample standard deviation
    // of the validation figures (over 2 or more).
    double trainWrong = 0, trainAverage = 0, validWrong = 0, validAverage = 0, validWrongSd = 0, validAverageSd = 0;

    bool Complete() const { return scored == planned; }
    // Its row of results.csv.
    Row AsRow() const;
};

// Every configuration planned or with rows, in the order of results.csv.
std::vector<Summary> Summarise(const Plan& plan, const Rows& rows);

// The stated order: fewer mean validation wrong answers, then a smaller
// mean validation average error, then the simpler net.
bool Before(const Summary& a, const Summary& b);

struct Choice {
    const Summary* chosen = nullptr;  // none while a configuration waits for rows, or none is complete
    size_t waiting = 0;               // configurations with trainings that have no row yet
    size_t failed = 0;                // configurations with a training that failed: not ranked
};
Choice Choose(const std::vector<Summary>& summaries);

// The whole-book trainings of a chosen configuration: its first start, or
// its first n starts for a committee of n.
std::vector<Training> WholeBookTrainings(const Summary& s, size_t n);

}  // namespace booktool
