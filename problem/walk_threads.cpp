#include "problem/walk_threads.h"

#include <algorithm>
#include <bit>

namespace probl::walk {

namespace {

// Blocks each thread should get at least.
constexpr int BlocksPerThread = 2;
// Walks between tries of another count: at first, and at most.
constexpr int FirstInterval = 4;
constexpr int MostInterval = 256;
// Before anything is measured: a unit of work on one thread, and what
// handing over costs a walk, in nanoseconds.
constexpr double PriorUnit = 0.05;
constexpr double PriorOverhead = 50'000;
// Costs this close count as the same.
constexpr double Tie = 1.05;

}  // namespace

int ThreadChoice::Step(int threads) { return std::min(Steps - 1, int(std::bit_width(unsigned(threads))) - 1); }

int ThreadChoice::Cap(int most, int blocks) { return std::max(1, std::min(most, blocks / BlocksPerThread)); }

// Its power of two; the last step, the cap.
int ThreadChoice::CountOf(int step, int cap) { return step >= Step(cap) ? cap : 1 << step; }

bool ThreadChoice::MayGain(int s, int threads, int presentations, double work) const {
    if (s == 0) return true;
    const double one = cost_[0] > 0 ? cost_[0] * presentations : PriorUnit * work;
    const double handover = overhead_[s] > 0 ? overhead_[s] : PriorOverhead;
    return one * (1 - 1.0 / threads) > handover;
}

int ThreadChoice::Cheapest(int top, int cap, int presentations, double work) const {
    // Nothing measured: the most threads that may gain.
    int best = 0;
    for (int s = 0; s <= top; ++s)
        if (MayGain(s, CountOf(s, cap), presentations, work)) best = s;
    if (best_ >= 0 && best_ <= best) best = best_;
    // Within a few per cent the larger count: its threads then stay awake
    // for the walks of the other kind.
    for (int s = 0; s <= top; ++s)
        if (cost_[s] > 0 && (cost_[best] <= 0 || cost_[s] < cost_[best] * (s > best ? Tie : 1 / Tie)) &&
            MayGain(s, CountOf(s, cap), presentations, work))
            best = s;
    return best;
}

int ThreadChoice::Best(int most, int blocks, int presentations, double work) const {
    const int cap = Cap(most, blocks);
    return CountOf(Cheapest(Step(cap), cap, presentations, work), cap);
}

int ThreadChoice::Choose(int most, int blocks, int presentations, double work, bool tryOther) {
    const int cap = Cap(most, blocks), top = Step(cap);
    trying_ = -1;
    if (top == 0) return 1;
    best_ = Cheapest(top, cap, presentations, work);
    if (!tryOther) return CountOf(best_, cap);
    // The steps next to the cheapest that may gain: at once while they are
    // not known, then now and then, up and down in turn.
    const auto open = [&](int s) { return s >= 0 && s <= top && MayGain(s, CountOf(s, cap), presentations, work); };
    const int down = best_ - 1, up = best_ + 1;
    if (cost_[best_] > 0) {
        if (open(down) && cost_[down] <= 0) trying_ = down;
        else if (open(up) && cost_[up] <= 0) trying_ = up;
    }
    if (trying_ < 0 && ++walks_ >= interval_) {
        walks_ = 0;
        upward_ = !upward_;
        const int s = upward_ ? up : down, other = upward_ ? down : up;
        trying_ = open(s) ? s : open(other) ? other : -1;
    }
    return CountOf(trying_ >= 0 ? trying_ : best_, cap);
}

void ThreadChoice::Take(int s, double cost, bool afresh) {
    double* l = latest_[s];
    if (afresh)
        for (int k = 0; k < Kept; ++k) l[k] = 0;
    for (int k = 0; k + 1 < Kept; ++k) l[k] = l[k + 1];
    l[Kept - 1] = cost;
    // The median of the three; of fewer, the dearest.
    static_assert(Kept == 3);
    if (l[0] > 0) cost_[s] = std::max(std::min(l[0], l[1]), std::min(std::max(l[0], l[1]), l[2]));
    else cost_[s] = std::max(l[1], l[2]);
}

void ThreadChoice::Measured(int threads, int presentations, int64_t ns) {
    const int s = Step(threads);
    const bool tried = trying_ == s;
    trying_ = -1;
    // The first walk on a count also sets up its buffers and wakes its
    // threads for the first time: it does not count.
    if (presentations <= 0 || !used_[s]++) return;
    const double cost = double(ns) / presentations;
    if (s > 0 && cost_[0] > 0) {
        const double beyond = std::max(1.0, double(ns) - cost_[0] * presentations / threads);
        overhead_[s] = overhead_[s] > 0 ? std::min(overhead_[s], beyond) : beyond;
    }
    if (tried) {
        // A try measures afresh; one that wins moves the walks there at the
        // next choice, one that loses makes the next try wait longer, the
        // more so the more it lost by.
        const double loss = best_ >= 0 && cost_[best_] > 0 ? cost / cost_[best_] : 2;
        Take(s, cost, true);
        interval_ = loss < 1 ? FirstInterval : int(std::min(double(MostInterval), interval_ * std::max(2.0, loss)));
    } else {
        Take(s, cost, false);
    }
}

}  // namespace probl::walk
