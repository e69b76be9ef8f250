// Speed of the example walk: TotalG (forward and backward passes) and TotalH
// (forward passes) over a book of 1000 examples (50 pages of 10 + 10), Size
// 64, Time 10, entry size 62, whole-book mode, with the training screen
// drawn as in training; on 1, 2, 4, 8 threads and on all cores
// (pc::Threads()); the plain walk of one presentation at a time as the
// baseline; the two walks as the training calls them, with the training log
// off and on; and the commit of one presentation to the screen on its own.
// items_per_second is presentations per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fstream>
#include <random>
#include <string>

#include "book/vesk.h"
#include "net/net.h"
#include "net/real6.h"
#include "pc/machine.h"
#include "problem/ptn.h"
#include "problem/train_log.h"
#include "problem/walk.h"
#include "problem/walk_batch.h"
#include "screen/tograph.h"

namespace {

constexpr int Size = 64, Time = 10, Entries = 62, Pages = 50, PerClass = 10;
constexpr int Examples = Pages * 2 * PerClass;

std::string Write(const std::string& dir, const std::string& name, const std::string& content) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// The screen in graphics mode (ega.fnt beside the program), a net, a task
// and a book; once.
// The directory of the bench's files.
std::string dir;

void Setup() {
    static bool done = [] {
        char tmpl[] = "/tmp/walk_bench.XXXXXX";
        dir = mkdtemp(tmpl);
        tograph::Init();
        probl::Init();
        vesk::Init();
        tograph::TSetGraphMode(tograph::GraphMode);

        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(-1, 1);
        std::string map;
        const auto put = [&map](double v) {
            uint8_t b[6];
            real6::ToBytes(real6::Real(v), b);
            map.append(reinterpret_cast<const char*>(b), 6);
        };
        for (double v : {double(Size), double(Time), 0.35, 0.5}) put(v);
        for (int k = 0; k < Size * Size; ++k) put(u(rng) * 0.3);
        map.append(4, '\0');
        net::BUILDNET(Write(dir, "bench.map", map));
        net::NewMap(net::state.G);

        probl::state.Ptn = probl::TPtn::Load(Write(dir, "bench.ptn", "A\nB\n\nx " + std::to_string(Entries) + "\n"));
        std::string book;
        for (int p = 0; p < Pages; ++p) {
            book += std::to_string(PerClass) + " " + std::to_string(PerClass) + "\n";
            for (int k = 0; k < 2 * PerClass; ++k) {
                for (int i = 0; i < Entries; ++i) book += std::to_string(u(rng)) + " ";
                book += k % 2 ? "\nL\n" : "\nR\n";
            }
        }
        if (probl::state.Ptn) vesk::GetProblBook(Write(dir, "bench.pbl", book), probl::state.Ptn->EntrySize);
        vesk::LawnDraw();
        return net::state.X && probl::state.Ptn && vesk::book.CurrPage;
    }();
    if (!done) std::abort();
}

// Argument 0: all cores (pc::Threads()); otherwise that many threads.
int ThreadsOf(const benchmark::State& state) { return state.range(0) == 0 ? pc::Threads() : int(state.range(0)); }

void BM_TotalG(benchmark::State& state) {
    Setup();
    const int threads = ThreadsOf(state);
    for (auto _ : state) benchmark::DoNotOptimize(probl::TotalGOn(net::state.G, threads));
    state.counters["threads"] = threads;
    state.SetItemsProcessed(state.iterations() * Examples);
}
BENCHMARK(BM_TotalG)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)
    ->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TotalH(benchmark::State& state) {
    Setup();
    const int threads = ThreadsOf(state);
    for (auto _ : state) benchmark::DoNotOptimize(probl::TotalHOn(threads));
    state.counters["threads"] = threads;
    state.SetItemsProcessed(state.iterations() * Examples);
}
BENCHMARK(BM_TotalH)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)
    ->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// A walk with gradient and a trial, as the training calls them (all
// cores), without the training log (0) and with it (1): its rows' cost.
void BM_TrainingWalks(benchmark::State& state) {
    Setup();
    if (state.range(0)) probl::trainlog::Start(dir + "/train.csv", "walk_bench");
    for (auto _ : state) {
        benchmark::DoNotOptimize(probl::TotalG(net::state.G));
        benchmark::DoNotOptimize(probl::TotalH());
    }
    probl::trainlog::Close();
    state.SetItemsProcessed(state.iterations() * 2 * Examples);
}
BENCHMARK(BM_TrainingWalks)->Arg(0)->Arg(1)->ArgName("log")->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain walk, one presentation at a time with the kernels of one.
void BM_TotalG_Reference(benchmark::State& state) {
    Setup();
    for (auto _ : state) benchmark::DoNotOptimize(probl::detail::PlainTotalG(net::state.G));
    state.counters["threads"] = 1;
    state.SetItemsProcessed(state.iterations() * Examples);
}
BENCHMARK(BM_TotalG_Reference)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// The commit of one presentation of a walk with gradient, as the walk does
// it on the calling thread: counters, class counter, keyboard poll, the
// mark in the plot and the step to the next presentation (a walk that ends
// starts again, so its totals are drawn once per 1000 commits). The
// presentations come from one batch, passed once.
void BM_Commit(benchmark::State& state) {
    Setup();
    namespace walk = probl::walk;
    static net::block::Weights weights;
    weights.Pack(Size, net::state.X);
    const walk::Net net{weights, net::state.Characteristic, Size, Time};
    walk::Batch batch;
    batch.Shape(Size, Time, 8);
    probl::StartExample();
    walk::Presentations next(Size, vesk::book, probl::state.Ptn, net::state.Example);
    const int count = next.Fill(batch, true);
    for (int c = 0; c * walk::Chunk < count; ++c) walk::Present(net, batch, c, walk::Chunk, true);
    net::RealType S = 0;
    int p = 0;
    for (auto _ : state) {
        if (walk::Commit(batch, p, Time, true, S)) probl::StartExample();
        p = p + 1 == count ? 0 : p + 1;
    }
    benchmark::DoNotOptimize(S);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Commit);

}  // namespace

BENCHMARK_MAIN();
