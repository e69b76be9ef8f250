// The blocked gradient update: G[i][j] := d[i] * y[j] + G[i][j] over a
// sequence of (d, y) pairs, for a range of rows of G.
//
// The pairs are taken in their order and gathered into stretches: a
// stretch of pairs proven exact runs as a register-blocked rank-k update
// (tiles of rows of G by columns, k running through the stretch's pairs in
// order), any other pair runs checked, as kernel::AccumG does it. The proof
// of a plain stretch needs the entries of G where it starts (condition (b)
// of net/blocked_range.h), so G's rows are looked at again whenever a plain
// stretch follows a checked pair, and the bound on the sums (condition (c))
// runs from there over every pair until the next checked one.
#include <cstdint>

#include "net/blocked.h"
#include "net/blocked_tile.h"
#include "net/checked.h"

namespace net::block {

namespace {

using checked::V;

// Pairs run together at most: the y of a plain stretch must stay in the
// first level cache while each panel of tile::Rows rows of G goes through
// it (32 pairs of Size 64: 16 KiB of y).
constexpr int Stretch = 32;

// The d of a plain stretch of k pairs, packed so that the tile reads them in
// order: for the rows r0.. of the call d[(i - r0) * k + p] = d of pair p at
// row i. The tile is then row i of G taking d[i - r0][p] * y[p] for p
// increasing, each y read where it is: the call packs only what its rows
// need, so calls on a few rows each cost little more than one on all.
struct Packed {
    alignas(64) double d[MaxSize * Stretch];

    void Take(int r0, int r1, const Pair* pairs, int k) {
        // d transposed, in blocks of 4 pairs by 4 rows, then the edges.
        int p = 0;
        for (; p + 4 <= k; p += 4) {
            const double* s[4] = {V(pairs[p].d), V(pairs[p + 1].d), V(pairs[p + 2].d), V(pairs[p + 3].d)};
            int i = r0;
            for (; i + 4 <= r1; i += 4) Transpose4(s, i, d + (i - r0) * k + p, k);
            for (; i < r1; ++i)
                for (int q = 0; q < 4; ++q) d[(i - r0) * k + p + q] = s[q][i];
        }
        for (; p < k; ++p)
            for (int i = r0; i < r1; ++i) d[(i - r0) * k + p] = V(pairs[p].d)[i];
    }

    // to[j * k + q] := s[q][i + j] for q, j < 4.
    static void Transpose4(const double* const* s, int i, double* to, int k) {
        using W = tile::Lanes<4>::type;
        W a, b, c, e;
        __builtin_memcpy(&a, s[0] + i, sizeof a);
        __builtin_memcpy(&b, s[1] + i, sizeof b);
        __builtin_memcpy(&c, s[2] + i, sizeof c);
        __builtin_memcpy(&e, s[3] + i, sizeof e);
        const W t0 = __builtin_shufflevector(a, b, 0, 4, 2, 6), t1 = __builtin_shufflevector(a, b, 1, 5, 3, 7);
        const W t2 = __builtin_shufflevector(c, e, 0, 4, 2, 6), t3 = __builtin_shufflevector(c, e, 1, 5, 3, 7);
        const W r0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5), r1 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
        const W r2 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7), r3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
        __builtin_memcpy(to, &r0, sizeof r0);
        __builtin_memcpy(to + k, &r1, sizeof r1);
        __builtin_memcpy(to + 2 * k, &r2, sizeof r2);
        __builtin_memcpy(to + 3 * k, &r3, sizeof r3);
    }
};

// The rows of a tile: rows row.. of G, from a stretch with its d packed.
struct Terms {
    static constexpr bool Fresh = false;
    const double* d;  // the packed d of row `row`
    const Pair* pairs;
    double* g;
    int n, row, k;
    double P(int r, int p) const { return d[r * k + p]; }
    const double* Q(int p) const { return V(pairs[p].y); }
    double* C(int r) const { return g + (row + r) * n; }
};

NET_LOOP void Plain(int n, int r0, int r1, double* g, const Pair* pairs, int k, Packed& packed) {
    packed.Take(r0, r1, pairs, k);
    for (int row = r0; row < r1; row += tile::Rows) {
        const int m = r1 - row < tile::Rows ? r1 - row : tile::Rows;
        tile::Panel(Terms{packed.d + (row - r0) * k, pairs, g, n, row, k}, m, k, n);
    }
}

void Checked(int n, int r0, int r1, double* g, const Pair* pairs, int k, uint8_t* faults) {
    for (int p = 0; p < k; ++p) {
        uint64_t bad = 0;
        const double* d = V(pairs[p].d);
        for (int i = r0; i < r1; ++i) checked::AddScaled(n, V(pairs[p].y), d[i], g + i * n, bad);
        if (bad && faults) faults[pairs[p].owner] = 1;
    }
}

// The update of one call, pair by pair.
class Stretches {
public:
    Stretches(int n, int r0, int r1, RealType* g, uint8_t* faults, Tally* tally)
        : n_(n), r0_(r0), r1_(r1), g_(V(g)), faults_(faults), tally_(tally) {}

    void Add(const Pair& p) {
        bool plain = false;
        if (ProductsExact(p.dRange, p.yRange)) {
            if (!known_) {
                Flush();  // G as the pairs so far leave it
                known_ = StartsExact((r1_ - r0_) * n_, g_ + r0_ * n_, &start_);
                terms_ = 0.0;
            }
            const double sum = terms_ + ProductBound(p.dRange, p.yRange);
            plain = known_ && SumFits(start_, sum);
            if (plain) terms_ = sum;
        }
        if (!plain) known_ = false;
        if (held_ && (plain_ != plain || held_ == Stretch)) Flush();
        plain_ = plain;
        pending_[held_++] = p;
    }

    void Flush() {
        if (!held_) return;
        if (plain_)
            Plain(n_, r0_, r1_, g_, pending_, held_, packed_);
        else
            Checked(n_, r0_, r1_, g_, pending_, held_, faults_);
        if (tally_) (plain_ ? tally_->fastPairs : tally_->checkedPairs) += held_;
        held_ = 0;
    }

private:
    const int n_, r0_, r1_;
    double* const g_;
    uint8_t* const faults_;
    Tally* const tally_;
    Pair pending_[Stretch];
    Packed packed_;
    int held_ = 0;
    bool plain_ = false;
    // Whether G's rows are known to be a proven start, their bound, and the
    // bounds of the terms added since they were looked at.
    bool known_ = false;
    double start_ = 0.0, terms_ = 0.0;
};

}  // namespace

Range RangeOf(int n, const RealType* v) { return RangeOf(n, V(v)); }

void Update(int n, int r0, int r1, RealType* g, const Pair* pairs, int k, uint8_t* faults, Tally* tally) {
    if (r0 >= r1) return;
    Stretches s(n, r0, r1, g, faults, tally);
    for (int p = 0; p < k; ++p) s.Add(pairs[p]);
    s.Flush();
}

void AccumG(const Block& block, int count, int r0, int r1, RealType* g, uint8_t* faults, Tally* tally) {
    const int time = block.Time();
    if (time < 2 || r0 >= r1) return;
    Stretches s(block.Size(), r0, r1, g, faults, tally);
    for (int b = 0; b < count; ++b) {
        if (!block.HasBack(b)) continue;
        for (int t = time; t >= 2; --t)
            s.Add(Pair{block.D(b, t), block.Al(b, t - 1), block.DRange(b, t), block.AlRange(b, t - 1), b});
    }
    s.Flush();
}

}  // namespace net::block
