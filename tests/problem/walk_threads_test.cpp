// The walk's crew and its choice of threads: a round opened to some of the
// pool's threads (Join) gets done by whichever of them come, the caller
// alone included, each in its own place, and waits only for those that came;
// a sleeping thread wakes when told; the number of threads follows the
// measured cost of the walks and the blocks they have.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "problem/walk_threads.h"
#include "problem/worker_pool.h"

namespace {

using probl::Gate;
using probl::WorkerPool;
using probl::walk::ThreadChoice;

// A job that any threads share: items taken one by one until none is left;
// each thread notes its place.
struct Shared {
    explicit Shared(int items) : done(size_t(items)) {}
    std::atomic<int> next{0};
    std::vector<std::atomic<int>> done;
    std::vector<int> places[64];
    void Run(int place) {
        places[place].push_back(place);
        for (int k; (k = next.fetch_add(1)) < int(done.size());) done[size_t(k)].fetch_add(1);
    }
};

TEST(WorkerPoolJoin, WhoeverComesDoesTheJobEachInAPlaceOfItsOwn) {
    WorkerPool pool(6);
    for (int most : {1, 2, 4, 6, 9}) {
        for (int round = 0; round < 200; ++round) {
            Shared s(500);
            const int took = pool.Join([&](int place) { s.Run(place); }, most);
            ASSERT_GE(took, 1);
            ASSERT_LE(took, std::min(most, 6));
            for (const auto& d : s.done) ASSERT_EQ(d.load(), 1);
            // The caller's place 0 and those of took - 1 workers below most,
            // each once.
            int places = 0;
            for (int p = 0; p < 64; ++p) {
                ASSERT_LE(s.places[p].size(), 1u) << "place " << p;
                if (p >= most) {
                    ASSERT_TRUE(s.places[p].empty()) << "place " << p;
                }
                places += int(s.places[p].size());
            }
            ASSERT_EQ(s.places[0].size(), 1u);
            ASSERT_EQ(places, took);
        }
    }
}

TEST(WorkerPoolJoin, TheCallerAloneFinishesWhileTheWorkersSleep) {
    WorkerPool pool(4);
    // Far longer than a waiting thread spins: the workers sleep. A job that
    // the caller ends at once does not wait for them to wake.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int round = 0; round < 50; ++round) {
        Shared s(3);
        const int took = pool.Join([&](int place) { s.Run(place); }, 4);
        for (const auto& d : s.done) ASSERT_EQ(d.load(), 1);
        ASSERT_GE(took, 1);
    }
    // Run still takes every thread once, after Joins.
    std::vector<int> runs(4);
    pool.Run([&](int t) { ++runs[size_t(t)]; });
    for (int r : runs) EXPECT_EQ(r, 1);
}

