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
// kept, the result is the checked one and there is no fault.
template <int L>
struct Plain {
    using D = typename lanes::Of<L>::D;
    using I = typename lanes::Of<L>::I;
    I keep = I{} - 1;
    lanes::Ranges<L> range;

    void Store(double* p, const D& v) {
        __builtin_memcpy(p, &v, sizeof v);
        range.Add(v);
    }
    void Squash(double c, double* out, const double* in) {
        D v, den;
        __builtin_memcpy(&v, in, sizeof v);
        lanes::Abs<D, I>(v, den);
        den = den + c;
        keep &= (den >= real6::MinValue) & (den <= real6::MaxValue);  // FitQ(den) = den, not 0
        const D q = v / den;
        lanes::Kept<D, I>(q, keep);
        Store(out, q);
    }
    void Slope(double c, double* out, const double* e, const double* y) {
        D m, t;
        __builtin_memcpy(&m, y, sizeof m);
        lanes::Abs<D, I>(m, m);
        m = m - 1.0;  // a multiple of 2^-53: FitQ changes it only beyond the range
        keep &= m <= real6::MaxValue;
        const D f = m * m;  // 0 or at least 2^-106
        keep &= f <= real6::MaxValue;
        __builtin_memcpy(&t, e, sizeof t);
        t = t * f;
        lanes::Kept<D, I>(t, keep);
        const D q = t / c;  // run only for c != 0 (Slope)
        lanes::Kept<D, I>(q, keep);
        Store(out, q);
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
    return Steps(n, true, bad, [&](auto& s, int i) { s.Squash(c, out + i, in + i); });
}

// The plain slope divides by c unchecked, so it runs only for c != 0.
NET_LOOP Range Slope(int n, double c, double* out, const double* e, const double* y, uint64_t& bad) {
    return Steps(n, c != 0.0, bad, [&](auto& s, int i) { s.Slope(c, out + i, e + i, y + i); });
}

}  // namespace net::block
