/*
 * Lets training run against an error function that the test supplies. TotalG and TotalH both go
 * through RunWalk, which captures X and the screen label, evaluates Error, gives OnWalk a chance
 * to alter the record and then appends it to Walks.
 */
#include "tests/training/walk_stub.h"

#include "problem/task.h"
#include "problem/walk.h"
#include "tests/support/key_feeder.h"

namespace walkstub {

void Reset() {
    Error = nullptr;
    OnWalk = nullptr;
    OnChangeTask = nullptr;
    ChangeTaskCalls = 0;
    Walks.clear();
}

std::vector<Walk> GradientWalks() {
    std::vector<Walk> r;
    for (const Walk& w : Walks)
        if (w.gradient) r.push_back(w);
    return r;
}

Vec Values(const net::RealType* m) {
    Vec v;
    for (int k = 0; k < net::state.Size * net::state.Size; ++k) v.push_back(m[k].value());
    return v;
}

namespace {

net::RealType RunWalk(bool gradient, net::SynapsMap grad) {
    Walk w;
    w.gradient = gradient;
    w.x = Values(net::state.X);
    w.label = testsupport::ShownText(0, 39, 13);
    w.labelAttr = testsupport::ShownAttr(0, 39);
    Vec g(w.x.size(), 0.0);
    // Error must be set before the first walk, since Reset leaves it empty and calling an empty
    // std::function throws.
    w.f = Error(w.x, g);
    w.g = gradient ? g : Values(net::state.G);
    // Runs before the gradient is copied out and the record stored, so changes the hook makes to
    // w.g and w.f reach the caller.
    if (OnWalk) OnWalk(Walks.size(), w);
    if (gradient)
        for (size_t k = 0; k < w.g.size(); ++k) grad[k] = w.g[k];
    Walks.push_back(w);
    return w.f;
}

}  // namespace

}  // namespace walkstub

namespace probl {

RealType TotalG(net::SynapsMap Grad) { return walkstub::RunWalk(true, Grad); }
RealType TotalH() { return walkstub::RunWalk(false, nullptr); }

void ChangeTask() {
    ++walkstub::ChangeTaskCalls;
    if (walkstub::OnChangeTask) walkstub::OnChangeTask();
}

}  // namespace probl
