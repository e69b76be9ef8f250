#include "problem/worker_pool.h"

namespace probl {

WorkerPool::WorkerPool(int threads) {
    for (int t = 1; t < threads; ++t) workers_.emplace_back([this, t] { Work(t); });
}

WorkerPool::~WorkerPool() {
    stop_.store(true, std::memory_order_relaxed);
    round_.fetch_add(1, std::memory_order_release);
    Wake();
    for (auto& w : workers_) w.join();
}

template <class Done>
void WorkerPool::Await(Done done) {
    for (int i = 0; i < Spins; ++i) {
        if (done()) return;
        Pause();
    }
    std::unique_lock l(m_);
    ++sleepers_;
    wake_.wait(l, done);
    --sleepers_;
}

void WorkerPool::Wake() {
    // A sleeper tests its condition under the lock before it sleeps, so a
    // change made before this lock is either seen by it or followed by the
    // notification.
    std::lock_guard g(m_);
    if (sleepers_) wake_.notify_all();
}

void WorkerPool::Work(int thread) {
    uint32_t seen = 0;
    for (;;) {
        Await([&] { return round_.load(std::memory_order_acquire) != seen; });
        seen = round_.load(std::memory_order_relaxed);
        if (stop_.load(std::memory_order_relaxed)) return;
        (*job_)(thread);
        if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) Wake();
    }
}

void WorkerPool::Run(const Job& job) {
    if (workers_.empty()) {
        job(0);
        return;
    }
    job_ = &job;
    pending_.store(uint32_t(workers_.size()), std::memory_order_relaxed);
    round_.fetch_add(1, std::memory_order_release);
    Wake();
    job(0);
    Await([&] { return pending_.load(std::memory_order_acquire) == 0; });
    job_ = nullptr;
}

}  // namespace probl
