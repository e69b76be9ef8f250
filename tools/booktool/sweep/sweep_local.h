// A sweep run on this machine: the jobs that have trainings without a row
// yet, -j at a time, each a process of its own; a progress line on a
// terminal; a callback as rows come.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tools/booktool/sweep/sweep_plan.h"

namespace booktool {

struct LocalRun {
    int before = 0;  // trainings that had a row already
    int ran = 0;     // trainings that got a row now
    int lost = 0;    // jobs that ended without their rows (a message said why)
    double seconds = 0;
    bool stopped = false;  // a stop was asked for: the jobs under way were ended
};

// Runs the jobs; after a job that brought rows, rowsCame (at most every 2
// seconds). The progress line shows the best row so far without folds.
LocalRun RunLocal(const Plan& plan, const std::string& dir, const std::vector<Job>& jobs, int parallel,
                  const std::function<void()>& rowsCame);

}  // namespace booktool
