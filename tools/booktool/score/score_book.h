// A trained map scored on a problem book as booktool score does it: the
// map and the task read by Teacher's readers, the sizes checked as Teacher
// checks them, the book walked once.
#pragma once
#include <string>

#include "tools/booktool/failure.h"
#include "tools/booktool/score/score_walk.h"

namespace booktool {

// Reads the map into the network core and the pattern file into Ptn, and
// refuses a task whose entries do not fit the net, as Teacher does. False
// with the failure.
bool LoadNetAndTask(const std::string& map, const std::string& task, Failure& failure);

// The walk of the map over the book; everything read is given back again.
// False with the failure (nothing was walked).
bool ScoreBook(const std::string& map, const std::string& task, const std::string& book, WalkResult& result,
               Failure& failure);

}  // namespace booktool
