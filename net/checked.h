// The checked arithmetic of the passes, on the doubles inside the Reals.
//
// Every product, sum and quotient goes through FitQ, which gives exactly
// what the Real arithmetic gives (flush below 2^-128, saturation beyond the
// range) but keeps the fault in a mask instead of a branch, so that loops
// over independent entries can vectorise. AddScaled does; SquashV and
// SlopeV do not (the compiler keeps their division, whose denominator may
// be 0, behind a branch); net/checked_lanes.h has the same steps in a form
// that vectorises. The loops below are built for AVX2 as
// well as for the base instruction set and chosen at run time (unless
// NET_NO_CLONES is defined); both forms give the same bits: no contraction
// into fused multiply-adds, the same operations in the same order.
#pragma once
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "net/real6.h"
#include "net/real_type.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && !defined(NET_NO_CLONES)
#define NET_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define NET_LOOP
#endif

namespace net::checked {

static_assert(sizeof(RealType) == sizeof(double) && std::is_standard_layout_v<RealType>,
              "a Real must be its double, so that the kernels can work on the values");

// A Real's value (a standard-layout class is pointer-interconvertible with
// its only member).
inline double* V(RealType* p) { return reinterpret_cast<double*>(p); }
inline const double* V(const RealType* p) { return reinterpret_cast<const double*>(p); }

// One arithmetic result as real6::Fit gives it; a result beyond the range
// sets bad.
inline double FitQ(double r, uint64_t& bad) {
    double a = std::fabs(r);
    bool big = a > real6::MaxValue;
    bad |= uint64_t(big);
    double s = big ? std::copysign(real6::MaxValue, r) : r;
    return a < real6::MinValue ? 0.0 : s;
}

// num / den as the Real division gives it: a zero denominator saturates
// with the sign of the numerator.
inline double DivQ(double num, double den, uint64_t& bad) {
    bool zero = den == 0.0;
    bad |= uint64_t(zero);
    double q = zero ? 1.0 : num / den;
    return zero ? std::copysign(real6::MaxValue, num) : FitQ(q, bad);
}

// out[i] := in[i] / (|in[i]| + c); out may be in.
void SquashV(int n, double c, double* out, const double* in, uint64_t& bad);
// out[i] := (e[i] * ((|y[i]| - 1) * (|y[i]| - 1))) / c; out may be e.
void SlopeV(int n, double c, double* out, const double* e, const double* y, uint64_t& bad);
// out[i] := x[i] * v + out[i] for every i.
void AddScaled(int n, const double* __restrict x, double v, double* __restrict out, uint64_t& bad);

}  // namespace net::checked
