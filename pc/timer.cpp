#include "pc/timer.h"

namespace pc {

void Timer::Run(int n) {
    // Ticks never overlap: the tick thread and a key script's ticks take
    // turns, as interrupts of one timer would.
    for (int i = 0; i < n; ++i) {
        std::lock_guard g(turns_);
        Vector()();
    }
}

Timer& timer() {
    static Timer* t = new Timer;
    return *t;
}

TickHandler GetTickVector() { return timer().Vector(); }
void SetTickVector(TickHandler h) { timer().SetVector(h); }

void BiosTick() { timer().Count(); }
uint32_t BiosTickCount() { return timer().Ticks(); }

void RunTicks(int n) { timer().Run(n); }

}  // namespace pc
