// The squash and slope steps of the blocked passes against today's
// checked::SquashV and checked::SlopeV: the same bits and the same fault
// for every pair of special values, every characteristic and every length
// (whole vectors of 4 lanes and the single lanes after them), and the range
// of the result.
#include "net/blocked_elements.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "net/checked.h"

namespace {

using net::block::Range;

bool Same(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

const double Inf = std::numeric_limits<double>::infinity();
const double Max = real6::MaxValue, Min = real6::MinValue;

// Values that meet every test of the plain pass: signed zeros, tiny and
// subnormal values, the ends of the range and beyond, +-1 and around it,
// NaN and infinities, and ordinary ones.
const std::vector<double> Specials = {
    0.0,  -0.0, Min,  -Min, Min / 2, 0x1p-1074, 0x1p-80, -0x1p-80,     1.0,   -1.0, 1 - 0x1p-53, -(1 + 0x1p-52), 0.75,
    -0.3, 2.5,  -7.0, 1e20, -3e35,   Max,       -Max,    Max * 1.0001, 1e300, Inf,  -Inf,        std::nan("")};

// The range of v as the proofs want it, straight from its definition.
Range Expected(const std::vector<double>& v) {
    Range r;
    for (double x : v) {
        const double a = std::fabs(x);
        if (!(a <= Max)) r.hi = Inf;
        else if (r.hi < a) r.hi = a;
        if (a != 0 && a < r.lo) r.lo = a;
    }
    return r;
}

// A range with hi = infinity fails every proof, whatever its lo.
void ExpectSameRange(Range got, Range want) {
    EXPECT_TRUE(Same(got.hi, want.hi)) << got.hi << " " << want.hi;
    if (want.hi != Inf) {
        EXPECT_TRUE(Same(got.lo, want.lo)) << got.lo << " " << want.lo;
    }
}

const std::vector<double> Characteristics = {0.35, 1.0, 3.0, 1e-36, Min, 0.0, 1e38, Max, Inf, std::nan("")};

TEST(BlockedElements, SquashGivesTodaysBitsFaultAndRange) {
    for (double c : Characteristics) {
        for (size_t n : {1u, 3u, 4u, 7u, 9u}) {
            // Every special value in every position of a vector of length n
            // whose other entries are ordinary, so that one value decides.
            for (double special : Specials) {
                for (size_t at = 0; at < n; ++at) {
                    SCOPED_TRACE(testing::Message() << "c " << c << " n " << n << " value " << special << " at " << at);
                    std::vector<double> in(n), want(n), got(n);
                    for (size_t i = 0; i < n; ++i) in[i] = 0.1 * double(i + 1) * (i % 2 ? -1 : 1);
                    in[at] = special;
                    uint64_t wantBad = 0, gotBad = 0;
                    net::checked::SquashV(int(n), c, want.data(), in.data(), wantBad);
                    const Range r = net::block::Squash(int(n), c, got.data(), in.data(), gotBad);
                    for (size_t i = 0; i < n; ++i)
                        ASSERT_TRUE(Same(got[i], want[i])) << i << ": " << got[i] << " " << want[i];
                    EXPECT_EQ(gotBad != 0, wantBad != 0);
                    ExpectSameRange(r, Expected(want));
                }
            }
        }
    }
}

TEST(BlockedElements, SlopeGivesTodaysBitsFaultAndRange) {
    for (double c : Characteristics) {
        for (size_t n : {1u, 5u, 8u}) {
            // Every pair of special values (error signal, state) at one
            // position.
            for (double e : Specials) {
                for (double y : Specials) {
                    const size_t at = n / 2;
                    SCOPED_TRACE(testing::Message() << "c " << c << " n " << n << " e " << e << " y " << y);
                    std::vector<double> es(n), ys(n), want(n), got(n);
                    for (size_t i = 0; i < n; ++i) {
                        es[i] = 0.2 * double(i + 1) * (i % 2 ? -1 : 1);
                        ys[i] = 0.9 / double(i + 2);
                    }
                    es[at] = e;
                    ys[at] = y;
                    uint64_t wantBad = 0, gotBad = 0;
                    net::checked::SlopeV(int(n), c, want.data(), es.data(), ys.data(), wantBad);
                    const Range r = net::block::Slope(int(n), c, got.data(), es.data(), ys.data(), gotBad);
                    for (size_t i = 0; i < n; ++i)
                        ASSERT_TRUE(Same(got[i], want[i])) << i << ": " << got[i] << " " << want[i];
                    EXPECT_EQ(gotBad != 0, wantBad != 0);
                    ExpectSameRange(r, Expected(want));
                }
            }
        }
    }
}

}  // namespace
