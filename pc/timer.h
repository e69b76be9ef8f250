// The 18.2 Hz timer tick of the emulated PC, hooked like interrupt 08h: a
// program keeps the installed handler (get vector), installs its own (set
// vector) and calls the kept one from it.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

namespace pc {

using TickHandler = void (*)();

TickHandler GetTickVector();
void SetTickVector(TickHandler h);

// The handler that is installed when the machine starts: it counts ticks.
void BiosTick();
uint32_t BiosTickCount();

// Runs n ticks now, on the calling thread (headless: virtual time), one
// after the other with any tick running on another thread.
void RunTicks(int n);

// The machine's timer, which the functions above serve: its vector, the
// count of the BIOS handler, and the turns that keep ticks from
// overlapping. Set by the program's thread, run by the window's tick
// thread or the key script's ticks; it lives until the process ends.
class Timer {
public:
    TickHandler Vector() const { return vector_.load(std::memory_order_acquire); }
    // nullptr puts the BIOS handler back.
    void SetVector(TickHandler h) { vector_.store(h ? h : &BiosTick, std::memory_order_release); }
    void Count() { ticks_.fetch_add(1, std::memory_order_relaxed); }
    uint32_t Ticks() const { return ticks_.load(std::memory_order_relaxed); }
    void Run(int n);

private:
    std::atomic<TickHandler> vector_{&BiosTick};
    std::atomic<uint32_t> ticks_{0};
    std::recursive_mutex turns_;
};
Timer& timer();

}  // namespace pc
