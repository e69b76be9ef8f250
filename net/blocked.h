// The passes of many presentations at once (Teacher only).
//
// A Block holds the vectors of up to Capacity presentations, each
// presentation's vectors next to each other: its input, its states
// al[1..Time], its output error and its error signals d[2..Time]. The
// kernels run them with the weights packed once per walk (Weights) and
// give, presentation by presentation, the same bits as net::kernel::Forw
// and net::kernel::Back, including whether the presentation's arithmetic
// left the 6-byte range (Block::Fault, and the faults of AccumG):
//
//   Forw:   al[1] := f(in), al[t] := f(X . al[t-1]), t = 2..Time;
//   Back:   for the presentations with a backward pass,
//           d[Time] := SquashSlope(err, al[Time]),
//           d[t] := SquashSlope(X^T . d[t+1], al[t]), t = Time-1 .. 2;
//   AccumG: G[i][j] := d[i] * y[j] + G[i][j] for the rows i of a part, over
//           the pairs (d[t], al[t-1]) of those presentations, presentation
//           by presentation and t = Time down to 2: the order in which
//           kernel::Back adds them.
//
// The products X . v and X^T . v and the gradient update run as plain
// register-blocked multiply-adds wherever a range proof (net/blocked_range.h)
// shows that the checked arithmetic would change nothing; where it cannot,
// that product or that stretch of the update runs checked, as today's
// kernels do. Each output still adds its terms one by one in the stated
// order; only different outputs or presentations run side by side. The
// squash and slope steps always run checked. Nothing here touches the
// network's state or Count.
#pragma once
#include <cstdint>
#include <vector>

#include "net/blocked_range.h"
#include "net/forms.h"
#include "net/net.h"

namespace net::block {

// Which form the kernels ran, added up over calls.
struct Tally {
    int64_t fastSteps = 0;     // products X . v or X^T . v of one presentation, plain
    int64_t checkedSteps = 0;  // the same, checked
    int64_t fastPairs = 0;     // (d, y) pairs of Update / AccumG, plain (per call)
    int64_t checkedPairs = 0;  // the same, checked
};

namespace tile {
// The columns of a matrix of n columns go in panels as the tiles take them
// (net/blocked_tile.h): panels of `wide` columns (Width for the forms of 4
// lanes, 16 for those of 8), then at most one of each half of that width
// down to 4, then one of the last 1 to 3. Panel p holds its `width` columns
// of every row one after the other, row after row, from entry first * n on
// (the panels before it hold `first` columns of n rows): a tile walks down
// its panel contiguously instead of at the stride of a row.
constexpr int Width = 8;
struct ColumnPanel {
    int first, width;
};
// The panel that holds column col of n.
inline ColumnPanel PanelOf(int n, int col, int wide = Width) {
    const int full = n / wide * wide;
    if (col < full) return ColumnPanel{col / wide * wide, wide};
    int first = full;
    for (int w = wide / 2; w >= 4; w /= 2)
        if (n - first >= w) {
            if (col < first + w) return ColumnPanel{first, w};
            first += w;
        }
    return ColumnPanel{first, n - first};
}
// Matrix m (n x n, row by row) in panels, into out.
void Panels(int n, const double* m, double* out, int wide = Width);
}  // namespace tile

// The weights of a walk, packed once, for the kernels of one form
// (net/forms.h).
class Weights {
public:
    explicit Weights(Form form = WidestForm()) : form_(form) {}
    // Takes x (n * n values, row i-1 holding the inputs of neuron i).
    void Pack(int n, const RealType* x);
    int Size() const { return n_; }
    Form KernelForm() const { return form_; }
    // Forward()[j * n + i] is the synapse from neuron j+1 to neuron i+1:
    // row j holds what in[j] adds to each output. Backward() is x itself,
    // whose row j holds what e[j] adds to each output of X^T . e.
    const double* Forward() const { return forward_; }
    const double* Backward() const { return backward_; }
    // The same in panels (tile::Panels) of the form's width, for the plain
    // products.
    const double* ForwardPanels() const { return forwardPanels_; }
    const double* BackwardPanels() const { return backwardPanels_; }
    Range Magnitudes() const { return range_; }

private:
    Form form_;
    int n_ = 0;
    Range range_;
    alignas(64) double forward_[MaxSize * MaxSize] = {};
    alignas(64) double backward_[MaxSize * MaxSize] = {};
    alignas(64) double forwardPanels_[MaxSize * MaxSize] = {};
    alignas(64) double backwardPanels_[MaxSize * MaxSize] = {};
};

// Something the passes run between their steps, about every few
// microseconds: a caller that has other work waiting on it can do it there.
struct Poll {
    void (*run)(void*) = nullptr;
    void* with = nullptr;
    void operator()() const {
        if (run) run(with);
    }
};

class Block;
void Forw(const Weights& w, RealType c, Block& block, int count, Tally* tally, const Poll* poll, int outputs);
void Back(const Weights& w, RealType c, Block& block, int count, Tally* tally, const Poll* poll);

class Block {
public:
    // Room for capacity presentations of n neurons and time steps; the
    // contents are not kept.
    void Shape(int n, int time, int capacity);
    int Size() const { return n_; }
    int Time() const { return time_; }
    int Capacity() const { return capacity_; }

