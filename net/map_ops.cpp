// The algebra on synapse maps: every operation runs over entries
// 0..SynapsCount-1 in increasing order and adds 1 to Count. A result map
// may be one of the operands: each entry is read before it is written.
#include "net/net.h"

namespace net {

namespace {

// The next number in [0, 1) of the net's generator.
template <class R>
double Draw(Net<R>& net) {
    net.RandSeed = net.RandSeed * 134775813u + 1u;
    if constexpr (IsReal6<R>)
        return double(net.RandSeed) / 4294967296.0;
    else
        return (double(int32_t(net.RandSeed)) + 2147483648.0) / 4294967296.0;
}

}  // namespace

template <class R>
void RNDM(Net<R>& net, std::type_identity_t<R>* M) {
    for (int k = 0; k < net.SynapsCount; ++k) {
        if constexpr (IsReal6<R>)
            M[k] = R(Draw(net)) - R(0.5);
        else
            M[k] = float(Draw(net) - 0.5);
    }
    AddCount(net, 1);
}

template <class R>
void LCM(Net<R>& net, std::type_identity_t<R>* Res, std::type_identity_t<R> a, const std::type_identity_t<R>* A,
         std::type_identity_t<R> b, const std::type_identity_t<R>* B) {
    for (int k = 0; k < net.SynapsCount; ++k) {
        if constexpr (IsReal6<R>) {
            R pb = B[k] * b;
            R pa = A[k] * a;
            Res[k] = pa + pb;
        } else {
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
    for (int k = 0; k < net.SynapsCount; ++k) {
        if (M[k] < RealType(-1))
            M[k] = RealType(-1);
        else if (M[k] > RealType(1))
            M[k] = RealType(1);
    }
    AddCount(net, 1);
}

void ADDM(Net6& net, SynapsMap R, const RealType* A, const RealType* B) {
    for (int k = 0; k < net.SynapsCount; ++k) R[k] = A[k] + B[k];
    AddCount(net, 1);
}

void SUBM(Net6& net, SynapsMap R, const RealType* A, const RealType* B) {
    for (int k = 0; k < net.SynapsCount; ++k) R[k] = A[k] - B[k];
    AddCount(net, 1);
}

RealType SCPM(Net6& net, const RealType* A, const RealType* B) {
    RealType s = 0;
    for (int k = 0; k < net.SynapsCount; ++k) s = s + A[k] * B[k];
    AddCount(net, 1);
    return s;
}

}  // namespace net
