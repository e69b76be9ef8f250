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

// A synapse map of the net's current size, freed at the end.
struct Map {
    // Kept because the destructor must free the block through the same net, which therefore has to
    // outlive the Map.
    net::Net6& net;
    net::SynapsMap p = nullptr;
    // The block's length comes from the net at this moment, so Sized must run first. A failed
    // allocation is reported but doesn't stop the test.
    explicit Map(net::Net6& n) : net(n) { EXPECT_EQ(FailureOf(net::NewMap(net, p)), ""); }
    ~Map() { net::DisposeMap(net, p); }
    // No range check: k runs from 0 to SynapsCount - 1.
    RealType& operator[](int k) { return p[k]; }
};

class MapOps : public NetTest {
protected:
    // Sets both fields together because SynapsCount must stay the square of Size. Nothing is
    // allocated, and a Map made earlier keeps its old length, so call this before making the maps
    // an operation will use.
    void Sized(int size) {
        net.Size = int16_t(size);
        net.SynapsCount = int16_t(size * size);
    }
};

TEST_F(MapOps, EveryOperationAddsOneToCount) {
    // All entries share one signature so that a single loop can run them; an operation ignores the
    // maps it doesn't need.
    const std::pair<const char*, std::function<void(net::Net6&, Map&, Map&, Map&)>> ops[] = {
        {"RNDM", [](net::Net6& net, Map& a, Map&, Map&) { net::RNDM(net, a.p); }},
        {"CLRM", [](net::Net6& net, Map& a, Map&, Map&) { net::CLRM(net, a.p); }},
        {"TRNCM", [](net::Net6& net, Map& a, Map&, Map&) { net::TRNCM(net, a.p); }},
        {"LCM", [](net::Net6& net, Map& a, Map& b, Map& c) { net::LCM(net, a.p, RealType(1), b.p, RealType(2), c.p); }},
        {"ADDM", [](net::Net6& net, Map& a, Map& b, Map& c) { net::ADDM(net, a.p, b.p, c.p); }},
        {"SUBM", [](net::Net6& net, Map& a, Map& b, Map& c) { net::SUBM(net, a.p, b.p, c.p); }},
        {"SCPM", [](net::Net6& net, Map& a, Map& b, Map&) { (void)net::SCPM(net, a.p, b.p); }},
    };
    // 4 and 4096 entries: the count must rise by one per call, however many weights the call
    // handles.
    for (int size : {2, 64}) {
        Sized(size);
        Map a(net), b(net), c(net);
        net::CLRM(net, a.p);
        net::CLRM(net, b.p);
        net::CLRM(net, c.p);
        for (const auto& [name, op] : ops) {
            int32_t before = net.Count;
            op(net, a, b, c);
            EXPECT_EQ(net.Count, before + 1) << name << " size " << size;
        }
    }
}

// The counter stops at the top instead of turning negative; a negative one
// (from a map saved after it had wrapped) still counts up.
TEST_F(MapOps, CountStopsAtTheLargest32BitCount) {
    Sized(2);
    Map a(net);
    net.Count = INT32_MAX;
    net::CLRM(net, a.p);
    EXPECT_EQ(net.Count, INT32_MAX);
    net.Count = -1;
    net::CLRM(net, a.p);
    EXPECT_EQ(net.Count, 0);
    net.Count = INT32_MAX - 1;
    net::AddCount(net, 5);
    EXPECT_EQ(net.Count, INT32_MAX);
    net.Count = -5;
    // The true sum is 4294967290, above INT32_MAX, so it must clamp. Added in 32 bits it would
    // wrap to -6 and look like a valid negative count.
    net::AddCount(net, UINT32_MAX);
    EXPECT_EQ(net.Count, INT32_MAX);
}

TEST_F(MapOps, FirstRandomFillIsTheSameInEveryRun) {
    {
        Sized(2);
        Map a(net);
        // A new net starts from RandSeed 0. Each step multiplies the seed by 134775813 and adds 1,
        // so the first seed is 1 and the second 134775814; the seed is stepped before it is used.
        net::RNDM(net, a.p);
        // Seeds 1, 134775814, 3698175007, 870078620, each over 2^32, less 0.5.
        const double seeds[] = {1, 134775814, 3698175007, 870078620};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(a[k].value(), seeds[k] / 4294967296.0 - 0.5) << k;
        // RandSeed holds the last seed used, so the next fill starts one step after it.
        EXPECT_EQ(net.RandSeed, 870078620u);
    }
    // The sequence goes on from there, within [-0.5, 0.5).
    Sized(64);
    Map b(net);
    net::RNDM(net, b.p);
    // Unsigned 32-bit arithmetic wraps at 2^32, which is the generator's modulus. The largest
    // seed, 2^32 - 1, gives 0.5 - 2^-32, so 0.5 itself is never reached.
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
    Map a(net);
    // Fills the block with nonzero bytes first, so an entry that CLRM missed would show.
    std::memset(static_cast<void*>(a.p), 0x5A, 9 * sizeof(RealType));
    net::CLRM(net, a.p);
    for (int k = 0; k < 9; ++k) {
        double v = a[k].value();
        uint64_t bits;
        // Compares bits because -0.0 == 0.0 would let a negative zero through.
        std::memcpy(&bits, &v, 8);
        EXPECT_EQ(bits, 0u) << k;
    }
}

