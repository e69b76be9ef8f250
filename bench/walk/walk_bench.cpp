// Speed of the example walk: TotalG (forward and backward passes) and TotalH
// (forward passes) over a book of 200 examples, Size 64, Time 10, whole-book
// mode, with the training screen drawn as in training; on one thread and on
// all cores (pc::Threads()); and the two as the training calls them, with
// the training log off and on.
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
#include "screen/tograph.h"

namespace {

constexpr int Size = 64, Time = 10, Entries = 62, Pages = 10, PerClass = 10;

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
    state.SetItemsProcessed(state.iterations() * Pages * 2 * PerClass);
}
BENCHMARK(BM_TotalG)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)
    ->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TotalH(benchmark::State& state) {
    Setup();
    const int threads = ThreadsOf(state);
    for (auto _ : state) benchmark::DoNotOptimize(probl::TotalHOn(threads));
    state.counters["threads"] = threads;
    state.SetItemsProcessed(state.iterations() * Pages * 2 * PerClass);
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
    state.SetItemsProcessed(state.iterations() * 2 * Pages * 2 * PerClass);
}
BENCHMARK(BM_TrainingWalks)->Arg(0)->Arg(1)->ArgName("log")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
