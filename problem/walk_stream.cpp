// The walk on several threads: one round of the pool for the whole walk.
//
// The calling thread lays out the presentations into a ring of blocks ahead
// of the passes and commits them in order as their blocks' passes get done.
// The other threads that join the round (and, when there are few, the
// calling one as well) take the laid-out blocks in order; each passes its
// block in one of its own blocks (so that the vectors its passes write stay
// in its core's caches, whichever ring position they come from) and, once
// the block's presentations are committed, adds their gradient into G
// itself, band of rows by band of rows. A band goes from block to block in
// the walk's order: block k adds into band r once block k-1 has, so every
// row still adds its terms presentation by presentation and time step by
// time step, as the plain walk does. What moves between threads is a band
// of G per block, not the vectors of every presentation, which stay with
// the thread that made them. A thread passes a few blocks ahead while it
// waits for the commits of the ones it has passed. A block is laid out
// again only when its presentations are committed and their gradient is
// added. A commit that ends the walk (its end, or a second key) leaves the
// rest of the ring unused: only the committed presentations add their
// gradient.
//
// A thread may lose its core at any moment (the machine may be busy). A
// block taken and not passed long after it was taken is passed again by a
// thread with nothing to do, and a band that waits long for the addition
// of a block that is ready is added by such a thread: the passes give the
// same bits wherever they run, the first pass of a block to end is the one
// kept, and a band's additions are claimed one by one, in block order. A
// thread with nothing to do spins briefly, then sleeps until something
// changes.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "problem/prefetch.h"
#include "problem/walk_batch.h"
#include "problem/worker_pool.h"

namespace probl::walk {

namespace {

// Blocks of its own a thread passes in: it passes a block while one of them
// is free of the blocks it has passed and not yet added.
constexpr int Pending = OwnBlocks;
// Bands of G: each band is a stage of the pipeline of the gradient, so more
// bands let more blocks add at once, at the cost of more handovers and of
// reading each block's vectors once more per band. One per two threads;
// from this many threads on, one per thread, up to one per panel of the
// update's rows.
constexpr int ThreadsPerBand = 2;
constexpr int BandPerThreadFrom = 4;
// Below this many threads the calling thread passes blocks too, and on any
// number when the blocks are long (it always passes blocks whose thread is
// late).
constexpr int CallerPassesBelow = 5;
// A block's pass or a band's addition is late when it has waited this long
// beyond a few times what a block's pass takes: its thread has most likely
// lost its core.
constexpr int64_t LateNs = 50'000;
constexpr int64_t LatePasses = 4;
// Pauses between two looks of a thread with nothing to do, and the looks
// between two at late work and the clock.
constexpr int SpinPauses = 8;
constexpr int LookEvery = 16;

// A counter, and a time, of its own cache line.
struct alignas(64) Counter {
    std::atomic<int> v{0};
};
struct alignas(64) Stamp {
    std::atomic<int64_t> v{0};
};

// The bands of G of a walk on `threads` threads.
int BandCount(const Arith& a, bool gradient, int threads) {
    const int panels = (a.n + net::block::PanelRows - 1) / net::block::PanelRows;
    if (!gradient || a.time < 2) return 0;
    return std::clamp(threads >= BandPerThreadFrom ? threads : threads / ThreadsPerBand, 1, panels);
}

// The pairs of the first count presentations passed in own, presentation by
// presentation (EachPair's order).
void Gather(OwnBlock& own, int count, int time) {
    const net::block::Block& block = own.block;
    int k = 0;
    for (int q = 0; q < count; ++q) {
        own.firstPair[q] = k;
        if (!block.HasBack(q)) continue;
        for (int t = time; t >= 2; --t)
            own.pairs[size_t(k++)] = net::block::Pair{block.D(q, t), block.Al(q, t - 1), block.DRange(q, t),
                                                      block.AlRange(q, t - 1), 0};
    }
    own.firstPair[count] = k;
    own.runs.Of(block, count);
}

// One walk on the threads of a pool: what the threads share, and the
// calling thread's part (the layout and the commits).
class Stream {
public:
    Stream(const Arith& a, RealType* grad, Presentations& next, Batch& ring, int threads, Commits& commits, RealType S)
        : a_(a),
          grad_(grad),
          gradient_(grad != nullptr),
          next_(next),
          ring_(ring),
          commits_(commits),
          threads_(threads),
          chunk_(ring.BlockSize()),
          chunks_(ring.Capacity() / chunk_),
          lead_(std::min(chunks_, (Pending + 1) * threads)),
          bands_(BandCount(a, gradient_, threads)),
          passed_(size_t(chunks_)),
          won_(size_t(chunks_)),
          stolen_(size_t(chunks_)),
          holders_(size_t(chunks_)),
          takenAt_(size_t(chunks_)),
          committedAt_(size_t(chunks_)),
          added_(size_t(bands_)),
          claimed_(size_t(bands_)),
          addedAt_(size_t(bands_)),
          counts_(size_t(chunks_)),
          mine_(size_t(threads)),
          S_(S) {
        for (int r = 0; r < bands_; ++r)
            band_.push_back(std::make_unique<Band>(a.n, BandOf(r, bands_, a.n), grad, a.w.KernelForm()));
        // Block k at position c follows block k - chunks there: a first
        // pass of block k wins when the position's last winner is that one.
        for (int c = 0; c < chunks_; ++c) {
            won_[size_t(c)].v.store(c - chunks_, std::memory_order_relaxed);
            stolen_[size_t(c)].v.store(c - chunks_, std::memory_order_relaxed);
        }
        pairsOf_.assign(size_t(chunks_), nullptr);
    }

