// The forward and backward passes: the kernels and their wrappers on the
// global state.
//
// The kernels work on the doubles inside the Reals with the checked
// arithmetic of net/checked.h (exactly what the Real arithmetic gives, the
// fault kept in a mask and raised once at the end of a kernel, as it would
// have been by the first faulty operation). No sum is reordered: each
// accumulator adds its terms in the stated order; only independent
// accumulators run side by side.
#include "net/passes.h"

#include "net/checked.h"
#include "net/net.h"

namespace net {

namespace {

using checked::AddScaled;
using checked::SlopeV;
using checked::SquashV;
using checked::V;

inline void Report(uint64_t bad) {
    if (bad) real6::FaultFlag = true;
}

// One step forward with the weights given transposed: xt[j*n + i] is the
// synapse from neuron j+1 to neuron i+1. Each out[i] adds its terms for
// j = 1..n in increasing order.
void StepT(int n, double c, const double* xt, double* out, const double* in, uint64_t& bad) {
    for (int i = 0; i < n; ++i) out[i] = 0.0;
    for (int j = 0; j < n; ++j) AddScaled(n, xt + j * n, in[j], out, bad);
    SquashV(n, c, out, out, bad);
}

void Transpose(int n, const double* x, double* xt) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) xt[j * n + i] = x[i * n + j];
}

}  // namespace

namespace kernel {

void Squash(int n, RealType c, RealType* out, const RealType* in) {
    uint64_t bad = 0;
    SquashV(n, c.value(), V(out), V(in), bad);
    Report(bad);
}

void SquashSlope(int n, RealType c, RealType* out, const RealType* e, const RealType* y) {
    uint64_t bad = 0;
    SlopeV(n, c.value(), V(out), V(e), V(y), bad);
    Report(bad);
}

void BackT(int n, const RealType* x, const RealType* in, RealType* out) {
    uint64_t bad = 0;
    double* o = V(out);
    for (int i = 0; i < n; ++i) o[i] = 0.0;
    // Row j of x adds its share to every out[i]; each out[i] still sums over
    // j in increasing order.
    for (int j = 0; j < n; ++j) AddScaled(n, V(x) + j * n, V(in)[j], o, bad);
    Report(bad);
}

void AccumG(int n, RealType* g, const RealType* d, const RealType* y) {
    uint64_t bad = 0;
    for (int i = 0; i < n; ++i) AddScaled(n, V(y), V(d)[i], V(g) + i * n, bad);
    Report(bad);
}

void FW(int n, RealType c, const RealType* x, RealType* out, const RealType* in) {
    alignas(64) double xt[MaxSize * MaxSize];
    Transpose(n, V(x), xt);
    uint64_t bad = 0;
    StepT(n, c.value(), xt, V(out), V(in), bad);
    Report(bad);
}

void BK(int n, RealType c, const RealType* x, RealType* d, const RealType* e, const RealType* y, RealType* work) {
    BackT(n, x, e, work);
    SquashSlope(n, c, d, work, y);
}

void Forw(int n, int time, RealType c, const RealType* x, RealType* const* al, RealType* out, const RealType* in) {
    uint64_t bad = 0;
    SquashV(n, c.value(), V(al[1]), V(in), bad);
    if (time >= 2) {
        alignas(64) double xt[MaxSize * MaxSize];
        Transpose(n, V(x), xt);
        for (int t = 2; t <= time; ++t) StepT(n, c.value(), xt, V(al[t]), V(al[t - 1]), bad);
    }
    Report(bad);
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

void Squash(SignalVector Out, SignalVector In) { kernel::Squash(state.Size, state.Characteristic, Out, In); }

void SquashSlope(SignalVector Out, SignalVector E, SignalVector Y) {
    kernel::SquashSlope(state.Size, state.Characteristic, Out, E, Y);
}

void BackT(SignalVector In, SignalVector Out) { kernel::BackT(state.Size, state.X, In, Out); }

void AccumG(SignalVector D, SignalVector Y) {
    kernel::AccumG(state.Size, state.G, D, Y);
    AddCount(1);
}

void FW(SignalVector Out, SignalVector In) {
    kernel::FW(state.Size, state.Characteristic, state.X, Out, In);
    AddCount(1);
}

void BK(SignalVector D, SignalVector E, SignalVector Y) {
    kernel::BK(state.Size, state.Characteristic, state.X, D, E, Y, state.WorkSV);
    AddCount(1);
}

void Forw(SignalVector Out, SignalVector In) {
    kernel::Forw(state.Size, state.Time, state.Characteristic, state.X, state.Al, Out, In);
    AddCount(kernel::ForwCount(state.Time));
}

void Back(SignalVector D, SignalVector E) { Back(D, E, state.G); }

void Back(SignalVector D, SignalVector E, SynapsMap Grad) {
    kernel::Back(state.Size, state.Time, state.Characteristic, state.X, state.Al, D, E, state.WorkSV, Grad);
    AddCount(kernel::BackCount(state.Time));
}

}  // namespace net
