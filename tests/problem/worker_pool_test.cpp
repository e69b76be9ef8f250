// The walk's pool of threads: every round runs the job once on every thread,
// what the caller wrote before a round is seen in it and what the round
// wrote is seen after it, also when the workers had gone to sleep between
// rounds; and the pool ends while its workers sleep.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "problem/worker_pool.h"

namespace {

using probl::WorkerPool;

TEST(WorkerPool, EveryThreadOnceARoundAndTheRoundsInOrder) {
    for (int threads : {1, 2, 5}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        WorkerPool pool(threads);
        ASSERT_EQ(pool.Threads(), threads);
        // Plain data, written by the caller between rounds and by each
        // thread in its own slot during one.
        const size_t n = size_t(threads);
        std::vector<int> in(n), out(n), runs(n);
        for (int round = 0; round < 500; ++round) {
            for (int t = 0; t < threads; ++t) in[size_t(t)] = round * 10 + t;
            pool.Run([&](int t) {
                out[size_t(t)] = in[size_t(t)] + 1;
                ++runs[size_t(t)];
            });
            for (int t = 0; t < threads; ++t) ASSERT_EQ(out[size_t(t)], round * 10 + t + 1);
        }
        for (int t = 0; t < threads; ++t) EXPECT_EQ(runs[size_t(t)], 500);
    }
}

// The pool also ends while its workers sleep, at the end.
TEST(WorkerPool, WorkersWokenFromSleep) {
    WorkerPool pool(4);
    std::vector<int> seen(4, -1);
    for (int round = 0; round < 5; ++round) {
        // Far longer than the spin of a waiting thread: the workers sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pool.Run([&](int t) { seen[size_t(t)] = round; });
        for (int t = 0; t < 4; ++t) EXPECT_EQ(seen[size_t(t)], round) << t;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(WorkerPool, TheCallerWaitsForASlowWorker) {
    WorkerPool pool(3);
    int slow = 0;
    pool.Run([&](int t) {
        if (t == 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            slow = 1;
        }
    });
    EXPECT_EQ(slow, 1);
}

}  // namespace
