#include "problem/worker_pool.h"

#include <algorithm>
#include <climits>
#include <ctime>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace probl {

namespace {

// Sleeps while *word is seen; wakes at most n sleepers of word. A wake-up
// may come without a change: the callers look again.
// timeout > 0: for at most about that many nanoseconds.
void FutexWait(const std::atomic<uint32_t>& word, uint32_t seen, int64_t timeout) {
#if defined(__linux__)
    timespec t{time_t(timeout / 1'000'000'000), long(timeout % 1'000'000'000)};
    syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, timeout > 0 ? &t : nullptr,
            nullptr, 0);
#else
    if (timeout > 0)
        std::this_thread::yield();
    else
        word.wait(seen, std::memory_order_acquire);
#endif
}

void WakeUp(std::atomic<uint32_t>& word, int n) {
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, n, nullptr, nullptr, 0);
#else
    if (n == 1)
        word.notify_one();
    else
        word.notify_all();
#endif
}

}  // namespace

void Gate::Bump(int wake) {
    // Sequentially consistent with the sleepers' count: either a sleeper
    // sees the new word before it sleeps, or this sees the sleeper.
    word_.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst)) WakeUp(word_, wake);
}

void Gate::Notify() {
    // No fence between the caller's change and this load: a sleeper that
    // counted itself just then and missed the change sleeps until its
    // timeout (the walk's threads always give one), and the common case,
    // nobody asleep, costs one load.
    if (sleepers_.load(std::memory_order_relaxed)) Bump();
}

void Gate::SleepOn(uint32_t seen, int64_t timeout) const { FutexWait(word_, seen, timeout); }

uint32_t Gate::Wait(uint32_t seen, int64_t spin, int64_t timeout) const {
    // The clock is read once every few pauses.
    constexpr int Pauses = 16;
    for (const int64_t end = Now() + spin;;) {
        for (int i = 0; i < Pauses; ++i) {
            const uint32_t w = word_.load(std::memory_order_acquire);
            if (w != seen) return w;
            Pause();
        }
        if (Now() >= end) break;
    }
    for (;;) {
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        uint32_t w = word_.load(std::memory_order_seq_cst);
        if (w == seen) {
            FutexWait(word_, seen, timeout);
            w = word_.load(std::memory_order_acquire);
        }
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
        if (w != seen || timeout > 0) return w;
    }
}

WorkerPool::WorkerPool(int threads) {
    for (int t = 1; t < threads; ++t) workers_.emplace_back([this, t] { Work(t); });
}

WorkerPool::~WorkerPool() {
    stop_.store(true, std::memory_order_relaxed);
    round_.Bump();
    for (auto& w : workers_) w.join();
}

void WorkerPool::Work(int thread) {
    uint32_t seen = 0;
    for (;;) {
        seen = round_.Wait(seen, Spin);
        if (stop_.load(std::memory_order_relaxed)) return;
        // A place in the open round, if it is the one seen (or a later one)
        // and has room.
        uint64_t e = entry_.load(std::memory_order_acquire);
        int place = 0;
        while (!(e & Closed) && uint32_t(e >> 32) - seen < (uint32_t(1) << 31)) {
            const uint64_t taken = e & Field, most = e >> MostShift & Field;
            if (taken + 1 >= most) break;
            if (entry_.compare_exchange_weak(e, e + 1, std::memory_order_acquire, std::memory_order_acquire)) {
                place = e & Every ? thread : int(taken) + 1;
                break;
            }
        }
        if (!place) continue;
        // This round is done for this worker: it waits for a later one.
        seen = uint32_t(e >> 32);
        (*job_)(place);
        gone_.fetch_add(1, std::memory_order_acq_rel);
        left_.Bump(1);
    }
}

uint32_t WorkerPool::Open(const Job& job, int most, bool every) {
    job_ = &job;
    gone_.store(0, std::memory_order_relaxed);
    const uint32_t round = round_.Load() + 1;
    most = std::clamp(most, 1, Threads());
    entry_.store(uint64_t(round) << 32 | (every ? Every : 0) | uint64_t(most) << MostShift,
                 std::memory_order_release);
    round_.Bump(most - 1);
    return round;
}

void WorkerPool::AwaitLeft(uint32_t taken) {
    for (;;) {
        const uint32_t s = left_.Load();
        if (gone_.load(std::memory_order_acquire) >= taken) return;
        left_.Wait(s, Spin);
    }
}

void WorkerPool::Run(const Job& job) {
    if (workers_.empty()) {
        job(0);
        return;
    }
    Open(job, Threads(), true);
    job(0);
    AwaitLeft(uint32_t(workers_.size()));
    entry_.fetch_or(Closed, std::memory_order_relaxed);
    job_ = nullptr;
}

int WorkerPool::Join(const Job& job, int most) {
    if (workers_.empty() || most <= 1) {
        job(0);
        return 1;
    }
    Open(job, most, false);
    job(0);
    const uint32_t taken = uint32_t(entry_.fetch_or(Closed, std::memory_order_acq_rel) & Field);
    AwaitLeft(taken);
    job_ = nullptr;
    return int(taken) + 1;
}

}  // namespace probl
