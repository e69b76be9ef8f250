// The blocks of the network core: signal vectors and synapse maps from the
// emulated heap, each behind the free-memory check.
#include "net/net.h"
#include "pc/heap.h"
#include "screen/tograph.h"

namespace net {

namespace {

// A block of n values, or nullptr. The check asks for n reals of the
// system's size; the block holds n values of the in-memory type. A block
// that passes the check and still cannot be had counts as out of memory too.
RealType* NewBlock(size_t n) {
    if (state.Locked) return nullptr;
    void* p = nullptr;
    if (pc::heap::MaxAvail() >= n * RealTypeBytes) p = pc::heap::GetMem(n * sizeof(RealType));
    if (!p) {
        state.Locked = true;
        tograph::ErrMess("   Out of memory!   ");
        return nullptr;
    }
    return static_cast<RealType*>(p);
}

}  // namespace

void NewMap(SynapsMap& M) {
    M = nullptr;
    M = NewBlock(size_t(state.SynapsCount));
}

void NewSV(SignalVector& V) {
    V = nullptr;
    V = NewBlock(size_t(state.Size));
}

void DisposeMap(SynapsMap M) {
    if (M) pc::heap::FreeMem(M, size_t(state.SynapsCount) * sizeof(RealType));
}

void DisposeSV(SignalVector V) {
    if (V) pc::heap::FreeMem(V, size_t(state.Size) * sizeof(RealType));
}

}  // namespace net
