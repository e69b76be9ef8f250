// The synapse-map operations of Teacher's core.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include "net/net.h"
#include "tests/net/net_fixture.h"

namespace {

using namespace nettest;
using net::RealType;

// A synapse map of the core's current size, freed at the end.
struct Map {
    net::SynapsMap p = nullptr;
    Map() { net::NewMap(p); }
    ~Map() { net::DisposeMap(p); }
    RealType& operator[](int k) { return p[k]; }
};

class MapOps : public NetTest {
protected:
    void Sized(int size) {
        net::state.Size = int16_t(size);
        net::state.SynapsCount = int16_t(size * size);
    }
};

TEST_F(MapOps, EveryOperationAddsOneToCount) {
    const std::pair<const char*, std::function<void(Map&, Map&, Map&)>> ops[] = {
        {"RNDM", [](Map& a, Map&, Map&) { net::RNDM(a.p); }},
        {"CLRM", [](Map& a, Map&, Map&) { net::CLRM(a.p); }},
        {"TRNCM", [](Map& a, Map&, Map&) { net::TRNCM(a.p); }},
        {"LCM", [](Map& a, Map& b, Map& c) { net::LCM(a.p, 1, b.p, 2, c.p); }},
        {"ADDM", [](Map& a, Map& b, Map& c) { net::ADDM(a.p, b.p, c.p); }},
        {"SUBM", [](Map& a, Map& b, Map& c) { net::SUBM(a.p, b.p, c.p); }},
        {"SCPM", [](Map& a, Map& b, Map&) { (void)net::SCPM(a.p, b.p); }},
    };
    for (int size : {2, 64}) {
        Sized(size);
        Map a, b, c;
        net::CLRM(a.p);
        net::CLRM(b.p);
        net::CLRM(c.p);
        for (const auto& [name, op] : ops) {
            int32_t before = net::state.Count;
            op(a, b, c);
            EXPECT_EQ(net::state.Count, before + 1) << name << " size " << size;
        }
    }
}

// The counter stops at the top instead of turning negative; a negative one
// (from a map saved after it had wrapped) still counts up.
TEST_F(MapOps, CountStopsAtTheLargest32BitCount) {
    Sized(2);
    Map a;
    net::state.Count = INT32_MAX;
    net::CLRM(a.p);
    EXPECT_EQ(net::state.Count, INT32_MAX);
    net::state.Count = -1;
    net::CLRM(a.p);
    EXPECT_EQ(net::state.Count, 0);
    net::state.Count = INT32_MAX - 1;
    net::AddCount(5);
    EXPECT_EQ(net::state.Count, INT32_MAX);
    net::state.Count = -5;
    net::AddCount(UINT32_MAX);
    EXPECT_EQ(net::state.Count, INT32_MAX);
}

TEST_F(MapOps, FirstRandomFillIsTheSameInEveryRun) {
    {
        Sized(2);
        Map a;
        net::RNDM(a.p);
        // Seeds 1, 134775814, 3698175007, 870078620, each over 2^32, less 0.5.
        const double seeds[] = {1, 134775814, 3698175007, 870078620};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(a[k].value(), seeds[k] / 4294967296.0 - 0.5) << k;
        EXPECT_EQ(net::state.RandSeed, 870078620u);
    }
    // The sequence goes on from there, within [-0.5, 0.5).
    Sized(64);
    Map b;
    net::RNDM(b.p);
    uint32_t s = 870078620u;
    for (int k = 0; k < 4096; ++k) {
        s = s * 134775813u + 1u;
        ASSERT_EQ(b[k].value(), double(s) / 4294967296.0 - 0.5) << k;
        ASSERT_GE(b[k].value(), -0.5);
        ASSERT_LT(b[k].value(), 0.5);
    }
}

TEST_F(MapOps, ClearGivesAllZeroBytes) {
    Sized(3);
    Map a;
    std::memset(static_cast<void*>(a.p), 0x5A, 9 * sizeof(RealType));
    net::CLRM(a.p);
    for (int k = 0; k < 9; ++k) {
        double v = a[k].value();
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        EXPECT_EQ(bits, 0u) << k;
    }
}

TEST_F(MapOps, TruncateClipsToMinusOneAndOne) {
    const std::pair<double, double> cases[] = {
        {-3, -1}, {2.5, 1}, {-1, -1}, {1, 1}, {0, 0}, {0.999, 0.999}, {-0.5, -0.5},
        {std::nextafter(1.0, 2.0), 1}, {std::nextafter(-1.0, -2.0), -1}, {std::nextafter(1.0, 0.0), std::nextafter(1.0, 0.0)},
        {1e38, 1}, {-1e38, -1}, {0x1p-128, 0x1p-128},
    };
    Sized(4);
    Map a;
    for (int k = 0; k < 16; ++k) a[k] = k < int(std::size(cases)) ? cases[k].first : 0.0;
    net::TRNCM(a.p);
    for (int k = 0; k < int(std::size(cases)); ++k) EXPECT_EQ(a[k].value(), cases[k].second) << cases[k].first;
}

TEST_F(MapOps, LinearCombination) {
    Sized(3);
    Map x, b, r;
    const double xs[] = {0.5, -0.25, 1e-20, 0x1p-128, -1, 3, 0, 1e30, -7.75};
    for (int k = 0; k < 9; ++k) {
        x[k] = xs[k];
        b[k] = k - 4.0;
    }
    // A step of length 0 from X leaves it as it was.
    net::LCM(x.p, 1, x.p, 0, b.p);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(x[k].value(), xs[k]) << k;
    // R := A*a + B*b, also with R the same map as A or as B.
    net::LCM(r.p, 2, x.p, 0.5, b.p);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(r[k].value(), RealType(xs[k] * 2 + (k - 4.0) * 0.5).value()) << k;
    net::LCM(b.p, -1, x.p, 3, b.p);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(b[k].value(), RealType(-xs[k] + (k - 4.0) * 3).value()) << k;
    // Each product below the range vanishes before the sum (which would
    // have been 2^-128, in the range).
    x[0] = 0x1p-100;
    b[0] = 0x1p-100;
    net::LCM(r.p, 0x1p-29, x.p, 0x1p-29, b.p);
    EXPECT_EQ(r[0].value(), 0.0);
}

TEST_F(MapOps, SumDifferenceAndScalarProduct) {
    Sized(2);
    Map a, b, r;
    const double as[] = {1.5, -2, 0.25, 1e-30}, bs[] = {0.5, 4, -0.25, 1e-30};
    for (int k = 0; k < 4; ++k) {
        a[k] = as[k];
        b[k] = bs[k];
    }
    net::ADDM(r.p, a.p, b.p);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r[k].value(), as[k] + bs[k]) << k;
    net::SUBM(r.p, a.p, b.p);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r[k].value(), as[k] - bs[k]) << k;
    net::SUBM(r.p, a.p, a.p);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r[k].value(), 0.0) << k;
    EXPECT_EQ(net::SCPM(r.p, r.p).value(), 0.0);
    net::ADDM(a.p, a.p, a.p);  // in place
    EXPECT_EQ(a[1].value(), -4.0);
    // 1e-30 * 1e-30 vanishes; the rest: 3*0.5 + -4*4 + 0.5*-0.25.
    EXPECT_EQ(net::SCPM(a.p, b.p).value(), 1.5 - 16 - 0.125);
}

TEST_F(MapOps, ScalarProductAddsInIncreasingOrder) {
    Sized(2);
    Map a, b;
    const double p[] = {0x1p-60, 1, -1, 0};
    for (int k = 0; k < 4; ++k) {
        a[k] = p[k];
        b[k] = 1;
    }
    // ((0 + 2^-60) + 1) - 1 loses the small term; the reverse order keeps it.
    EXPECT_EQ(net::SCPM(a.p, b.p).value(), 0.0);
    a[0] = -1;
    a[1] = 1;
    a[2] = 0x1p-60;
    EXPECT_EQ(net::SCPM(a.p, b.p).value(), 0x1p-60);
}

}  // namespace
