// What a walk tells whoever watches it, in the order it happens: Teacher's
// training screen draws from it (problem/walk_screen.h), the training log
// writes its rows (problem/train_log.h); a caller without a screen passes
// none. Every call comes on the thread that called the walk, presentation
// after presentation in the walk's order.
#pragma once
#include "book/book.h"
#include "net/real_type.h"

namespace probl {

class Walk;

// One presentation, committed: its example, the net's answer (the outputs
// x and y of the last two neurons) and its error.
struct Presentation {
    vesk::TExample& example;
    net::RealType x, y, error;
};

// How a walk ended.
struct WalkEnd {
    net::RealType S;  // the error sum
    bool gradient;    // a walk with backward passes (TotalG)
    bool over;        // the last presentation ended the walk (not broken off)
    bool broken;      // a further key broke it off
};

class WalkObserver {
public:
    virtual ~WalkObserver() = default;
    // The walk begins; its statistics are cleared.
    virtual void Started(const Walk&) {}
    // The passes of a presentation of example class cls are done (before
    // the keyboard is polled).
    virtual void Passed(const Walk&, bool /*cls*/, bool /*gradient*/) {}
    // A first key (or a close) came: the walk and the search will finish.
    virtual void KeyNoticed(const Walk&) {}
    // A further key broke the walk off; nothing more is presented.
    virtual void BrokenOff(const Walk&) {}
    // A presentation added to the statistics.
    virtual void Presented(const Walk&, const Presentation&) {}
    // Example of class cls completed (every hole pattern presented).
    virtual void Completed(const Walk&, bool /*cls*/) {}
    // The walk is over.
    virtual void Ended(const Walk&, const WalkEnd&) {}
};

}  // namespace probl
