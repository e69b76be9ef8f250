/*
 * Hands out malloc blocks against a byte budget and records the size of each live one, so that a
 * free can be checked against its allocation. GetMem adds a block to the table and to the running
 * total, and FreeMem looks it up and takes it out again. The functions share one state and hold
 * its mutex while they work on it.
 */
#include "pc/heap.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace pc::heap {

namespace {
struct State {
    std::mutex m;
    size_t budget = Unlimited;
    size_t used = 0;
    size_t mismatches = 0;
    std::unordered_map<void*, size_t> live;
};
State& state() {
    static State* s = new State;  // lives until the process ends
    return *s;
}
}  // namespace

void SetBudget(size_t bytes) {
    std::lock_guard g(state().m);
    state().budget = bytes;
}

size_t Budget() {
    std::lock_guard g(state().m);
    return state().budget;
}

size_t MaxAvail() {
    State& s = state();
    std::lock_guard g(s.m);
    // Lowering the budget below what is in use is allowed, and then 0 is returned instead of a
    // wrapped difference. With a budget of 1000, 300 used gives 700 and 1200 used gives 0.
    if (s.budget >= Unlimited) return Unlimited;
    return s.used >= s.budget ? 0 : s.budget - s.used;
}

void* GetMem(size_t n) {
    State& s = state();
    std::lock_guard g(s.m);
    if (s.budget < Unlimited && (s.used > s.budget || n > s.budget - s.used)) return nullptr;
    // A request for 0 bytes still gets a block of its own, counted as 0 bytes.
    void* p = std::malloc(n ? n : 1);
    if (!p) return nullptr;
    s.used += n;
    s.live.emplace(p, n);
    return p;
}

void FreeMem(void* p, size_t n) {
    if (!p) return;
    State& s = state();
    std::lock_guard g(s.m);
    auto it = s.live.find(p);
    // An unknown pointer never reaches free.
    if (it == s.live.end()) {
        ++s.mismatches;
        std::fprintf(stderr, "heap: free of an unknown block (%zu bytes)\n", n);
        return;
    }
    if (it->second != n) {
        ++s.mismatches;
        std::fprintf(stderr, "heap: block of %zu bytes freed as %zu bytes\n", it->second, n);
    }
    // The recorded size is subtracted, not n, so the total stays right after a wrong size.
    s.used -= it->second;
    s.live.erase(it);
    std::free(p);
}

size_t Used() {
    std::lock_guard g(state().m);
    return state().used;
}

size_t Blocks() {
    std::lock_guard g(state().m);
    return state().live.size();
}

size_t Mismatches() {
    std::lock_guard g(state().m);
    return state().mismatches;
}

void Report() {
    State& s = state();
    std::lock_guard g(s.m);
    if (s.mismatches) std::fprintf(stderr, "heap: %zu mismatched frees\n", s.mismatches);
    if (!s.live.empty())
        std::fprintf(stderr, "heap: %zu blocks (%zu bytes) still allocated at exit\n", s.live.size(), s.used);
}

}  // namespace pc::heap
