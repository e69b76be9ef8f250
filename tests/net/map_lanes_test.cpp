// The entry-wise map operations of Teacher's net (LCM, ADDM, SUBM, TRNCM),
// which run on vectors of lanes, against the Reals' own arithmetic entry by
// entry: the same bits, the same fault, the same result when the result map
// is one of the operands, for every length (whole vectors and the entries
// after them) and for values that flush, saturate and fault.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "net/net.h"
#include "net/real6.h"

namespace {

using net::RealType;

const double Max = real6::MaxValue, Min = real6::MinValue;

std::vector<RealType> Entries(std::mt19937& g, int n) {
    const double specials[] = {0.0, Min, -Min, 3 * Min, Max, -Max, 1.0, -1.0, 1.5, -2.0, 1e38, -1e38, 1e-20};
    std::uniform_real_distribution<double> u(-3, 3);
    std::vector<RealType> v(static_cast<size_t>(n));
    for (RealType& x : v) x = g() % 3 == 0 ? RealType(specials[g() % std::size(specials)]) : RealType(u(g));
    return v;
}

void ExpectSame(const std::vector<RealType>& a, const std::vector<RealType>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint64_t>(a[i].value()), std::bit_cast<uint64_t>(b[i].value())) << "entry " << i;
}

// Runs op on the net's maps (want) and the same on the Reals entry by entry
// (expected), with the fault flag cleared before each.
template <class Op, class Entry>
void Compare(Op op, Entry entry) {
    std::mt19937 g(3);
    for (int size : {2, 3, 5, 8, 13, 33, 64}) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE("size " + std::to_string(size) + " round " + std::to_string(round));
            net::Net6 net;
            net.Size = int16_t(size);
            net.SynapsCount = int16_t(size * size);
            const int n = size * size;
            const std::vector<RealType> A = Entries(g, n), B = Entries(g, n);
            const RealType a = round % 4 == 0 ? RealType(1e30) : RealType(double(int(g() % 200) - 100) / 37);
            const RealType b = round % 5 == 0 ? RealType(Max) : RealType(double(int(g() % 200) - 100) / 41);
            for (int alias = 0; alias < 3; ++alias) {
                // The result is a map of its own, A or B.
                std::vector<RealType> own(static_cast<size_t>(n)), x = A, y = B, want(static_cast<size_t>(n));
                real6::ClearFault();
                for (int k = 0; k < n; ++k) want[size_t(k)] = entry(a, A[size_t(k)], b, B[size_t(k)]);
                const bool wantFault = real6::Faulted();
                real6::ClearFault();
                RealType* res = alias == 0 ? own.data() : alias == 1 ? x.data() : y.data();
                op(net, res, a, x.data(), b, y.data());
                EXPECT_EQ(real6::Faulted(), wantFault);
                std::vector<RealType> result(res, res + n);
                ExpectSame(result, want);
            }
        }
    }
    real6::ClearFault();
}

TEST(MapLanes, LinearCombinationIsTheRealsOwn) {
    Compare([](net::Net6& net, RealType* r, RealType a, const RealType* A, RealType b,
               const RealType* B) { net::LCM(net, r, a, A, b, B); },
            [](RealType a, RealType x, RealType b, RealType y) {
                const RealType pb = y * b;
                const RealType pa = x * a;
                return pa + pb;
            });
}

TEST(MapLanes, SumAndDifferenceAreTheRealsOwn) {
    Compare([](net::Net6& net, RealType* r, RealType, const RealType* A, RealType,
               const RealType* B) { net::ADDM(net, r, A, B); },
            [](RealType, RealType x, RealType, RealType y) { return x + y; });
    Compare([](net::Net6& net, RealType* r, RealType, const RealType* A, RealType,
               const RealType* B) { net::SUBM(net, r, A, B); },
            [](RealType, RealType x, RealType, RealType y) { return x - y; });
}

TEST(MapLanes, ClipIsTheRealsOwn) {
    Compare(
        [](net::Net6& net, RealType* r, RealType, const RealType* A, RealType, const RealType*) {
            if (r != A) std::copy(A, A + net.SynapsCount, r);
            net::TRNCM(net, r);
        },
        [](RealType, RealType x, RealType, RealType) {
            if (x < RealType(-1)) return RealType(-1);
            if (x > RealType(1)) return RealType(1);
            return x;
        });
}

}  // namespace