    // The vectors of presentation b (n values each).
    RealType* In(int b) { return At(b, 0); }
    RealType* Al(int b, int t) { return At(b, t); }  // t = 1..Time
    RealType* Err(int b) { return At(b, time_ + 1); }
    RealType* D(int b, int t) { return At(b, time_ + t); }  // t = 2..Time
    const RealType* Al(int b, int t) const { return At(b, t); }
    const RealType* Err(int b) const { return At(b, time_ + 1); }
    const RealType* D(int b, int t) const { return At(b, time_ + t); }

    // Whether presentation b has a backward pass (it is set by the caller).
    void SetBack(int b, bool back) { back_[size_t(b)] = back; }
    bool HasBack(int b) const { return back_[size_t(b)] != 0; }
    // Whether the forward pass of b (Forw), or its backward error signals
    // (Back), left the 6-byte range.
    bool Fault(int b) const { return fault_[size_t(b)] != 0; }

    // The magnitudes of al[t] and d[t] of b, as the kernels leave them.
    const Range& AlRange(int b, int t) const { return range_[Slot(b, t)]; }
    const Range& DRange(int b, int t) const { return range_[Slot(b, time_ + t)]; }

private:
    friend void Forw(const Weights&, RealType, Block&, int, Tally*, const Poll*, int);
    friend void Back(const Weights&, RealType, Block&, int, Tally*, const Poll*);
    Range& AlRange(int b, int t) { return range_[Slot(b, t)]; }
    Range& DRange(int b, int t) { return range_[Slot(b, time_ + t)]; }
    uint8_t& FaultOf(int b) { return fault_[size_t(b)]; }
    size_t Slot(int b, int v) const { return size_t(b) * size_t(vectors_) + size_t(v); }
    RealType* At(int b, int v) { return base_ + Slot(b, v) * size_t(stride_); }
    const RealType* At(int b, int v) const { return base_ + Slot(b, v) * size_t(stride_); }

