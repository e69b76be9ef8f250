// The heap budget of the emulated PC. Every allocation that the programs
// guard with a free-memory check goes through it, and every free names the
// size it was allocated with. The budget is unlimited unless set.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc::heap {

// Largest free block reported while no budget is set.
constexpr size_t Unlimited = 0x7FFFFFFF;

// Sets the budget in bytes (Unlimited: no budget).
void SetBudget(size_t bytes);
size_t Budget();

// The largest block that can still be allocated.
size_t MaxAvail();

// A new block of n bytes, or nullptr when it does not fit the budget.
void* GetMem(size_t n);
// Frees a block; n must be the size it was allocated with.
void FreeMem(void* p, size_t n);

// Bytes and blocks in use, and the number of frees that named a wrong size
// or an unknown block.
size_t Used();
size_t Blocks();
size_t Mismatches();

// Writes a line to standard error for every mismatch and every live block
// (debug builds call it at exit).
void Report();

}  // namespace pc::heap
