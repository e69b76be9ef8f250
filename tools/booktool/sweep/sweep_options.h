// The arguments of a sweep checked and turned into its plan: the task and
// the books read by Teacher's readers, the lists of sizes, times and
// characteristics read as Mapsmith reads its answers and held to what
// Mapsmith and Teacher accept.
#pragma once
#include <string>

#include "tools/booktool/sweep/sweep_plan.h"

namespace booktool {

struct SweepOptions {
    std::string task, book, test;
    std::string sizes, times, characteristics = "0.1";  // lists, comma between the entries
    std::string low = "-0.01", high;                    // high "": as Mapsmith offers it
    long firstStart = 0, starts = 1;                    // the starts firstStart .. firstStart + starts - 1
    long polls = 300000;
};

// Limits of the options.
inline constexpr long MaxStarts = 1000;
inline constexpr long MaxPolls = 999999999;  // the longest wait of a key script

// The plan of the sweep, every size, time and characteristic in the
// order given, the starts innermost. False after a message on standard
// error (FILE:LINE:FIELD: for a file, "booktool COMMAND: ..." for an
// option); nothing is written.
bool MakePlan(const SweepOptions& options, const std::string& command, Plan& plan);

// The shortest text that reads back as the single v.
std::string SingleText(float v);

}  // namespace booktool
