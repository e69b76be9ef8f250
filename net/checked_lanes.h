// The checked arithmetic of net/checked.h on vectors of L lanes (GCC
// vector types), lane by lane exactly the operations of FitQ and DivQ.
// Written out on vector types because the compiler does not vectorise the
// scalar forms where a division may be by zero: it branches around the
// division instead. A vector ?: evaluates both sides in every lane, so
// there is nothing to branch around. Only for inclusion in sources whose
// functions carry NET_LOOP.
#pragma once
#include <cstdint>

#include "net/blocked_range.h"
#include "net/real6.h"

namespace net::checked::lanes {

template <int L>
struct Of {
    typedef double D __attribute__((vector_size(8 * L)));
    typedef int64_t I __attribute__((vector_size(8 * L)));
};

#define NET_LANES_INLINE __attribute__((always_inline)) inline

constexpr int64_t Sign = INT64_MIN;
constexpr int64_t NoSign = INT64_MAX;

// The helpers take and give vectors by reference only (a vector passed by
// value would have a different ABI in the base instruction set's form).

template <class D, class I>
NET_LANES_INLINE void Abs(const D& r, D& a) {
    a = (D)((I)r & NoSign);
}

// copysign(MaxValue, r) in every lane.
template <class D, class I>
NET_LANES_INLINE void Saturated(const D& r, D& s) {
    const I top = (I)(D{} + real6::MaxValue);
    s = (D)(top | ((I)r & Sign));
}

// r := FitQ(r) in every lane; a lane beyond the range sets its bad lane.
template <class D, class I>
NET_LANES_INLINE void Fit(D& r, I& bad) {
    D a, sat;
    Abs<D, I>(r, a);
    Saturated<D, I>(r, sat);
    const I big = a > real6::MaxValue;
    bad |= big;
    const D s = big ? sat : r;
    r = a < real6::MinValue ? D{} : s;
}

// q := DivQ(num, den) in every lane.
template <class D, class I>
NET_LANES_INLINE void Div(const D& num, const D& den, I& bad, D& q) {
    const I zero = den == 0.0;
    bad |= zero;
    D sat;
    Saturated<D, I>(num, sat);
    q = num / (zero ? D{} + 1.0 : den);
    Fit<D, I>(q, bad);
    q = zero ? sat : q;
}

// Whether every lane of keep is set.
template <class I, int L>
NET_LANES_INLINE bool All(const I& keep) {
    int64_t all = -1;
    for (int l = 0; l < L; ++l) all &= keep[l];
    return all != 0;
}

// block::Magnitudes in every lane, then over the lanes.
template <int L>
struct Ranges {
    using D = typename Of<L>::D;
    using I = typename Of<L>::I;
    I lo = I{} + NoSign, hi = I{};  // lo: NoSign until a non-zero value
    NET_LANES_INLINE void Add(const D& v) {
        const I a = (I)v & NoSign;
        Add(a, a == 0);
    }
    // The same for the magnitude's pattern a, zero: the lanes where it is 0.
    NET_LANES_INLINE void Add(const I& a, const I& zero) {
        hi = hi < a ? a : hi;
        const I nz = zero ? I{} + NoSign : a;
        lo = nz < lo ? nz : lo;
    }
    // The lanes' ranges joined into m.
    NET_LANES_INLINE void Into(block::Magnitudes& m) const {
        for (int l = 0; l < L; ++l) {
            if (lo[l] != NoSign) m.lo = uint64_t(lo[l]) - 1 < m.lo ? uint64_t(lo[l]) - 1 : m.lo;
            m.hi = uint64_t(hi[l]) > m.hi ? uint64_t(hi[l]) : m.hi;
        }
    }
};

#undef NET_LANES_INLINE

}  // namespace net::checked::lanes
