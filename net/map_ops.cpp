// The algebra on synapse maps: every operation runs over entries
// 0..SynapsCount-1 in increasing order and adds 1 to Count. A result map
// may be one of the operands: each entry is read before it is written.
//
// Teacher's entry-wise operations run on vectors of 4 lanes of the doubles
// inside the Reals (net/checked_lanes.h: lane by lane the Real's own
// arithmetic, faults gathered in a mask), each vector loaded before it is
// stored, so that a result map may still be an operand. The sum of products
// (SCPM) adds its terms one after the other, as the Reals do.
#include <cstdint>

#include "net/checked.h"
#include "net/checked_lanes.h"
#include "net/net.h"

namespace net {

namespace {

namespace lanes = checked::lanes;
using D4 = lanes::Of<4>::D;
using I4 = lanes::Of<4>::I;

// out[k] := f(k) for the lanes of the n entries: f(v, k) sets the 4-lane
// vector v from entries k..k+3, f1(k) gives entry k alone; a fault in any
// lane raises the Real's flag.
template <class F, class F1>
__attribute__((always_inline)) inline void EachEntry(int n, double* out, F&& f, F1&& f1) {
    I4 bad{};
    uint64_t bad1 = 0;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        D4 v;
        f(v, k, bad);
        __builtin_memcpy(out + k, &v, sizeof v);
    }
    for (; k < n; ++k) out[k] = f1(k, bad1);
    for (int l = 0; l < 4; ++l) bad1 |= uint64_t(bad[l]);
    if (bad1) real6::FaultFlag = true;
}

NET_LOOP void LinComb(int n, double* res, double a, const double* A, double b, const double* B) {
    EachEntry(
        n, res,
        [&](D4 & v, int k, I4& bad) __attribute__((always_inline)) {
            D4 x, y;
            __builtin_memcpy(&x, A + k, sizeof x);
            __builtin_memcpy(&y, B + k, sizeof y);
            y = y * b;
            lanes::Fit<D4, I4>(y, bad);
            x = x * a;
            lanes::Fit<D4, I4>(x, bad);
            v = x + y;
            lanes::Fit<D4, I4>(v, bad);
        },
        [&](int k, uint64_t& bad) __attribute__((always_inline)) {
            return checked::FitQ(checked::FitQ(A[k] * a, bad) + checked::FitQ(B[k] * b, bad), bad);
        });
}

// res := A + B, or A - B (minus).
NET_LOOP void AddOrSub(int n, double* res, const double* A, const double* B, bool minus) {
    const double s = minus ? -1.0 : 1.0;  // y * s is exact: A - B is A + (-B), bit for bit
    EachEntry(
        n, res,
        [&](D4 & v, int k, I4& bad) __attribute__((always_inline)) {
            D4 y;
            __builtin_memcpy(&v, A + k, sizeof v);
            __builtin_memcpy(&y, B + k, sizeof y);
            v = v + y * s;
            lanes::Fit<D4, I4>(v, bad);
        },
        [&](int k, uint64_t& bad) __attribute__((always_inline)) { return checked::FitQ(A[k] + B[k] * s, bad); });
}

// M := M clipped to [-1, 1].
NET_LOOP void Clip(int n, double* M) {
    for (int k = 0; k < n; ++k) M[k] = M[k] < -1.0 ? -1.0 : M[k] > 1.0 ? 1.0 : M[k];
}

// The next number in [0, 1) of the net's generator.
template <class R>
double Draw(Net<R>& net) {
    net.RandSeed = net.RandSeed * 134775813u + 1u;
    if constexpr (IsReal6<R>) return double(net.RandSeed) / 4294967296.0;
    else return (double(int32_t(net.RandSeed)) + 2147483648.0) / 4294967296.0;
}

}  // namespace

template <class R>
void RNDM(Net<R>& net, std::type_identity_t<R>* M) {
    for (int k = 0; k < net.SynapsCount; ++k) {
        if constexpr (IsReal6<R>) M[k] = R(Draw(net)) - R(0.5);
        else M[k] = float(Draw(net) - 0.5);
    }
    AddCount(net, 1);
}

template <class R>
void LCM(Net<R>& net, std::type_identity_t<R>* Res, std::type_identity_t<R> a, const std::type_identity_t<R>* A,
         std::type_identity_t<R> b, const std::type_identity_t<R>* B) {
    if constexpr (IsReal6<R>) {
        LinComb(net.SynapsCount, checked::V(Res), a.value(), checked::V(A), b.value(), checked::V(B));
    } else {
        for (int k = 0; k < net.SynapsCount; ++k) {
            // Formed in double and rounded once, when stored.
            double pb = double(B[k]) * double(b);
            double pa = double(A[k]) * double(a);
            Res[k] = float(pa + pb);
        }
    }
    AddCount(net, 1);
}

template void RNDM<RealType>(Net<RealType>&, RealType*);
template void RNDM<Single>(Net<Single>&, Single*);
template void LCM<RealType>(Net<RealType>&, RealType*, RealType, const RealType*, RealType, const RealType*);
template void LCM<Single>(Net<Single>&, Single*, Single, const Single*, Single, const Single*);

void CLRM(Net6& net, SynapsMap M) {
    for (int k = 0; k < net.SynapsCount; ++k) M[k] = RealType(0);
    AddCount(net, 1);
}

void TRNCM(Net6& net, SynapsMap M) {
    Clip(net.SynapsCount, checked::V(M));
    AddCount(net, 1);
}

void ADDM(Net6& net, SynapsMap R, const RealType* A, const RealType* B) {
    AddOrSub(net.SynapsCount, checked::V(R), checked::V(A), checked::V(B), false);
    AddCount(net, 1);
}

void SUBM(Net6& net, SynapsMap R, const RealType* A, const RealType* B) {
    AddOrSub(net.SynapsCount, checked::V(R), checked::V(A), checked::V(B), true);
    AddCount(net, 1);
}

RealType SCPM(Net6& net, const RealType* A, const RealType* B) {
    RealType s = 0;
    for (int k = 0; k < net.SynapsCount; ++k) s = s + A[k] * B[k];
    AddCount(net, 1);
    return s;
}

}  // namespace net
