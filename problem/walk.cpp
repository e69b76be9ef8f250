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
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <type_traits>

#include "net/blocked.h"
#include "problem/ptn.h"
#include "problem/walk_batch.h"
#include "problem/walk_core.h"
#include "problem/walk_threads.h"
#include "problem/worker_pool.h"

namespace probl {

namespace walk {

// The threads and buffers of the walks, kept from one walk to the next:
// the ring of one thread, the ring of several (shaped for the most threads
// a walk may use, whatever number it uses), and the choice of the number
// for the walks with and without gradient.
struct Scratch {
    std::unique_ptr<WorkerPool> pool;
    net::block::Weights weights;
    Batch alone, ring;
    ThreadChoice choice[2];
    int presentations[2] = {-1, -1};  // of the latest walk of each kind
    int blockSize = 0;                // of the latest walk's blocks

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
// Presentations per thread from which a walk on several lays its
// presentations out in long blocks: with fewer, the threads would have too
// few blocks to keep each other busy.
constexpr int LongFrom = 60;

// The walk on the calling thread alone; the gradient goes in one band.
RealType WalkAlone(const walk::Arith& a, RealType* grad, walk::Presentations& next, Batch& ring, walk::Commits& commits,
                   RealType S, int& committed) {
    const bool gradient = grad != nullptr;
    walk::Band band(a.n, net::block::Part{0, a.n}, grad, a.w.KernelForm());
    for (int first = 0;; first += ring.Capacity()) {
        const int count = next.Fill(ring, first, ring.Capacity(), gradient);
        const int size = ring.BlockSize();
        for (int k = 0; k < count; k += size)
            walk::Present(a, ring.HomeOf(first + k), &ring.At(first + k), std::min(size, count - k), gradient);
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

// The examples of a walk over the page or the book, up to `most`.
int Examples(const vesk::TExample* ex, int most) {
    int n = 0;
    for (; ex && n < most; ex = ex->Next) ++n;
    return n;
}

}  // namespace

Walk::Walk(net::Net6& net, vesk::Book& book, const TPtn* ptn)
    : net(net), book(book), ptn(ptn), scratch_(std::make_unique<walk::Scratch>()) {
    const char* given = std::getenv("NET_WALK_THREADS");
    exact_ = given && std::string_view(given) == "exact";
}

Walk::~Walk() = default;

double Walk::Work(int presentations) const { return double(presentations) * net.Size * net.Size * net.Time; }

int Walk::MostThreads() const {
    // Below this much work per presentation the threads cost more than they
    // give; more threads than rows of the gradient find nothing to share.
    constexpr int MinWork = 4096;  // neurons squared times time steps
    if (int(net.Size) * net.Size * net.Time < MinWork) return 1;
    return std::clamp(threads, 1, int(net::MaxSize));
}

int Walk::LatestBlockSize() const { return scratch_->blockSize; }

int Walk::WalkThreads() const {
    const int most = MostThreads();
    if (exact_) return most;
    const int p = scratch_->presentations[1];
    if (most <= 1 || p < 0) return most;
    return scratch_->choice[1].Best(most, (p + Chunk - 1) / Chunk, p, Work(p));
}

RealType Walk::TotalG(net::SynapsMap Grad) { return Run(Grad, 0); }

RealType Walk::TotalH() { return Run(nullptr, 0); }

RealType Walk::TotalGOn(net::SynapsMap Grad, int n) { return Run(Grad, std::max(1, n)); }

RealType Walk::TotalHOn(int n) { return Run(nullptr, std::max(1, n)); }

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

    // The number of threads: given, or chosen from the size of the latest
    // walk of this kind (on the first, from the examples) and what the
    // walks have measured.
    const int kind = gradient ? 1 : 0;
    if (threads == 0 && exact_) threads = MostThreads();
    const bool chosen = threads == 0;
    // The presentations of the latest walk of this kind, or of the first
    // examples on the first.
    const int latest = scratch.presentations[kind];
    const int p = latest >= 0 ? latest : Examples(first, 2 * LongFrom * MostThreads());
    if (chosen) {
        const int most = MostThreads();
        const int q = latest >= 0 ? latest : std::min(p, 2 * Chunk * most);
        threads = most <= 1 ? 1 : scratch.choice[kind].Choose(most, (q + Chunk - 1) / Chunk, q, Work(q), true);
    }
    const auto start = std::chrono::steady_clock::now();
    int committed = 0;
    Batch* ring = &scratch.alone;
    if (threads <= 1) {
        ring->Shape(net.Size, net.Time, AloneChunks, 0, walk::LongChunk);
        S = WalkAlone(a, grad, next, *ring, commits, S, committed);
    } else {
        // Shaped for the most threads the walks may use, so that a change of
        // the number reshapes nothing.
        const int most = std::max(threads, MostThreads());
        ring = &scratch.ring;
        const int size = p >= LongFrom * threads ? walk::LongChunk : Chunk;
        ring->Shape(net.Size, net.Time, StreamChunksPerThread * most, walk::OwnBlocks * most, size);
        S = walk::WalkStream(a, grad, next, *ring, scratch.Pool(most), threads, commits, S, committed);
    }
    if (chosen) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
        scratch.choice[kind].Measured(threads, committed, ns.count());
    }
    scratch.presentations[kind] = committed;
    scratch.blockSize = ring->BlockSize();

    // The signal vectors and the cursor as the walk leaves them.
    const walk::Slot& last = ring->At(committed - 1);
    walk::LeaveSignals(a, *ring, committed - 1, net);
    const int entries = net.Size;
    // A broken walk leaves the input of the presentation it broke off at,
    // as laid out in its home block of the ring.
    const RealType* input = broken_ ? ring->HomeOf(committed - 1).In((committed - 1) % ring->BlockSize())
                                    : next.Input();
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
