// How many threads a walk uses: as many as its work gives each enough to
// do, corrected by what the walks of this net have measured.
//
// The threads pay for themselves only when each gets several blocks of
// presentations to pass and the time they save is more than it costs to
// wake them and hand blocks over: some tens of microseconds a walk on a
// free machine, far more on a busy one, where a thread that lost its core
// holds up the others. So the count follows the work (blocks of
// presentations; presentations times neurons squared times time steps) and
// what the walks measure, for each count of a short ladder (1, 2, 4, 8, ...
// up to the most allowed): the cost of a walk per presentation, and the
// least time a walk took beyond one thread's time shared out (the cost of
// handing over). A count whose saving cannot cover that is not used; of the
// others the walks use the cheapest measured, and now and then try one
// step up or down the ladder again, less often the more such tries lose.
// The results do not depend on the count.
#pragma once
#include <cstdint>

namespace probl::walk {

class ThreadChoice {
public:
    // The count for a walk of `presentations` presentations in `blocks`
    // blocks and `work` units on at most `most` threads. tryOther: whether
    // the walk may try a count other than the cheapest measured.
    int Choose(int most, int blocks, int presentations, double work, bool tryOther);
    // The count Choose gives without a try.
    int Best(int most, int blocks, int presentations, double work) const;
    // What a walk of so many presentations on `threads` threads took.
    void Measured(int threads, int presentations, int64_t ns);

private:
    static constexpr int Steps = 8;  // 1, 2, 4, ..., 64
    static int Step(int threads);
    static int Cap(int most, int blocks);
    static int CountOf(int step, int cap);
    // A new cost of step s (afresh: the older ones are dropped).
    void Take(int s, double cost, bool afresh);
    // Whether step s (count threads) may save more than it costs.
    bool MayGain(int s, int threads, int presentations, double work) const;
    // The cheapest step up to top that may gain.
    int Cheapest(int top, int cap, int presentations, double work) const;

    // The latest costs of a presentation on each step, in nanoseconds
    // (0: none), oldest first; the cost of a step is their median, which a
    // walk that lost its core now and then does not move.
    static constexpr int Kept = 3;
    double latest_[Steps][Kept] = {};
    double cost_[Steps] = {};      // nanoseconds a presentation (0: not known)
    double overhead_[Steps] = {};  // nanoseconds a walk beyond one thread's share (0: not known)
    int used_[Steps] = {};         // walks on each step
    int best_ = -1;                // the step last chosen as the cheapest
    int walks_ = 0;                // walks since the last try of another step
    int interval_ = 4;             // walks between tries
    int trying_ = -1;              // the step being tried, if any
    bool upward_ = false;          // the direction of the latest try
};

}  // namespace probl::walk
