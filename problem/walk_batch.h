// The presentations of a walk in batches, for the walk that runs many at
// once on the blocked kernels (problem/walk_blocked.cpp).
//
// The presentations of a walk depend only on the book, the pattern, the
// number of holes and the cursors, none of which change while it runs. So
// they are laid out ahead (Presentations: their inputs, targets and
// weights) into the blocks of a Batch, where their passes run (Present),
// then each is committed in order on the calling thread as the plain walk
// does it (Commit), and their gradient is added into the map behind the
// commits (Accumulator) by threads that each own some of its rows.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "book/book.h"
#include "net/blocked.h"
#include "net/real6.h"
#include "problem/ptn.h"
#include "problem/walk_core.h"

namespace probl::walk {

using net::RealType;

// Presentations of one block: the unit of work of the passes, two of the
// groups that the kernels run together.
constexpr int Chunk = 12;

// What a presentation needs besides its vectors, and what its passes give.
struct Slot {
    RealType rx = 0, ry = 0, w = 0;  // target and weight of its example
    RealType hh = 0;                 // its error
    bool back = false;               // it has a backward pass
    bool fault = false;              // its passes or its error left the 6-byte range
};

// Room for the presentations of a batch, in blocks of Chunk. Presentation
// p lives at p modulo the capacity, so that a walk can run through the
// batch as through a ring.
class Batch {
public:
    void Shape(int n, int time, int chunks);
    int Capacity() const { return int(blocks_.size()) * Chunk; }

    net::block::Block& BlockOf(int p) { return blocks_[Index(p) / Chunk]; }
    const net::block::Block& BlockOf(int p) const { return blocks_[Index(p) / Chunk]; }
    Slot& At(int p) { return slots_[Index(p)]; }
    const Slot& At(int p) const { return slots_[Index(p)]; }

private:
    size_t Index(int p) const { return size_t(p) % slots_.size(); }
    std::vector<net::block::Block> blocks_;
    std::vector<Slot> slots_;
};

// The presentations of the walk, ahead of the walk itself: the same steps
// as StartExample / NextExample, on state of its own. The book, the pattern
// and the input vector are only read.
class Presentations {
public:
    // Begins at the first example of the walk (there is one), as
    // StartExample does; the entries of the input beyond the pattern's stay
    // as input holds them.
    Presentations(int n, const vesk::Book& book, const TPtn* ptn, const RealType* input);
    bool Finished() const { return finished_; }

    // The next presentations into b from its start, as many as it holds;
    // gives their number.
    int Fill(Batch& b, bool gradient) { return Fill(b, 0, b.Capacity(), gradient); }
    // The next presentations, at most count, into b at first, first + 1, ...;
    // gives their number.
    int Fill(Batch& b, int first, int count, bool gradient);

private:
    void Take();
    void Advance();

    int n_;
    const vesk::Book& book_;
    const TPtn* ptn_;
    const vesk::TExample* ex_ = nullptr;
    int16_t number_ = 0, pos_ = 0;
    bool set_[64] = {};
    core::Holes holes_;
    RealType in_[net::MaxSize] = {};
    RealType rx_ = 0, ry_ = 0, w_ = 0;
    bool page_ = false, finished_ = false;
    int completed_ = 0, total_ = 0;
};

// The walk's arithmetic: the weights packed once, the characteristic.
struct Net {
    const net::block::Weights& w;
    RealType c;
    int n, time;
};

// The forward passes, errors and (gradient) error signals of the
// presentations of block `chunk` of b, the first count of them.
void Present(const Net& net, Batch& b, int chunk, int count, bool gradient);

// The gradient of committed presentations of b added into rows r0 .. r1-1
// of g, presentation by presentation and time step by time step, as far as
// the commits have come at each call.
class Accumulator {
public:
    Accumulator(int r0, int r1, int time) : r0_(r0), r1_(r1), time_(time), t_(time) {}
    // Adds what presentations Done() .. committed-1 give.
    void Add(const Net& net, const Batch& b, int committed, RealType* g);
    // The presentations whose terms are all added.
    int Done() const { return p_; }
    // An addition left the 6-byte range.
    bool Fault() const { return fault_ != 0; }

private:
    int r0_, r1_, time_;
    int p_ = 0, t_;  // the next term: d[t_] and al[t_-1] of presentation p_
    uint8_t fault_ = 0;
};

// How far the commit of a batch has come, for the threads that add the
// gradient of its presentations behind it.
class Frontier {
public:
    // Nothing is committed.
    void Reset() {
        committed_.store(0, std::memory_order_relaxed);
        settled_.store(false, std::memory_order_relaxed);
    }
    // Presentations 0 .. n-1 are committed.
    void Committed(int n) { committed_.store(n, std::memory_order_release); }
    // And no more will be.
    void Settle(int n) {
        committed_.store(n, std::memory_order_release);
        settled_.store(true, std::memory_order_release);
    }
    // No more will be committed than Count() then says.
    bool Settled() const { return settled_.load(std::memory_order_acquire); }
    int Count() const { return committed_.load(std::memory_order_acquire); }

private:
    std::atomic<int> committed_{0};
    std::atomic<bool> settled_{false};
};

// The gradient of the committed presentations of b added into rows
// r0 .. r1-1 of g as they are committed (an Accumulator that follows
// `committed` until it settles); true when an addition left the 6-byte
// range.
bool Accumulate(const Net& net, const Batch& b, const Frontier& committed, int r0, int r1, RealType* g);

// Presentation p of b committed as the plain walk commits a presentation
// after its passes (Count, the error sum S, the fault, the class counter with
// a gradient, the output, LastExample); true when the walk is over.
bool Commit(const Batch& b, int p, int time, bool gradient, RealType& S);

// Fetches what the commit of p reads, ahead of it: the passes wrote it on
// other threads.
void Prefetch(const Batch& b, int p, int time);

// The signal vectors as the plain walk leaves them after presentation p.
void LeaveSignals(const Batch& b, int p, int time);

// Range faults raised on the threads of a pool, a cache line each, put into
// the sticky fault flag on the calling thread once the threads are done.
class ThreadFaults {
public:
    explicit ThreadFaults(int threads) : raised_(size_t(threads)) {}
    void Raise(int t) { raised_[size_t(t)].fault = true; }
    void Settle() const {
        for (const Raised& r : raised_)
            if (r.fault) real6::FaultFlag = true;
    }

private:
    struct alignas(64) Raised {
        bool fault = false;
    };
    std::vector<Raised> raised_;
};

}  // namespace probl::walk

namespace probl {

class WorkerPool;

namespace walk {

// The walk on the threads of pool through the ring of blocks `ring`,
// without barriers (problem/walk_stream.cpp); gives the error sum, S added.
RealType WalkStream(const Net& net, RealType* grad, Presentations& next, Batch& ring, WorkerPool& pool, RealType S);

// Waits a little, for another thread.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Committed presentations an owner of rows of G waits for before it adds
// them, unless it has nothing else to do.
constexpr int OwnerStretch = 4;
// One thread in this many owns rows of G (at least one, at most all but
// the calling thread): the gradient is a third of the work, and more for
// the threads that read what the others made.
constexpr int ThreadsPerOwner = 2;
// Presentations between the one committed and the one whose data is
// fetched.
constexpr int Ahead = 4;

}  // namespace walk

}  // namespace probl
