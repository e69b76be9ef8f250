// The blocked gradient update: G[i][j] := d[i] * y[j] + G[i][j] over a
// sequence of (d, y) pairs, for a part of G.
//
// The pairs are taken in their order and gathered into stretches: a
// stretch of pairs proven exact runs as a register-blocked rank-k update
// (tiles of rows of G by columns, k running through the stretch's pairs in
// order), any other pair runs checked, as kernel::AccumG does it. The proof
// of a plain stretch needs the entries of G where it starts (condition (b)
// of net/blocked_range.h), so G's part is looked at again whenever a plain
// stretch follows a checked pair, and the bound on the sums (condition (c))
// runs from there over every pair until the next checked one.
//
// A pair whose d is 0 on all rows of the part adds only zeros there, and a
// plain stretch never has -0 in G (the proof shows it), so a plain pair of
// that kind is left out: the entries are the same, bit for bit. The error
// signals of a presentation's last step are 0 but for its outputs, so a
// part without the output rows is spared one pair in each presentation's
// nine at Time 10.
#include <cstdint>
#include <memory>

#include "net/blocked.h"
#include "net/blocked_tile.h"
#include "net/checked.h"

namespace net::block {

namespace {

using checked::V;
using Packed = Updater::Packed;

// to[j * k + q] := s[q][i + j] for q, j < 4.
__attribute__((always_inline)) inline void Transpose4(const double* const* s, int i, double* to, int k) {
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

// The d of a plain stretch of k pairs packed so that the tile reads them in
// order: d[(i - r0) * k + p] = d of pair p at row i, for the rows of the
// part only; each y is read where it is.
__attribute__((always_inline)) inline void Take(Packed& packed, Part part, const Pair* pairs, int k) {
    const int r0 = part.r0, r1 = part.r1;
    double* const d = packed.d;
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

// The rows of a tile: rows row.. of G, from k pairs whose d are packed
// from that row on and whose y lie one after the other.
struct Terms {
    static constexpr bool Fresh = false;
    const double* d;
    const double* y;
    double* g;
    int n, row, k;
    double P(int r, int p) const { return d[r * k + p]; }
    const double* Q(int p) const { return y + p * n; }
    double* C(int r) const { return g + (row + r) * n; }
};

NET_LOOP void Plain(int n, Part part, double* g, const Pair* pairs, int k, Packed& packed) {
    Take(packed, part, pairs, k);
    // The y side by side: the tiles then step through them at a fixed
    // stride instead of looking up each pair's vector.
    for (int p = 0; p < k; ++p) __builtin_memcpy(packed.y + p * n, V(pairs[p].y), size_t(n) * sizeof(double));
    for (int row = part.r0; row < part.r1; row += tile::Rows) {
        const int m = part.r1 - row < tile::Rows ? part.r1 - row : tile::Rows;
        tile::Panel(Terms{packed.d + (row - part.r0) * k, packed.y, g, n, row, k}, m, k, n);
    }
}

void Checked(int n, Part part, double* g, const Pair* pairs, int k, uint8_t* faults) {
    for (int p = 0; p < k; ++p) {
        uint64_t bad = 0;
        const double* d = V(pairs[p].d);
        for (int i = part.r0; i < part.r1; ++i) checked::AddScaled(n, V(pairs[p].y), d[i], g + i * n, bad);
        if (bad && faults) faults[pairs[p].owner] = 1;
    }
}

// Whether v[r0 .. r1-1] are all 0 (a dense v costs one test).
bool ZeroOn(const double* v, int r0, int r1) {
    for (int i = r0; i < r1; ++i)
        if (v[i] != 0.0) return false;
    return true;
}

}  // namespace

Updater::Updater(int n, Part part, RealType* g, uint8_t* faults, Tally* tally)
    : n_(n), part_(part), g_(V(g)), faults_(faults), tally_(tally) {}

void Updater::Add(const Pair& p, Packed& scratch) {
    bool plain = false;
    if (ProductsExact(p.dRange, p.yRange)) {
        if (!known_) {
            Flush(scratch);  // G as the pairs so far leave it
            known_ = StartsExact((part_.r1 - part_.r0) * n_, g_ + part_.r0 * n_, &start_);
            terms_ = 0.0;
        }
        const double sum = terms_ + ProductBound(p.dRange, p.yRange);
        plain = known_ && SumFits(start_, sum);
        if (plain) terms_ = sum;
    }
    if (!plain) known_ = false;
    // A plain pair whose d is 0 on every row of the part adds nothing.
    if (plain && ZeroOn(V(p.d), part_.r0, part_.r1)) {
        if (tally_) ++tally_->fastPairs;
        return;
    }
    if (held_ && (plain_ != plain || held_ == Stretch)) Flush(scratch);
    plain_ = plain;
    pending_[held_++] = p;
}

void Updater::Flush(Packed& scratch) {
    if (!held_) return;
    if (plain_)
        Plain(n_, part_, g_, pending_, held_, scratch);
    else
        Checked(n_, part_, g_, pending_, held_, faults_);
    if (tally_) (plain_ ? tally_->fastPairs : tally_->checkedPairs) += held_;
    held_ = 0;
}

Range RangeOf(int n, const RealType* v) { return RangeOf(n, V(v)); }

void Update(int n, Part part, RealType* g, const Pair* pairs, int k, uint8_t* faults, Tally* tally) {
    if (part.Empty()) return;
    Updater s(n, part, g, faults, tally);
    const auto scratch = std::make_unique<Packed>();
    for (int p = 0; p < k; ++p) s.Add(pairs[p], *scratch);
    s.Flush(*scratch);
}

void AccumG(const Block& block, int count, Part part, RealType* g, uint8_t* faults, Tally* tally) {
    const int time = block.Time();
    if (time < 2 || part.Empty()) return;
    Updater s(block.Size(), part, g, faults, tally);
    const auto scratch = std::make_unique<Packed>();
    for (int b = 0; b < count; ++b) {
        if (!block.HasBack(b)) continue;
        for (int t = time; t >= 2; --t)
            s.Add(Pair{block.D(b, t), block.Al(b, t - 1), block.DRange(b, t), block.AlRange(b, t - 1), b}, *scratch);
    }
    s.Flush(*scratch);
}

}  // namespace net::block
