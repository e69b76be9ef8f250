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
// nine at Time 10; with a split (Updater::Split), so are the rows of a part
// before the panel of the outputs.
//
// The tiles take a plain stretch's pairs in runs of vectors one fixed
// stride apart, as a presentation's pairs lie in a block, each d and y read
// where it is.
#include <bit>
#include <cstdint>
#include <memory>

#include "net/blocked.h"
#include "net/blocked_tile.h"
#include "net/checked.h"

namespace net::block {

namespace {

using checked::V;
using Packed = Updater::Packed;

// The pairs of a plain stretch in runs, those with skip[p] set (if skip)
// left out: a run goes on while the next pair's d and y both lie one fixed
// stride before the last one's, as the pairs of a presentation do in a
// block (t going down). Gives the runs.
int Runs(const Pair* pairs, int k, const bool* skip, tile::Run* runs) {
    int count = 0;
    int p = 0;
    const auto next = [&] {
        while (p < k && skip && skip[p]) ++p;
    };
    for (next(); p < k;) {
        tile::Run& run = runs[count++];
        run.p = V(pairs[p].d);
        run.q = V(pairs[p].y);
        run.step = 0;
        run.count = 1;
        ++p;
        next();
        if (p < k) {
            run.step = long(run.q - V(pairs[p].y));
            while (p < k && V(pairs[p].d) == run.p - run.count * run.step &&
                   V(pairs[p].y) == run.q - run.count * run.step) {
                ++run.count;
                ++p;
                next();
            }
        }
    }
    return count;
}

// The rows of a tile: rows row.. of G, from the pairs' runs; the tiles read
// each d and y where it is.
struct Terms {
    static constexpr bool Fresh = false, Runs = true;
    const tile::Run* run;
    int runs;
    double* g;
    int n, row;
    double* C(int r) const { return g + (row + r) * n; }
};

// The rows before split take the pairs without zeroBelow set, the others
// all of them.
NET_LOOP void Plain(int n, Part part, int split, double* g, const Pair* pairs, const bool* zeroBelow, int k,
                    Packed& packed) {
    const int all = Runs(pairs, k, nullptr, packed.all);
    const int below = split > part.r0 ? Runs(pairs, k, zeroBelow, packed.below) : 0;
    for (int row = part.r0; row < part.r1; row += tile::Rows) {
        const int m = part.r1 - row < tile::Rows ? part.r1 - row : tile::Rows;
        if (row < split)
            tile::Panel(Terms{packed.below, below, g, n, row}, m, k, n);
        else
            tile::Panel(Terms{packed.all, all, g, n, row}, m, k, n);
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

// Whether v[r0 .. r1-1] are all 0 (a dense v costs one test). The rest
// goes through the bit patterns without a branch, four at a time; shifting
// out the sign takes -0 as 0, as the comparison does.
bool ZeroOn(const double* v, int r0, int r1) {
    if (r0 < r1 && v[r0] != 0.0) return false;
    uint64_t any[4] = {};
    int i = r0;
    for (; i + 4 <= r1; i += 4)
        for (int l = 0; l < 4; ++l) any[l] |= std::bit_cast<uint64_t>(v[i + l]) << 1;
    for (; i < r1; ++i) any[0] |= std::bit_cast<uint64_t>(v[i]) << 1;
    return (any[0] | any[1] | any[2] | any[3]) == 0;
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
    // A plain pair whose d is 0 on every row of the part adds nothing; one
    // whose d is 0 on the rows before the split adds nothing there.
    const bool below = plain && (split_ <= part_.r0 || ZeroOn(V(p.d), part_.r0, split_));
    if (below && ZeroOn(V(p.d), split_, part_.r1)) {
        if (tally_) ++tally_->fastPairs;
        return;
    }
    if (held_ && (plain_ != plain || held_ == Stretch)) Flush(scratch);
    plain_ = plain;
    zeroBelow_[held_] = below && split_ > part_.r0;
    pending_[held_++] = p;
}

void Updater::Flush(Packed& scratch) {
    if (!held_) return;
    if (plain_)
        Plain(n_, part_, split_, g_, pending_, zeroBelow_, held_, scratch);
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
