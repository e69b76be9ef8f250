// The blocked forward passes and backward error signals, and the packing
// of the weights and the block's layout.
//
// The presentations go in groups of up to two times tile::Rows: for every
// time step the members of a group whose product is proven exact run as
// one tile row each (their state vectors are the broadcast operand, the
// weights in panels the vector operand, the lanes different outputs), the
// others run the checked product; then every member gets its checked
// squash or slope and the range of the new vector for the next step's
// proof. The tiles of a group's two halves take each panel of the weights
// one after the other, so that the second finds it in the first level
// cache.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "net/blocked.h"
#include "net/blocked_elements.h"
#include "net/blocked_tile.h"
#include "net/checked.h"

namespace net::block {

namespace {

using checked::AddScaled;
using checked::V;

// out := the product of the packed weights q with in, checked: out[i] adds
// q[j][i] * in[j] for j increasing, as kernel::BackT and the forward step
// do it.
void CheckedProduct(int n, const double* q, const double* in, double* out, uint64_t& bad) {
    for (int i = 0; i < n; ++i) out[i] = 0.0;
    for (int j = 0; j < n; ++j) AddScaled(n, q + j * n, in[j], out, bad);
}

// The presentations that step together.
constexpr int Group = 2 * tile::Rows;

// The products of a group before their squash or slope.
struct Sums {
    alignas(64) double values[Group][MaxSize];
    double* rows[Group];
    Sums() {
        for (int m = 0; m < Group; ++m) rows[m] = values[m];
    }
};

// The forms a step ran, into the tally.
void Count(Tally* tally, int fast, int members) {
    if (tally) {
        tally->fastSteps += fast;
        tally->checkedSteps += members - fast;
    }
}

// One step of a group: out[m] := q . in[m] for its members, plain where the
// proof holds (x: the range of the weights, ranges[m]: that of in[m]). The
// plain members compute the outputs from `first` on only, the checked ones
// all of them; bit m of the result is set where member m ran plain.
struct StepBody {
    template <int L>
    static NET_FORM_INLINE unsigned Run(int n, const double* q, const double* panels, Range x, int members,
                                        const double* const* in, const Range* ranges, double* const* out, uint64_t* bad,
                                        Tally* tally, int first) {
        const double* fastIn[Group];
        double* fastOut[Group];
        int fast = 0;
        unsigned plain = 0;
        for (int m = 0; m < members; ++m) {
            if (DotExact(n, x, ranges[m])) {
                plain |= 1u << m;
                fastIn[fast] = in[m];
                fastOut[fast++] = out[m] + first;
            } else {
                CheckedProduct(n, q, in[m], out[m], bad[m]);
            }
        }
        if (!fast) {
            Count(tally, 0, members);
            return plain;
        }
        // The rows of the tiles: the presentations' vectors times the packed
        // weights, over the terms from the first to the last entry that is not
        // 0 in some vector. The terms left out are products with 0, which leave
        // a sum from +0 as it is (it is never -0), so the outputs are the same.
        int lo = n, hi = -1;
        for (int m = 0; m < fast; ++m) {
            const double* v = fastIn[m];
            int a = 0, b = n - 1;
            while (a < lo && v[a] == 0.0) ++a;
            while (b > hi && b > a && v[b] == 0.0) --b;
            lo = a < lo ? a : lo;
            if (a < n) hi = b > hi ? b : hi;
        }
        const int terms = hi < lo ? 0 : hi - lo + 1;
        const int from = terms ? lo : 0;
        for (int m = 0; m < fast; ++m) fastIn[m] += from;
        if (first) {
            // The last outputs alone: a few columns, from the weights as they are.
            for (int m = 0; m < fast; m += tile::Rows)
                tile::Panel<L>(tile::VectorsTimesMatrix{fastIn + m, fastOut + m, q + from * n + first, n},
                               std::min(tile::Rows, fast - m), terms, n - first);
        } else {
            using Source = tile::VectorsTimesPanelsOf<2 * L>;
            const Source rows{fastIn, fastOut, panels, n, from};
            if (fast <= tile::Rows) tile::Panel<L>(rows, fast, terms, n);
            else
                tile::TwoPanels<L>(rows, Source{fastIn + tile::Rows, fastOut + tile::Rows, panels, n, from},
                                   fast - tile::Rows, terms, n);
        }
        Count(tally, fast, members);
        return plain;
    }
};

// The step in the weights' form.
unsigned Step(const Weights& w, bool back, int members, const double* const* in, const Range* ranges,
              double* const* out, uint64_t* bad, Tally* tally, int first = 0) {
    return forms::In<StepBody>(w.KernelForm(), w.Size(), back ? w.Backward() : w.Forward(),
                               back ? w.BackwardPanels() : w.ForwardPanels(), w.Magnitudes(), members, in, ranges, out,
                               bad, tally, first);
}

// Whether the last forward step of a vector of range v may leave out the
// rows before the outputs: it runs checked (and then computes every row),
// or plain with every sum s so small that s / (|s| + c) raises no fault
// (|s| + c lies in the range and is at least c > 0; the quotient is at
// most 1 in magnitude). The rows left out then change nothing that a
// caller which reads only the outputs can see.
bool LeavesOut(int n, double c, Range x, Range v) {
    if (!DotExact(n, x, v)) return true;
    return c >= real6::MinValue && SumFits(c, double(n) * ProductBound(x, v));
}

}  // namespace

void Weights::Pack(int n, const RealType* x) {
    const double* v = V(x);
    // backward_ holds the weights as packed last: the same weights (as the
    // last trial of a line search and the walk with gradient after it) are
    // not packed again.
    if (n == n_ && std::equal(v, v + n * n, backward_, [](double a, double b) {
            return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
        }))
        return;
    n_ = n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            forward_[j * n + i] = v[i * n + j];
            backward_[i * n + j] = v[i * n + j];
        }
    tile::Panels(n, forward_, forwardPanels_, forms::PanelWidthOf(form_));
    tile::Panels(n, backward_, backwardPanels_, forms::PanelWidthOf(form_));
    range_ = RangeOf(n * n, v);
}

