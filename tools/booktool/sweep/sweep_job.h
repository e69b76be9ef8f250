// One training of a sweep, the job that a local sweep runs -j at a time
// and that --emit-jobs writes as a line: the map made as mkmap makes it (by
// Mapsmith's own code, in this process), trained by Teacher headless with
// the key script "Enter Enter Enter wait N Esc" in a directory that holds
// just the map, the task and the book, scored on both books as booktool
// score does, and its row written.
#pragma once
#include <string>
#include <vector>

#include "tools/booktool/sweep/sweep_plan.h"

namespace booktool {

// The command line of a training's job: booktool sweep-job with absolute
// paths, self-contained.
std::vector<std::string> JobCommand(const Plan& plan, const Training& t, const std::string& dir);

// The program a sweep runs, beside booktool: teacher. False after a
// message when it is missing.
bool CompanionsThere(const std::string& command);

}  // namespace booktool
