// The blocked gradient update over explicit pairs, against kernel::AccumG
// pair by pair: where G's entries stop a plain stretch, and how checked
// pairs and plain stretches follow each other.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "net/blocked.h"
#include "net/passes.h"

namespace {

using net::RealType;
using net::block::Pair;
using Vec = std::vector<RealType>;

void Put(RealType& r, double v) { std::memcpy(static_cast<void*>(&r), &v, sizeof v); }
uint64_t Bits(RealType r) { return std::bit_cast<uint64_t>(r.value()); }

// Reals of either sign drawn from a seed, their magnitudes in
// [range/2, range).
struct Draws {
    uint64_t s;
    double operator()(double range = 1.0) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        const double u = double(s >> 11) / 9007199254740992.0;  // [0, 1)
        return (u < 0.5 ? -1 : 1) * range * (0.5 + u / 2);
    }
};

struct Terms {
    int n;
    std::vector<Vec> d, y;
    std::vector<Pair> Pairs() const {
        std::vector<Pair> p;
        for (size_t k = 0; k < d.size(); ++k)
            p.push_back({d[k].data(), y[k].data(), net::block::RangeOf(n, d[k].data()),
                         net::block::RangeOf(n, y[k].data()), int(k)});
        return p;
    }
    // kernel::AccumG pair by pair, and which pairs faulted.
    Vec Reference(Vec g, std::vector<uint8_t>* faults = nullptr) const {
        for (size_t k = 0; k < d.size(); ++k) {
            real6::ClearFault();
            net::kernel::AccumG(n, g.data(), d[k].data(), y[k].data());
            if (faults) faults->push_back(real6::Faulted());
        }
        real6::ClearFault();
        return g;
    }
};

// G[0][0] = -(2^-76 - 2^-129) is a Real but no multiple of 2^-128; the
// product 2^-38 * 2^-38 = 2^-76 is proven exact, yet their sum is 2^-129,
// which the checked sum flushes to 0 and the plain one would keep.
TEST(BlockedUpdate, AStartThatIsNoMultipleOf2ToThe128StopsThePlainForm) {
    Terms terms{2, {Vec(2, RealType(0x1p-38))}, {Vec(2, RealType(0x1p-38))}};
    Vec g(4, RealType(0.25));
    Put(g[0], -(0x1p-76 - 0x1p-129));
    ASSERT_NE(0x1p-76 + g[0].value(), 0.0) << "the plain sum keeps what the checked one flushes";
    const Vec want = terms.Reference(g);
    ASSERT_EQ(want[0].value(), 0.0);

    net::block::Tally tally;
    const auto pairs = terms.Pairs();
    net::block::Update(2, net::block::Part{0, 2}, g.data(), pairs.data(), 1, nullptr, &tally);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Bits(g[size_t(k)]), Bits(want[size_t(k)])) << k;
    EXPECT_EQ(tally.checkedPairs, 1);
    EXPECT_EQ(tally.fastPairs, 0);
}

// 200 pairs; pairs 50 and 130 have error signals of about 2^-110, whose
// products run checked. Rows 2 and 7 of G are 0, and only pairs 50, 51, 130
// and 131 have error signals there: pair 50 leaves entries in them that are
// no multiples of 2^-128, so pair 51 starts from those and runs checked too;
// it leaves every entry at least 2^-77, and the plain form resumes. Pair
// 130 then meets ordinary entries only, so pair 131 runs plain. The rows
// are updated in two ranges, each with one of rows 2 and 7.
TEST(BlockedUpdate, CheckedPairsBetweenPlainStretches) {
    const int n = 11, count = 200;
    Draws next{12345};
    Terms terms{n, {}, {}};
    for (int k = 0; k < count; ++k) {
        const double scale = k == 50 || k == 130 ? 0x1p-110 : 1.0;
        Vec d(n), y(n);
        for (auto& v : d) v = next(scale);
        for (auto& v : y) v = next(0.9);
        if (k != 51 && k != 131 && scale == 1.0) d[2] = d[7] = 0;
        terms.d.push_back(d);
        terms.y.push_back(y);
    }
    Vec g(size_t(n * n));
    for (int k = 0; k < n * n; ++k) g[size_t(k)] = k / n == 2 || k / n == 7 ? 0.0 : next(0.01);
    const Vec want = terms.Reference(g);

    net::block::Tally tally;
    const auto pairs = terms.Pairs();
    net::block::Update(n, net::block::Part{0, 4}, g.data(), pairs.data(), count, nullptr, &tally);
    net::block::Update(n, net::block::Part{4, n}, g.data(), pairs.data(), count, nullptr, &tally);
    for (int k = 0; k < n * n; ++k) ASSERT_EQ(Bits(g[size_t(k)]), Bits(want[size_t(k)])) << k;
    // Per call: pairs 50, 51 and 130 checked.
    EXPECT_EQ(tally.checkedPairs, 2 * 3);
    EXPECT_EQ(tally.fastPairs, 2 * (count - 3));
}