void tile::Panels(int n, const double* m, double* out, int wide) {
    for (int col = 0; col < n; ++col) {
        const ColumnPanel at = PanelOf(n, col, wide);
        for (int k = 0; k < n; ++k) out[at.first * n + k * at.width + (col - at.first)] = m[k * n + col];
    }
}

void Block::Shape(int n, int time, int capacity) {
    if (base_ && n == n_ && time == time_ && capacity == capacity_) return;  // the walks reuse their blocks
    n_ = n;
    time_ = time;
    capacity_ = capacity;
    stride_ = (n + 3) / 4 * 4;
    vectors_ = 2 * time + 1;
    const size_t values = size_t(capacity) * size_t(vectors_) * size_t(stride_);
    constexpr size_t Line = 64 / sizeof(RealType);
    if (data_.size() < values + Line) data_.resize(values + Line);
    const uintptr_t at = reinterpret_cast<uintptr_t>(data_.data());
    base_ = data_.data() + (Line - at / sizeof(RealType) % Line) % Line;
    range_.assign(size_t(capacity) * size_t(vectors_), Range{});
    back_.assign(size_t(capacity), 0);
    fault_.assign(size_t(capacity), 0);
}

void Forw(const Weights& w, RealType c, Block& block, int count, Tally* tally, const Poll* poll, int outputs) {
    const int n = block.Size(), time = block.Time();
    const double cv = c.value();
    const int unread = outputs > 0 && outputs < n ? n - outputs : 0;
    Sums sums;
    for (int b0 = 0; b0 < count; b0 += Group) {
        const int members = std::min(Group, count - b0);
        uint64_t bad[Group] = {};
        for (int m = 0; m < members; ++m) {
            const int b = b0 + m;
            double* const o = V(block.Al(b, 1));
            const double* const v = V(block.In(b));
            Squash(n, cv, 1, &o, &v, &block.AlRange(b, 1), &bad[m], w.KernelForm());
        }
        for (int t = 2; t <= time; ++t) {
            const double* in[Group];
            Range ranges[Group];
            bool lean = t == time && unread;
            for (int m = 0; m < members; ++m) {
                in[m] = V(block.Al(b0 + m, t - 1));
                ranges[m] = block.AlRange(b0 + m, t - 1);
                lean = lean && LeavesOut(n, cv, w.Magnitudes(), ranges[m]);
            }
            const int first = lean ? unread : 0;
            const unsigned plain = Step(w, false, members, in, ranges, sums.rows, bad, tally, first);
            double* out[Group];
            for (int m = 0; m < members; ++m) out[m] = V(block.Al(b0 + m, t));
            if (!first) {
                Squash(n, cv, members, out, sums.rows, ranges, bad, w.KernelForm());
            } else {
                // The plain members squash their outputs alone; the rows
                // before them are +0.
                for (int m = 0; m < members; ++m) {
                    const int from = plain >> m & 1 ? first : 0;
                    double* const o = out[m] + from;
                    const double* const v = sums.rows[m] + from;
                    Squash(n - from, cv, 1, &o, &v, &ranges[m], &bad[m], w.KernelForm());
                    std::fill(out[m], o, 0.0);
                }
            }
            for (int m = 0; m < members; ++m) block.AlRange(b0 + m, t) = ranges[m];
            if (poll) (*poll)();
        }
        for (int m = 0; m < members; ++m) block.FaultOf(b0 + m) = bad[m] != 0;
    }
}