    int n_ = 0, time_ = 0, capacity_ = 0;
    int stride_ = 0;   // values per vector: n rounded up to whole AVX2 vectors
    int vectors_ = 0;  // vectors per presentation: 2 * time + 1
    std::vector<RealType> data_;
    RealType* base_ = nullptr;  // data_ aligned to a cache line
    std::vector<Range> range_;
    std::vector<uint8_t> back_, fault_;
};

// The forward passes of presentations 0..count-1 (c: the characteristic).
// With outputs (0 < outputs < Size), a caller that reads only the last
// `outputs` entries of al[Time] and whose error is 0 on every other row:
// where no fault can come of them, the last step leaves the rows before the
// outputs out and puts +0 there (Back then gives the same error signals,
// the fault is the same, and AlRange of al[Time] covers what was computed).
// LastState gives such an al[Time] in full.
void Forw(const Weights& w, RealType c, Block& block, int count, Tally* tally = nullptr, const Poll* poll = nullptr,
          int outputs = 0);

// al[Time] of presentation b after Forw, every row as Forw without outputs
// leaves it, into out (n values).
void LastState(const Weights& w, RealType c, const Block& block, int b, RealType* out);

// The backward error signals of those of presentations 0..count-1 that
// have a backward pass, after Forw and with their Err set. Raises their
// faults; does nothing for Time 1.
void Back(const Weights& w, RealType c, Block& block, int count, Tally* tally = nullptr, const Poll* poll = nullptr);

// The range of v[0..n-1].
Range RangeOf(int n, const RealType* v);

// One term of a gradient update: G[i][j] := d[i] * y[j] + G[i][j], with
// the ranges of d and y (RangeOf) and the presentation it belongs to.
struct Pair {
    const RealType* d;
    const RealType* y;
    Range dRange, yRange;
    int owner;
};

namespace tile {
// A run of terms of a tile (net/blocked_tile.h): term j has the scalars
// p - j * step (row r: p[r]) and the row q - j * step of Q.
struct Run {
    const double* p;
    const double* q;
    long step;
    int count;
};
}  // namespace tile

// The pairs of a block put together once for the updaters of many parts
// of G (Updater::AddBlock): for each of its first `count` presentations with
// a backward pass, its pairs (d[t], al[t-1]), t = Time down to 2, as one
// run of the tiles, and the same without its last step's pair; whether every
// pair's products are proven exact (condition (a) of net/blocked_range.h),
// their bounds added one after the other, and the rows on which some last
// step's d is not 0.
struct BlockPairs {
    void Of(const Block& block, int count);
    int pairs = 0;
    bool exact = true;
    double bound = 0.0;
    int lastLo = 0, lastHi = -1;       // lastHi < lastLo: no such row
    std::vector<tile::Run> all, rest;  // rest: count 0 where Time is 2
};

// A part of G: rows r0 .. r1-1.
struct Part {
    int r0 = 0, r1 = 0;
    bool Empty() const { return r0 >= r1; }
};

// The rows of G that the update's tiles take at once.
constexpr int PanelRows = 6;

// Pairs that a plain stretch of the update runs together at most: their y
// must stay in the first level cache while each panel of rows of G goes
// through them (32 pairs of Size 64: 16 KiB of y).
constexpr int Stretch = 32;

// The update of a part of G pair by pair, in the order of Add: the pairs
// are gathered into stretches, a stretch of pairs proven exact runs as a
// register-blocked rank-k update, any other pair runs checked. A plain
// stretch is kept as runs of pairs whose vectors lie a fixed stride apart,
// as the tiles take them (tile::Run), made as the pairs come. What the
// proof knows about G's entries is kept from one Flush to the next, so an
// updater may live as long as nobody else changes its part of G; calls may
// come from different threads one after the other. Updaters of disjoint
// parts may run at the same time, each with faults and tally of its own.
// faults[owner] (or nullptr) gets 1 for every pair whose additions left the
// 6-byte range.
class Updater {
public:
    Updater(int n, Part part, RealType* g, uint8_t* faults, Tally* tally = nullptr, Form form = WidestForm());
    Part Of() const { return part_; }
    // The rows before split (whole panels from the part's first row on)
    // leave out the plain pairs whose d is 0 on all of them, as the whole
    // part leaves out those whose d is 0 on all its rows: the error signals
    // of a presentation's last step are 0 but on the outputs.
    void Split(int split) { split_ = split; }
    int SplitAt() const { return split_; }
    // What the proof knows about G's part after a Flush, for another
    // updater of the same part that goes on from there (Resume): the
    // updaters may then pass the part between threads while their buffers
    // stay where they are.
    struct Proof {
        bool known = false;
        double start = 0.0, terms = 0.0;
    };
    Proof Known() const { return Proof{known_, start_, terms_}; }
    void Resume(const Proof& p) {
        known_ = p.known;
        start_ = p.start;
        terms_ = p.terms;
    }
    void Add(const Pair& p);
    // Adds pairs[0..k-1], the pairs of b (of its first presentations when
    // k is less than b.pairs), as Add does one after the other: where all
    // of them are proven exact, in one go from b's runs.
    void AddBlock(const BlockPairs& b, const Pair* pairs, int k);
    // Adds the pairs held back: G then has every pair given so far.
    void Flush();

private:
    const int n_;
    const Part part_;
    const Form form_;
    double* const g_;
    uint8_t* const faults_;
    Tally* const tally_;
    Pair pending_[Stretch];  // the checked pairs held back
    int held_ = 0;           // pairs held back, plain or checked
    int split_ = part_.r0;
    bool plain_ = false;
    // The runs of a plain stretch: those that the rows from the split on
    // take (all its pairs), and those that the rows before it take.
    tile::Run all_[Stretch], below_[Stretch];
    int allRuns_ = 0, belowRuns_ = 0;
    // Whether G's part is known to be a proven start, its bound, and the
    // bounds of the terms added since it was looked at.
    bool known_ = false;
    double start_ = 0.0, terms_ = 0.0;
};

// The part of g (n * n values) takes the terms pairs[0..k-1] in this order.
void Update(int n, Part part, RealType* g, const Pair* pairs, int k, uint8_t* faults, Tally* tally = nullptr,
            Form form = WidestForm());

// The gradient of presentations 0..count-1 after Back, added into the part
// of g: Update over their pairs (d[t], al[t-1]), presentation by
// presentation and t = Time down to 2; faults has count entries.
void AccumG(const Block& block, int count, Part part, RealType* g, uint8_t* faults, Tally* tally = nullptr,
            Form form = WidestForm());

}  // namespace net::block