    // Gives the number of threads that took part.
    int Run(WorkerPool& pool) {
        return pool.Join([this](int t) { Loop(t); }, threads_);
    }
    RealType Sum() const { return S_; }
    int Committed() const { return done_; }
    bool Fault() const {
        for (const auto& b : band_)
            if (b->fault) return true;
        return false;
    }

private:
    // A thread's own: the walk's block each of its own blocks holds (-1:
    // none) and the end of that block's presentations.
    struct alignas(64) Mine {
        Mine() { std::fill(holds, holds + Pending, -1); }
        int holds[Pending];
        int ends[Pending] = {};
        // The blocks it won and has not yet added into every band, oldest
        // first (pending[first .. first+held-1], modulo Pending), and the
        // band the oldest adds into next.
        int pending[Pending] = {};
        int ready[Pending] = {};  // for each, what AddInto keeps
        int first = 0, held = 0, nextBand = 0;
        // Its updaters of the bands (made when first used): their buffers
        // stay in its core's caches, and only G's rows and the proof's
        // bound go from thread to thread.
        std::vector<std::unique_ptr<net::block::Updater>> updaters;
    };
    // Thread t's updater of band r.
    net::block::Updater& UpdaterOf(int t, int r);

    // The calling thread's part: it lays out blocks while there is room and
    // commits the passed presentations in order. True when it did something.
    bool Serve();
    // Whether walk block c may be laid out: the block that was at its ring
    // position is committed and added, and no pass reads it any more.
    bool Room(int c) const;
    // The next block laid out ahead of the passes, if there is room.
    bool LayOut();
    // The commits of the oldest uncommitted block, once it is passed.
    bool CommitPassed();

    // Thread t's part until the walk is over and its blocks are added.
    void Loop(int t);
    // Between the steps of a pass: the calling thread's layout and commits,
    // and the additions of the thread's own blocks.
    void Between(int t);
    // The next laid-out block taken and passed; false if there is none or
    // no own block is free.
    bool Pass(int t);
    // The oldest block not yet passed, passed again if its thread is late.
    bool Steal(int t);
    // Walk block k passed in own block i of thread t, which holds its ring
    // position (holders_) and lets it go once the inputs are copied; the
    // first pass of k to end binds the position.
    void PassBlock(int t, int k, int i);
    // One own block of thread t that no one reads any more; -1: none.
    int FreeBlock(int t);
    // Whether block k is ready to add: its presentations committed (or the
    // commits over) and, if any of them add, passed; *upto gets the end of
    // the presentations that add.
    bool Ready(int k, int* upto) const;
    // An addition by thread t into band r of block k if it is ready and
    // unclaimed; *ready (if given) keeps the end of its presentations that
    // add once it is known (-1 before).
    bool AddInto(int t, int r, int k, int* ready = nullptr);
    // The addition of one of thread t's own blocks into a band, or (steal)
    // of a late one into any band.
    bool AddOwn(int t);
    bool AddLate(int t);
    // One look for something to do (late: also for late blocks and
    // bands), and whether it found something.
    bool Step(int t, bool late);
    // Whether the walk is over for every thread.
    bool Over() const;
    // Of a short block's pass: a long block is late as soon as a short one.
    int64_t Late() const { return LateNs + LatePasses * Chunk * passNs_.load(std::memory_order_relaxed) / chunk_; }

    const Arith& a_;
    RealType* const grad_;
    const bool gradient_;
    Presentations& next_;
    Batch& ring_;
    Commits& commits_;
    const int threads_;
    const int chunk_;  // presentations of a block
    const int chunks_;
    const int lead_;  // blocks laid out ahead of the commits
    const int bands_;
    std::vector<std::unique_ptr<Band>> band_;

