// Range proofs for the blocked kernels: when the plain multiply-add gives
// exactly what the checked arithmetic gives.
//
// The checked kernels form every sum as s := FitQ(FitQ(p) + s), p = x * v,
// starting from s0; FitQ flushes magnitudes below 2^-128 to +0 and
// saturates those beyond MaxValue with a fault. The plain kernels form
// s := p + s. Both give the same bits, and no fault, if every FitQ leaves
// its argument alone, up to the sign of a zero. This holds when
//
//   (a) every non-zero product has |p| >= 2^-76,
//   (b) s0 is a multiple of 2^-128 and not -0,
//   (c) 2 * (|s0| + sum over the terms of max|p|) <= MaxValue.
//
// Why. Call M the set of doubles that are integer multiples of 2^-128. A
// double of magnitude >= 2^-76 is in M (its last bit is worth at least
// 2^-76 * 2^-52 = 2^-128), and so is every zero. The sum of two members of
// M is in M: it is exact when its magnitude is below 2^-75 (a multiple
// k * 2^-128 with |k| < 2^53 is a double), and otherwise the rounded result
// has a magnitude >= 2^-75, so it is in M as well. By (a) every product is
// in M, by (b) s0 is, so every partial sum is in M: either 0 or at least
// 2^-128 in magnitude, which FitQ leaves alone; and by (a) so are the
// products. Zeros: a product may be -0 where the checked form has +0, but
// the partial sum is never -0 (it starts at s0, not -0, and a rounded sum
// is -0 only when both terms are -0), and -0 + s and +0 + s are both s for
// s != 0 and both +0 for s = +0. Upper end: each rounded sum is at most
// (1 + 2^-53) times the sum of the magnitudes of its terms, so every
// partial sum is at most (|s0| + sum max|p|) (1 + 2^-53)^K for K terms,
// which is below twice that sum for any K below 2^50; the factor 2 also
// covers the rounding of the bound itself. So no partial sum and no
// product exceeds MaxValue.
//
// The bounds on the products come from ranges: if every factor x has
// lo_x <= |x| <= hi_x or x = 0, and likewise v, then every non-zero
// product has lo_x * lo_v <= |p| <= hi_x * hi_v, the bounds computed in
// double (rounding is monotone). A vector with a NaN, an infinity or a
// value beyond MaxValue (no Real holds one) gets hi = +infinity, so every
// bound that involves it fails and the checked kernel runs; so does a
// bound that is NaN (0 * infinity).
#pragma once
#include <bit>
#include <cstdint>
#include <limits>

#include "net/real6.h"

namespace net::block {

// The magnitudes of a vector: lo is the smallest non-zero magnitude
// (+infinity when all entries are 0), hi the largest (+infinity when an
// entry is not a Real's value: NaN, infinite or beyond MaxValue).
struct Range {
    double lo = std::numeric_limits<double>::infinity();
    double hi = 0.0;
};

// The range of v[0..n-1].
Range RangeOf(int n, const double* v);

// A range gathered value by value, for loops that also compute the values.
// It works on the bits: the bit patterns of magnitudes (sign cleared) are in
// the order of the values, NaNs and infinities above every finite value,
// and integer minima and maxima vectorise where floating-point ones cannot
// without reordering rules we do not allow. Either way the result is exact.
struct Magnitudes {
    static constexpr uint64_t Top = std::bit_cast<uint64_t>(real6::MaxValue);
    uint64_t lo = UINT64_MAX;  // the least non-zero pattern - 1 (0 - 1 wraps to the top)
    uint64_t hi = 0;
    void Add(double v) {
        uint64_t a;
        __builtin_memcpy(&a, &v, sizeof a);
        a &= INT64_MAX;
        hi = hi < a ? a : hi;
        lo = a - 1 < lo ? a - 1 : lo;
    }
    Range Result() const {
        constexpr double Inf = std::numeric_limits<double>::infinity();
        return {lo == UINT64_MAX ? Inf : std::bit_cast<double>(lo + 1), hi > Top ? Inf : std::bit_cast<double>(hi)};
    }
};

// Every double of at least this magnitude is a multiple of 2^-128.
constexpr double Coarse = 0x1p-76;

// Condition (a) for the products of entries of x and of v.
inline bool ProductsExact(Range x, Range v) { return x.lo * v.lo >= Coarse; }
// The bound on the magnitude of the products of entries of x and of v.
inline double ProductBound(Range x, Range v) { return x.hi * v.hi; }
// Condition (c): a start of magnitude at most s0 and terms whose bounds
// add up to terms.
inline bool SumFits(double s0, double terms) { return 2.0 * (s0 + terms) <= real6::MaxValue; }

// Whether n terms x[j] * v[j], summed from +0, are exact (a) and (c).
inline bool DotExact(int n, Range x, Range v) {
    return ProductsExact(x, v) && SumFits(0.0, double(n) * ProductBound(x, v));
}

// Condition (b) for every entry of s[0..n-1], and the largest magnitude in
// *hi (+infinity if an entry is not a Real's value). False if some entry
// is not in M, is -0 or is not a Real's value.
bool StartsExact(int n, const double* s, double* hi);

}  // namespace net::block
