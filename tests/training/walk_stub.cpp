/*
 * Answers each walk of the training with the test's error function and records it. TotalG and
 * TotalH both run RunWalk, which notes X and the stage shown, then calls Error and OnWalk. The
 * hooks and records are global, so Reset must come between tests, and Error must be set before a
 * walk.
 */
#include "tests/training/walk_stub.h"

#include "problem/walk.h"

namespace walkstub {

void Commands::ChangeTask(probl::Interrupt& interrupt) {
    ++ChangeTaskCalls;
    if (OnChangeTask) OnChangeTask(interrupt);
}

uint16_t QueuedKeys::ReadKey() {
    // Needs a queued key: front on an empty deque is undefined.
    const uint16_t k = keys.front();
    keys.pop_front();
    return k;
}

void FurtherKey(probl::Interrupt& interrupt, uint16_t key) {
    if (!interrupt.Pending()) interrupt.Key(key);
    interrupt.Key(key);
}

void Reset() {
    Error = nullptr;
    OnWalk = nullptr;
    OnChangeTask = nullptr;
    ChangeTaskCalls = 0;
    Walks.clear();
    Direction = nullptr;
    Shown = Stages{};
}

std::vector<Walk> GradientWalks() {
    std::vector<Walk> r;
    for (const Walk& w : Walks)
        if (w.gradient) r.push_back(w);
    return r;
}

Vec Values(const net::Net6& net, const net::RealType* m) {
    Vec v;
    for (int k = 0; k < net.Size * net.Size; ++k) v.push_back(m[k].value());
    return v;
}

namespace {

net::RealType RunWalk(probl::Walk& walk, bool gradient, net::SynapsMap grad) {
    Walk w;
    w.gradient = gradient;
    w.x = Values(walk.net, walk.net.X);
    w.label = Shown.label;
    w.labelAttr = Shown.labelAttr;
    Vec g(w.x.size(), 0.0);
    w.f = Error(w.x, g);
    // A walk without gradient drops the g that Error filled and records the search direction, or
    // nothing if there is none.
    if (gradient) w.g = g;
    else if (Direction && *Direction) w.g = Values(walk.net, *Direction);
    // Called before the copy to grad and the push, so changes to w reach the training and the
    // first walk has index 0.
    if (OnWalk) OnWalk(Walks.size(), w, *walk.interrupt);
    if (gradient)
        for (size_t k = 0; k < w.g.size(); ++k) grad[k] = w.g[k];
    Walks.push_back(w);
    return w.f;
}

}  // namespace

}  // namespace walkstub

// The walk the training library calls, in place of the library's.
namespace probl {

namespace walk {
struct Scratch {};
}  // namespace walk

Walk::Walk(net::Net6& net, vesk::Book& book, const TPtn* ptn) : net(net), book(book), ptn(ptn) {}

Walk::~Walk() = default;

RealType Walk::TotalG(net::SynapsMap Grad) { return walkstub::RunWalk(*this, true, Grad); }
RealType Walk::TotalH() { return walkstub::RunWalk(*this, false, nullptr); }

}  // namespace probl
