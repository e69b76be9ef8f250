// The walk on the blocked kernels, on one thread or several, with the same
// results bit for bit as the plain walk: the sum, the gradient, Count, the
// signal vectors, the screen and the keyboard.
//
// The presentations go in blocks (problem/walk_batch.h). On one thread they
// run through a ring small enough to stay in the thread's caches: the passes
// of its blocks, then their commits, then their gradient. On a few threads,
// batches go through the threads in rounds: while the calling thread commits
// batch k in order and then lays out batch k+2, the threads that own rows of
// G (each the same rows for the whole walk) add the gradient of batch k's
// presentations into them as the commits get done, and the passes of batch
// k+1 are shared by every thread that has nothing else to do. On many, the
// rounds' barriers and their start and end cost more than the batches'
// locality gives, and the walk runs without them (problem/walk_stream.cpp).
// Each row still adds its terms presentation by presentation and time step
// by time step, in the plain walk's order. A commit that ends the walk (its
// end, or a second key) leaves the rest of the batches unused: only the
// committed presentations add their gradient.
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "net/net.h"
#include "problem/walk.h"
#include "problem/walk_batch.h"
#include "problem/worker_pool.h"

namespace probl {

namespace {

using walk::Batch;
using walk::Chunk;

// Blocks of the ring on one thread; per thread, of a batch of the rounds
// and of the ring of the walk without them.
constexpr int AloneChunks = 2;
constexpr int RoundChunksPerThread = 2;
constexpr int StreamChunksPerThread = 6;
// From this many threads on, the walk runs without rounds.
constexpr int StreamThreads = 8;

WorkerPool& Pool(int threads) {
    static std::unique_ptr<WorkerPool> pool;
    if (!pool || pool->Threads() != threads) {
        pool.reset();
        pool = std::make_unique<WorkerPool>(threads);
    }
    return *pool;
}

// The buffers of the walks, kept from one walk to the next.
struct Buffers {
    net::block::Weights weights;
    Batch batches[3];
    walk::Frontier frontier;
};

Buffers& Scratch() {
    static const std::unique_ptr<Buffers> b = std::make_unique<Buffers>();
    return *b;
}

// The walk on the calling thread alone.
RealType WalkAlone(const walk::Net& net, RealType* grad, walk::Presentations& next, Batch& ring, RealType S) {
    const bool gradient = grad != nullptr;
    walk::Accumulator sum(0, net.n, net.time);
    for (int first = 0;; first += ring.Capacity()) {
        const int count = next.Fill(ring, first, ring.Capacity(), gradient);
        for (int k = 0; k < count; k += Chunk) walk::Present(net, ring, (first + k) / Chunk, std::min(Chunk, count - k), gradient);
        int committed = first;
        bool over = false;
        while (committed < first + count && !over) over = walk::Commit(ring, committed++, net.time, gradient, S);
        if (gradient) sum.Add(net, ring, committed, grad);
        if (over || next.Finished()) {
            if (sum.Fault()) real6::FaultFlag = true;
            walk::LeaveSignals(ring, committed - 1, net.time);
            return S;
        }
    }
}

// A batch and the number of its presentations.
struct Stage {
    Batch* b = nullptr;
    int count = 0;
};

int Presentations(int count, int chunk) { return std::min(Chunk, count - chunk * Chunk); }

// The walk on the threads of the pool, in rounds.
RealType WalkRounds(const walk::Net& net, RealType* grad, walk::Presentations& next, Batch* const* buffers,
                    walk::Frontier& frontier, WorkerPool& pool, RealType S) {
    const bool gradient = grad != nullptr;
    const int threads = pool.Threads();
    // Threads 1 .. owners own the rows of G.
    const int owners = std::clamp(threads / walk::ThreadsPerOwner, 1, threads - 1);
    walk::ThreadFaults faults(threads);

    int laid = 0;  // batches laid out so far; batch k lives in buffers[k % 3]
    Stage pass{buffers[0], next.Fill(*buffers[0], gradient)}, commit;
    ++laid;
    for (;;) {
        Stage layout{next.Finished() ? nullptr : buffers[laid % 3]};
        std::atomic<int> chunk{0};
        int committed = 0;
        bool over = false;
        frontier.Reset();
        pool.Run([&](int t) {
            if (t == 0) {
                for (int c = 0; commit.b && c < commit.count && !over; ++c) {
                    if (c + walk::Ahead < commit.count) walk::Prefetch(*commit.b, c + walk::Ahead, net.time);
                    over = walk::Commit(*commit.b, c, net.time, gradient, S);
                    frontier.Committed(committed = c + 1);
                }
                frontier.Settle(committed);
                if (layout.b && !over) layout.count = next.Fill(*layout.b, gradient);
            } else if (t <= owners && gradient && commit.b) {
                const int r0 = (t - 1) * net.n / owners, r1 = t * net.n / owners;
                if (walk::Accumulate(net, *commit.b, frontier, r0, r1, grad)) faults.Raise(t);
            }
            for (int c = chunk.fetch_add(1); pass.b && c * Chunk < pass.count; c = chunk.fetch_add(1))
                walk::Present(net, *pass.b, c, Presentations(pass.count, c), gradient);
        });
        faults.Settle();
        // The walk is over when a commit says so, or (in case it does not)
        // when nothing is left to commit.
        if (over || (commit.b && !pass.b)) {
            walk::LeaveSignals(*commit.b, committed - 1, net.time);
            return S;
        }
        commit = pass;
        pass = layout;
        if (layout.b) ++laid;
    }
}

// One walk; grad is the map that receives the gradient, or nullptr for a
// walk without backward passes.
RealType Walk(net::SynapsMap grad, int threads) {
    RealType S = 0;
    if (grad) net::CLRM(grad);
    StartExample();
    if (!vesk::book.CurrEx) return S;

    const net::State& ns = net::state;
    Buffers& buffers = Scratch();
    buffers.weights.Pack(ns.Size, ns.X);
    const walk::Net net{buffers.weights, ns.Characteristic, ns.Size, ns.Time};
    walk::Presentations next(ns.Size, vesk::book, state.Ptn, ns.Example);
    if (threads <= 1) {
        buffers.batches[0].Shape(ns.Size, ns.Time, AloneChunks);
        return WalkAlone(net, grad, next, buffers.batches[0], S);
    }
    if (threads >= StreamThreads) {
        buffers.batches[0].Shape(ns.Size, ns.Time, StreamChunksPerThread * threads);
        return walk::WalkStream(net, grad, next, buffers.batches[0], Pool(threads), S);
    }
    Batch* batches[3];
    for (int k = 0; k < 3; ++k) {
        buffers.batches[k].Shape(ns.Size, ns.Time, RoundChunksPerThread * threads);
        batches[k] = &buffers.batches[k];
    }
    return WalkRounds(net, grad, next, batches, buffers.frontier, Pool(threads), S);
}

}  // namespace

RealType TotalGOn(net::SynapsMap Grad, int threads) { return Walk(Grad, threads); }

RealType TotalHOn(int threads) { return Walk(nullptr, threads); }

}  // namespace probl
