// The forward and backward passes: the kernels and their wrappers on a
// net.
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

void Squash(const Net6& net, SignalVector Out, const RealType* In) {
    kernel::Squash(net.Size, net.Characteristic, Out, In);
}

void SquashSlope(const Net6& net, SignalVector Out, const RealType* E, const RealType* Y) {
    kernel::SquashSlope(net.Size, net.Characteristic, Out, E, Y);
}

void BackT(const Net6& net, const RealType* In, SignalVector Out) { kernel::BackT(net.Size, net.X, In, Out); }

void AccumG(Net6& net, SynapsMap Grad, const RealType* D, const RealType* Y) {
    kernel::AccumG(net.Size, Grad, D, Y);
    AddCount(net, 1);
}

void FW(Net6& net, SignalVector Out, const RealType* In) {
    kernel::FW(net.Size, net.Characteristic, net.X, Out, In);
    AddCount(net, 1);
}

void BK(Net6& net, SignalVector D, const RealType* E, const RealType* Y) {
    kernel::BK(net.Size, net.Characteristic, net.X, D, E, Y, net.WorkSV);
    AddCount(net, 1);
}

void Forw(Net6& net, SignalVector Out, const RealType* In) {
    kernel::Forw(net.Size, net.Time, net.Characteristic, net.X, net.Al, Out, In);
    AddCount(net, kernel::ForwCount(net.Time));
}

void Back(Net6& net, SignalVector D, const RealType* E, SynapsMap Grad) {
    kernel::Back(net.Size, net.Time, net.Characteristic, net.X, net.Al, D, E, net.WorkSV, Grad);
    AddCount(net, kernel::BackCount(net.Time));
}

}  // namespace net
