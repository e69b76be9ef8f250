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

// The bands of G of a walk on `threads` threads.
int BandCount(const Arith& a, bool gradient, int threads) {
    const int panels = (a.n + net::block::PanelRows - 1) / net::block::PanelRows;
    if (!gradient || a.time < 2) return 0;
    return threads >= BandPerPanel ? panels : std::clamp(threads / ThreadsPerBand, 1, panels);
}

class Worker;

// One walk on the threads of a pool: what the threads share, and the
// calling thread's part (the layout and the commits).
class Stream {
public:
    Stream(const Arith& a, RealType* grad, Presentations& next, Batch& ring, int threads, Commits& commits,
           RealType S)
        : a_(a),
          grad_(grad),
          gradient_(grad != nullptr),
          next_(next),
          ring_(ring),
          commits_(commits),
          threads_(threads),
          chunks_(ring.Capacity() / Chunk),
          lead_(std::min(chunks_, (Pending + 1) * threads)),
          bands_(BandCount(a, gradient_, threads)),
          passed_(size_t(chunks_)),
          added_(size_t(bands_)),
          counts_(size_t(chunks_)),
          S_(S) {
        for (int r = 0; r < bands_; ++r) band_.push_back(std::make_unique<Band>(a.n, BandOf(r, bands_, a.n), grad));
    }

    void Run(WorkerPool& pool);
    RealType Sum() const { return S_; }
    int Committed() const { return done_; }
    bool Fault() const {
        for (const auto& b : band_)
            if (b->fault) return true;
        return false;
    }

private:
    friend class Worker;

    // The calling thread's part: it lays out blocks while there is room and
    // commits the passed presentations in order. True when it did something.
    bool Serve();
    // Whether walk block c may be laid out: the block that was at its ring
    // position is committed and added.
    bool Room(int c) const;
    // The next block laid out ahead of the passes, if there is room.
    bool LayOut();
    // The commits of the oldest uncommitted block, once it is passed.
    bool CommitPassed();

    const Arith& a_;
    RealType* const grad_;
    const bool gradient_;
    Presentations& next_;
    Batch& ring_;
    Commits& commits_;
    const int threads_, chunks_;
    const int lead_;   // blocks laid out ahead of the commits
    const int bands_;
    std::vector<std::unique_ptr<Band>> band_;

    std::vector<Counter> passed_;  // block c of the walk passed: passed_[c % chunks] = c + 1
    std::vector<Counter> added_;   // blocks whose gradient each band has
    std::vector<int> counts_;      // presentations of block c at c % chunks
    // Blocks laid out and taken, presentations committed; settled: 0 while
    // the commits go on, then 1 + the number of presentations committed.
    Counter laid_, taken_, committed_, settled_;

    // The calling thread's own.
    int blocks_ = 0, presentations_ = 0, done_ = 0;  // laid out, committed
    bool over_ = false;
    RealType S_;
};

// One thread's part of the walk: it takes laid-out blocks, passes them in
// blocks of its own and adds their gradient band by band once they are
// committed.
class Worker {
public:
    Worker(Stream& s, int t)
        : s_(s),
          t_(t),
          passes_(t != 0 || s.threads_ < CallerPassesBelow),
          pairs_(size_t(Chunk) * size_t(std::max(1, s.a_.time - 1))) {
        std::fill(holds_, holds_ + Pending, -1);
    }

    // Works until the walk is over and its blocks are added.
    void Loop();

private:
    // The oldest pending block adds into its next band, if its commits are
    // settled and the band has come to it.
    bool Add();
    // Takes the next laid-out block and passes it; false if there is none.
    bool Pass();
    // Between the steps of a pass: the bands that can be added, and the
    // calling thread's layout and commits.
    void Between();
    // One of its own blocks that no one reads any more (without a gradient:
    // once its presentations are committed); -1: none.
    int FreeBlock() const;
    // Its own blocks that held walk block k are free again.
    void Release(int k);

    Stream& s_;
    const int t_;
    const bool passes_;
    std::vector<net::block::Pair> pairs_;
    int pending_[Pending] = {};
    int first_ = 0, held_ = 0;      // pending_[first_ .. first_+held_-1], modulo Pending, oldest first
    int nextBand_ = 0;              // the band the oldest adds into next
    int gathered_ = -1, count_ = 0;  // the block whose pairs are in pairs_, and their number
    // Its own blocks: the walk's block each holds (-1: none) and the end of
    // that block's presentations.
    int holds_[Pending], ends_[Pending] = {};
};

bool Stream::Room(int c) const {
    const int old = c - chunks_;  // the block that was there
    if (old < 0) return true;
    if (done_ < (old + 1) * Chunk) return false;
    for (const Counter& a : added_)
        if (a.v.load(std::memory_order_acquire) <= old) return false;
    return true;
}

bool Stream::LayOut() {
    if (blocks_ - done_ / Chunk >= lead_ || next_.Finished() || !Room(blocks_)) return false;
    const int count = next_.Fill(ring_, blocks_ * Chunk, Chunk, gradient_);
    counts_[size_t(blocks_ % chunks_)] = count;
    presentations_ += count;
    laid_.v.store(++blocks_, std::memory_order_release);
    return true;
}

