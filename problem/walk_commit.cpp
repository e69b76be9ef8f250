// The commit of a presentation of a batch, in the walk's order on the
// calling thread, and the signal vectors at the walk's end.
#include <algorithm>

#include "net/passes.h"
#include "problem/walk.h"
#include "problem/walk_batch.h"

namespace probl::walk {

bool Commit(const Batch& b, int p, int time, bool gradient, RealType& S) {
    const Slot& slot = b.At(p);
    const net::block::Block& block = b.BlockOf(p);
    const int k = p % Chunk;
    net::AddCount(net::kernel::ForwCount(time));
    state.HH = slot.hh;
    S = state.CurrExWeight * state.HH + S;
    if (slot.back) net::AddCount(net::kernel::BackCount(time));
    if (slot.fault) real6::FaultFlag = true;
    if (gradient) ShowCount(vesk::book.CurrEx->ExType);
    // LastExample reads the two outputs; the rest of the state waits for
    // LeaveSignals.
    const int n = block.Size();
    const RealType* out = block.Al(k, time);
    net::state.Al[time][n - 2] = out[n - 2];
    net::state.Al[time][n - 1] = out[n - 1];
    return LastExample();
}

void Prefetch(const Batch& b, int p, int time) {
    const net::block::Block& block = b.BlockOf(p);
    const int k = p % Chunk;
    __builtin_prefetch(&b.At(p));
    __builtin_prefetch(block.Al(k, time) + block.Size() - 2);
}

void LeaveSignals(const Net& net, const Batch& b, int p) {
    const net::block::Block& block = b.BlockOf(p);
    const int k = p % Chunk, n = block.Size(), time = net.time;
    for (int t = 1; t < time; ++t) std::copy(block.Al(k, t), block.Al(k, t) + n, net::state.Al[t]);
    // The passes computed only the outputs of al[Time].
    net::block::LastState(net.w, net.c, block, k, net::state.Al[time]);
    const RealType* err = block.Err(k);
    std::copy(err, err + n, net::state.ErrVector);
    // Back leaves its last error signal in SV, Forw the output.
    const RealType* sv = b.At(p).back && time >= 2 ? block.D(k, 2) : net::state.Al[time];
    std::copy(sv, sv + n, net::state.SV);
}

}  // namespace probl::walk
