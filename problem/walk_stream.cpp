// The walk on several threads without barriers: one round of the pool for
// the whole walk. The calling thread lays out the presentations into a ring
// of blocks ahead of the passes and commits them in order as their blocks'
// passes get done; the threads that own rows of G (each the same rows for
// the whole walk) add the gradient of every committed presentation into them
// behind the commits; the passes of the laid-out blocks are taken in order
// by every thread that has nothing else to do. A block is laid out again
// only when its presentations are committed and their gradient is added.
// Each row still adds its terms presentation by presentation and time step
// by time step, in the plain walk's order. A commit that ends the walk (its
// end, or a second key) leaves the rest of the ring unused: only the
// committed presentations add their gradient.
#include <algorithm>
#include <atomic>
#include <vector>

#include "problem/walk_batch.h"
#include "problem/worker_pool.h"

namespace probl::walk {

namespace {

// Blocks laid out ahead of the one committed before the commits go first,
// per thread.
constexpr int LeadPerThread = 2;

// A counter of its own cache line.
struct alignas(64) Counter {
    std::atomic<int> v{0};
};

}  // namespace

RealType WalkStream(const Net& net, RealType* grad, Presentations& next, Batch& ring, WorkerPool& pool, RealType S) {
    const bool gradient = grad != nullptr;
    const int threads = pool.Threads();
    const int chunks = ring.Capacity() / Chunk;
    const int lead = std::min(chunks, LeadPerThread * threads);
    // Threads 1 .. owners own the rows of G.
    const int owners = gradient && net.time >= 2 ? std::clamp(threads / ThreadsPerOwner, 1, threads - 1) : 0;

    std::vector<Counter> passed(static_cast<size_t>(chunks));  // block c of the walk passed: passed[c % chunks] = c + 1
    std::vector<Counter> added(static_cast<size_t>(owners));   // presentations each owner has added
    std::vector<int> counts(static_cast<size_t>(chunks));      // presentations of block c at c % chunks
    ThreadFaults faults(threads);
    Counter laid, taken, committed, over;  // blocks laid out, blocks taken to pass, presentations committed, the end

    // The passes of the next laid-out block, if there is one; false when
    // there is none.
    const auto passOne = [&] {
        int c = taken.v.load(std::memory_order_relaxed);
        if (c >= laid.v.load(std::memory_order_acquire)) return false;
        if (!taken.v.compare_exchange_strong(c, c + 1, std::memory_order_relaxed)) return true;
        Present(net, ring, c, counts[size_t(c % chunks)], gradient);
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
                    for (int p = done; p < std::min(last, done + Ahead); ++p) Prefetch(ring, p, net.time);
                    while (done < last && !end) {
                        if (done + Ahead < last) Prefetch(ring, done + Ahead, net.time);
                        end = Commit(ring, done, net.time, gradient, S);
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
            Accumulator sum((t - 1) * net.n / owners, t * net.n / owners, net.time);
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
            if (sum.Fault()) faults.Raise(t);
            return;
        }
        for (;;) {
            if (passOne()) continue;
            if (over.v.load(std::memory_order_acquire)) return;
            Pause();
        }
    });
    faults.Settle();
    LeaveSignals(ring, done - 1, net.time);
    return S;
}

}  // namespace probl::walk
