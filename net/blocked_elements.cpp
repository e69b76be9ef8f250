// The squash and slope steps of the blocked passes: a plain pass that
// also finds out whether the checked form would have changed any lane, and
// the checked pass, run where it would have.
#include "net/blocked_elements.h"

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

    void Store(double* p, const D& v) {
        __builtin_memcpy(p, &v, sizeof v);
        range.Add(v);
    }
    // out := in / (|in| + c)
    void Squash(double c, double* out, const double* in) {
        D v, den, q;
        __builtin_memcpy(&v, in, sizeof v);
        lanes::Abs<D, I>(v, den);
        den = den + c;
        lanes::Fit<D, I>(den, bad);
        lanes::Div<D, I>(v, den, bad, q);
        Store(out, q);
    }
    // out := (e * ((|y| - 1) * (|y| - 1))) / c
    void Slope(double c, double* out, const double* e, const double* y) {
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
    void Into(Magnitudes& m, uint64_t& faults) const {
        range.Into(m);
        for (int l = 0; l < L; ++l) faults |= uint64_t(bad[l]);
    }
};

// The same steps without the FitQs and the zero test, and keep: the lanes
// where each of them would have changed nothing. Where every lane is
// kept, the result is the checked one and there is no fault. Only for
// c >= MinValue (Steps), which spares some tests: |in| + c is then at
// least c, so FitQ leaves it alone unless it is beyond the range, and at
// least |in| (rounding is monotone), so the quotient is at most 1.
template <int L>
struct Plain {
    using D = typename lanes::Of<L>::D;
    using I = typename lanes::Of<L>::I;
    I keep = I{} - 1;
    lanes::Ranges<L> range;

    // Stores r at p; keep &= FitQ leaves r alone: r is +0 or Min <= |r|,
    // and |r| <= Max unless the caller knows it (Small). (A -0 is not kept,
    // so the zeros that reach the range here are +0.)
    template <bool Small>
    void Keep(double* p, const D& r) {
        const I a = (I)r & lanes::NoSign;
        const I zero = (I)r == 0;
        I in = (D)a >= real6::MinValue;
        if constexpr (!Small) in &= (D)a <= real6::MaxValue;
        keep &= in | zero;
        __builtin_memcpy(p, &r, sizeof r);
        range.Add(a, zero);
    }
    void Squash(double c, double* out, const double* in) {
        D v, den;
        __builtin_memcpy(&v, in, sizeof v);
        lanes::Abs<D, I>(v, den);
        den = den + c;
        keep &= den <= real6::MaxValue;
        Keep<true>(out, v / den);
    }
    void Slope(double c, double* out, const double* e, const double* y) {
        D m, t;
        __builtin_memcpy(&m, y, sizeof m);
        lanes::Abs<D, I>(m, m);
        keep &= m <= 1.0;  // then |y| - 1 is +0 or in [-1, -2^-53], its square +0 or in [2^-106, 1]
        m = m - 1.0;
        __builtin_memcpy(&t, e, sizeof t);
        t = t * (m * m);
        lanes::Kept<D, I>(t, keep);
        Keep<false>(out, t / c);
    }
    bool Kept() const { return lanes::All<I, L>(keep); }
    void Into(Magnitudes& m) const { range.Into(m); }
};

// One pass of steps S over the n entries: wide lanes, then single ones.
template <template <int> class S, class F>
__attribute__((always_inline)) inline void Pass(int n, S<4>& wide, S<1>& single, F&& step) {
    int i = 0;
    for (; i + 4 <= n; i += 4) step(wide, i);
    for (; i < n; ++i) step(single, i);
}

// The plain pass where it may run (plain) and every lane of it is kept,
// else the checked pass; gives the range of the result.
template <class F>
__attribute__((always_inline)) inline Range Steps(int n, bool plain, uint64_t& bad, F&& step) {
    Magnitudes m;
    if (plain) {
        Plain<4> wide;
        Plain<1> single;
        Pass(n, wide, single, step);
        if (wide.Kept() && single.Kept()) {
            wide.Into(m);
            single.Into(m);
            return m.Result();
        }
    }
    Checked<4> wide;
    Checked<1> single;
    Pass(n, wide, single, step);
    wide.Into(m, bad);
    single.Into(m, bad);
    return m.Result();
}

}  // namespace

NET_LOOP Range Squash(int n, double c, double* out, const double* in, uint64_t& bad) {
    return Steps(n, c >= real6::MinValue, bad, [&](auto& s, int i) { s.Squash(c, out + i, in + i); });
}

NET_LOOP Range Slope(int n, double c, double* out, const double* e, const double* y, uint64_t& bad) {
    return Steps(n, c >= real6::MinValue, bad, [&](auto& s, int i) { s.Slope(c, out + i, e + i, y + i); });
}

}  // namespace net::block
