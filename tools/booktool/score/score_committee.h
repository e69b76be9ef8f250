// A committee of trained maps: each member answers the same examples as
// booktool score walks them for one map, and the committee answers each
// with the mean of its members' outputs x and y (Red when x < y, as Teacher
// counts). Its wrong answers and errors are those Teacher's walk counts for
// such outputs: the error of an example the fourth power of the distance
// from its answer to its class target.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tools/booktool/failure.h"
#include "tools/booktool/score/score_walk.h"

namespace booktool {

// The answers of the members (the same examples in the same order), put
// together; the class targets at (cx[c], cy[c]), 10 .. 210 as the book
// holds them.
WalkResult Committee(const std::vector<WalkResult>& members, const int16_t cx[2], const int16_t cy[2]);

// One member's walk over the examples to score.
using MemberWalk = std::function<WalkResult(net::Net6& net, const probl::TPtn& task)>;

// Each map read and its entries checked against the task as score reads
// one map, walked by walk, and the committee of all; false with the failure
// (nothing was walked, or a member's books could not be made).
bool WalkCommittee(const std::vector<std::string>& maps, const std::string& task, const MemberWalk& walk,
                   const int16_t cx[2], const int16_t cy[2], WalkResult& result, Failure& failure);

// The committee of the maps on a book file.
bool ScoreCommitteeBook(const std::vector<std::string>& maps, const std::string& task, const std::string& book,
                        WalkResult& result, Failure& failure);

// How a committee is named in what score prints: "a committee of 3 maps".
std::string CommitteeName(size_t members);

}  // namespace booktool
