// The forward and backward passes (Teacher only).
//
// The kernels in net::kernel take every buffer explicitly: the weights x
// (n*n values, row i-1 holding the inputs of neuron i), the states al[1..time]
// of one presentation, the work vector and the gradient map. They keep no
// state and add nothing to Count, so a caller may run several presentations
// at once on private buffers and add ForwCount / BackCount to Count itself.
// The routines of net/net.h (Forw, FW, Back, BK) and the inner ones below
// are the same kernels run on a net, and give the same bits.
//
// Order of operations, kept exactly (no sum is reordered):
//   FW:          out[i] := 0; out[i] := x[i][j] * in[j] + out[i], j increasing;
//                then Squash(out, out).
//   Squash:      out[i] := in[i] / (|in[i]| + c).
//   SquashSlope: out[i] := (e[i] * ((|y[i]| - 1) * (|y[i]| - 1))) / c.
//   BackT:       out[i] := 0; out[i] := x[j][i] * in[j] + out[i], j increasing.
//   AccumG:      g[i][j] := d[i] * y[j] + g[i][j].
#pragma once
#include <cstdint>

#include "net/net.h"

namespace net {

namespace kernel {

void Squash(int n, RealType c, RealType* out, const RealType* in);  // out may be in
void SquashSlope(int n, RealType c, RealType* out, const RealType* e, const RealType* y);
void BackT(int n, const RealType* x, const RealType* in, RealType* out);  // out != in
void AccumG(int n, RealType* g, const RealType* d, const RealType* y);
// One step forward: out := f(x . in); out != in.
void FW(int n, RealType c, const RealType* x, RealType* out, const RealType* in);
// One step back: d := (x^T . e) (.) slope(y), through work; d may be e.
void BK(int n, RealType c, const RealType* x, RealType* d, const RealType* e, const RealType* y, RealType* work);
// The full forward pass: al[1] := f(in), al[t] := f(x . al[t-1]) for
// t = 2..time, then out := al[time].
void Forw(int n, int time, RealType c, const RealType* x, RealType* const* al, RealType* out, const RealType* in);
// The full backward pass from the error signal e at al[time]; d is the work
// vector (overwritten), g is added to. Does nothing for time 1.
void Back(int n, int time, RealType c, const RealType* x, const RealType* const* al, RealType* d, const RealType* e,
          RealType* work, RealType* g);

// What the passes add to Count.
constexpr uint32_t ForwCount(int time) { return uint32_t(time); }
constexpr uint32_t BackCount(int time) { return time >= 2 ? uint32_t(2 * time - 3) : 0u; }

}  // namespace kernel

// The inner operations on a net (Size, Characteristic, X, WorkSV) and a
// gradient map. Squash, SquashSlope and BackT add nothing to Count, AccumG
// adds 1.
void Squash(const Net6& net, SignalVector Out, const RealType* In);
void SquashSlope(const Net6& net, SignalVector Out, const RealType* E, const RealType* Y);
void BackT(const Net6& net, const RealType* In, SignalVector Out);
void AccumG(Net6& net, SynapsMap Grad, const RealType* D, const RealType* Y);

}  // namespace net
