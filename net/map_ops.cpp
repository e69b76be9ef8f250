// The algebra on synapse maps: every operation runs over entries
// 0..SynapsCount-1 in increasing order and adds 1 to Count. A result map
// may be one of the operands: each entry is read before it is written.
#include "net/net.h"

namespace net {

namespace {

// The next number in [0, 1) of the program's generator.
double Draw() {
    state.RandSeed = state.RandSeed * 134775813u + 1u;
#if defined(NET_REAL6)
    return double(state.RandSeed) / 4294967296.0;
#else
    return (double(int32_t(state.RandSeed)) + 2147483648.0) / 4294967296.0;
#endif
}

}  // namespace

void RNDM(SynapsMap M) {
    for (int k = 0; k < state.SynapsCount; ++k) {
#if defined(NET_REAL6)
        M[k] = RealType(Draw()) - RealType(0.5);
#else
        M[k] = float(Draw() - 0.5);
#endif
    }
    AddCount(1);
}

void LCM(SynapsMap R, RealType a, SynapsMap A, RealType b, SynapsMap B) {
    for (int k = 0; k < state.SynapsCount; ++k) {
#if defined(NET_REAL6)
        RealType pb = B[k] * b;
        RealType pa = A[k] * a;
        R[k] = pa + pb;
#else
        // Formed in double and rounded once, when stored.
        double pb = double(B[k]) * double(b);
        double pa = double(A[k]) * double(a);
        R[k] = float(pa + pb);
#endif
    }
    AddCount(1);
}

#if defined(NET_REAL6)

void CLRM(SynapsMap M) {
    for (int k = 0; k < state.SynapsCount; ++k) M[k] = RealType(0);
    AddCount(1);
}

void TRNCM(SynapsMap M) {
    for (int k = 0; k < state.SynapsCount; ++k) {
        if (M[k] < RealType(-1))
            M[k] = RealType(-1);
        else if (M[k] > RealType(1))
            M[k] = RealType(1);
    }
    AddCount(1);
}

void ADDM(SynapsMap R, SynapsMap A, SynapsMap B) {
    for (int k = 0; k < state.SynapsCount; ++k) R[k] = A[k] + B[k];
    AddCount(1);
}

void SUBM(SynapsMap R, SynapsMap A, SynapsMap B) {
    for (int k = 0; k < state.SynapsCount; ++k) R[k] = A[k] - B[k];
    AddCount(1);
}

RealType SCPM(SynapsMap A, SynapsMap B) {
    RealType s = 0;
    for (int k = 0; k < state.SynapsCount; ++k) s = s + A[k] * B[k];
    AddCount(1);
    return s;
}

#endif

}  // namespace net
