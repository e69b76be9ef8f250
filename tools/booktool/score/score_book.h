// A trained map scored as booktool score does it: the map and the task read
// by Teacher's readers, the sizes checked as Teacher checks them, the book
// walked once.
#pragma once
#include <string>

#include "net/net.h"
#include "tools/booktool/failure.h"
#include "tools/booktool/score/score_walk.h"
#include "tools/booktool/task_files.h"

namespace booktool {

// Reads the map into net and the pattern file, and refuses a task whose
// entries do not fit the net, as Teacher does. None with the failure.
Task LoadNetAndTask(net::Net6& net, const std::string& map, const std::string& task, Failure& failure);

// The walk of the map over the book. False with the failure (nothing was
// walked).
bool ScoreBook(const std::string& map, const std::string& task, const std::string& book, WalkResult& result,
               Failure& failure);

}  // namespace booktool
