// The blocks of the network core: signal vectors and synapse maps from the
// emulated heap, each behind the free-memory check; the net's end.
#include "net/net.h"
#include "pc/heap.h"

namespace net {

namespace {

// A block of n values, or nullptr. The check asks for n reals of the
// system's size; the block holds n values of the in-memory type. A block
// that passes the check and still cannot be had counts as out of memory too.
template <class R>
Error NewBlock(Net<R>& net, size_t n, R*& out) {
    out = nullptr;
    if (net.Locked) return Quiet("the network core refuses to allocate after an earlier failure");
    void* p = nullptr;
    if (pc::heap::MaxAvail() >= n * RealTraits<R>::Bytes) p = pc::heap::GetMem(n * sizeof(R));
    if (!p) {
        net.Locked = true;
        return Failure("   Out of memory!   ", "no memory for a block of " + std::to_string(n) + " reals");
    }
    out = static_cast<R*>(p);
    return {};
}

}  // namespace

template <class R>
Error NewMap(Net<R>& net, R*& M) {
    return NewBlock(net, size_t(net.SynapsCount), M);
}

template <class R>
Error NewSV(Net<R>& net, R*& V) {
    return NewBlock(net, size_t(net.Size), V);
}

template <class R>
void DisposeMap(const Net<R>& net, std::type_identity_t<R>* M) {
    if (M) pc::heap::FreeMem(M, size_t(net.SynapsCount) * sizeof(R));
}

template <class R>
void DisposeSV(const Net<R>& net, std::type_identity_t<R>* V) {
    if (V) pc::heap::FreeMem(V, size_t(net.Size) * sizeof(R));
}

template <class R>
void FreeNetwork(Net<R>& net) {
    for (int t = 1; t <= net.Time; ++t) {
        DisposeSV(net, net.Al[t]);
        net.Al[t] = nullptr;
    }
    for (R** v : {&net.ErrVector, &net.Example, &net.SV, &net.WorkSV}) {
        DisposeSV(net, *v);
        *v = nullptr;
    }
    DisposeMap(net, net.X);
    net.X = nullptr;
}

template <class R>
void Done(Net<R>& net) {
    FreeNetwork(net);
    // Everything else back to its value at program start.
    net.Locked = false;
    net.NetName.clear();
    net.Count = 0;
    net.Size = net.Time = 0;
    net.Step = net.Characteristic = R(0);
    net.fNet = NetSaveFile{};
    net.RandSeed = 0;
    net.Prefix = MapPrefix{};
    net.HeaderSize = net.RealSize = net.SynapsCount = 0;
    net.LongMapFile.clear();
}

template <class R>
Net<R>::~Net() {
    FreeNetwork(*this);
}

template struct Net<RealType>;
template struct Net<Single>;

#define NET_BLOCKS(R)                               \
    template Error NewMap<R>(Net<R>&, R*&);         \
    template Error NewSV<R>(Net<R>&, R*&);          \
    template void DisposeMap<R>(const Net<R>&, R*); \
    template void DisposeSV<R>(const Net<R>&, R*);  \
    template void FreeNetwork<R>(Net<R>&);          \
    template void Done<R>(Net<R>&);
NET_BLOCKS(RealType)
NET_BLOCKS(Single)
#undef NET_BLOCKS

}  // namespace net
