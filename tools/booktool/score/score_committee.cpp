/*
 * Averages the outputs of several maps example by example and scores the averaged answers as if
 * one net had given them. ScoreCommitteeBook reads the book once and hands WalkCommittee a walk
 * over it; WalkCommittee loads one map at a time, keeps its WalkResult and passes them all to
 * Committee. Committee builds answers and tally, and FillTotals derives the rest from these.
 */
#include "tools/booktool/score/score_committee.h"

#include "problem/walk_core.h"
#include "tools/booktool/score/score_book.h"

namespace booktool {

using net::RealType;

WalkResult Committee(const std::vector<WalkResult>& members, const int16_t cx[2], const int16_t cy[2]) {
    WalkResult r;
    if (members.empty()) return r;
    const RealType n = RealType(int(members.size()));
    // The first member sets the number of examples and their classes; the other members' sizes are
    // not compared, so each needs at least as many answers.
    for (size_t i = 0; i < members[0].answers.size(); ++i) {
        RealType x = 0, y = 0;
        for (const WalkResult& m : members) {
            x = x + RealType(m.answers[i].x);
            y = y + RealType(m.answers[i].y);
        }
        x = x / n;
        y = y / n;
        const int cls = members[0].answers[i].cls;
        // A tie is Blue: x 0.4 and y 0.4 make !(x < y) true.
        r.answers.push_back(Answer{cls, x.value(), y.value(), !(x < y)});
        if (cls < 0) continue;
        // The error as the walk forms it for these outputs (holes off:
        // every example is presented once and completes).
        RealType rx = 0, ry = 0, err[2], hh = 0;
        const RealType out[2] = {x, y};
        probl::core::Target(cx[cls], cy[cls], rx, ry);
        probl::core::Estimate(2, out, rx, ry, RealType(1), err, hh);
        vesk::Tally& t = r.tally;
        // x < y answers Red, so it is wrong for class 1 (true == true); a tie is wrong for class 0
        // (false == false).
        if ((x < y) == bool(cls)) ++t.ErrCount;
        t.HTotal[cls] = t.HTotal[cls] + hh;
        ++t.ExCount[cls];
    }
    FillTotals(r);
    return r;
}

bool WalkCommittee(const std::vector<std::string>& maps, const std::string& task, const MemberWalk& walk,
                   const int16_t cx[2], const int16_t cy[2], WalkResult& result, Failure& failure) {
    std::vector<WalkResult> members;
    for (const std::string& map : maps) {
        net::Net6 net;
        const Task t = LoadNetAndTask(net, map, task, failure);
        if (!t) return false;
        members.push_back(walk(net, *t));
        // Such a result holds no answers, and Committee would index past its end.
        if (members.back().outOfMemory) {
            failure = Failure{map, 1, 1, "out of memory"};
            return false;
        }
    }
    result = Committee(members, cx, cy);
    return true;
}

bool ScoreCommitteeBook(const std::vector<std::string>& maps, const std::string& task, const std::string& book,
                        WalkResult& result, Failure& failure) {
    const Task t = LoadTask(task, failure);
    vesk::Book b;
    if (!t || !LoadBook(b, book, t->EntrySize, failure)) return false;
    return WalkCommittee(
        maps, task, [&b](net::Net6& net, const probl::TPtn& p) { return WalkBook(net, p, b); }, b.Cx, b.Cy, result,
        failure);
}

std::string CommitteeName(size_t members) { return "a committee of " + std::to_string(members) + " maps"; }

}  // namespace booktool
