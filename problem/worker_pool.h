// A crew of threads for the walk: the caller and threads - 1 workers that
// live as long as the pool.
//
// Run hands one job to every thread and returns when every thread has done
// it. Join opens a round to the caller and workers 1 .. most-1: the caller
// runs the job at once, and each of those workers that comes while the
// round is open takes part; the caller closes the round when its own part
// returns and waits only for those that took part. A job given to Join must
// therefore get done by whichever threads come, the caller alone included:
// a worker that lost its core does not hold up a round it has not joined.
// The same workers serve every round of the same size, and the others are
// left asleep.
//
// A thread that waits (a worker for its next round, the caller for the
// others to finish, a walk's thread for work) spins briefly, then sleeps in
// the kernel (Gate), so idle threads use no processor time.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace probl {

// Waits a little, for another thread: a pause of the core where it has one.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Nanoseconds of a steady clock.
inline int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Where threads sleep until something changes.
//
// With a word: Wait spins for a while, then sleeps until Bump changes the
// word; Bump costs a call into the kernel only when a thread sleeps.
//
// With a condition of the caller's: Sleep(ready, timeout) sleeps unless
// ready(), which it asks after it has counted itself among the sleepers,
// and Notify wakes them after a change that may make their condition hold.
// Notify costs one load while nobody sleeps; it may miss a sleeper that
// counted itself at that moment, which then wakes at its timeout.
class Gate {
public:
    uint32_t Load() const { return word_.load(std::memory_order_acquire); }
    // Changes the word (release) and wakes the sleepers, or at most `wake`
    // of them.
    void Bump(int wake = INT32_MAX);
    // Returns once the word is no longer seen (acquire), after spinning
    // for about `spin` nanoseconds at most, or (timeout > 0) once it has
    // then slept about timeout nanoseconds; gives the word.
    uint32_t Wait(uint32_t seen, int64_t spin, int64_t timeout = 0) const;

    void Notify();
    // Sleeps for at most about timeout nanoseconds (0: no limit) unless
    // ready() or Notify.
    template <class Ready>
    void Sleep(Ready&& ready, int64_t timeout) {
        const uint32_t w = word_.load(std::memory_order_acquire);
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        if (!ready()) SleepOn(w, timeout);
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
    }

private:
    void SleepOn(uint32_t seen, int64_t timeout) const;
    std::atomic<uint32_t> word_{0};
    mutable std::atomic<int> sleepers_{0};
};

class WorkerPool {
public:
    using Job = std::function<void(int thread)>;

    // A pool of `threads` threads in all (at least 1): the caller and
    // threads - 1 workers.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Threads() const { return int(workers_.size()) + 1; }
    // job(t) once on every thread t = 0 .. Threads()-1, the caller being
    // thread 0; returns when all have returned. What a thread wrote before
    // the round is seen by every thread in it, and what the round wrote is
    // seen by the caller afterwards.
    void Run(const Job& job);
    // job(0) on the caller, and job(k) on each worker k < most that comes
    // while the round is open; returns when all that came have returned,
    // with their number plus 1. The same visibility as Run.
    int Join(const Job& job, int most);

    // How long a waiting thread spins before it sleeps, in nanoseconds:
    // a few times what waking a sleeping thread costs, and about the time
    // between two walks of a training's line search.
    static constexpr int64_t Spin = 100'000;

private:
    void Work(int thread);
    // Opens a round of job for workers 1 .. most-1 and wakes them.
    void Open(const Job& job, int most);
    // Waits until `taken` workers have left the round.
    void AwaitLeft(uint32_t taken);

    // The round: its number, whether it is closed, its size and the workers
    // that have taken part, in one word, so that a worker takes part only
    // in a round it saw open.
    static constexpr uint64_t Closed = uint64_t(1) << 31;
    static constexpr int MostShift = 15;
    static constexpr uint64_t Field = (uint64_t(1) << MostShift) - 1;
    const Job* job_ = nullptr;
    std::atomic<uint64_t> entry_{Closed};
    uint32_t round_ = 0;  // the caller's count of rounds
    // Each worker's own gate, bumped when a round it is asked to opens.
    struct alignas(64) Invite {
        Gate gate;
    };
    std::vector<std::unique_ptr<Invite>> invites_;
    Gate left_;                      // bumped when a worker leaves a round
    std::atomic<uint32_t> gone_{0};  // workers that have left the current round
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
};

}  // namespace probl
