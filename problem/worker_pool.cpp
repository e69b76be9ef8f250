#include "problem/worker_pool.h"

namespace probl {

WorkerPool::WorkerPool(int threads) {
    for (int t = 1; t < threads; ++t) workers_.emplace_back([this, t] { Work(t); });
}

WorkerPool::~WorkerPool() {
    Wait();
    {
        std::lock_guard g(m_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
}

void WorkerPool::RunTasks(int thread) {
    for (int k = next_.fetch_add(1); k < count_; k = next_.fetch_add(1)) (*job_)(k, thread);
}

void WorkerPool::Work(int thread) {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock l(m_);
            wake_.wait(l, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
        }
        RunTasks(thread);
        std::lock_guard g(m_);
        if (--busy_ == 0) done_.notify_all();
    }
}

void WorkerPool::Start(int count, const Job& job) {
    if (workers_.empty()) {
        for (int k = 0; k < count; ++k) job(k, 0);
        return;
    }
    {
        std::lock_guard g(m_);
        job_ = &job;
        count_ = count;
        next_.store(0);
        busy_ = int(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
}

void WorkerPool::Wait() {
    std::unique_lock l(m_);
    done_.wait(l, [&] { return busy_ == 0; });
    job_ = nullptr;
}

void WorkerPool::Finish() {
    if (job_) RunTasks(0);
    Wait();
}

void WorkerPool::ForEach(int count, const Job& job) {
    if (workers_.empty() || count <= 1) {
        for (int k = 0; k < count; ++k) job(k, 0);
        return;
    }
    Start(count, job);
    Finish();
}

}  // namespace probl