TEST_F(MapOps, TruncateClipsToMinusOneAndOne) {
    // The bounds themselves and their nearest neighbours are included: 1 + 2^-52 must become 1,
    // while 1 - 2^-53 must come back unrounded.
    const std::pair<double, double> cases[] = {
        {-3, -1},
        {2.5, 1},
        {-1, -1},
        {1, 1},
        {0, 0},
        {0.999, 0.999},
        {-0.5, -0.5},
        {std::nextafter(1.0, 2.0), 1},
        {std::nextafter(-1.0, -2.0), -1},
        {std::nextafter(1.0, 0.0), std::nextafter(1.0, 0.0)},
        {1e38, 1},
        {-1e38, -1},
        {0x1p-128, 0x1p-128},
    };
    Sized(4);
    Map a(net);
    // The 13 cases fill the front of the 16 entries and zeros the rest. More than 16 cases would
    // need a larger Size.
    for (int k = 0; k < 16; ++k) a[k] = k < int(std::size(cases)) ? cases[k].first : 0.0;
    net::TRNCM(net, a.p);
    for (int k = 0; k < int(std::size(cases)); ++k) EXPECT_EQ(a[k].value(), cases[k].second) << cases[k].first;
}

TEST_F(MapOps, LinearCombination) {
    Sized(3);
    Map x(net), b(net), r(net);
    const double xs[] = {0.5, -0.25, 1e-20, 0x1p-128, -1, 3, 0, 1e30, -7.75};
    for (int k = 0; k < 9; ++k) {
        x[k] = xs[k];
        // b runs from -4 to 4, so both signs and a zero meet the values of x.
        b[k] = k - 4.0;
    }
    // A step of length 0 from X leaves it as it was.
    net::LCM(net, x.p, RealType(1), x.p, RealType(0), b.p);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(x[k].value(), xs[k]) << k;
    // R := A*a + B*b, also with R the same map as A or as B.
    net::LCM(net, r.p, RealType(2), x.p, RealType(0.5), b.p);
    // For k = 5 this is 3 * 2 + 1 * 0.5 = 6.5.
    for (int k = 0; k < 9; ++k) EXPECT_EQ(r[k].value(), RealType(xs[k] * 2 + (k - 4.0) * 0.5).value()) << k;
    // The result overwrites b, so the expected values are worked out from k - 4.0 again and not
    // read from the map. For k = 0: -0.5 + -4 * 3 = -12.5.
    net::LCM(net, b.p, RealType(-1), x.p, RealType(3), b.p);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(b[k].value(), RealType(-xs[k] + (k - 4.0) * 3).value()) << k;
    // Each product below the range vanishes before the sum (which would
    // have been 2^-128, in the range).
    x[0] = 0x1p-100;
    b[0] = 0x1p-100;
    // Each product is 2^-129, half the smallest value in the range. Computing the whole sum in
    // doubles and converting only at the end would give 2^-128 instead of 0.
    net::LCM(net, r.p, RealType(0x1p-29), x.p, RealType(0x1p-29), b.p);
    EXPECT_EQ(r[0].value(), 0.0);
}

TEST_F(MapOps, SumDifferenceAndScalarProduct) {
    Sized(2);
    Map a(net), b(net), r(net);
    const double as[] = {1.5, -2, 0.25, 1e-30}, bs[] = {0.5, 4, -0.25, 1e-30};
    for (int k = 0; k < 4; ++k) {
        a[k] = as[k];
        b[k] = bs[k];
    }
    net::ADDM(net, r.p, a.p, b.p);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r[k].value(), as[k] + bs[k]) << k;
    net::SUBM(net, r.p, a.p, b.p);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r[k].value(), as[k] - bs[k]) << k;
    net::SUBM(net, r.p, a.p, a.p);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r[k].value(), 0.0) << k;
    EXPECT_EQ(net::SCPM(net, r.p, r.p).value(), 0.0);
    // Both operands are also the result, so a becomes 3, -4, 0.5 and 2e-30; the scalar product
    // below uses these doubled values.
    net::ADDM(net, a.p, a.p, a.p);  // in place
    EXPECT_EQ(a[1].value(), -4.0);
    // 1e-30 * 1e-30 vanishes; the rest: 3*0.5 + -4*4 + 0.5*-0.25.
    EXPECT_EQ(net::SCPM(net, a.p, b.p).value(), 1.5 - 16 - 0.125);
}

TEST_F(MapOps, ScalarProductAddsInIncreasingOrder) {
    Sized(2);
    Map a(net), b(net);
    const double p[] = {0x1p-60, 1, -1, 0};
    for (int k = 0; k < 4; ++k) {
        // With b all ones the products are the entries of a, so only the order of the additions
        // can change the result.
        a[k] = p[k];
        b[k] = 1;
    }
    // ((0 + 2^-60) + 1) - 1 loses the small term; the reverse order keeps it.
    EXPECT_EQ(net::SCPM(net, a.p, b.p).value(), 0.0);
    // Now (-1 + 1) + 2^-60 keeps the small term. Summing even and odd entries apart would first
    // round -1 + 2^-60 to -1 and end at 0, so SCPM can't be split into lanes that way.
    a[0] = -1;
    a[1] = 1;
    a[2] = 0x1p-60;
    EXPECT_EQ(net::SCPM(net, a.p, b.p).value(), 0x1p-60);
}

}  // namespace
