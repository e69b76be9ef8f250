// A sweep run on this machine: the jobs of the trainings that have no row
// yet, -j at a time, each a process of its own; a progress line on a
// terminal; results.csv written again after every training.
#pragma once
#include <string>

#include "tools/booktool/sweep/sweep_plan.h"

namespace booktool {

struct LocalRun {
    int before = 0;    // trainings that had a row already
    int ran = 0;       // trainings that got a row now
    int lost = 0;      // jobs that ended without a row (a message said why)
    double seconds = 0;
    bool stopped = false;  // a stop was asked for: the jobs under way were ended
};

LocalRun RunLocal(const Plan& plan, const std::string& dir, int jobs);

}  // namespace booktool
