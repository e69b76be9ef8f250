// One job of a sweep, the one that a local sweep runs -j at a time and that
// --emit-jobs writes as a line: one start of one net, on the whole training
// book or on all of it but one fold, trained once in this process by
// Teacher's own training (as headless Teacher trains it with "Enter Enter
// Enter wait N Esc") for the longest of its lengths, with a snapshot at
// each length that is the map a training of that length saves. The map is
// made as Mapsmith makes it; each snapshot is scored on the book trained on
// and on the book that validates, as booktool score does, and gets its map
// and its row.
#pragma once
#include <string>
#include <vector>

#include "tools/booktool/sweep/sweep_plan.h"

namespace booktool {

// The command line of a job: booktool sweep-job with absolute paths,
// self-contained.
std::vector<std::string> JobCommand(const Plan& plan, const Job& job, const std::string& dir);

}  // namespace booktool
