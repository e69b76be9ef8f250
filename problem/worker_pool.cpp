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
    if (timeout > 0) std::this_thread::yield();
    else word.wait(seen, std::memory_order_acquire);
#endif
}

void WakeUp(std::atomic<uint32_t>& word, int n) {
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, n, nullptr, nullptr, 0);
#else
    if (n == 1) word.notify_one();
    else word.notify_all();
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
    for (int t = 1; t < threads; ++t) invites_.push_back(std::make_unique<Invite>());
    for (int t = 1; t < threads; ++t) workers_.emplace_back([this, t] { Work(t); });
}

WorkerPool::~WorkerPool() {
    stop_.store(true, std::memory_order_relaxed);
    for (auto& i : invites_) i->gate.Bump();
    for (auto& w : workers_) w.join();
}

void WorkerPool::Work(int thread) {
    Gate& invite = invites_[size_t(thread - 1)]->gate;
    uint32_t seen = 0, last = 0;  // the invitations seen, the latest round taken part in
    for (;;) {
        seen = invite.Wait(seen, Spin);
        if (stop_.load(std::memory_order_relaxed)) return;
        // Part in the open round if it is asked to and has not taken part.
        uint64_t e = entry_.load(std::memory_order_acquire);
        bool joined = false;
        while (!(e & Closed) && uint32_t(e >> 32) != last && int(e >> MostShift & Field) > thread) {
            if (entry_.compare_exchange_weak(e, e + 1, std::memory_order_acquire, std::memory_order_acquire)) {
                joined = true;
                break;
            }
        }
        if (!joined) continue;
        last = uint32_t(e >> 32);
        (*job_)(thread);
        gone_.fetch_add(1, std::memory_order_acq_rel);
        left_.Bump(1);
    }
}

void WorkerPool::Open(const Job& job, int most) {
    job_ = &job;
    gone_.store(0, std::memory_order_relaxed);
    most = std::clamp(most, 1, Threads());
    // Round 0 is never opened: a worker that has taken part in none
    // remembers it as its latest.
    if (++round_ == 0) ++round_;
    entry_.store(uint64_t(round_) << 32 | uint64_t(most) << MostShift, std::memory_order_release);
    for (int t = 1; t < most; ++t) invites_[size_t(t - 1)]->gate.Bump(1);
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
    Open(job, Threads());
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
    Open(job, most);
    job(0);
    const uint32_t taken = uint32_t(entry_.fetch_or(Closed, std::memory_order_acq_rel) & Field);
    AwaitLeft(taken);
    job_ = nullptr;
    return int(taken) + 1;
}

}  // namespace probl
