// The walk on the blocked kernels, on one thread or several, with the same
// results bit for bit as the plain walk: the sum, the gradient, Count, the
// signal vectors, the screen and the keyboard.
//
// The presentations go in blocks (problem/walk_batch.h). On one thread they
// run through a ring small enough to stay in the thread's caches: the passes
// of its blocks, then their commits, then their gradient. On several, the
// threads pass blocks and add their gradient band by band while the calling
// thread commits them in order (problem/walk_stream.cpp). Each row still
// adds its terms presentation by presentation and time step by time step,
// in the plain walk's order. A commit that ends the walk (its end, or a
// second key) leaves the rest of the blocks unused: only the committed
// presentations add their gradient.
#include <algorithm>
#include <memory>

#include "net/net.h"
#include "problem/walk.h"
#include "problem/walk_batch.h"
#include "problem/worker_pool.h"

namespace probl {

namespace {

using walk::Batch;
using walk::Chunk;

// Blocks of the ring on one thread, and per thread of the walk on several.
// One block on one thread: its gradient then reads vectors that the passes
// have just written, from half as much memory as with two.
constexpr int AloneChunks = 1;
constexpr int StreamChunksPerThread = 6;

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
    Batch ring;
};

Buffers& Scratch() {
    static const std::unique_ptr<Buffers> b = std::make_unique<Buffers>();
    return *b;
}

// The walk on the calling thread alone; the gradient goes in one band.
RealType WalkAlone(const walk::Net& net, RealType* grad, walk::Presentations& next, Batch& ring, RealType S) {
    const bool gradient = grad != nullptr;
    walk::Band band(net.n, net::block::Part{0, net.n}, grad);
    for (int first = 0;; first += ring.Capacity()) {
        const int count = next.Fill(ring, first, ring.Capacity(), gradient);
        for (int k = 0; k < count; k += Chunk) walk::Present(net, ring, (first + k) / Chunk, std::min(Chunk, count - k), gradient);
        int committed = first;
        bool over = false;
        while (committed < first + count && !over) over = walk::Commit(ring, committed++, net.time, gradient, S);
        if (gradient) {
            walk::EachPair(ring, first, committed, net.time, [&band](const net::block::Pair& p) { band.updater.Add(p); });
            band.updater.Flush();
        }
        if (over || next.Finished()) {
            if (band.fault) real6::FaultFlag = true;
            walk::LeaveSignals(net, ring, committed - 1);
            return S;
        }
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
        buffers.ring.Shape(ns.Size, ns.Time, AloneChunks);
        return WalkAlone(net, grad, next, buffers.ring, S);
    }
    buffers.ring.Shape(ns.Size, ns.Time, StreamChunksPerThread * threads, walk::OwnBlocks * threads);
    return walk::WalkStream(net, grad, next, buffers.ring, Pool(threads), S);
}

}  // namespace

RealType TotalGOn(net::SynapsMap Grad, int threads) { return Walk(Grad, threads); }

RealType TotalHOn(int threads) { return Walk(nullptr, threads); }

}  // namespace probl