    // Per ring position, for the block k there: passed_ = k + 1 once a pass
    // of it is bound; won_ = k once a pass of it has ended; stolen_ = k once
    // it is passed again; holders_: passes that still read the position;
    // takenAt_ and committedAt_: when it was taken and committed.
    std::vector<Counter> passed_, won_, stolen_, holders_;
    std::vector<Stamp> takenAt_, committedAt_;
    std::vector<OwnBlock*> pairsOf_;  // where the pairs of the winning pass lie
    // Per band: the blocks added, the blocks claimed, when the last ended.
    std::vector<Counter> added_, claimed_;
    std::vector<Stamp> addedAt_;
    // Presentations of block c at c % chunks. Read as the laid-out count
    // orders them; a thread may also read one that is being laid out anew,
    // which its claim then finds stale and leaves alone.
    std::vector<Counter> counts_;
    std::vector<Mine> mine_;
    // Blocks laid out and taken, presentations committed; settled: 0 while
    // the commits go on, then 1 + the number of presentations committed;
    // threads at work.
    Counter laid_, taken_, committed_, settled_, active_;
    std::atomic<int64_t> passNs_{0};  // what the latest pass of a block took
    Gate progress_;                   // bumped whenever there may be something to do

    // The calling thread's own.
    int blocks_ = 0, presentations_ = 0, done_ = 0;  // laid out, committed
    bool over_ = false;
    RealType S_;
};

bool Stream::Room(int c) const {
    const int old = c - chunks_;  // the block that was there
    if (old < 0) return true;
    if (done_ < (old + 1) * chunk_) return false;
    for (const Counter& a : added_)
        if (a.v.load(std::memory_order_acquire) <= old) return false;
    return holders_[size_t(c % chunks_)].v.load(std::memory_order_seq_cst) == 0;
}

bool Stream::LayOut() {
    if (blocks_ - done_ / chunk_ >= lead_ || next_.Finished() || !Room(blocks_)) return false;
    const int count = next_.Fill(ring_, blocks_ * chunk_, chunk_, gradient_);
    counts_[size_t(blocks_ % chunks_)].v.store(count, std::memory_order_relaxed);
    presentations_ += count;
    laid_.v.store(++blocks_, std::memory_order_release);
    return true;
}

bool Stream::CommitPassed() {
    const int c = done_ / chunk_;
    if (done_ >= presentations_ || passed_[size_t(c % chunks_)].v.load(std::memory_order_acquire) != c + 1)
        return false;
    const int last = std::min(presentations_, (c + 1) * chunk_);
    for (int p = done_; p < std::min(last, done_ + Ahead); ++p) Prefetch(ring_, p, a_.time);
    while (done_ < last && !over_) {
        if (done_ + Ahead < last) Prefetch(ring_, done_ + Ahead, a_.time);
        over_ = commits_.Commit(ring_, done_++, S_);
    }
    committedAt_[size_t(c % chunks_)].v.store(Now(), std::memory_order_relaxed);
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
    if (did || over_) progress_.Notify();
    return did;
}

int Stream::FreeBlock(int t) {
    Mine& me = mine_[size_t(t)];
    for (int i = 0; i < Pending; ++i) {
        const int k = me.holds[i];
        if (k < 0) return i;
        bool free = true;
        if (bands_) {
            for (const Counter& a : added_)
                if (a.v.load(std::memory_order_acquire) <= k) free = false;
        } else {
            free = committed_.v.load(std::memory_order_acquire) >= me.ends[i] ||
                   settled_.v.load(std::memory_order_acquire);
        }
        if (free) {
            me.holds[i] = -1;
            return i;
        }
    }
    return -1;
}

void Stream::PassBlock(int t, int k, int i) {
    const int c = k % chunks_;
    OwnBlock& own = ring_.Spare(t * Pending + i);
    const int n = counts_[size_t(c)].v.load(std::memory_order_relaxed);
    ring_.CopyIn(c, own, n);
    // The position is no longer read: it may be laid out anew once the
    // block is committed and added.
    holders_[size_t(c)].v.fetch_sub(1, std::memory_order_release);
    const bool wanted = !settled_.v.load(std::memory_order_acquire);
    if (wanted) {
        const int64_t start = Now();
        struct Thread {
            Stream* s;
            int t;
        } self{this, t};
        const net::block::Poll between{[](void* w) {
                                           auto* at = static_cast<Thread*>(w);
                                           at->s->Between(at->t);
                                       },
                                       &self};
        Present(a_, own.block, own.slots, n, gradient_, &between);
        if (bands_) Gather(own, n, a_.time);
        passNs_.store(Now() - start, std::memory_order_relaxed);
    }
    int before = k - chunks_;
    if (!won_[size_t(c)].v.compare_exchange_strong(before, k, std::memory_order_seq_cst)) return;  // passed already
    if (wanted) {
        ring_.Bind(c, own, n);
        pairsOf_[size_t(c)] = &own;
        Mine& me = mine_[size_t(t)];
        me.holds[i] = k;
        me.ends[i] = k * chunk_ + n;
        if (bands_) {
            const int s = (me.first + me.held++) % Pending;
            me.pending[s] = k;
            me.ready[s] = -1;
        }
    }
    passed_[size_t(c)].v.store(k + 1, std::memory_order_release);
    progress_.Notify();
}

bool Stream::Pass(int t) {
    int k = taken_.v.load(std::memory_order_acquire);
    if (k >= laid_.v.load(std::memory_order_acquire)) return false;
    // Once the commits are over, nothing reads the passes: the rest of the
    // blocks are only taken.
    const bool wanted = !settled_.v.load(std::memory_order_acquire);
    const int i = wanted ? FreeBlock(t) : 0;
    if (i < 0) return false;
    const int c = k % chunks_;
    // Holds the position before it takes the block, so that the layout
    // does not write it until the inputs are copied.
    holders_[size_t(c)].v.fetch_add(1, std::memory_order_seq_cst);
    takenAt_[size_t(c)].v.store(Now(), std::memory_order_relaxed);
    if (!taken_.v.compare_exchange_strong(k, k + 1, std::memory_order_seq_cst)) {
        holders_[size_t(c)].v.fetch_sub(1, std::memory_order_release);
        return true;
    }
    PassBlock(t, k, i);
    return true;
}

bool Stream::Steal(int t) {
    if (settled_.v.load(std::memory_order_acquire)) return false;
    const int k = committed_.v.load(std::memory_order_acquire) / chunk_;
    if (k >= taken_.v.load(std::memory_order_acquire)) return false;
    const int c = k % chunks_;
    if (passed_[size_t(c)].v.load(std::memory_order_acquire) == k + 1) return false;
    if (Now() - takenAt_[size_t(c)].v.load(std::memory_order_relaxed) < Late()) return false;
    int seen = stolen_[size_t(c)].v.load(std::memory_order_acquire);
    if (seen >= k) return false;  // another thread passes it again
    const int i = FreeBlock(t);
    if (i < 0) return false;
    if (!stolen_[size_t(c)].v.compare_exchange_strong(seen, k, std::memory_order_acq_rel)) return false;
    holders_[size_t(c)].v.fetch_add(1, std::memory_order_seq_cst);
    // The position still holds block k unless a pass of it has ended (it
    // is laid out anew only after that).
    if (won_[size_t(c)].v.load(std::memory_order_seq_cst) >= k) {
        holders_[size_t(c)].v.fetch_sub(1, std::memory_order_release);
        return false;
    }
    PassBlock(t, k, i);
    return true;
}

bool Stream::Ready(int k, int* upto) const {
    const int from = k * chunk_, end = from + counts_[size_t(k % chunks_)].v.load(std::memory_order_relaxed);
    const int settledAt = settled_.v.load(std::memory_order_acquire);
    *upto = std::min(end, settledAt ? settledAt - 1 : committed_.v.load(std::memory_order_acquire));
    if (*upto < end && !settledAt) return false;
    return *upto <= from || passed_[size_t(k % chunks_)].v.load(std::memory_order_acquire) == k + 1;
}

net::block::Updater& Stream::UpdaterOf(int t, int r) {
    auto& mine = mine_[size_t(t)].updaters;
    if (mine.empty()) mine.resize(size_t(bands_));
    auto& u = mine[size_t(r)];
    if (!u) {
        Band& band = *band_[size_t(r)];
        u = std::make_unique<net::block::Updater>(a_.n, band.updater.Of(), grad_, &band.fault, nullptr,
                                                  a_.w.KernelForm());
        u->Split(band.updater.SplitAt());
    }
    return *u;
}

bool Stream::AddInto(int t, int r, int k, int* ready) {
    if (added_[size_t(r)].v.load(std::memory_order_acquire) != k) return false;
    int upto = ready ? *ready : -1;
    if (upto < 0) {
        if (k >= laid_.v.load(std::memory_order_acquire) || !Ready(k, &upto)) return false;
        // Once ready, a block's presentations that add stay what they are.
        if (ready) *ready = upto;
    }
    int claim = k;
    if (!claimed_[size_t(r)].v.compare_exchange_strong(claim, k + 1, std::memory_order_acq_rel)) return false;
    const int from = k * chunk_;
    if (upto > from) {
        const OwnBlock& own = *pairsOf_[size_t(k % chunks_)];
        const int count = own.firstPair[upto - from];
        net::block::Updater& u = UpdaterOf(t, r);
        Band& band = *band_[size_t(r)];
        u.Resume(band.proof);
        // The band's entries were last written by another thread.
        const net::block::Part part = u.Of();
        const int n = a_.n;
        for (int i = part.r0; count && i < part.r1; ++i)
            for (int j = 0; j < n; j += 8) PrefetchToWrite(grad_ + i * n + j);
        u.AddBlock(own.runs, own.pairs.data(), count);
        u.Flush();
        band.proof = u.Known();
    }
    addedAt_[size_t(r)].v.store(Now(), std::memory_order_relaxed);
    added_[size_t(r)].v.store(k + 1, std::memory_order_release);
    progress_.Notify();
    return true;
}

bool Stream::AddOwn(int t) {
    Mine& me = mine_[size_t(t)];
    while (me.held) {
        const int k = me.pending[me.first];
        const int r = me.nextBand;
        // A band that a thread with nothing to do has added already.
        if (added_[size_t(r)].v.load(std::memory_order_acquire) <= k && !AddInto(t, r, k, &me.ready[me.first]))
            return false;
        if (++me.nextBand == bands_) {
            me.nextBand = 0;
            me.first = (me.first + 1) % Pending;
            --me.held;
        }
        return true;
    }
    return false;
}

bool Stream::AddLate(int t) {
    if (!bands_) return false;
    const int64_t now = Now(), late = Late();
    for (int s = 0; s < bands_; ++s) {
        const int r = (s + t) % bands_;
        const int k = added_[size_t(r)].v.load(std::memory_order_acquire);
        if (k >= laid_.v.load(std::memory_order_acquire)) continue;
        const int64_t since = std::max(addedAt_[size_t(r)].v.load(std::memory_order_relaxed),
                                       committedAt_[size_t(k % chunks_)].v.load(std::memory_order_relaxed));
        if (now - since >= late && AddInto(t, r, k)) return true;
    }
    return false;
}

bool Stream::Over() const {
    if (!settled_.v.load(std::memory_order_acquire)) return false;
    const int laid = laid_.v.load(std::memory_order_acquire);
    if (taken_.v.load(std::memory_order_acquire) < laid) return false;
    for (const Counter& a : added_)
        if (a.v.load(std::memory_order_acquire) < laid) return false;
    return true;
}

void Stream::Between(int t) {
    if (t == 0) Serve();
    while (AddOwn(t)) {
    }
}

bool Stream::Step(int t, bool late) {
    bool did = t == 0 && Serve();
    if (AddOwn(t)) did = true;
    // Long blocks the calling thread lays out and commits half as often, so
    // it has the time to pass some too.
    const bool passes = t != 0 || chunk_ == LongChunk || active_.v.load(std::memory_order_relaxed) < CallerPassesBelow;
    if (!did && passes && Pass(t)) did = true;
    return did || (late && (Steal(t) || AddLate(t)));
}

void Stream::Loop(int t) {
    active_.v.fetch_add(1, std::memory_order_relaxed);
    for (int64_t idle = 0, turns = 0;;) {
        // Every few turns with nothing to do it also looks for late work,
        // and at the clock.
        const bool look = turns % LookEvery == LookEvery - 1;
        if (Step(t, look)) {
            idle = turns = 0;
            continue;
        }
        if (Over()) return;
        ++turns;
        if (look) {
            // Spins while a block's pass or addition may come soon, then
            // sleeps for no longer than it takes a block to be late.
            const int64_t now = Now();
            if (!idle) idle = now;
            if (now - idle >= Late()) {
                progress_.Sleep([&] { return Step(t, true) || Over(); }, Late());
                idle = turns = 0;
                continue;
            }
        }
        for (int i = 0; i < SpinPauses; ++i) Pause();
    }
}

}  // namespace

RealType WalkStream(const Arith& a, RealType* grad, Presentations& next, Batch& ring, WorkerPool& pool, int threads,
                    Commits& commits, RealType S, int& committed) {
    Stream stream(a, grad, next, ring, threads, commits, S);
    stream.Run(pool);
    if (stream.Fault()) real6::FaultFlag = true;
    committed = stream.Committed();
    return stream.Sum();
}

}  // namespace probl::walk
