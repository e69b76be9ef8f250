#include "problem/walk_threads.h"

#include <algorithm>
#include <bit>

namespace probl::walk {

namespace {

// Blocks each thread should get at least: with fewer, the handovers cost
// more than the thread gives.
constexpr int BlocksPerThread = 2;
// The weight of a new measurement in the kept cost.
constexpr double Keep = 0.75;
// Walks between tries of another count: at first, and at most.
constexpr int FirstInterval = 4;
constexpr int MostInterval = 256;

}  // namespace

int ThreadChoice::Step(int threads) { return std::min(Steps - 1, int(std::bit_width(unsigned(threads))) - 1); }

int ThreadChoice::Cap(int most, int blocks) { return std::max(1, std::min(most, blocks / BlocksPerThread)); }

int ThreadChoice::Cheapest(int top) const {
    // Nothing measured: as many as the work gives.
    int best = best_ < 0 || best_ > top ? top : best_;
    for (int s = 0; s <= top; ++s)
        if (cost_[s] > 0 && (cost_[best] <= 0 || cost_[s] < cost_[best])) best = s;
    return best;
}

int ThreadChoice::Best(int most, int blocks) const {
    const int cap = Cap(most, blocks), best = Cheapest(Step(cap));
    return best >= Step(cap) ? cap : 1 << best;
}

int ThreadChoice::Choose(int most, int blocks, bool tryOther) {
    const int cap = Cap(most, blocks);
    const int top = Step(cap);
    // The count of a step: its power of two, the last one the cap.
    const auto count = [&](int s) { return s >= top ? cap : 1 << s; };
    trying_ = -1;
    if (top == 0) return 1;
    best_ = Cheapest(top);
    if (!tryOther) return count(best_);
    // The steps next to the cheapest: at once while they are not known,
    // then now and then, up and down in turn.
    const auto inside = [&](int s) { return s >= 0 && s <= top; };
    const int down = best_ - 1, up = best_ + 1;
    if (cost_[best_] > 0) {
        if (inside(down) && cost_[down] <= 0) trying_ = down;
        else if (inside(up) && cost_[up] <= 0) trying_ = up;
    }
    if (trying_ < 0 && ++walks_ >= interval_) {
        walks_ = 0;
        upward_ = !upward_;
        const int s = upward_ ? up : down, other = upward_ ? down : up;
        trying_ = inside(s) ? s : inside(other) ? other : -1;
    }
    return count(trying_ >= 0 ? trying_ : best_);
}

void ThreadChoice::Measured(int threads, double work, int64_t ns) {
    const int s = Step(threads);
    const bool tried = trying_ == s;
    trying_ = -1;
    // The first walk on a count also sets up its buffers and wakes its
    // threads for the first time: it does not count.
    if (work <= 0 || !used_[s]++) return;
    const double cost = double(ns) / work;
    if (tried) {
        // A try measures afresh; one that wins moves the walks there at the
        // next choice, one that loses makes the next try wait longer.
        cost_[s] = cost;
        interval_ = best_ >= 0 && cost < cost_[best_] ? FirstInterval : std::min(MostInterval, interval_ * 2);
    } else {
        cost_[s] = cost_[s] > 0 ? Keep * cost_[s] + (1 - Keep) * cost : cost;
    }
}

}  // namespace probl::walk
