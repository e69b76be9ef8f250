// The arguments of a sweep checked and turned into its plan: the task and
// the books read by Teacher's readers, the lists of sizes, times,
// characteristics and training lengths, the sizes and times read as
// Mapsmith reads its answers and held to what Mapsmith and Teacher accept.
#pragma once
#include <string>

#include "tools/booktool/sweep/sweep_plan.h"

namespace booktool {

struct SweepOptions {
    std::string task, book, test;
    std::string sizes, times, characteristics = "0.1";  // lists, comma between the entries
    std::string polls = "300000";                       // a list of lengths of training
    std::string low = "-0.01", high;                    // high "": as Mapsmith offers it
    long firstStart = 0, starts = 1;                    // the starts firstStart .. firstStart + starts - 1
    long folds = 0, seed = 1, committee = 0;
};

// Limits of the options.
inline constexpr long MaxStarts = 1000;
inline constexpr long MaxPolls = 999999999;  // the longest wait of a key script
inline constexpr long MaxFolds = 100;

// The plan of the sweep, every size, time, characteristic and length of
// training, the starts innermost (in the order given; results.csv sorts
// them). False after a message on standard error (FILE:LINE:FIELD: for a
// file, "booktool COMMAND: ..." for an option); nothing is written.
bool MakePlan(const SweepOptions& options, const std::string& command, Plan& plan);

// The shortest text that reads back as the single v.
std::string SingleText(float v);

}  // namespace booktool
