// The plan of a sweep: the fixed arguments (task, books, weight bounds,
// polls) and the trainings in the order of results.csv. The sweep's
// directory keeps it in plan.txt, so that a sweep started again, and
// --collect, know what the directory holds.
#pragma once
#include <string>
#include <vector>

#include "tools/booktool/failure.h"

namespace booktool {

// One training: a map of these answers and start, trained and scored.
struct Training {
    int size = 0, time = 0;
    std::string characteristic;  // the shortest text of the single
    int start = 0;

    // Its name in the sweep's directory: s33-t2-c1-k0.
    std::string Name() const;
};

struct Plan {
    std::string task, book, test;  // absolute paths
    std::string low, high;         // the weight bounds, as texts of their singles
    long polls = 0;                // keyboard tests of training (wait N)
    std::vector<Training> trainings;

    // The fixed arguments as one text each, to tell two plans apart.
    std::vector<std::string> FixedLines() const;
};

// The files of a sweep's directory.
std::string PlanPath(const std::string& dir);
std::string ResultsPath(const std::string& dir);
std::string RowPath(const std::string& dir, const Training& t);
// The map of a training, relative to the directory and under it.
std::string MapEntry(const Training& t);

std::string PlanText(const Plan& plan);
// Reads plan.txt; false with the failure.
bool ReadPlan(const std::string& path, Plan& plan, Failure& failure);

}  // namespace booktool
