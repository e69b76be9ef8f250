#include "pc/timer.h"

#include <atomic>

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
    for (int i = 0; i < n; ++i) GetTickVector()();
}

}  // namespace pc