TEST(Gate, ASleeperWakesWhenToldAndAtItsTimeout) {
    Gate gate;
    std::atomic<bool> ready{false};
    std::atomic<bool> woke{false};
    // Told long after it fell asleep, it wakes at once, long before its
    // timeout.
    std::thread sleeper([&] {
        while (!ready.load()) gate.Sleep([&] { return ready.load(); }, 5'000'000'000);
        woke = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke.load());
    const auto told = std::chrono::steady_clock::now();
    ready = true;
    gate.Notify();
    sleeper.join();
    EXPECT_TRUE(woke.load());
    EXPECT_LT(std::chrono::steady_clock::now() - told, std::chrono::seconds(2));
    // With a timeout and nobody to tell it, it comes back by itself.
    const auto t0 = std::chrono::steady_clock::now();
    gate.Sleep([] { return false; }, 2'000'000);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    // A word's waiter wakes when the word changes.
    const uint32_t seen = gate.Load();
    std::thread waiter([&] { gate.Wait(seen, 1000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    gate.Bump();
    waiter.join();
    EXPECT_NE(gate.Load(), seen);
}

// Walks whose cost per unit of work on t threads is cost(t): the counts
// the choice gives over many walks.
// The walks have 1000 presentations of `work` units, and take
// cost(t) * scale nanoseconds on t threads.
template <class Cost>
std::vector<int> Choices(ThreadChoice& c, int most, int blocks, Cost cost, int walks, double work = 1e9,
                         double scale = 1e6) {
    std::vector<int> out;
    for (int w = 0; w < walks; ++w) {
        const int t = c.Choose(most, blocks, 1000, work, true);
        out.push_back(t);
        c.Measured(t, 1000, int64_t(scale * cost(t)));
    }
    return out;
}

int Most(const std::vector<int>& v, int from) {
    std::vector<int> count(65);
    for (size_t i = size_t(from); i < v.size(); ++i) ++count[size_t(v[i])];
    int best = 0;
    for (int t = 1; t <= 64; ++t)
        if (count[size_t(t)] > count[size_t(best)]) best = t;
    return best;
}

TEST(ThreadChoice, FollowsTheMeasuredCostAndTheBlocks) {
    {
        // More threads are cheaper: the walks end up on all of them.
        ThreadChoice c;
        const auto v = Choices(
            c, 15, 80, [](int t) { return 100.0 / t + 1; }, 300);
        EXPECT_EQ(Most(v, 100), 15);
        EXPECT_EQ(c.Best(15, 80, 1000, 1e9), 15);
    }
    {
        // A busy machine: every extra thread makes the walk dearer.
        ThreadChoice c;
        const auto v = Choices(
            c, 15, 80, [](int t) { return 10.0 * t; }, 300);
        EXPECT_EQ(Most(v, 100), 1);
        // Tries of other counts grow rare: at most a few in the last 200.
        int others = 0;
        for (size_t i = 100; i < v.size(); ++i) others += v[i] != 1;
        EXPECT_LE(others, 6);
    }
    {
        // The cheapest in the middle.
        ThreadChoice c;
        const auto v = Choices(
            c, 15, 80, [](int t) { return t == 4 ? 1.0 : 3.0; }, 300);
        EXPECT_EQ(Most(v, 100), 4);
    }
    {
        // Few blocks: no more threads than two blocks each.
        ThreadChoice c;
        const auto v = Choices(
            c, 15, 5, [](int t) { return 1.0 / t; }, 100);
        for (int t : v) EXPECT_LE(t, 2);
        ThreadChoice d;
        for (int t : Choices(
                 d, 15, 3, [](int t) { return 1.0 / t; }, 20))
            EXPECT_EQ(t, 1);
    }
    {
        // Small walks (some microseconds): the threads could not save what
        // handing over costs, so no walk tries them.
        ThreadChoice c;
        for (int t : Choices(
                 c, 15, 80, [](int t) { return t == 1 ? 1.0 : 0.9; }, 300, 1e5, 1e3))
            EXPECT_EQ(t, 1);
        // Once a walk on several threads has cost that much more, small
        // walks keep off them although larger ones would gain.
        ThreadChoice d;
        const auto v = Choices(
            d, 2, 80, [](int t) { return t == 1 ? 100.0 : 250.0; }, 300, 1e9, 1e3);
        EXPECT_EQ(Most(v, 50), 1);
    }
    {
        // The machine gets busy, then free again: the walks follow.
        ThreadChoice c;
        Choices(
            c, 8, 80, [](int t) { return 8.0 / t; }, 100);
        EXPECT_EQ(c.Best(8, 80, 1000, 1e9), 8);
        const auto busy = Choices(
            c, 8, 80, [](int t) { return double(t); }, 300);
        EXPECT_EQ(Most(busy, 150), 1);
        const auto free = Choices(
            c, 8, 80, [](int t) { return 8.0 / t; }, 1500);
        EXPECT_EQ(Most(free, 1000), 8);
    }
}

}  // namespace
