// A prefetch for writing. __builtin_prefetch(p, 1) asks for the line only
// to read unless the build targets the prefetchw instruction; this asks for
// it owned, so that the stores that follow need not wait for the copies in
// other cores' caches to go. x86-64 processors that lack the instruction
// run it as a no-op.
#pragma once

namespace probl::walk {

inline void PrefetchToWrite(const void* p) {
#if defined(__x86_64__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}

}  // namespace probl::walk
