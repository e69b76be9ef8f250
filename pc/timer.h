// The 18.2 Hz timer tick of the emulated PC, hooked like interrupt 08h: a
// program keeps the installed handler (get vector), installs its own (set
// vector) and calls the kept one from it.
#pragma once
#include <cstdint>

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

}  // namespace pc
