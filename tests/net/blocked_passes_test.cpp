// The blocked passes against today's kernels run presentation by
// presentation: the same bits for every state, error signal and gradient
// entry, the same fault flag per presentation, the plain form on ordinary
// data and the checked form wherever the range proof cannot hold.
#include "net/blocked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/blocked_tile.h"
#include "net/passes.h"

namespace {

using net::RealType;
using Vec = std::vector<RealType>;

constexpr double Tiny = 0x1p-128;  // the smallest Real

// A Real's double, and a double stored as a Real without passing Fit (the
// kernels work on the doubles, so a test may put any double there).
double D(RealType r) { return r.value(); }
void Put(RealType& r, double v) { std::memcpy(static_cast<void*>(&r), &v, sizeof v); }

// Equal bits, or both NaN (the payload of a NaN may follow either operand).
bool Same(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// Numbers in [-range, range), the same in every run.
struct Numbers {
    uint64_t s;
    double Next(double range) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (double(s >> 11) / 9007199254740992.0 * 2 - 1) * range;
    }
};

// One walk's material: weights, the presentations' inputs and error
// signals, which have a backward pass, and G before the walk.
struct Material {
    int n = 0, time = 0, count = 0;
    double c = 0;
    Vec x, g0;
    std::vector<Vec> in, err;
    std::vector<bool> back;
};

struct Case {
    std::string name;
    int n, time, count;
    double c = 0.35;
    double weights = 1, inputs = 3, errors = 1, g = 0.01;
    int noBackEvery = 0;  // every k-th presentation has weight 0: no backward pass, error 0
    // Parts of G for the updates, in order (empty: all of G at once).
    std::vector<net::block::Part> parts = {};
    // Changes to the material after it was drawn.
    std::function<void(Material&)> tweak = nullptr;
    // Whether some products, or some pairs of the update, must run checked,
    // and whether some presentation leaves the 6-byte range.
    bool checkedSteps = false, checkedPairs = false, faults = false;
};

void PrintTo(const Case& k, std::ostream* os) { *os << k.name; }

Material Draw(const Case& k, uint64_t seed) {
    Numbers num{seed};
    Material m;
    m.n = k.n;
    m.time = k.time;
    m.count = k.count;
    m.c = k.c;
    const size_t n = size_t(k.n);
    m.x.resize(n * n);
    for (auto& v : m.x) v = num.Next(k.weights);
    m.g0.resize(n * n);
    for (auto& v : m.g0) v = num.Next(k.g);
    for (int b = 0; b < k.count; ++b) {
        Vec in(n), err(n, RealType(0));
        for (auto& v : in) v = num.Next(k.inputs);
        const bool back = !(k.noBackEvery && b % k.noBackEvery == k.noBackEvery - 1);
        if (back)
            for (auto& v : err) v = num.Next(k.errors);
        m.in.push_back(in);
        m.err.push_back(err);
        m.back.push_back(back);
    }
    if (k.tweak) k.tweak(m);
    return m;
}

// What today's kernels give, presentation by presentation.
struct Expected {
    std::vector<std::vector<Vec>> al, d;  // [b][t]
    std::vector<bool> faultPasses, faultG;
    Vec g;
};

Expected Reference(const Material& m) {
    const size_t n = size_t(m.n);
    const RealType c = m.c;
    Expected e;
    e.g = m.g0;
    Vec gBack = m.g0;
    for (int b = 0; b < m.count; ++b) {
        std::vector<Vec> al(size_t(m.time) + 1, Vec(n)), d(size_t(m.time) + 1, Vec(n));
        RealType* alp[net::MaxTime + 1] = {};
        for (int t = 1; t <= m.time; ++t) alp[t] = al[size_t(t)].data();
        Vec out(n), work(n), dBack(n);
        real6::ClearFault();
        net::kernel::Forw(m.n, m.time, c, m.x.data(), alp, out.data(), m.in[size_t(b)].data());
        bool forward = real6::Faulted(), signals = false, grad = false;
        if (m.back[size_t(b)] && m.time >= 2) {
            // kernel::Back's steps one by one, to see each error signal and
            // to tell the faults of the signals from those of the update.
            real6::ClearFault();
            net::kernel::SquashSlope(m.n, c, d[size_t(m.time)].data(), m.err[size_t(b)].data(), alp[m.time]);
            for (int t = m.time - 1; t >= 2; --t)
                net::kernel::BK(m.n, c, m.x.data(), d[size_t(t)].data(), d[size_t(t) + 1].data(), alp[t], work.data());
            signals = real6::Faulted();
            real6::ClearFault();
            for (int t = m.time; t >= 2; --t) net::kernel::AccumG(m.n, e.g.data(), d[size_t(t)].data(), alp[t - 1]);
            grad = real6::Faulted();
            real6::ClearFault();
            net::kernel::Back(m.n, m.time, c, m.x.data(), alp, dBack.data(), m.err[size_t(b)].data(), work.data(),
                              gBack.data());
            EXPECT_EQ(real6::Faulted(), signals || grad) << "kernel::Back, presentation " << b;
        }
        e.al.push_back(al);
        e.d.push_back(d);
        e.faultPasses.push_back(forward || signals);
        e.faultG.push_back(grad);
    }
    real6::ClearFault();
    for (size_t k = 0; k < n * n; ++k) EXPECT_TRUE(Same(D(gBack[k]), D(e.g[k]))) << "kernel::Back differs at " << k;
    return e;
}

struct Result {
    std::unique_ptr<net::block::Weights> w = std::make_unique<net::block::Weights>();
    net::block::Block block;
    Vec g;
    std::vector<uint8_t> faultG;
    net::block::Tally tally;
};

// outputs: as Forw takes it (0: every row of the last state).
Result RunBlocked(const Material& m, const std::vector<net::block::Part>& parts, int outputs = 0) {
    Result r;
    r.w->Pack(m.n, m.x.data());
    r.block.Shape(m.n, m.time, m.count);
    for (int b = 0; b < m.count; ++b) {
        std::copy(m.in[size_t(b)].begin(), m.in[size_t(b)].end(), r.block.In(b));
        std::copy(m.err[size_t(b)].begin(), m.err[size_t(b)].end(), r.block.Err(b));
        r.block.SetBack(b, m.back[size_t(b)]);
    }
    real6::ClearFault();
    net::block::Forw(*r.w, m.c, r.block, m.count, &r.tally, nullptr, outputs);
    net::block::Back(*r.w, m.c, r.block, m.count, &r.tally);
    r.g = m.g0;
    r.faultG.assign(size_t(m.count), 0);
    if (parts.empty())
        net::block::AccumG(r.block, m.count, net::block::Part{0, m.n}, r.g.data(), r.faultG.data(), &r.tally);
    for (const auto& part : parts) net::block::AccumG(r.block, m.count, part, r.g.data(), r.faultG.data(), &r.tally);
    EXPECT_FALSE(real6::Faulted()) << "the blocked kernels report faults per presentation only";
    return r;
}

std::vector<Case> Cases() {
    std::vector<Case> cases = {
        // clang-format off: a case a line or two, its fields side by side
        {.name = "size 2, one presentation", .n = 2, .time = 2, .count = 1},
        {.name = "size 3, time 10, odd batch", .n = 3, .time = 10, .count = 7},
        {.name = "size 5, time 2", .n = 5, .time = 2, .count = 13},
        {.name = "size 8, time 10", .n = 8, .time = 10, .count = 12},
        {.name = "size 13, time 10, weights 0", .n = 13, .time = 10, .count = 17, .noBackEvery = 3},
        {.name = "size 31, time 10", .n = 31, .time = 10, .count = 9},
        {.name = "size 62, time 3, every second without gradient", .n = 62, .time = 3, .count = 11, .noBackEvery = 2},
        {.name = "size 64, time 10", .n = 64, .time = 10, .count = 64},
        {.name = "size 64, time 10, batch of 1", .n = 64, .time = 10, .count = 1},
        {.name = "size 64, time 10, none with gradient", .n = 64, .time = 10, .count = 5, .noBackEvery = 1},
        {.name = "time 1: only the response of the input", .n = 6, .time = 1, .count = 5},
        {.name = "size 19, rows of G in three ranges",
         .n = 19,
         .time = 10,
         .count = 10,
         .parts = {{0, 7}, {7, 8}, {8, 19}}},
        {.name = "size 64, rows 5 to 44 of G only", .n = 64, .time = 10, .count = 8, .parts = {{5, 45}}},
        // Estimate's error signals are 0 but on the two outputs, so d[time]
        // is 0 on all other rows: the products of the first backward step
        // and the panels of G without an output row leave those pairs out.
        {.name = "error signals on the outputs only, as a walk gives them",
         .n = 64,
         .time = 10,
         .count = 24,
         .tweak =
             [](Material& m) {
                 for (auto& err : m.err)
                     for (size_t i = 0; i + 2 < err.size(); ++i) err[i] = 0;
             }},
        {.name = "outputs only, with G in parts without and with the output rows",
         .n = 40,
         .time = 3,
         .count = 8,
         .parts = {{0, 36}, {36, 39}, {39, 40}},
         .tweak =
             [](Material& m) {
                 for (auto& err : m.err)
                     for (size_t i = 0; i + 2 < err.size(); ++i) err[i] = 0;
             }},
        // Each presentation's error signal on one row, the first or last of
        // a panel of 6 rows or one between: at Time 2 its pairs add to that
        // row of G only.
        {.name = "error signals on one row each, at the edges of the panels",
         .n = 26,
         .time = 2,
         .count = 12,
         .tweak =
             [](Material& m) {
                 const int rows[] = {0, 5, 6, 11, 12, 17, 18, 23, 24, 25, 9, 14};
                 for (size_t b = 0; b < m.err.size(); ++b)
                     for (size_t i = 0; i < m.err[b].size(); ++i)
                         if (int(i) != rows[b]) m.err[b][i] = 0;
             }},
        // Inputs 0 at the ends and in between: the forward products run over
        // the entries from the first to the last that is not 0 in a group.
        {.name = "inputs 0 at the ends of the vectors",
         .n = 20,
         .time = 3,
         .count = 13,
         .tweak =
             [](Material& m) {
                 for (size_t b = 0; b < m.in.size(); ++b)
                     for (size_t i = 0; i < m.in[b].size(); ++i)
                         if (i < b % 7 || i + b % 5 >= m.in[b].size() || i == 9) m.in[b][i] = 0;
             }},
        {.name = "G starts at zero", .n = 10, .time = 4, .count = 6, .g = 0},
        {.name = "inputs exactly 0",
         .n = 9,
         .time = 10,
         .count = 8,
         .tweak =
             [](Material& m) {
                 for (auto& v : m.in[0]) v = 0;
                 for (size_t b = 1; b < m.in.size(); ++b) m.in[b][b % 9] = 0;
             }},
        {.name = "an error signal exactly 0",
         .n = 7,
         .time = 10,
         .count = 4,
         .tweak =
             [](Material& m) {
                 for (auto& v : m.err[1]) v = 0;
             }},
        // Weights of about 1e-38 in columns 0, 3, 6 and 9: their products
        // with the states flush to 0, and so do those entries of X^T . d
        // and their gradient terms.
        {.name = "tiny weights whose products flush to 0",
         .n = 12,
         .time = 5,
         .count = 6,
         .tweak =
             [](Material& m) {
                 for (size_t k = 0; k < m.x.size(); k += 3) m.x[k] = m.x[k].value() * 1e-38;
             },
         .checkedSteps = true,
         .checkedPairs = true},
        // In presentation 1, al[1] is (2^-80, 2^-80, 0, 0) and every
        // x[i][0] * 2^-80 + x[i][1] * 2^-80 cancels to 2^-133: the checked
        // sum flushes it, and with a characteristic of 2^-30 the squash
        // would make 2^-103 of it. Its gradient terms are about 2^30 times
        // 2^-80: exact.
        {.name = "a sum that cancels to below 2^-128",
         .n = 4,
         .time = 2,
         .count = 3,
         .c = 0x1p-30,
         .tweak =
             [](Material& m) {
                 Put(m.in[1][0], 0x1p-110);
                 Put(m.in[1][1], 0x1p-110);
                 m.in[1][2] = m.in[1][3] = 0;
                 for (int i = 0; i < 4; ++i) {
                     Put(m.x[size_t(i * 4)], 0.5 + 0x1p-53);
                     Put(m.x[size_t(i * 4 + 1)], -0.5);
                 }
             },
         .checkedSteps = true},
        // Error signals below 2^-80 / c: the products of the backward
        // steps and the gradient terms are below 2^-76, so they go checked.
        {.name = "tiny error signals",
         .n = 16,
         .time = 10,
         .count = 6,
         .tweak =
             [](Material& m) {
                 for (auto& v : m.err[2]) v = v.value() * 0x1p-80;
             },
         .checkedSteps = true,
         .checkedPairs = true},
        // The sums of the forward pass saturate; the states are then +-1
        // exactly, their slopes 0, and the gradient terms all 0.
        {.name = "forward sums that leave the range",
         .n = 8,
         .time = 4,
         .count = 5,
         .weights = 1.6e38,
         .inputs = 1e30,
         .errors = 1e30,
         .checkedSteps = true,
         .faults = true},
        // Inputs 0 make every state 0 and every slope 1 / c: error signals
        // of 1e38 give d[time] beyond the range (saturated), and X^T . d
        // leaves it too; the gradient terms are 0 (the states are).
        {.name = "backward sums that leave the range",
         .n = 8,
         .time = 4,
         .count = 5,
         .inputs = 0,
         .errors = 1e38,
         .checkedSteps = true,
         .faults = true},
        // Small weights keep al[2] small, so d[2] saturates; its products
        // with al[1] (up to 0.9) add up beyond the range in G.
        {.name = "gradient terms that leave the range",
         .n = 8,
         .time = 2,
         .count = 5,
         .weights = 0.01,
         .errors = 1e38,
         .checkedPairs = true,
         .faults = true},
        // Row 0 of X is 0, so al[t][0] = 0 for t >= 2 and its slope is
        // 1 / c = 1e36: error signals of 1e3 leave the range there.
        {.name = "characteristic 1e-36: slopes beyond the range",
         .n = 8,
         .time = 4,
         .count = 5,
         .c = 1e-36,
         .errors = 1e3,
         .tweak =
             [](Material& m) {
                 for (int j = 0; j < 8; ++j) m.x[size_t(j)] = 0;
             },
         .checkedSteps = true,
         .checkedPairs = true,
         .faults = true},
        // Characteristic 0 (no map has it, but the kernels take any):
        // every slope and the squash of 0 divide by zero and saturate.
        {.name = "characteristic 0: divisions by zero",
         .n = 7,
         .time = 3,
         .count = 4,
         .c = 0,
         .tweak = [](Material& m) { m.in[1][3] = 0; },
         .checkedSteps = true,
         .checkedPairs = true,
         .faults = true},
        // Sums up to 64 * 2.5e36 stay in range, but the proof's bound
        // (twice that) does not: checked, without a fault. The states are
        // +-1 exactly, so the gradient terms are 0.
        {.name = "weights near the top of the range",
         .n = 64,
         .time = 3,
         .count = 7,
         .weights = 2.5e36,
         .checkedSteps = true},
        // G entries the proof cannot start from: a tiny value that is no
        // multiple of 2^-128 (as a checked stretch may leave), and -0 where
        // the products are -0 as well (error signals 0, al[1][0] < 0): the
        // plain sum would stay -0.
        {.name = "G with a tiny entry that is no multiple of 2^-128",
         .n = 6,
         .time = 3,
         .count = 4,
         .tweak = [](Material& m) { Put(m.g0[7], Tiny + Tiny * 0x1p-52); },
         .checkedPairs = true},
        {.name = "G with -0",
         .n = 6,
         .time = 2,
         .count = 2,
         .tweak =
             [](Material& m) {
                 Put(m.g0[0], -0.0);
                 for (int b = 0; b < 2; ++b) {
                     for (auto& v : m.err[size_t(b)]) v = 0;
                     m.in[size_t(b)][0] = -1;
                 }
             },
         .checkedPairs = true},
        {.name = "NaN, infinite and too large inputs",
         .n = 5,
         .time = 4,
         .count = 5,
         .tweak =
             [](Material& m) {
                 Put(m.in[4][1], 1e300);
                 Put(m.in[1][2], std::nan(""));
                 Put(m.in[2][0], INFINITY);
                 Put(m.in[3][4], -INFINITY);
             },
         .checkedSteps = true,
         .checkedPairs = true,
         .faults = true},
        // The characteristic is the largest Real: |in| + c stays in the
        // range for inputs of 1e21, which squash to about 5.9e-18, but the
        // sums of the rows before the outputs, about 1.4e22 at the last
        // step, take |s| + c beyond it: a fault in their squash that the
        // outputs alone (weights 1e-3) would not show.
        {.name = "characteristic at the top of the range: the last squash faults before the outputs",
         .n = 16,
         .time = 2,
         .count = 3,
         .c = real6::MaxValue,
         .tweak =
             [](Material& m) {
                 for (auto& in : m.in)
                     for (auto& v : in) v = 1e21;
                 for (size_t k = 0; k < m.x.size(); ++k) m.x[k] = k >= 14 * 16 ? 1e-3 : 1.5e38;
             },
         .checkedPairs = true,
         .faults = true},
        {.name = "a NaN weight",
         .n = 5,
         .time = 3,
         .count = 3,
         .tweak = [](Material& m) { Put(m.x[6], std::nan("")); },
         .checkedSteps = true,
         .checkedPairs = true},
    };
    // clang-format on
    return cases;
}

class BlockedPasses : public ::testing::TestWithParam<Case> {};

TEST_P(BlockedPasses, SameBitsAsThePerPresentationKernels) {
    const Case& k = GetParam();
    for (uint64_t seed : {88172645463325252ull, 2463534242ull}) {
        SCOPED_TRACE(seed);
        const Material m = Draw(k, seed);
        const Expected e = Reference(m);
        const Result r = RunBlocked(m, k.parts);
        const net::block::Block& blk = r.block;
        // The entries of G in the parts are today's, the others as they were.
        std::vector<bool> updated(size_t(m.n * m.n), k.parts.empty());
        for (const auto& part : k.parts)
            for (int i = part.r0; i < part.r1; ++i)
                for (int j = 0; j < m.n; ++j) updated[size_t(i * m.n + j)] = true;
        const bool wholeG = std::find(updated.begin(), updated.end(), false) == updated.end();
        for (int b = 0; b < m.count; ++b) {
            SCOPED_TRACE("presentation " + std::to_string(b));
            for (int t = 1; t <= m.time; ++t) {
                for (int i = 0; i < m.n; ++i) {
                    ASSERT_TRUE(Same(D(blk.Al(b, t)[i]), D(e.al[size_t(b)][size_t(t)][size_t(i)])))
                        << "al[" << t << "][" << i << "] " << D(blk.Al(b, t)[i]);
                }
            }
            for (int t = 2; t <= m.time && m.back[size_t(b)]; ++t) {
                for (int i = 0; i < m.n; ++i) {
                    ASSERT_TRUE(Same(D(blk.D(b, t)[i]), D(e.d[size_t(b)][size_t(t)][size_t(i)])))
                        << "d[" << t << "][" << i << "] " << D(blk.D(b, t)[i]);
                }
            }
            EXPECT_EQ(blk.Fault(b), e.faultPasses[size_t(b)]);
            // The faults of the update split into parts add up to today's.
            if (wholeG) {
                EXPECT_EQ(r.faultG[size_t(b)] != 0, e.faultG[size_t(b)]);
            }
        }
        for (int i = 0; i < m.n; ++i)
            for (int j = 0; j < m.n; ++j) {
                const size_t at = size_t(i * m.n + j);
                const double want = updated[at] ? D(e.g[at]) : D(m.g0[at]);
                ASSERT_TRUE(Same(D(r.g[at]), want)) << "G[" << i << "][" << j << "] " << D(r.g[at]) << " " << want;
            }
        const bool faulted = std::find(e.faultPasses.begin(), e.faultPasses.end(), true) != e.faultPasses.end() ||
                             std::find(e.faultG.begin(), e.faultG.end(), true) != e.faultG.end();
        EXPECT_EQ(faulted, k.faults);
        // The form each part ran in.
        const auto& tl = r.tally;
        if (m.time >= 2) {
            EXPECT_EQ(tl.checkedSteps > 0, k.checkedSteps)
                << tl.checkedSteps << " of " << tl.fastSteps + tl.checkedSteps;
            EXPECT_EQ(tl.checkedPairs > 0, k.checkedPairs)
                << tl.checkedPairs << " of " << tl.fastPairs + tl.checkedPairs;
            if (!k.checkedSteps) {
                EXPECT_GT(tl.fastSteps, 0);
            }
        } else {
            EXPECT_EQ(tl.fastSteps + tl.checkedSteps + tl.fastPairs + tl.checkedPairs, 0);
        }
    }
}

// A caller that reads only the outputs of the last state and whose error
// is 0 on every other row, as the walk: the same error signals, G and
// faults, the same outputs; the rows before them are today's or +0, and +0
// where every product ran plain without a fault; LastState gives every row.
TEST_P(BlockedPasses, OnlyTheOutputsOfTheLastState) {
    constexpr int Outputs = 2;
    const Case& k = GetParam();
    for (uint64_t seed : {88172645463325252ull, 2463534242ull}) {
        SCOPED_TRACE(seed);
        Material m = Draw(k, seed);
        for (auto& err : m.err)
            for (size_t i = 0; i + Outputs < err.size(); ++i) err[i] = 0;
        const Expected e = Reference(m);
        const Result r = RunBlocked(m, k.parts, Outputs);
        const net::block::Block& blk = r.block;
        const int n = m.n, time = m.time;
        const bool leftOut = n > Outputs && time >= 2 && !k.checkedSteps && !k.faults && m.c >= real6::MinValue;
        std::vector<bool> updated(size_t(n * n), k.parts.empty());
        for (const auto& part : k.parts)
            for (int i = part.r0; i < part.r1; ++i)
                for (int j = 0; j < n; ++j) updated[size_t(i * n + j)] = true;
        const bool wholeG = std::find(updated.begin(), updated.end(), false) == updated.end();
        for (int b = 0; b < m.count; ++b) {
            SCOPED_TRACE("presentation " + std::to_string(b));
            const auto& want = e.al[size_t(b)];
            for (int t = 1; t <= time; ++t)
                for (int i = 0; i < n; ++i) {
                    const double got = D(blk.Al(b, t)[i]), today = D(want[size_t(t)][size_t(i)]);
                    if (t < time || i >= n - Outputs)
                        ASSERT_TRUE(Same(got, today)) << "al[" << t << "][" << i << "] " << got;
                    else if (leftOut) ASSERT_TRUE(Same(got, 0.0)) << "al[" << t << "][" << i << "] " << got;
                    else ASSERT_TRUE(Same(got, today) || Same(got, 0.0)) << "al[" << t << "][" << i << "] " << got;
                }
            for (int t = 2; t <= time && m.back[size_t(b)]; ++t)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE(Same(D(blk.D(b, t)[i]), D(e.d[size_t(b)][size_t(t)][size_t(i)])))
                        << "d[" << t << "][" << i << "] " << D(blk.D(b, t)[i]);
            EXPECT_EQ(blk.Fault(b), e.faultPasses[size_t(b)]);
            if (wholeG) {
                EXPECT_EQ(r.faultG[size_t(b)] != 0, e.faultG[size_t(b)]);
            }
            Vec full(static_cast<size_t>(n));
            net::block::LastState(*r.w, m.c, blk, b, full.data());
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE(Same(D(full[size_t(i)]), D(want[size_t(time)][size_t(i)])))
                    << "LastState[" << i << "] " << D(full[size_t(i)]);
        }
        for (size_t at = 0; at < size_t(n * n); ++at)
            ASSERT_TRUE(Same(D(r.g[at]), updated[at] ? D(e.g[at]) : D(m.g0[at]))) << "G at " << at;
    }
}

// Every size: the panels hold each weight once, where the panel of its
// column says, and the tiles' products from the panels (from every first
// term) are those from the rows, bit for bit.
TEST(WeightPanels, TheTilesReadEveryWeightWhereItIs) {
    namespace tile = net::block::tile;
    for (int n = 1; n <= net::MaxSize; ++n) {
        std::vector<double> m(size_t(n * n)), panels(m.size(), -1.0);
        Numbers numbers{uint64_t(n) * 7919};
        for (double& v : m) v = numbers.Next(1.0);
        tile::Panels(n, m.data(), panels.data());
        std::vector<int> seen(m.size(), 0);
        for (int col = 0; col < n; ++col) {
            const tile::ColumnPanel at = tile::PanelOf(n, col);
            ASSERT_TRUE(at.first <= col && col < at.first + at.width && at.first + at.width <= n)
                << "size " << n << " column " << col;
            for (int k = 0; k < n; ++k) {
                const size_t to = size_t(at.first * n + k * at.width + (col - at.first));
                ASSERT_LT(to, panels.size());
                ++seen[to];
                ASSERT_TRUE(Same(panels[to], m[size_t(k * n + col)]))
                    << "size " << n << " row " << k << " column " << col;
            }
        }
        ASSERT_EQ(std::count(seen.begin(), seen.end(), 1), n * n) << "size " << n;

        std::vector<std::vector<double>> in(tile::Rows, std::vector<double>(size_t(n)));
        for (auto& v : in)
            for (double& x : v) x = numbers.Next(1.0);
        for (int from : {0, n / 3, n - 1}) {
            std::vector<std::vector<double>> rows(tile::Rows, std::vector<double>(size_t(n))), cols = rows;
            const double* p[tile::Rows];
            double *r[tile::Rows], *c[tile::Rows];
            for (int k = 0; k < tile::Rows; ++k) {
                p[k] = in[size_t(k)].data() + from;
                r[k] = rows[size_t(k)].data();
                c[k] = cols[size_t(k)].data();
            }
            tile::Panel(tile::VectorsTimesMatrix{p, r, m.data() + from * n, n}, tile::Rows, n - from, n);
            tile::Panel(tile::VectorsTimesPanels{p, c, panels.data(), n, from}, tile::Rows, n - from, n);
            for (int k = 0; k < tile::Rows; ++k)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE(Same(cols[size_t(k)][size_t(i)], rows[size_t(k)][size_t(i)]))
                        << "size " << n << " from " << from << " row " << k << " output " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockedPasses, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::string s;
    for (char ch : info.param.name) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return s;
});

}  // namespace