// A fault belongs to the pair that raised it: G saturates on pair 1 only.
TEST(BlockedUpdate, FaultsGoToTheirPresentation) {
    Terms terms{3,
                {Vec(3, RealType(1)), Vec(3, RealType(1e38)), Vec(3, RealType(1))},
                {Vec(3, RealType(0.5)), Vec(3, RealType(0.75)), Vec(3, RealType(0.5))}};
    Vec g(9, RealType(1.5e38));
    std::vector<uint8_t> wantFaults;
    const Vec want = terms.Reference(g, &wantFaults);
    ASSERT_EQ(wantFaults, (std::vector<uint8_t>{0, 1, 0}));
    std::vector<uint8_t> faults(3, 0);
    const auto pairs = terms.Pairs();
    net::block::Update(3, net::block::Part{0, 3}, g.data(), pairs.data(), 3, faults.data());
    EXPECT_EQ(faults, wantFaults);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(Bits(g[size_t(k)]), Bits(want[size_t(k)])) << k;
}

// The plain tiles take a stretch's pairs in runs of vectors one fixed
// stride apart, as a block's pairs are. Pairs drawn from one buffer of
// vectors in many orders: runs going down and up, a stride that changes,
// d in a run and y not (and the reverse), one pair repeated, and the runs
// cut by the ends of the stretches. Every order gives kernel::AccumG's
// bits, all plain.
TEST(BlockedUpdate, PairsInAnyOrderOfTheirVectors) {
    const int n = 13, vectors = 40;
    Draws next{777};
    std::vector<RealType> pool(size_t(vectors * n));
    for (auto& v : pool) Put(v, next());
    struct Order {
        const char* name;
        std::vector<std::pair<int, int>> pairs;  // (vector of d, vector of y)
    };
    std::vector<Order> orders = {
        {"down, as in a block", {}},
        {"up", {{1, 20}, {2, 21}, {3, 22}, {4, 23}, {5, 24}}},
        {"the stride changes", {{30, 10}, {29, 9}, {27, 7}, {25, 5}, {24, 4}, {26, 6}}},
        {"d in a run, y not", {{30, 1}, {29, 5}, {28, 2}, {27, 8}}},
        {"y in a run, d not", {{3, 30}, {9, 29}, {1, 28}, {6, 27}}},
        {"d goes on where y stops", {{30, 10}, {29, 9}, {28, 5}, {27, 4}}},
        {"y goes on where d stops", {{30, 10}, {29, 9}, {25, 8}, {24, 7}}},
        {"one pair again and again", {{7, 8}, {7, 8}, {7, 8}, {6, 7}, {6, 7}}},
        {"scattered", {}},
    };
    for (int p = 0; p < 4; ++p)  // four presentations of a block: 1 + 2 * time vectors each, time 4
        for (int t = 4; t >= 2; --t) orders[0].pairs.push_back({p * 9 + 4 + t, p * 9 + t - 1});
    for (int k = 0; k < 90; ++k)
        orders.back().pairs.push_back({int(next.s % vectors), int((next.s >> 20) % vectors)}), next();
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        Terms terms{n, {}, {}};
        for (const auto& [d, y] : order.pairs) {
            terms.d.emplace_back(pool.begin() + d * n, pool.begin() + (d + 1) * n);
            terms.y.emplace_back(pool.begin() + y * n, pool.begin() + (y + 1) * n);
        }
        Vec g(size_t(n * n));
        for (auto& v : g) Put(v, next() / 64);
        const Vec want = terms.Reference(g);
        // The pairs point into the pool itself, where the runs are.
        std::vector<Pair> pairs;
        for (size_t k = 0; k < order.pairs.size(); ++k) {
            const RealType* d = pool.data() + order.pairs[k].first * n;
            const RealType* y = pool.data() + order.pairs[k].second * n;
            pairs.push_back({d, y, net::block::RangeOf(n, d), net::block::RangeOf(n, y), int(k)});
        }
        net::block::Tally tally;
        net::block::Update(n, net::block::Part{0, 7}, g.data(), pairs.data(), int(pairs.size()), nullptr, &tally);
        net::block::Update(n, net::block::Part{7, n}, g.data(), pairs.data(), int(pairs.size()), nullptr, &tally);
        for (int k = 0; k < n * n; ++k) ASSERT_EQ(Bits(g[size_t(k)]), Bits(want[size_t(k)])) << k;
        EXPECT_EQ(tally.checkedPairs, 0);
    }
}

