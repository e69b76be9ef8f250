// A fixed crew of threads for the walk: the caller and threads - 1 workers
// that live as long as the pool. Run hands one job to every thread at once
// and returns when every thread has done it, so each Run is one round
// between two barriers. A thread that waits (a worker for the next round,
// the caller for the others to finish) spins briefly, then sleeps.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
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

    // Spins of a waiting thread before it sleeps (a pause each, about half a
    // millisecond in all): waking a thread that sleeps costs more than the
    // time between two walks of a training often is.
    static constexpr int Spins = 20000;

private:
    void Work(int thread);
    // Waits until done() (which loads with acquire): spins, then sleeps.
    template <class Done>
    void Await(Done done);
    // Wakes the sleepers after a change of what they wait on.
    void Wake();

    const Job* job_ = nullptr;
    std::atomic<uint32_t> round_{0};    // rounds handed out
    std::atomic<uint32_t> pending_{0};  // workers still in the current round
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::condition_variable wake_;
    int sleepers_ = 0;  // under m_
    std::vector<std::thread> workers_;
};

}  // namespace probl
