#include "pc/timer.h"

#include <atomic>
#include <mutex>

namespace pc {

namespace {
std::atomic<TickHandler> vector{&BiosTick};
std::atomic<uint32_t> ticks{0};
}  // namespace

TickHandler GetTickVector() { return vector.load(std::memory_order_acquire); }
void SetTickVector(TickHandler h) { vector.store(h ? h : &BiosTick, std::memory_order_release); }

void BiosTick() { ticks.fetch_add(1, std::memory_order_relaxed); }
uint32_t BiosTickCount() { return ticks.load(std::memory_order_relaxed); }

void RunTicks(int n) {
    // Ticks never overlap: the tick thread and a key script's ticks take
    // turns, as interrupts of one timer would.
    static std::recursive_mutex m;
    for (int i = 0; i < n; ++i) {
        std::lock_guard g(m);
        GetTickVector()();
    }
}

}  // namespace pc
