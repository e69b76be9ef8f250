// The walk on the blocked kernels, on one thread or several, with the same
// results bit for bit as the plain walk: the sum, the gradient, Count, the
// signal vectors, the screen and the keyboard.
//
// The presentations go through a ring of blocks (problem/walk_batch.h). On
// one thread the ring is small enough to stay in the thread's caches: the
// passes of its blocks, then their commits, then their gradient. On several,
// the walk is one round of the pool without barriers inside it: the calling
// thread lays out the presentations into the ring ahead of the passes and
// commits them in order as their blocks' passes get done; the threads that
// own rows of G (each the same rows for the whole walk) add the gradient of
// every committed presentation into them behind the commits; the passes of
// the laid-out blocks are taken in order by every thread that has nothing
// else to do. A block is laid out again only when its presentations are
// committed and their gradient is added. Each row still adds its terms
// presentation by presentation and time step by time step, in the plain
// walk's order. A commit that ends the walk (its end, or a second key)
// leaves the rest of the ring unused: only the committed presentations add
// their gradient.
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

// Blocks of the ring on one thread, and per thread of the walk on several.
constexpr int AloneChunks = 2;
constexpr int SharedChunksPerThread = 6;
// Blocks laid out ahead of the one committed before the commits go first.
constexpr int LeadPerThread = 2;
// One thread in this many owns rows of G (at least one, at most all but
// the calling thread): the gradient is a third of the work, and more for
// the threads that read what the others made.
constexpr int ThreadsPerOwner = 2;
// Committed presentations an owner of rows waits for before it adds them,
// unless it has nothing else to do.
constexpr int OwnerStretch = 4;
// Presentations between the one committed and the one whose data is
// fetched.
constexpr int Ahead = 4;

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

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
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

// A counter of its own cache line.
struct alignas(64) Counter {
    std::atomic<int> v{0};
};

// The walk on the threads of the pool.
RealType WalkShared(const walk::Net& net, RealType* grad, walk::Presentations& next, Batch& ring, WorkerPool& pool,
                    RealType S) {
    const bool gradient = grad != nullptr;
    const int threads = pool.Threads();
    const int chunks = ring.Capacity() / Chunk;
    const int lead = std::min(chunks, LeadPerThread * threads);
    // Threads 1 .. owners own the rows of G.
    const int owners = gradient && net.time >= 2 ? std::clamp(threads / ThreadsPerOwner, 1, threads - 1) : 0;

    std::vector<Counter> passed(static_cast<size_t>(chunks));  // block c of the walk passed: passed[c % chunks] = c + 1
    std::vector<Counter> added(static_cast<size_t>(owners));   // presentations each owner has added
    std::vector<int> counts(static_cast<size_t>(chunks));      // presentations of block c at c % chunks
    struct alignas(64) Raised {
        bool fault = false;
    };
    std::vector<Raised> raised(size_t(threads), Raised{});
    Counter laid, taken, committed, over;  // blocks laid out, blocks taken to pass, presentations committed, the end

    // The passes of the next laid-out block, if there is one; false when
    // there is none.
    const auto passOne = [&] {
        int c = taken.v.load(std::memory_order_relaxed);
        if (c >= laid.v.load(std::memory_order_acquire)) return false;
        if (!taken.v.compare_exchange_strong(c, c + 1, std::memory_order_relaxed)) return true;
        walk::Present(net, ring, c, counts[size_t(c % chunks)], gradient);
        passed[size_t(c % chunks)].v.store(c + 1, std::memory_order_release);
        return true;
    };

    int done = 0;  // presentations committed (calling thread)
    pool.Run([&](int t) {
        if (t == 0) {
            int blocks = 0, presentations = 0;  // laid out
            // Block c can be laid out when what was before it in the ring is
            // committed and added.
            const auto room = [&](int c) {
                const int before = (c - chunks + 1) * Chunk;
                if (done < before) return false;
                for (const Counter& a : added)
                    if (a.v.load(std::memory_order_acquire) < before) return false;
                return true;
            };
            const auto layOut = [&] {
                if (next.Finished() || !room(blocks)) return false;
                const int count = next.Fill(ring, blocks * Chunk, Chunk, gradient);
                counts[size_t(blocks % chunks)] = count;
                presentations += count;
                laid.v.store(++blocks, std::memory_order_release);
                return true;
            };
            for (bool end = false; !end;) {
                const int c = done / Chunk;
                if (blocks - c < lead && layOut()) continue;
                if (done < presentations && passed[size_t(c % chunks)].v.load(std::memory_order_acquire) == c + 1) {
                    const int last = std::min(presentations, (c + 1) * Chunk);
                    for (int p = done; p < std::min(last, done + Ahead); ++p) walk::Prefetch(ring, p, net.time);
                    while (done < last && !end) {
                        if (done + Ahead < last) walk::Prefetch(ring, done + Ahead, net.time);
                        end = walk::Commit(ring, done, net.time, gradient, S);
                        // Published every few commits: the owners poll it.
                        if (++done % OwnerStretch == 0 || done == last || end)
                            committed.v.store(done, std::memory_order_release);
                    }
                    // The walk is over when a commit says so, or (in case it
                    // does not) when nothing is left to commit.
                    if (next.Finished() && done == presentations) end = true;
                    continue;
                }
                if (layOut()) continue;
                // Nobody passes the block the commits wait for: pass it here.
                if (taken.v.load(std::memory_order_relaxed) <= c && passOne()) continue;
                Pause();
            }
            over.v.store(1, std::memory_order_release);
            return;
        }
        if (t <= owners) {
            walk::Accumulator sum((t - 1) * net.n / owners, t * net.n / owners, net.time);
            Counter& progress = added[size_t(t - 1)];
            for (;;) {
                const bool end = over.v.load(std::memory_order_acquire) != 0;
                const int limit = committed.v.load(std::memory_order_acquire);
                const bool some = sum.Done() < limit;
                if (some && (end || limit - sum.Done() >= OwnerStretch || !passOne())) {
                    sum.Add(net, ring, limit, grad);
                    progress.v.store(sum.Done(), std::memory_order_release);
                } else if (end && !some) {
                    break;
                } else if (!some && !passOne()) {
                    Pause();
                }
            }
            if (sum.Fault()) raised[size_t(t)].fault = true;
            return;
        }
        for (;;) {
            if (passOne()) continue;
            if (over.v.load(std::memory_order_acquire)) return;
            Pause();
        }
    });
    for (const Raised& r : raised)
        if (r.fault) real6::FaultFlag = true;
    walk::LeaveSignals(ring, done - 1, net.time);
    return S;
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
    buffers.ring.Shape(ns.Size, ns.Time, SharedChunksPerThread * threads);
    return WalkShared(net, grad, next, buffers.ring, Pool(threads), S);
}

}  // namespace

RealType TotalGOn(net::SynapsMap Grad, int threads) { return Walk(Grad, threads); }

RealType TotalHOn(int threads) { return Walk(nullptr, threads); }

}  // namespace probl
