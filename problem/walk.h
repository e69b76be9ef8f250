// The example walk: presents the examples of the current page (page mode)
// or of the whole book to the net, once unchanged and once for every way of
// blanking out up to MaxNumbOfHoles of their hole-able entries, sums the
// weighted errors and, with TotalG, their gradient; polls the keyboard after
// every presentation so the user can interrupt.
//
// A Walk is a value owned by its caller (Teacher's main, a training, a
// tool, a test). It works on a net, a book and a task that stay the
// caller's, and owns everything one walk changes: the example cursor and
// its hole pattern, the latest error and weight, the statistics (tally),
// and the threads and buffers of the walk, kept from one walk to the next.
// It reports each committed presentation and the end of each walk to its
// observers.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "book/book.h"
#include "net/net.h"
#include "problem/interrupt.h"
#include "problem/keyboard.h"
#include "problem/walk_observer.h"

namespace probl {

class TPtn;
using net::RealType;

namespace walk {
class Batch;
struct Scratch;
}  // namespace walk

class Walk {
public:
    Walk(net::Net6& net, vesk::Book& book, const TPtn* ptn = nullptr);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // What the walk works on.
    net::Net6& net;
    vesk::Book& book;
    const TPtn* ptn;                 // the task; none: every example is presented once
    Keyboard* keys = nullptr;        // polled after every presentation; none: never interrupted
    Interrupt* interrupt = nullptr;  // where a key is noted (needed with keys)
    std::vector<WalkObserver*> observers;
    int threads = 1;  // threads a walk of enough work may use (WalkThreads)

    // The state of the latest walk, as it left it.
    vesk::Tally tally;                 // ExCount, HTotal, ErrCount
    vesk::TExample* CurrEx = nullptr;  // the example after the last presented; none at the end of the book
    int16_t NumberOfHoles = 0;         // entries blanked out in the latest presentation
    RealType HH = 0;                   // error of the latest presentation
    RealType CurrExWeight = 0;         // weight of the example at the cursor

    // One walk with backward passes: clears Grad, fills it with -1/4 of the
    // gradient of the total weighted error and yields that error.
    RealType TotalG(net::SynapsMap Grad);
    // One walk without backward passes: the total weighted error.
    RealType TotalH();
    // The same on `threads` threads (1: the calling thread alone): the same
    // results bit for bit whatever the number.
    RealType TotalGOn(net::SynapsMap Grad, int threads);
    RealType TotalHOn(int threads);
    // The threads the next walk with gradient would use (problem/walk_threads.h):
    // at most `threads`, 1 for a net too small to gain from more, fewer for
    // a book too small for them or where the walks measured more to be
    // slower. TotalG and TotalH choose so (unless NET_WALK_THREADS=exact).
    int WalkThreads() const;
    // The presentations of a block of the latest walk (walk::Chunk, or
    // walk::LongChunk for a long one); 0 before the first.
    int LatestBlockSize() const;

private:
    // threads 0: chosen (WalkThreads).
    RealType Run(net::SynapsMap grad, int threads);
    // The most threads a walk of this net may use, and the work of a walk
    // of so many presentations.
    int MostThreads() const;
    double Work(int presentations) const;
    // Presentation p of b committed in the walk's order: the counts, the
    // sum, the keyboard, the statistics and the observers. True when the
    // walk is over (its end, or a second key).
    bool Commit(const walk::Batch& b, int p, bool gradient, RealType& S);
    void Started();
    void Ended(const WalkEnd& end);

    std::unique_ptr<walk::Scratch> scratch_;
    // NET_WALK_THREADS=exact in the environment when the walk was made: the
    // walks use `threads` (the most) and choose nothing, as a check of the
    // same results on a given number of threads wants.
    bool exact_ = false;
    bool broken_ = false;  // the latest walk was broken off by a further key
};

// The row of the status line the walk's messages use.
constexpr uint8_t StatusRow = 24;

}  // namespace probl
