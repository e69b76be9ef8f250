// The walk on the blocked kernels, on one thread or several, with the same
// results bit for bit whatever the number of threads: the sum, the
// gradient, Count, the signal vectors, the statistics, what the observers
// are told and the keyboard.
//
// The presentations go in blocks (problem/walk_batch.h). On one thread they
// run through a ring small enough to stay in the thread's caches: the passes
// of its blocks, then their commits, then their gradient. On several, the
// threads pass blocks and add their gradient band by band while the calling
// thread commits them in order (problem/walk_stream.cpp). Each row still
// adds its terms presentation by presentation and time step by time step,
// in the order of the presentations. A commit that ends the walk (its end,
// or a second key) leaves the rest of the blocks unused: only the committed
// presentations add their gradient.
#include "problem/walk.h"

#include <algorithm>
#include <type_traits>

#include "net/blocked.h"
#include "problem/ptn.h"
#include "problem/walk_batch.h"
#include "problem/walk_core.h"
#include "problem/worker_pool.h"

namespace probl {

namespace walk {

// The threads and buffers of the walks, kept from one walk to the next.
struct Scratch {
    std::unique_ptr<WorkerPool> pool;
    net::block::Weights weights;
    Batch ring;

    WorkerPool& Pool(int threads) {
        if (!pool || pool->Threads() != threads) {
            pool.reset();
            pool = std::make_unique<WorkerPool>(threads);
        }
        return *pool;
    }
};

}  // namespace walk

namespace {

using walk::Batch;
using walk::Chunk;

// Blocks of the ring on one thread, and per thread of the walk on several.
// One block on one thread: its gradient then reads vectors that the passes
// have just written, from half as much memory as with two.
constexpr int AloneChunks = 1;
constexpr int StreamChunksPerThread = 6;

// The walk on the calling thread alone; the gradient goes in one band.
RealType WalkAlone(const walk::Arith& a, RealType* grad, walk::Presentations& next, Batch& ring,
                   walk::Commits& commits, RealType S, int& committed) {
    const bool gradient = grad != nullptr;
    walk::Band band(a.n, net::block::Part{0, a.n}, grad);
    for (int first = 0;; first += ring.Capacity()) {
        const int count = next.Fill(ring, first, ring.Capacity(), gradient);
        for (int k = 0; k < count; k += Chunk)
            walk::Present(a, ring, (first + k) / Chunk, std::min(Chunk, count - k), gradient);
        committed = first;
        bool over = false;
        while (committed < first + count && !over) over = commits.Commit(ring, committed++, S);
        if (gradient) {
            walk::EachPair(ring, first, committed, a.time, [&band](const net::block::Pair& p) { band.updater.Add(p); });
            band.updater.Flush();
        }
        if (over || next.Finished()) {
            if (band.fault) real6::FaultFlag = true;
            return S;
        }
    }
}

}  // namespace

Walk::Walk(net::Net6& net, vesk::Book& book, const TPtn* ptn)
    : net(net), book(book), ptn(ptn), scratch_(std::make_unique<walk::Scratch>()) {}

Walk::~Walk() = default;

int Walk::WalkThreads() const {
    // Below this much work per presentation the threads cost more than they
    // give; more threads than rows of the gradient find nothing to share.
    constexpr int MinWork = 4096;  // neurons squared times time steps
    if (int(net.Size) * net.Size * net.Time < MinWork) return 1;
    return std::clamp(threads, 1, int(net::MaxSize));
}

RealType Walk::TotalG(net::SynapsMap Grad) { return Run(Grad, WalkThreads()); }

RealType Walk::TotalH() { return Run(nullptr, WalkThreads()); }

RealType Walk::TotalGOn(net::SynapsMap Grad, int n) { return Run(Grad, n); }

RealType Walk::TotalHOn(int n) { return Run(nullptr, n); }

void Walk::Started() {
    broken_ = false;
    for (WalkObserver* o : observers) o->Started(*this);
    tally = vesk::Tally{};
}

void Walk::Ended(const WalkEnd& end) {
    for (WalkObserver* o : observers) o->Ended(*this, end);
}

RealType Walk::Run(net::SynapsMap grad, int threads) {
    RealType S = 0;
    const bool gradient = grad != nullptr;
    if (grad) net::CLRM(net, grad);
    Started();
    // An empty book (a reload that found no pages) has nothing to present.
    vesk::TExample* first = nullptr;
    if (const vesk::TPage* page = book.PageOn ? book.CurrPage : book.FirstPage) first = page->FirstEx;
    CurrEx = first;
    NumberOfHoles = 0;
    if (!first) {
        Ended(WalkEnd{S, gradient, false, false});
        return S;
    }
    first->H = 0;

    walk::Scratch& scratch = *scratch_;
    scratch.weights.Pack(net.Size, net.X);
    const walk::Arith a{scratch.weights, net.Characteristic, net.Size, net.Time};
    walk::Presentations next(net.Size, book, ptn, net.Example);
    CurrExWeight = next.Weight();

    // The commits, in order, on this thread.
    class Commits final : public walk::Commits {
    public:
        Commits(Walk& w, bool gradient) : w_(w), gradient_(gradient) {}
        bool Commit(const walk::Batch& b, int p, RealType& S) override { return w_.Commit(b, p, gradient_, S); }

    private:
        Walk& w_;
        bool gradient_;
    } commits(*this, gradient);

    int committed = 0;
    if (threads <= 1) {
        scratch.ring.Shape(net.Size, net.Time, AloneChunks);
        S = WalkAlone(a, grad, next, scratch.ring, commits, S, committed);
    } else {
        scratch.ring.Shape(net.Size, net.Time, StreamChunksPerThread * threads, walk::OwnBlocks * threads);
        S = walk::WalkStream(a, grad, next, scratch.ring, scratch.Pool(threads), commits, S, committed);
    }

    // The signal vectors and the cursor as the walk leaves them.
    const walk::Slot& last = scratch.ring.At(committed - 1);
    walk::LeaveSignals(a, scratch.ring, committed - 1, net);
    const int entries = net.Size;
    const RealType* input = broken_ ? scratch.ring.BlockOf(committed - 1).In((committed - 1) % Chunk) : next.Input();
    static_assert(std::is_trivially_copyable_v<RealType>);
    std::copy(input, input + entries, net.Example);
    if (broken_) {
        CurrExWeight = last.w;
    } else {
        CurrEx = next.Example();
        NumberOfHoles = 0;
        CurrExWeight = CurrEx ? next.Weight() : last.w;
    }
    Ended(WalkEnd{S, gradient, last.ends && !broken_, broken_});
    return S;
}

}  // namespace probl
