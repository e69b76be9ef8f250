// The walk on a chosen number of threads and as the walks choose it, over
// books of several sizes: the map and task of walk_bench (Size 64, Time 10,
// 62 entries; mkmap's map with characteristic 0.35 and weights in [-0.3,
// 0.3)) and a book of random examples in pages of 10 + 10, as
// bench/walk/teacher_rate.sh makes them. items_per_second is presentations
// per second.
//
//   BM_WalkG/EXAMPLES/THREADS   TotalGOn on THREADS threads (0: all cores)
//   BM_WalkH/EXAMPLES/THREADS   TotalHOn
//   BM_ChosenG/EXAMPLES         TotalG, the number of threads chosen by
//                               the walks (at most all cores)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "book/book.h"
#include "generator/creation.h"
#include "net/net.h"
#include "problem/ptn.h"
#include "problem/walk.h"

namespace {

namespace fs = std::filesystem;

// A net, a task and a book of `examples` examples, loaded from the files
// that teacher_rate.sh writes.
struct Task {
    explicit Task(int examples) {
        char tmpl[] = "/tmp/walk-threads-bench.XXXXXX";
        dir = mkdtemp(tmpl);
        mapsmith::NetParams p;
        p.Size = 64;
        p.Time = 10;
        p.Char = 0.35f;
        p.Low = -0.3f;
        p.High = 0.3f;
        const std::string map = (dir / "task.map").string();
        if (mapsmith::MakeMap(p, 0, map)) return;
        std::ofstream(dir / "task.ptn") << "A\nB\n\nx 62\n";
        {
            std::ofstream pbl(dir / "task.pbl");
            std::mt19937 g(5);
            std::uniform_real_distribution<double> u(-1, 1);
            for (int done = 0; done < examples;) {
                const int red = std::min(10, (examples - done + 1) / 2), blue = std::min(10, examples - done - red);
                pbl << red << ' ' << blue << '\n';
                for (int k = 0; k < red + blue; ++k) {
                    char v[16];
                    for (int i = 0; i < 62; ++i) {
                        std::snprintf(v, sizeof v, "%.6f ", u(g));
                        pbl << v;
                    }
                    pbl << '\n' << (k < red ? 'R' : 'L') << '\n';
                }
                done += red + blue;
            }
        }
        net::Error err = net::BUILDNET(n, map);
        ptn = probl::TPtn::Load((dir / "task.ptn").string(), err);
        ok = n.X && ptn && vesk::GetProblBook(book, (dir / "task.pbl").string(), ptn->EntrySize).empty();
        if (ok) net::NewMap(n, grad);
    }
    ~Task() {
        if (ptn) ptn->Done();
        fs::remove_all(dir);
    }
    fs::path dir;
    net::Net6 n;
    vesk::Book book;
    probl::TPtn* ptn = nullptr;
    net::SynapsMap grad = nullptr;
    bool ok = false;
};

int Cores() { return int(std::thread::hardware_concurrency()); }

void Walks(benchmark::State& state, bool gradient, bool chosen) {
    Task task(int(state.range(0)));
    if (!task.ok) {
        state.SkipWithError("the task does not load");
        return;
    }
    probl::Walk walk(task.n, task.book, task.ptn);
    const int threads = chosen ? Cores() : state.range(1) ? int(state.range(1)) : Cores();
    walk.threads = threads;
    long presentations = 0;
    for (auto _ : state) {
        const net::RealType s = chosen     ? walk.TotalG(task.grad)
                                : gradient ? walk.TotalGOn(task.grad, threads)
                                           : walk.TotalHOn(threads);
        benchmark::DoNotOptimize(s);
        presentations += walk.tally.ExCount[0] + walk.tally.ExCount[1];
    }
    state.SetItemsProcessed(presentations);
    if (chosen) state.counters["threads"] = walk.WalkThreads();
}

void BM_WalkG(benchmark::State& state) { Walks(state, true, false); }
void BM_WalkH(benchmark::State& state) { Walks(state, false, false); }
void BM_ChosenG(benchmark::State& state) { Walks(state, true, true); }

void Counts(benchmark::internal::Benchmark* b) {
    for (int examples : {1000, 8000, 200, 24, 4})
        for (int threads : {1, 2, 4, 8, 0}) b->Args({examples, threads});
}

BENCHMARK(BM_WalkG)->Apply(Counts)->UseRealTime();
BENCHMARK(BM_WalkH)->Apply(Counts)->UseRealTime();
BENCHMARK(BM_ChosenG)->Arg(1000)->Arg(200)->Arg(48)->Arg(24)->Arg(4)->Arg(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