void LastState(const Weights& w, RealType c, const Block& block, int b, RealType* out) {
    const int n = block.Size(), time = block.Time();
    if (time < 2) {
        std::copy(block.Al(b, 1), block.Al(b, 1) + n, out);
        return;
    }
    Sums sums;
    const double* in = V(block.Al(b, time - 1));
    const Range range = block.AlRange(b, time - 1);
    uint64_t bad = 0;
    Step(w, false, 1, &in, &range, sums.rows, &bad, nullptr);
    double* const o = V(out);
    const double* const v = sums.values[0];
    Range r;
    Squash(n, c.value(), 1, &o, &v, &r, &bad, w.KernelForm());
}

void Back(const Weights& w, RealType c, Block& block, int count, Tally* tally, const Poll* poll) {
    const int n = block.Size(), time = block.Time();
    if (time < 2) return;  // the output does not depend on the weights
    const double cv = c.value();
    Sums sums;
    int b = 0;
    while (b < count) {
        // The next group: up to Group presentations with a backward pass.
        int group[Group];
        int members = 0;
        for (; b < count && members < Group; ++b)
            if (block.HasBack(b)) group[members++] = b;
        uint64_t bad[Group] = {};
        for (int m = 0; m < members; ++m) {
            const int g = group[m];
            double* const o = V(block.D(g, time));
            const double *const e = V(block.Err(g)), *const y = V(block.Al(g, time));
            Slope(n, cv, 1, &o, &e, &y, &block.DRange(g, time), &bad[m], w.KernelForm());
        }
        for (int t = time - 1; t >= 2; --t) {
            const double* in[Group];
            Range ranges[Group];
            for (int m = 0; m < members; ++m) {
                in[m] = V(block.D(group[m], t + 1));
                ranges[m] = block.DRange(group[m], t + 1);
            }
            Step(w, true, members, in, ranges, sums.rows, bad, tally);
            double* out[Group];
            const double* y[Group];
            for (int m = 0; m < members; ++m) {
                out[m] = V(block.D(group[m], t));
                y[m] = V(block.Al(group[m], t));
            }
            Slope(n, cv, members, out, sums.rows, y, ranges, bad, w.KernelForm());
            for (int m = 0; m < members; ++m) block.DRange(group[m], t) = ranges[m];
            if (poll) (*poll)();
        }
        for (int m = 0; m < members; ++m)
            if (bad[m]) block.FaultOf(group[m]) = 1;
    }
}

}  // namespace net::block
