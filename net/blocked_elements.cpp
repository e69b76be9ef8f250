// The squash and slope steps of the blocked passes: a plain pass that
// also finds out whether the checked form would have changed any lane, and
// the checked pass, run where it would have.
#include "net/blocked_elements.h"

#include <algorithm>
#include <bit>

#include "net/checked.h"
#include "net/checked_lanes.h"

namespace net::block {

namespace {

namespace lanes = checked::lanes;

// The squash and slope steps of one vector, lane by lane the operations
// of checked::SquashV and checked::SlopeV, with the range of the result.
// Checked: every FitQ and DivQ of those steps, in every lane.
template <int L>
struct Checked {
    using D = typename lanes::Of<L>::D;
    using I = typename lanes::Of<L>::I;
    I bad{};
    lanes::Ranges<L> range;

    NET_FORM_INLINE void Store(double* p, const D& v) {
        __builtin_memcpy(p, &v, sizeof v);
        range.Add(v);
    }
    // out := in / (|in| + c)
    NET_FORM_INLINE void Squash(double c, double* out, const double* in) {
        D v, den, q;
        __builtin_memcpy(&v, in, sizeof v);
        lanes::Abs<D, I>(v, den);
        den = den + c;
        lanes::Fit<D, I>(den, bad);
        lanes::Div<D, I>(v, den, bad, q);
        Store(out, q);
    }
    // out := (e * ((|y| - 1) * (|y| - 1))) / c
    NET_FORM_INLINE void Slope(double c, double* out, const double* e, const double* y) {
        D m, f, t, q;
        __builtin_memcpy(&m, y, sizeof m);
        lanes::Abs<D, I>(m, m);
        m = m - 1.0;
        lanes::Fit<D, I>(m, bad);
        f = m * m;
        lanes::Fit<D, I>(f, bad);
        __builtin_memcpy(&t, e, sizeof t);
        t = t * f;
        lanes::Fit<D, I>(t, bad);
        lanes::Div<D, I>(t, D{} + c, bad, q);
        Store(out, q);
    }
    NET_FORM_INLINE void Into(Magnitudes& m, uint64_t& faults) const {
        range.Into(m);
        for (int l = 0; l < L; ++l) faults |= uint64_t(bad[l]);
    }
};

// The same steps without the FitQs and the zero test, and what it takes
// to know that each of them would have changed nothing. Where that holds
// in every lane (Kept), the result is the checked one and there is no
// fault. Only for c >= MinValue (Steps), which spares some tests: |in| + c
// is then at least c, so FitQ leaves it alone unless it is beyond the
// range, and at least |in| (rounding is monotone), so the quotient is at
// most 1.
//
// The tests on the results go through their range: FitQ leaves every
// result r alone when the least magnitude of those that are not +0 is at
// least Min (a -0 counts as magnitude 0, so it fails, as it must) and the
// largest is at most Max. That range is the one the next proofs want
// anyway. The slope's product t before its division by c is tested
// through r too, with bounds that depend on c (SlopeBounds).
template <int L>
struct Plain {
    using D = typename lanes::Of<L>::D;
    using I = typename lanes::Of<L>::I;
    static constexpr double Inf = __builtin_inf();
    I keep = I{} - 1;
    // The results' magnitudes: the least of those that are not +0
    // (+infinity while there is none), and the largest, as a bit pattern
    // (a NaN sorts above every finite value; a floating-point maximum
    // would pass it by).
    D lo = D{} + Inf;
    I hi{};

