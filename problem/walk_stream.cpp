// The walk on several threads: one round of the pool for the whole walk.
//
// The calling thread lays out the presentations into a ring of blocks ahead
// of the passes and commits them in order as their blocks' passes get done.
// The other threads (and, when there are few, the calling one as well) take
// the laid-out blocks in order; each passes its block in one of its own
// blocks (so that the vectors its passes write stay in its core's caches,
// whichever ring position they come from) and, once the block's
// presentations are committed, adds their gradient into G itself, band of
// rows by band of rows. A band goes from block to block in the walk's order:
// block k adds into band r once block k-1 has, so every row still adds its
// terms presentation by presentation and time step by time step, as the
// plain walk does. What moves between threads is a band of G per block, not
// the vectors of every presentation, which stay with the thread that made
// them. A thread passes a few blocks ahead while it waits for the commits of
// the ones it has passed. A block is laid out again only when its
// presentations are committed and their gradient is added. A commit that
// ends the walk (its end, or a second key) leaves the rest of the ring
// unused: only the committed presentations add their gradient.
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "problem/walk_batch.h"
#include "problem/worker_pool.h"

namespace probl::walk {

namespace {

// Blocks a thread has passed and not yet added, at most: one of its own
// blocks each.
constexpr int Pending = OwnBlocks;
// Bands of G: each band is a stage of the pipeline of the gradient, so more
// bands let more blocks add at once, at the cost of more handovers. One per
// two threads; from this many threads on, one per panel of the update's rows.
constexpr int ThreadsPerBand = 2;
constexpr int BandPerPanel = 8;
// Below this many threads the calling thread passes blocks too.
constexpr int CallerPassesBelow = 5;

// Idle turns of a thread before it lets others have its core.
constexpr int YieldAfter = 4096;

// A counter of its own cache line.
struct alignas(64) Counter {
    std::atomic<int> v{0};
};

}  // namespace

RealType WalkStream(const Net& net, RealType* grad, Presentations& next, Batch& ring, WorkerPool& pool, RealType S) {
    const bool gradient = grad != nullptr;
    const int threads = pool.Threads();
    const int chunks = ring.Capacity() / Chunk;
    const int lead = std::min(chunks, (Pending + 1) * threads);  // blocks laid out ahead of the commits
    const int panels = (net.n + net::block::PanelRows - 1) / net::block::PanelRows;
    const int bands = !gradient || net.time < 2 ? 0
                      : threads >= BandPerPanel ? panels
                                                : std::clamp(threads / ThreadsPerBand, 1, panels);
    std::vector<std::unique_ptr<Band>> band;
    for (int r = 0; r < bands; ++r) band.push_back(std::make_unique<Band>(net.n, BandOf(r, bands, net.n), grad));

    std::vector<Counter> passed(static_cast<size_t>(chunks));  // block c of the walk passed: passed[c % chunks] = c + 1
    std::vector<Counter> added(static_cast<size_t>(bands));    // blocks whose gradient each band has
    std::vector<int> counts(static_cast<size_t>(chunks));      // presentations of block c at c % chunks
    // Blocks laid out and taken, presentations committed; settled: 0 while
    // the commits go on, then 1 + the number of presentations committed.
    Counter laid, taken, committed, settled;

    // The calling thread's part: it lays out blocks while there is room and
    // commits the passed presentations in order. True when it did something.
    int blocks = 0, presentations = 0, done = 0;  // laid out, committed
    bool over = false;
    const auto room = [&](int c) {
        const int old = c - chunks;  // the block that was there
        if (old < 0) return true;
        if (done < (old + 1) * Chunk) return false;
        for (const Counter& a : added)
            if (a.v.load(std::memory_order_acquire) <= old) return false;
        return true;
    };
    const auto serve = [&] {
        if (over) return false;
        bool did = false;
        if (blocks - done / Chunk < lead && !next.Finished() && room(blocks)) {
            const int count = next.Fill(ring, blocks * Chunk, Chunk, gradient);
            counts[size_t(blocks % chunks)] = count;
            presentations += count;
            laid.v.store(++blocks, std::memory_order_release);
            did = true;
        }
        const int c = done / Chunk;
        if (done < presentations && passed[size_t(c % chunks)].v.load(std::memory_order_acquire) == c + 1) {
            const int last = std::min(presentations, (c + 1) * Chunk);
            for (int p = done; p < std::min(last, done + Ahead); ++p) Prefetch(ring, p, net.time);
            while (done < last && !over) {
                if (done + Ahead < last) Prefetch(ring, done + Ahead, net.time);
                over = Commit(ring, done++, net.time, gradient, S);
            }
            // Settled before the count goes out: whoever sees the last
            // commit's block committed also sees that no pass is wanted any
            // more, so the block stays as the end of the walk reads it.
            if (over) settled.v.store(done + 1, std::memory_order_release);
            committed.v.store(done, std::memory_order_release);
            did = true;
        }
        // The walk is over when a commit says so, or (in case it does not)
        // when nothing is left to commit.
        if (next.Finished() && done == presentations) over = true;
        if (over) settled.v.store(done + 1, std::memory_order_release);
        return did;
    };

    pool.Run([&](int t) {
        const bool passes = t != 0 || threads < CallerPassesBelow;
        std::vector<net::block::Pair> pairs(size_t(Chunk) * size_t(std::max(1, net.time - 1)));
        int pending[Pending];
        int first = 0, held = 0;  // pending[first .. first+held-1], modulo Pending, oldest first
        int nextBand = 0;         // the band the oldest adds into next
        int gathered = -1, count = 0;  // the block whose pairs are in `pairs`, and their number
        // Its own blocks: the walk's block each holds (-1: none) and the end
        // of that block's presentations.
        int holds[Pending], ends[Pending] = {};
        std::fill(holds, holds + Pending, -1);
        const auto release = [&](int k) {
            for (int i = 0; i < Pending; ++i)
                if (holds[i] == k) holds[i] = -1;
        };
        // One of its own blocks that no one reads any more: without a
        // gradient, once its presentations are committed. -1: none.
        const auto freeBlock = [&] {
            for (int i = 0; i < Pending; ++i)
                if (holds[i] < 0 || (!bands && committed.v.load(std::memory_order_acquire) >= ends[i])) return i;
            return -1;
        };

        // The oldest pending block adds into its next band, if its commits
        // are settled and the band has come to it.
        const auto add = [&] {
            const int k = pending[first];
            const int from = k * Chunk, end = from + counts[size_t(k % chunks)];
            const int settledAt = settled.v.load(std::memory_order_acquire);
            const int upto = std::min(end, settledAt ? settledAt - 1 : committed.v.load(std::memory_order_acquire));
            if (upto < end && !settledAt) return false;
            if (added[size_t(nextBand)].v.load(std::memory_order_acquire) != k) return false;
            if (gathered != k) {
                count = Pairs(ring, from, std::max(from, upto), net.time, pairs.data());
                gathered = k;
            }
            net::block::Updater& u = band[size_t(nextBand)]->updater;
            // The band's entries were last written by another thread.
            const net::block::Part part = u.Of();
            for (int i = part.r0; count && i < part.r1; ++i)
                for (int j = 0; j < net.n; j += 8) __builtin_prefetch(grad + i * net.n + j, 1);
            for (int p = 0; p < count; ++p) u.Add(pairs[size_t(p)]);
            u.Flush();
            added[size_t(nextBand)].v.store(k + 1, std::memory_order_release);
            if (++nextBand == bands) {
                nextBand = 0;
                first = (first + 1) % Pending;
                --held;
                release(k);
            }
            return true;
        };
        // Between the steps of a pass: the bands that can be added, and the
        // calling thread's layout and commits.
        const auto between = [&] {
            if (t == 0) serve();
            while (held && add()) {
            }
        };
        using Between = decltype(between);
        const net::block::Poll poll{[](void* f) { (*static_cast<const Between*>(f))(); },
                                    const_cast<void*>(static_cast<const void*>(&between))};
        // Takes the next laid-out block and passes it; false if there is none.
        const auto pass = [&] {
            int k = taken.v.load(std::memory_order_relaxed);
            if (k >= laid.v.load(std::memory_order_acquire)) return false;
            // Once the commits are over, nothing reads the passes: the rest
            // of the blocks are only taken.
            const bool wanted = !settled.v.load(std::memory_order_acquire);
            const int own = wanted ? freeBlock() : -1;
            if (wanted && own < 0) return false;
            if (!taken.v.compare_exchange_strong(k, k + 1, std::memory_order_relaxed)) return true;
            const int c = k % chunks, n = counts[size_t(c)];
            if (wanted && !settled.v.load(std::memory_order_acquire)) {
                holds[own] = k;
                ends[own] = k * Chunk + n;
                ring.Bind(c, ring.Spare(t * Pending + own), n);
                Present(net, ring, k, n, gradient, &poll);
            }
            passed[size_t(c)].v.store(k + 1, std::memory_order_release);
            if (bands) pending[(first + held++) % Pending] = k;
            return true;
        };

        for (int idle = 0;; ++idle) {
            const bool served = t == 0 && serve();
            if ((held && add()) || (passes && held < Pending && pass()) || served) {
                idle = 0;
                continue;
            }
            if (!held && settled.v.load(std::memory_order_acquire) &&
                taken.v.load(std::memory_order_acquire) >= laid.v.load(std::memory_order_acquire))
                return;
            // A long wait: the thread it waits for may have lost its core.
            if (idle % YieldAfter == YieldAfter - 1) std::this_thread::yield();
            Pause();
        }
    });
    for (const auto& b : band)
        if (b->fault) real6::FaultFlag = true;
    LeaveSignals(net, ring, done - 1);
    return S;
}

}  // namespace probl::walk