bool Stream::CommitPassed() {
    const int c = done_ / Chunk;
    if (done_ >= presentations_ || passed_[size_t(c % chunks_)].v.load(std::memory_order_acquire) != c + 1)
        return false;
    const int last = std::min(presentations_, (c + 1) * Chunk);
    for (int p = done_; p < std::min(last, done_ + Ahead); ++p) Prefetch(ring_, p, a_.time);
    while (done_ < last && !over_) {
        if (done_ + Ahead < last) Prefetch(ring_, done_ + Ahead, a_.time);
        over_ = commits_.Commit(ring_, done_++, S_);
    }
    // Settled before the count goes out: whoever sees the last commit's
    // block committed also sees that no pass is wanted any more, so the
    // block stays as the end of the walk reads it.
    if (over_) settled_.v.store(done_ + 1, std::memory_order_release);
    committed_.v.store(done_, std::memory_order_release);
    return true;
}

bool Stream::Serve() {
    if (over_) return false;
    bool did = LayOut();
    if (CommitPassed()) did = true;
    // The walk is over when a commit says so, or (in case it does not) when
    // nothing is left to commit.
    if (next_.Finished() && done_ == presentations_) over_ = true;
    if (over_) settled_.v.store(done_ + 1, std::memory_order_release);
    return did;
}

void Stream::Run(WorkerPool& pool) {
    pool.Run([this](int t) { Worker(*this, t).Loop(); });
}

void Worker::Release(int k) {
    for (int i = 0; i < Pending; ++i)
        if (holds_[i] == k) holds_[i] = -1;
}

int Worker::FreeBlock() const {
    for (int i = 0; i < Pending; ++i)
        if (holds_[i] < 0 || (!s_.bands_ && s_.committed_.v.load(std::memory_order_acquire) >= ends_[i])) return i;
    return -1;
}

bool Worker::Add() {
    const int k = pending_[first_];
    const int from = k * Chunk, end = from + s_.counts_[size_t(k % s_.chunks_)];
    const int settledAt = s_.settled_.v.load(std::memory_order_acquire);
    const int upto = std::min(end, settledAt ? settledAt - 1 : s_.committed_.v.load(std::memory_order_acquire));
    if (upto < end && !settledAt) return false;
    if (s_.added_[size_t(nextBand_)].v.load(std::memory_order_acquire) != k) return false;
    if (gathered_ != k) {
        count_ = Pairs(s_.ring_, from, std::max(from, upto), s_.a_.time, pairs_.data());
        gathered_ = k;
    }
    net::block::Updater& u = s_.band_[size_t(nextBand_)]->updater;
    // The band's entries were last written by another thread.
    const net::block::Part part = u.Of();
    const int n = s_.a_.n;
    for (int i = part.r0; count_ && i < part.r1; ++i)
        for (int j = 0; j < n; j += 8) __builtin_prefetch(s_.grad_ + i * n + j, 1);
    for (int p = 0; p < count_; ++p) u.Add(pairs_[size_t(p)]);
    u.Flush();
    s_.added_[size_t(nextBand_)].v.store(k + 1, std::memory_order_release);
    if (++nextBand_ == s_.bands_) {
        nextBand_ = 0;
        first_ = (first_ + 1) % Pending;
        --held_;
        Release(k);
    }
    return true;
}

void Worker::Between() {
    if (t_ == 0) s_.Serve();
    while (held_ && Add()) {
    }
}

bool Worker::Pass() {
    int k = s_.taken_.v.load(std::memory_order_relaxed);
    if (k >= s_.laid_.v.load(std::memory_order_acquire)) return false;
    // Once the commits are over, nothing reads the passes: the rest of the
    // blocks are only taken.
    const bool wanted = !s_.settled_.v.load(std::memory_order_acquire);
    const int own = wanted ? FreeBlock() : -1;
    if (wanted && own < 0) return false;
    if (!s_.taken_.v.compare_exchange_strong(k, k + 1, std::memory_order_relaxed)) return true;
    const int c = k % s_.chunks_, n = s_.counts_[size_t(c)];
    if (wanted && !s_.settled_.v.load(std::memory_order_acquire)) {
        holds_[own] = k;
        ends_[own] = k * Chunk + n;
        s_.ring_.Bind(c, s_.ring_.Spare(t_ * Pending + own), n);
        const net::block::Poll poll{[](void* w) { static_cast<Worker*>(w)->Between(); }, this};
        Present(s_.a_, s_.ring_, k, n, s_.gradient_, &poll);
    }
    s_.passed_[size_t(c)].v.store(k + 1, std::memory_order_release);
    if (s_.bands_) pending_[(first_ + held_++) % Pending] = k;
    return true;
}

void Worker::Loop() {
    for (int idle = 0;; ++idle) {
        const bool served = t_ == 0 && s_.Serve();
        if ((held_ && Add()) || (passes_ && held_ < Pending && Pass()) || served) {
            idle = 0;
            continue;
        }
        if (!held_ && s_.settled_.v.load(std::memory_order_acquire) &&
            s_.taken_.v.load(std::memory_order_acquire) >= s_.laid_.v.load(std::memory_order_acquire))
            return;
        // A long wait: the thread it waits for may have lost its core.
        if (idle % YieldAfter == YieldAfter - 1) std::this_thread::yield();
        Pause();
    }
}

}  // namespace

RealType WalkStream(const Arith& a, RealType* grad, Presentations& next, Batch& ring, WorkerPool& pool,
                    Commits& commits, RealType S, int& committed) {
    Stream stream(a, grad, next, ring, pool.Threads(), commits, S);
    stream.Run(pool);
    if (stream.Fault()) real6::FaultFlag = true;
    committed = stream.Committed();
    return stream.Sum();
}

}  // namespace probl::walk
