// The forward and backward passes: the kernels and their wrappers on the
// global state.
#include "net/passes.h"

#include "net/net_private.h"

namespace net {

namespace kernel {

void Squash(int n, RealType c, RealType* out, const RealType* in) {
    for (int i = 0; i < n; ++i) out[i] = in[i] / (Abs(in[i]) + c);
}

void SquashSlope(int n, RealType c, RealType* out, const RealType* e, const RealType* y) {
    for (int i = 0; i < n; ++i) {
        RealType m = Abs(y[i]) - RealType(1);
        RealType f = m * m;
        out[i] = (e[i] * f) / c;
    }
}

void BackT(int n, const RealType* x, const RealType* in, RealType* out) {
    for (int i = 0; i < n; ++i) out[i] = RealType(0);
    // Row j of x adds its share to every out[i]; each out[i] still sums over
    // j in increasing order.
    for (int j = 0; j < n; ++j) {
        const RealType* row = x + j * n;
        RealType e = in[j];
        for (int i = 0; i < n; ++i) out[i] = row[i] * e + out[i];
    }
}

void AccumG(int n, RealType* g, const RealType* d, const RealType* y) {
    for (int i = 0; i < n; ++i) {
        RealType* row = g + i * n;
        RealType di = d[i];
        for (int j = 0; j < n; ++j) row[j] = di * y[j] + row[j];
    }
}

void FW(int n, RealType c, const RealType* x, RealType* out, const RealType* in) {
    for (int i = 0; i < n; ++i) {
        const RealType* row = x + i * n;
        RealType s = 0;
        for (int j = 0; j < n; ++j) s = row[j] * in[j] + s;
        out[i] = s;
    }
    Squash(n, c, out, out);
}

void BK(int n, RealType c, const RealType* x, RealType* d, const RealType* e, const RealType* y, RealType* work) {
    BackT(n, x, e, work);
    SquashSlope(n, c, d, work, y);
}

void Forw(int n, int time, RealType c, const RealType* x, RealType* const* al, RealType* out, const RealType* in) {
    Squash(n, c, al[1], in);
    for (int t = 2; t <= time; ++t) FW(n, c, x, al[t], al[t - 1]);
    if (out != al[time])
        for (int i = 0; i < n; ++i) out[i] = al[time][i];
}

void Back(int n, int time, RealType c, const RealType* x, const RealType* const* al, RealType* d, const RealType* e,
          RealType* work, RealType* g) {
    if (time < 2) return;  // the output does not depend on the weights
    SquashSlope(n, c, d, e, al[time]);
    AccumG(n, g, d, al[time - 1]);
    for (int t = time - 1; t >= 2; --t) {
        BK(n, c, x, d, d, al[t], work);
        AccumG(n, g, d, al[t - 1]);
    }
}

}  // namespace kernel

void Squash(SignalVector Out, SignalVector In) { kernel::Squash(Size, Characteristic, Out, In); }

void SquashSlope(SignalVector Out, SignalVector E, SignalVector Y) {
    kernel::SquashSlope(Size, Characteristic, Out, E, Y);
}

void BackT(SignalVector In, SignalVector Out) { kernel::BackT(Size, X, In, Out); }

void AccumG(SignalVector D, SignalVector Y) {
    kernel::AccumG(Size, G, D, Y);
    AddCount(1);
}

void FW(SignalVector Out, SignalVector In) {
    kernel::FW(Size, Characteristic, X, Out, In);
    AddCount(1);
}

void BK(SignalVector D, SignalVector E, SignalVector Y) {
    kernel::BK(Size, Characteristic, X, D, E, Y, WorkSV);
    AddCount(1);
}

void Forw(SignalVector Out, SignalVector In) {
    kernel::Forw(Size, Time, Characteristic, X, Al, Out, In);
    AddCount(kernel::ForwCount(Time));
}

void Back(SignalVector D, SignalVector E) {
    kernel::Back(Size, Time, Characteristic, X, Al, D, E, WorkSV, G);
    AddCount(kernel::BackCount(Time));
}

}  // namespace net
