// A small pool of worker threads for the parallel walk. A job runs a
// function for every index of a range, on the workers (Start, then Wait),
// joined by the calling thread when it is free (Finish), or on all of them
// at once (ForEach). One job at a time; the threads sleep between jobs.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace probl {

class WorkerPool {
public:
    using Job = std::function<void(int index, int thread)>;

    // A pool of `threads` threads in all: the caller and threads - 1 workers.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Threads() const { return int(workers_.size()) + 1; }
    // job(k, thread) for k = 0 .. count-1, each once, on the workers
    // (thread 1 .. Threads()-1); returns at once. The job must live until Wait.
    void Start(int count, const Job& job);
    // Waits until the started job is done.
    void Wait();
    // Takes part in the started job (as thread 0) until it is done.
    void Finish();
    // The same with the caller taking part (as thread 0); returns when done.
    void ForEach(int count, const Job& job);

private:
    void Work(int thread);
    void RunTasks(int thread);

    std::mutex m_;
    std::condition_variable wake_, done_;
    const Job* job_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    uint64_t generation_ = 0;
    int busy_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace probl