// A split: the rows before it leave out the pairs whose error signals are 0
// there (as a presentation's last step has them everywhere but on the
// outputs), the rows from it on take them. Pairs of five kinds in turn:
// error signals everywhere, only from the split on, nowhere, all but right
// before the split, and only on the row right before it; the split falls
// on a panel's edge inside the part. The same bits as kernel::AccumG, and
// as the updater without a split.
TEST(BlockedUpdate, TheRowsBeforeTheSplitLeaveOutPairsThatAre0There) {
    const int n = 17;
    const net::block::Part part{2, 16};
    const int split = part.r0 + 2 * net::block::PanelRows;
    Draws next{4242};
    // A block-like buffer: presentation b has y at vectors 10b+1..10b+4 and
    // d at 10b+5..10b+8, so that its pairs form runs.
    const int presentations = 7;
    std::vector<RealType> pool(size_t(10 * presentations * n));
    for (auto& v : pool) Put(v, next());
    Terms terms{n, {}, {}}, fromSplit{n, {}, {}};
    std::vector<Pair> pairs, fromSplitPairs;
    for (int b = 0; b < presentations; ++b)
        for (int t = 4; t >= 1; --t) {
            RealType* d = pool.data() + (10 * b + 4 + t) * n;
            const RealType* y = pool.data() + (10 * b + t) * n;
            // 0: everywhere, 1: from the split on, 2: nowhere in the part,
            // 3: all but on the rows right before the split, 4: in the part
            // only on the row right before the split.
            const int kind = (b + t) % 5;
            for (int i = 0; i < n; ++i)
                if ((kind == 1 && i >= part.r0 && i < split) || (kind == 2 && i >= part.r0 && i < part.r1) ||
                    (kind == 3 && i >= split - 3 && i < split) ||
                    (kind == 4 && i >= part.r0 && i < part.r1 && i != split - 1))
                    d[i] = 0.0;
            const Pair pair{d, y, net::block::RangeOf(n, d), net::block::RangeOf(n, y), b};
            for (auto* into : {&terms, kind == 1 ? &fromSplit : nullptr})
                if (into) {
                    into->d.emplace_back(d, d + n);
                    into->y.emplace_back(y, y + n);
                }
            pairs.push_back(pair);
            if (kind == 1) fromSplitPairs.push_back(pair);
        }
    Vec start(size_t(n * n));
    for (auto& v : start) Put(v, next() / 64);
    // All the pairs, and those alone that are 0 before the split: with a
    // split, the rows before it then take no pair at all.
    for (const auto& [of, list] : {std::pair{&terms, &pairs}, std::pair{&fromSplit, &fromSplitPairs}}) {
        SCOPED_TRACE(list->size());
        const Vec want = of->Reference(start);
        for (const bool withSplit : {false, true}) {
            SCOPED_TRACE(withSplit ? "split" : "no split");
            Vec g = start;
            net::block::Tally tally;
            net::block::Updater u(n, part, g.data(), nullptr, &tally);
            if (withSplit) u.Split(split);
            for (const Pair& p : *list) u.Add(p);
            u.Flush();
            // Rows outside the part keep their start.
            for (int k = 0; k < n * n; ++k) {
                const bool in = k / n >= part.r0 && k / n < part.r1;
                ASSERT_EQ(Bits(g[size_t(k)]), Bits(in ? want[size_t(k)] : start[size_t(k)])) << k;
            }
            EXPECT_EQ(tally.checkedPairs, 0);
            EXPECT_EQ(tally.fastPairs, int64_t(list->size()));
        }
    }
}

}  // namespace
