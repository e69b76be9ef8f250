// The presentations of a walk in batches, for the walk that runs many at
// once on the blocked kernels (problem/walk_blocked.cpp).
//
// The presentations of a walk depend only on the book, the pattern, the
// number of holes and the cursors, none of which change while it runs. So
// they are laid out ahead (Presentations: their inputs, targets and
// weights) into the blocks of a Batch, where their passes run (Present),
// then each is committed in order on the calling thread as the plain walk
// does it (Commit), and their gradient is added into the map behind the
// commits, band of rows by band of rows (Pairs, Band).
#pragma once
#include <algorithm>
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
// groups that the kernels run together. The blocks of a batch hold Chunk
// presentations each, or LongChunk for walks long enough that each of
// their threads passes several: a block then takes G's bands from thread
// to thread for twice as many presentations.
constexpr int Chunk = 12;
constexpr int LongChunk = 2 * Chunk;

// What a presentation needs besides its vectors, what its passes give, and
// where it stands in the walk.
struct Slot {
    RealType rx = 0, ry = 0, w = 0;     // target and weight of its example
    RealType hh = 0;                    // its error
    vesk::TExample* example = nullptr;  // whose entries it presents
    int16_t holes = 0;                  // entries blanked out in it
    bool back = false;                  // it has a backward pass
    bool fault = false;                 // its passes or its error left the 6-byte range
    bool completes = false;             // the last presentation of its example
    bool ends = false;                  // the last presentation of the walk
};

// A block of a thread's own in which it passes blocks of the ring: the
// block, the slots of the presentations it passes (copied from the ring),
// and the pairs of their gradient once passed (Pairs), presentation q's
// from firstPair[q] on, also in runs.
struct OwnBlock {
    net::block::Block block;
    Slot slots[LongChunk];
    std::vector<net::block::Pair> pairs;
    int firstPair[LongChunk + 1] = {};
    net::block::BlockPairs runs;  // the same pairs as the updaters take them at once
};

// Room for the presentations of a batch, in blocks of Chunk. Presentation
// p lives at p modulo the capacity, so that a walk can run through the
// batch as through a ring.
//
// The inputs of a presentation are laid out in its block of the ring (its
// home). Its passes run in the block the ring position is bound to: its
// home, or one of the batch's own blocks, which a thread of a walk on
// several takes as its own so that what its passes write stays in its
// core's caches.
class Batch {
public:
    Batch() = default;
    // The bindings point into the batch's own blocks.
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // chunks blocks of the ring of `size` presentations each (Chunk or
    // LongChunk) and `spares` own blocks; every position bound to its home.
    void Shape(int n, int time, int chunks, int spares = 0, int size = Chunk);
    int BlockSize() const { return size_; }
    int Capacity() const { return int(blocks_.size()) * size_; }

    net::block::Block& BlockOf(int p) { return *bound_[Index(p) / size_]; }
    const net::block::Block& BlockOf(int p) const { return *bound_[Index(p) / size_]; }
    net::block::Block& HomeOf(int p) { return blocks_[Index(p) / size_]; }
    Slot& At(int p) { return slots_[Index(p)]; }
    const Slot& At(int p) const { return slots_[Index(p)]; }

    OwnBlock& Spare(int k) { return spares_[size_t(k)]; }
    // The inputs of the first count presentations of the ring's block
    // `chunk`, and what their passes read of their slots, into own.
    void CopyIn(int chunk, OwnBlock& own, int count);
    // The ring's block `chunk` bound to own, whose passes of its first
    // count presentations give their errors and faults.
    void Bind(int chunk, OwnBlock& own, int count);

private:
    // Every position bound to its home.
    void BindHome();
    size_t Index(int p) const { return size_t(p) % slots_.size(); }
    std::vector<net::block::Block> blocks_;
    std::vector<OwnBlock> spares_;
    std::vector<net::block::Block*> bound_;
    std::vector<Slot> slots_;
    int size_ = Chunk;
};

// The presentations of the walk, in its order: the cursor of the walk over
// the examples and their hole patterns (StartExample, NextExample). It runs
// ahead of the commits: each presentation it lays out carries where it
// stands in the walk (Slot). The book, the pattern and the input vector are
// only read.
class Presentations {
public:
    // Begins at the first example of the walk (there is one), as
    // StartExample does; the entries of the input beyond the pattern's stay
    // as input holds them.
    Presentations(int n, const vesk::Book& book, const TPtn* ptn, const RealType* input);
    bool Finished() const { return finished_; }
    // Where the cursor stands: the example (none at the end of the book),
    // the input of its next presentation and that presentation's weight.
    vesk::TExample* Example() const { return ex_; }
    const RealType* Input() const { return in_; }
    RealType Weight() const { return w_; }