    // Stores the result r at p and takes it into the range. Nan: whether
    // r may be a NaN where the other tests hold.
    template <bool Nan>
    NET_FORM_INLINE void Result(double* p, const D& r) {
        D a;
        lanes::Abs<D, I>(r, a);
        if constexpr (Nan) hi = (I)a > hi ? (I)a : hi;
        else hi = (I)(a > (D)hi ? a : (D)hi);  // one floating-point maximum
        const D x = (D)((I)a | ((I)r == 0));   // a NaN where r is +0: the minimum passes it by
        lo = x < lo ? x : lo;
        __builtin_memcpy(p, &r, sizeof r);
    }
    NET_FORM_INLINE void Squash(double c, double* out, const double* in) {
        D v, den;
        __builtin_memcpy(&v, in, sizeof v);
        lanes::Abs<D, I>(v, den);
        den = den + c;
        keep &= den <= real6::MaxValue;  // also false for a NaN
        Result<false>(out, v / den);     // den is at least c and at most Max
    }
    NET_FORM_INLINE void Slope(double c, double* out, const double* e, const double* y) {
        D m, t;
        __builtin_memcpy(&m, y, sizeof m);
        lanes::Abs<D, I>(m, m);
        keep &= m <= 1.0;  // then |y| - 1 is +0 or in [-1, -2^-53], its square +0 or in [2^-106, 1]
        m = m - 1.0;
        __builtin_memcpy(&t, e, sizeof t);
        t = t * (m * m);
        Result<true>(out, t / c);
    }
    // The lanes of lo, hi and keep folded into lane 0 (the least, the
    // largest, all), in halves: the same as taking the lanes one by one (lo
    // holds no NaN), in fewer instructions.
    NET_FORM_INLINE void Fold() {
        if constexpr (L == 8) {
            Half<4, 5, 6, 7, 0, 1, 2, 3>();
            Half<2, 3, 0, 1, 6, 7, 4, 5>();
            Half<1, 0, 3, 2, 5, 4, 7, 6>();
        } else if constexpr (L == 4) {
            Half<2, 3, 0, 1>();
            Half<1, 0, 3, 2>();
        }
    }
    // Each lane joined with lane K of the same.
    template <int... K>
    NET_FORM_INLINE void Half() {
        const D l = __builtin_shufflevector(lo, lo, K...);
        const I h = __builtin_shufflevector(hi, hi, K...), k = __builtin_shufflevector(keep, keep, K...);
        lo = l < lo ? l : lo;
        hi = h > hi ? h : hi;
        keep &= k;
    }
    // Whether every lane of every test held, the results' magnitudes lying
    // in [least, most] or being +0 (after Fold: lane 0).
    NET_FORM_INLINE bool Kept(double least, double most) const {
        const int64_t top = std::bit_cast<int64_t>(most);
        return lo[0] >= least && hi[0] <= top && keep[0] != 0;
    }
    // The results' range, once Kept: every magnitude is finite, so the
    // order of the values is that of their patterns.
    NET_FORM_INLINE void Into(Magnitudes& m) const {
        if (lo[0] != Inf) {
            const uint64_t least = std::bit_cast<uint64_t>(lo[0]) - 1;
            m.lo = least < m.lo ? least : m.lo;
        }
        m.hi = uint64_t(hi[0]) > m.hi ? uint64_t(hi[0]) : m.hi;
    }
};

// The bounds on the magnitude of the results r = t / c of the plain slope
// that also keep its products t within the range, FitQ leaving t alone
// when t is +0 or Min <= |t| <= Max. For Min <= c <= Max only: r is
// rounded from |t| / c, so |t| / c * (1 - 2^-53) <= |r| <= |t| / c *
// (1 + 2^-53) unless r is subnormal or 0.
//  - c <= 1: |r| >= |t|, so |r| <= Max gives |t| <= Max. And |r| >= least
//    with least = Min / c * (1 + 2^-50), which is at least Min / c *
//    (1 + 2^-52) after its two roundings, gives |t| >= Min.
//  - c >= 1: |r| <= |t|, so |r| >= Min gives |t| >= Min; a t that is not 0
//    but so small that r rounds to +0 (|t| <= Max * 2^-1074) is flushed to
//    +0 by the checked form, whose result is then +0 as well, and a -0
//    fails. And |r| <= most with most = Max / c * (1 - 2^-50) gives
//    |t| <= Max.
// A t that is infinite or NaN gives an r that is one too.
struct SlopeBounds {
    double least = real6::MinValue, most = real6::MaxValue;
    explicit SlopeBounds(double c) {
        if (c < 1.0) least = std::max(least, real6::MinValue / c * (1 + 0x1p-50));
        if (c > 1.0) most = std::min(most, real6::MaxValue / c * (1 - 0x1p-50));
    }
};

// One pass of steps S over the n entries: wide lanes (L), then single ones.
template <int L, template <int> class S, class F>
NET_FORM_INLINE void Pass(int n, S<L>& wide, S<1>& single, F&& step) {
    int i = 0;
    for (; i + L <= n; i += L) step(wide, i);
    for (; i < n; ++i) step(single, i);
}

// The plain pass where it may run (plain) and every lane of it is kept,
// else the checked pass; gives the range of the result.
template <int L, class F>
NET_FORM_INLINE Range Steps(int n, bool plain, double least, double most, uint64_t& bad, F&& step) {
    Magnitudes m;
    if (plain) {
        Plain<L> wide;
        Plain<1> single;
        Pass(n, wide, single, step);
        wide.Fold();
        if (wide.Kept(least, most) && single.Kept(least, most)) {
            wide.Into(m);
            single.Into(m);
            return m.Result();
        }
    }
    Checked<L> wide;
    Checked<1> single;
    Pass(n, wide, single, step);
    wide.Into(m, bad);
    single.Into(m, bad);
    return m.Result();
}

struct SquashBody {
    template <int L>
    static NET_FORM_INLINE int Run(int n, double c, int count, double* const* out, const double* const* in,
                                   Range* ranges, uint64_t* bad) {
        const bool plain = c >= real6::MinValue;
        for (int m = 0; m < count; ++m) {
            double* const o = out[m];
            const double* const v = in[m];
            ranges[m] = Steps<L>(n, plain, real6::MinValue, real6::MaxValue, bad[m],
                                 [&](auto& s, int i) NET_FORM_INLINE_LAMBDA { s.Squash(c, o + i, v + i); });
        }
        return 0;
    }
};

struct SlopeBody {
    template <int L>
    static NET_FORM_INLINE int Run(int n, double c, int count, double* const* out, const double* const* e,
                                   const double* const* y, Range* ranges, uint64_t* bad) {
        const bool plain = c >= real6::MinValue && c <= real6::MaxValue;
        const SlopeBounds b(plain ? c : 1.0);
        for (int m = 0; m < count; ++m) {
            double* const o = out[m];
            const double *const em = e[m], *const ym = y[m];
            ranges[m] = Steps<L>(n, plain, b.least, b.most, bad[m],
                                 [&](auto& s, int i) NET_FORM_INLINE_LAMBDA { s.Slope(c, o + i, em + i, ym + i); });
        }
        return 0;
    }
};

}  // namespace

void Squash(int n, double c, int count, double* const* out, const double* const* in, Range* ranges, uint64_t* bad,
            Form form) {
    forms::In<SquashBody>(form, n, c, count, out, in, ranges, bad);
}

void Slope(int n, double c, int count, double* const* out, const double* const* e, const double* const* y,
           Range* ranges, uint64_t* bad, Form form) {
    forms::In<SlopeBody>(form, n, c, count, out, e, y, ranges, bad);
}

Range Squash(int n, double c, double* out, const double* in, uint64_t& bad) {
    Range r;
    Squash(n, c, 1, &out, &in, &r, &bad);
    return r;
}

Range Slope(int n, double c, double* out, const double* e, const double* y, uint64_t& bad) {
    Range r;
    Slope(n, c, 1, &out, &e, &y, &r, &bad);
    return r;
}

}  // namespace net::block
