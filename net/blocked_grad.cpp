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
#include <algorithm>
#include <bit>
#include <cstdint>

#include "net/blocked.h"
#include "net/blocked_tile.h"
#include "net/checked.h"

namespace net::block {

namespace {

using checked::V;

// The pair (d, y) at the end of runs[0..count-1]: the last run goes on if
// d and y both lie one fixed stride before its last pair's, as the pairs of
// a presentation do in a block (t going down); else a run begins.
void Extend(tile::Run* runs, int& count, const double* d, const double* y) {
    // The vectors may belong to different arrays: their distances go
    // through their addresses, not through pointer arithmetic.
    const auto at = [](const double* v) { return intptr_t(reinterpret_cast<uintptr_t>(v)); };
    if (count) {
        tile::Run& r = runs[count - 1];
        const intptr_t bytes = intptr_t(sizeof(double)) * r.step;
        if (r.count == 1) {
            const intptr_t apart = at(r.q) - at(y);
            if (apart % intptr_t(sizeof(double)) == 0 && at(r.p) - at(d) == apart) {
                r.step = long(apart / intptr_t(sizeof(double)));
                r.count = 2;
                return;
            }
        } else if (at(r.q) - at(y) == r.count * bytes && at(r.p) - at(d) == r.count * bytes) {
            ++r.count;
            return;
        }
    }
    runs[count++] = tile::Run{d, y, 0, 1};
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

// The rows before split take the runs below, the others the runs all.
struct PlainBody {
    template <int L>
    static NET_FORM_INLINE int Run(int n, Part part, int split, double* g, const tile::Run* all, int allRuns,
                                   const tile::Run* below, int belowRuns) {
        for (int row = part.r0; row < part.r1; row += tile::Rows) {
            const int m = part.r1 - row < tile::Rows ? part.r1 - row : tile::Rows;
            if (row < split) {
                if (belowRuns) tile::Panel<L>(Terms{below, belowRuns, g, n, row}, m, 0, n);
            } else if (allRuns) {
                tile::Panel<L>(Terms{all, allRuns, g, n, row}, m, 0, n);
            }
        }
        return 0;
    }
};

void Checked(int n, Part part, double* g, const Pair* pairs, int k, uint8_t* faults) {
    for (int p = 0; p < k; ++p) {
        uint64_t bad = 0;
        const double* d = V(pairs[p].d);
        for (int i = part.r0; i < part.r1; ++i) checked::AddScaled(n, V(pairs[p].y), d[i], g + i * n, bad);
        if (bad && faults) faults[pairs[p].owner] = 1;
    }
}

// Whether v[r0 .. r1-1] are all 0, through the bit patterns without a
// branch, four at a time; shifting out the sign takes -0 as 0, as a
// comparison does.
__attribute__((noinline)) bool ZeroAfter(const double* v, int r0, int r1) {
    uint64_t any[4] = {};
    int i = r0;
    for (; i + 4 <= r1; i += 4)
        for (int l = 0; l < 4; ++l) any[l] |= std::bit_cast<uint64_t>(v[i + l]) << 1;
    for (; i < r1; ++i) any[0] |= std::bit_cast<uint64_t>(v[i]) << 1;
    return (any[0] | any[1] | any[2] | any[3]) == 0;
}
// The same; a dense v costs one test where it is called.
inline bool ZeroOn(const double* v, int r0, int r1) { return !(r0 < r1 && v[r0] != 0.0) && ZeroAfter(v, r0, r1); }

}  // namespace

Updater::Updater(int n, Part part, RealType* g, uint8_t* faults, Tally* tally, Form form)
    : n_(n), part_(part), form_(form), g_(V(g)), faults_(faults), tally_(tally) {}

void Updater::Add(const Pair& p) {
    bool plain = false;
    if (ProductsExact(p.dRange, p.yRange)) {
        if (!known_) {
            Flush();  // G as the pairs so far leave it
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
    if (held_ && (plain_ != plain || held_ == Stretch)) Flush();
    plain_ = plain;
    if (plain) {
        // A plain pair lives on in the runs alone.
        if (split_ < part_.r1) Extend(all_, allRuns_, V(p.d), V(p.y));
        if (split_ > part_.r0 && !below) Extend(below_, belowRuns_, V(p.d), V(p.y));
    } else {
        pending_[held_] = p;
    }
    ++held_;
}

void BlockPairs::Of(const Block& block, int count) {
    const int time = block.Time(), n = block.Size();
    pairs = 0;
    exact = true;
    bound = 0.0;
    lastLo = n;
    lastHi = -1;
    all.clear();
    rest.clear();
    if (time < 2) return;
    for (int b = 0; b < count; ++b) {
        if (!block.HasBack(b)) continue;
        for (int t = time; t >= 2; --t) {
            const Range d = block.DRange(b, t), y = block.AlRange(b, t - 1);
            exact = exact && ProductsExact(d, y);
            bound += ProductBound(d, y);
        }
        pairs += time - 1;
        // The rows of the last step's d that are not 0 (-0 counts as 0).
        const double* last = V(block.D(b, time));
        for (int i = 0; i < n; ++i)
            if (std::bit_cast<uint64_t>(last[i]) << 1) {
                lastLo = std::min(lastLo, i);
                lastHi = std::max(lastHi, i);
            }
        const double *d = V(block.D(b, time)), *y = V(block.Al(b, time - 1));
        const long step = time > 2 ? long(d - V(block.D(b, time - 1))) : 0;
        all.push_back(tile::Run{d, y, step, time - 1});
        rest.push_back(tile::Run{d - step, y - step, step, time - 2});
    }
}

void Updater::AddBlock(const BlockPairs& b, const Pair* pairs, int k) {
    const auto each = [&] {
        for (int p = 0; p < k; ++p) Add(pairs[p]);
    };
    if (k != b.pairs || !b.exact || !k) return each();
    Flush();
    if (!known_) {
        known_ = StartsExact((part_.r1 - part_.r0) * n_, g_ + part_.r0 * n_, &start_);
        terms_ = 0.0;
    }
    if (!known_ || !SumFits(start_, terms_ + b.bound)) return each();
    terms_ += b.bound;
    // Rows on which every last step's d is 0 may leave those pairs out (they
    // add only zeros there): the runs without them.
    const auto without = [&b](int r0, int r1) { return b.lastHi < r0 || b.lastLo >= r1; };
    const bool restAbove = without(split_, part_.r1), restBelow = without(part_.r0, split_);
    // Presentations in stretches of at most Stretch pairs, as Add makes them.
    const int runs = int(b.all.size()), terms = b.all[0].count;
    const int per = std::max(1, Stretch / terms);
    for (int first = 0; first < runs; first += per) {
        const int last = std::min(runs, first + per);
        tile::Run above[Stretch], below[Stretch];
        int na = 0, nb = 0;
        for (int r = first; r < last; ++r) {
            const tile::Run& a = restAbove ? b.rest[size_t(r)] : b.all[size_t(r)];
            const tile::Run& c = restBelow ? b.rest[size_t(r)] : b.all[size_t(r)];
            if (a.count) above[na++] = a;
            if (c.count) below[nb++] = c;
        }
        forms::In<PlainBody>(form_, n_, part_, split_, g_, above, na, below, nb);
    }
    if (tally_) tally_->fastPairs += k;
}

void Updater::Flush() {
    if (!held_) return;
    if (plain_) forms::In<PlainBody>(form_, n_, part_, split_, g_, all_, allRuns_, below_, belowRuns_);
    else Checked(n_, part_, g_, pending_, held_, faults_);
    if (tally_) (plain_ ? tally_->fastPairs : tally_->checkedPairs) += held_;
    held_ = 0;
    allRuns_ = belowRuns_ = 0;
}

Range RangeOf(int n, const RealType* v) { return RangeOf(n, V(v)); }

void Update(int n, Part part, RealType* g, const Pair* pairs, int k, uint8_t* faults, Tally* tally, Form form) {
    if (part.Empty()) return;
    Updater s(n, part, g, faults, tally, form);
    for (int p = 0; p < k; ++p) s.Add(pairs[p]);
    s.Flush();
}

void AccumG(const Block& block, int count, Part part, RealType* g, uint8_t* faults, Tally* tally, Form form) {
    const int time = block.Time();
    if (time < 2 || part.Empty()) return;
    Updater s(block.Size(), part, g, faults, tally, form);
    for (int b = 0; b < count; ++b) {
        if (!block.HasBack(b)) continue;
        for (int t = time; t >= 2; --t)
            s.Add(Pair{block.D(b, t), block.Al(b, t - 1), block.DRange(b, t), block.AlRange(b, t - 1), b});
    }
    s.Flush();
}

}  // namespace net::block
