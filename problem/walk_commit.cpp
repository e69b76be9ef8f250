// The commit of a presentation of a batch, in the walk's order on the
// calling thread, and the signal vectors at the walk's end.
#include <algorithm>

#include "book/lawn.h"
#include "net/passes.h"
#include "problem/walk.h"
#include "problem/walk_batch.h"

namespace probl {

bool Walk::Commit(const walk::Batch& b, int p, bool gradient, RealType& S) {
    const walk::Slot& slot = b.At(p);
    const net::block::Block& block = b.BlockOf(p);
    const int k = p % b.BlockSize(), time = net.Time;
    net::AddCount(net, net::kernel::ForwCount(time));
    HH = slot.hh;
    S = slot.w * HH + S;
    if (slot.back) net::AddCount(net, net::kernel::BackCount(time));
    if (slot.fault) real6::FaultFlag = true;
    vesk::TExample& ex = *slot.example;
    const bool cls = ex.ExType;
    for (WalkObserver* o : observers) o->Passed(*this, cls, gradient);
    // The two outputs are what the rest of the commit reads; the rest of
    // the state waits for LeaveSignals.
    const int n = block.Size();
    const RealType* out = block.Al(k, time);
    net.Al[time][n - 2] = out[n - 2];
    net.Al[time][n - 1] = out[n - 1];

    // The keyboard, after every presentation: a first key lets the walk
    // finish, a second one breaks it off.
    if (keys) {
        if (!keys->KeyPressed()) {
            // A close of the machine (window closed or lost, key script at
            // its end) is a first Esc: the walk and the search run to their
            // end.
            if (!interrupt->KeyCame() && keys->TakeClose()) {
                interrupt->Close();
                for (WalkObserver* o : observers) o->KeyNoticed(*this);
            }
        } else {
            uint16_t key = 0;
            while (keys->KeyPressed()) key = keys->ReadKey();
            const bool first = !interrupt->KeyCame();
            interrupt->Key(key);
            if (!first) {
                broken_ = true;
                NumberOfHoles = slot.holes;
                CurrEx = nullptr;
                for (WalkObserver* o : observers) o->BrokenOff(*this);
                return true;
            }
            for (WalkObserver* o : observers) o->KeyNoticed(*this);
        }
    }

    const RealType x = out[n - 2], y = out[n - 1];
    vesk::TallyExample(tally, ex, x, y, HH);
    const Presentation shown{ex, x, y, HH};
    for (WalkObserver* o : observers) o->Presented(*this, shown);
    if (slot.completes) {
        ++tally.ExCount[cls];
        // The next example is taken: its error starts afresh.
        if (ex.Next) ex.Next->H = 0;
        for (WalkObserver* o : observers) o->Completed(*this, cls);
    }
    return slot.ends;
}

namespace walk {

void Prefetch(const Batch& b, int p, int time) {
    const net::block::Block& block = b.BlockOf(p);
    const int k = p % b.BlockSize();
    __builtin_prefetch(&b.At(p));
    __builtin_prefetch(block.Al(k, time) + block.Size() - 2);
}

void LeaveSignals(const Arith& a, const Batch& b, int p, net::Net6& net) {
    const net::block::Block& block = b.BlockOf(p);
    const int k = p % b.BlockSize(), n = block.Size(), time = a.time;
    for (int t = 1; t < time; ++t) std::copy(block.Al(k, t), block.Al(k, t) + n, net.Al[t]);
    // The passes computed only the outputs of al[Time].
    net::block::LastState(a.w, a.c, block, k, net.Al[time]);
    const RealType* err = block.Err(k);
    std::copy(err, err + n, net.ErrVector);
    // Back leaves its last error signal in SV, Forw the output.
    const RealType* sv = b.At(p).back && time >= 2 ? block.D(k, 2) : net.Al[time];
    std::copy(sv, sv + n, net.SV);
}

}  // namespace walk

}  // namespace probl