    // The next presentations into b from its start, as many as it holds;
    // gives their number.
    int Fill(Batch& b, bool gradient) { return Fill(b, 0, b.Capacity(), gradient); }
    // The next presentations, at most count, into b at first, first + 1, ...;
    // gives their number.
    int Fill(Batch& b, int first, int count, bool gradient);

private:
    void Take();
    // The next hole pattern, or the next example: true when the example
    // is complete.
    bool Advance();

    int n_;
    const vesk::Book& book_;
    const TPtn* ptn_;
    vesk::TExample* ex_ = nullptr;
    int16_t number_ = 0, pos_ = 0;
    bool set_[64] = {};
    core::Holes holes_;
    RealType in_[net::MaxSize] = {};
    RealType rx_ = 0, ry_ = 0, w_ = 0;
    bool page_ = false, finished_ = false;
    int completed_ = 0, total_ = 0;
};

// The walk's arithmetic: the weights packed once, the characteristic.
struct Arith {
    const net::block::Weights& w;
    RealType c;
    int n, time;
};

// The forward passes, errors and (gradient) error signals of the first
// count presentations of block, whose slots are slots[0 .. count-1] (their
// errors and faults go there); poll (or nullptr) runs between their steps.
void Present(const Arith& net, net::block::Block& block, Slot* slots, int count, bool gradient,
             const net::block::Poll* poll = nullptr);

// The pairs (d[t], al[t-1]) of those of presentations from .. to-1 of b
// that have a backward pass, presentation by presentation and t = Time
// down to 2: the order in which the plain walk adds them; each goes to
// take(pair).
template <class Take>
void EachPair(const Batch& b, int from, int to, int time, Take&& take) {
    for (int p = from; p < to && time >= 2; ++p) {
        const net::block::Block& block = b.BlockOf(p);
        const int q = p % b.BlockSize();
        if (!block.HasBack(q)) continue;
        for (int t = time; t >= 2; --t)
            take(net::block::Pair{block.D(q, t), block.Al(q, t - 1), block.DRange(q, t), block.AlRange(q, t - 1), 0});
    }
}

// The same pairs into out, which has room for (to - from) * (Time - 1)
// pairs; gives their number.
int Pairs(const Batch& b, int from, int to, int time, net::block::Pair* out);

// A part of G, the updater that adds into it, and whether an addition left
// the 6-byte range.
struct Band {
    // The rows from the panel of the outputs on take the error signals of
    // each presentation's last step, which are 0 on all other rows.
    Band(int n, net::block::Part part, RealType* g, net::Form form) : updater(n, part, g, &fault, nullptr, form) {
        const int outputs = std::max(0, n - 2) / net::block::PanelRows * net::block::PanelRows;
        updater.Split(std::clamp(outputs, part.r0, part.r1));
    }
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;
    uint8_t fault = 0;
    net::block::Updater updater;
    // What the proof knew after the band's latest addition, when other
    // updaters add into it in turn.
    net::block::Updater::Proof proof;
};

// Band k of `bands` of an n by n G: whole panels of rows of the update.
net::block::Part BandOf(int k, int bands, int n);

// Commits the presentations of a batch in the walk's order (the walk does,
// on the thread that called it); true when the walk is over.
class Commits {
public:
    virtual bool Commit(const Batch& b, int p, RealType& S) = 0;

protected:
    ~Commits() = default;
};

// Fetches what the commit of p reads, ahead of it: the passes wrote it on
// other threads.
void Prefetch(const Batch& b, int p, int time);

// The signal vectors of net as the plain walk leaves them after
// presentation p (Al, ErrVector, SV).
void LeaveSignals(const Arith& a, const Batch& b, int p, net::Net6& net);

}  // namespace probl::walk

namespace probl {

class WorkerPool;

namespace walk {

// The blocks of its own each thread of the walk on several passes in.
constexpr int OwnBlocks = 3;

// The walk on up to `threads` threads of pool (problem/walk_stream.cpp)
// through the ring of blocks `ring`, which has OwnBlocks spare blocks per
// thread; gives the error sum, S added, and the number of presentations
// committed.
RealType WalkStream(const Arith& net, RealType* grad, Presentations& next, Batch& ring, WorkerPool& pool, int threads,
                    Commits& commits, RealType S, int& committed);

// Presentations between the one committed and the one whose data is
// fetched.
constexpr int Ahead = 4;

}  // namespace walk

}  // namespace probl
