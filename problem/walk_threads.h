// How many threads a walk uses: as many as its work gives each enough to
// do, corrected by what the walks of this net have measured.
//
// The threads pay for themselves only when each gets several blocks of
// presentations to pass: a handover of a block between threads costs some
// microseconds on a free machine, and far more on a busy one, where a
// thread that lost its core holds up the others. So the count starts from
// the work (blocks of presentations, neurons squared times time steps) and
// then follows the measured cost of a walk per unit of work, kept for each
// count of a short ladder (1, 2, 4, 8, ... up to the most allowed): the
// walks use the cheapest count measured, and now and then one step up or
// down the ladder is tried again, less often while such tries lose. The
// results do not depend on the count.
#pragma once
#include <cstdint>

namespace probl::walk {

class ThreadChoice {
public:
    // The count for a walk of `blocks` blocks of presentations on at most
    // `most` threads. tryOther: whether the walk may try a count other than
    // the cheapest measured.
    int Choose(int most, int blocks, bool tryOther);
    // The count Choose gives without a try.
    int Best(int most, int blocks) const;
    // What a walk on `threads` threads of `work` units took.
    void Measured(int threads, double work, int64_t ns);

private:
    static constexpr int Steps = 8;  // 1, 2, 4, ..., 64
    static int Step(int threads);
    static int Cap(int most, int blocks);
    // The cheapest step up to top.
    int Cheapest(int top) const;
    // The cost of a unit of work at each step of the ladder (0: not known).
    double cost_[Steps] = {};
    int used_[Steps] = {};  // walks on each step
    int best_ = -1;     // the step last chosen as the cheapest
    int walks_ = 0;     // walks since the last try of another step
    int interval_ = 4;  // walks between tries
    int trying_ = -1;   // the step being tried, if any
    bool upward_ = false;  // the direction of the latest try
};

}  // namespace probl::walk
