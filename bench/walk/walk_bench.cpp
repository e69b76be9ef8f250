// Speed of the example walk: TotalG (forward and backward passes) and TotalH
// (forward passes) over a book of 1000 examples (50 pages of 10 + 10), Size
// 64, Time 10, entry size 62, whole-book mode, with Teacher's training
// screen following the walk as in training; on 1, 2, 4, 8 threads and on
// all cores (pc::Threads()); the same walks without a screen (a caller
// without one passes no observer); the tests' reference walk of one
// presentation at a time (tests/problem/reference_walk.h) as the baseline;
// the two walks as the training calls them, with the training log off and
// on; and the screen's part of the commit of one presentation on its own.
// items_per_second is presentations per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fstream>
#include <random>
#include <string>

#include "book/lawn.h"
#include "book/vesk.h"
#include "net/net.h"
#include "net/real6.h"
#include "pc/machine.h"
#include "problem/ptn.h"
#include "problem/train_log.h"
#include "problem/walk.h"
#include "problem/walk_screen.h"
#include "screen/tograph.h"
#include "tests/problem/reference_walk.h"

namespace {

constexpr int Size = 64, Time = 10, Entries = 62, Pages = 50, PerClass = 10;
constexpr int Examples = Pages * 2 * PerClass;

std::string Write(const std::string& dir, const std::string& name, const std::string& content) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// The screen in graphics mode (ega.fnt beside the program), a net with a
// gradient map, a task and a book; the walk over them with Teacher's
// training screen following it, and one without observers.
struct Bench {
    Bench();
    ~Bench() {
        if (ptn) ptn->Done();
        net::DisposeMap(net, G);
    }
    bool Ready() const { return net.X && G && ptn && book.CurrPage; }

    std::string dir;  // the bench's files
    net::Net6 net;
    net::SynapsMap G = nullptr;
    probl::TPtn* ptn = nullptr;
    vesk::Book book;
    probl::WalkScreen screen{book};
    probl::Walk walk{net, book};
    probl::Walk bare{net, book};
};

Bench::Bench() {
    char tmpl[] = "/tmp/walk_bench.XXXXXX";
    dir = mkdtemp(tmpl);
    tograph::Init();
    screen.Init();
    vesk::Init(book);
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
    net::BUILDNET(net, Write(dir, "bench.map", map));
    net::NewMap(net, G);

    net::Error err;
    ptn = probl::TPtn::Load(Write(dir, "bench.ptn", "A\nB\n\nx " + std::to_string(Entries) + "\n"), err);
    std::string text;
    for (int p = 0; p < Pages; ++p) {
        text += std::to_string(PerClass) + " " + std::to_string(PerClass) + "\n";
        for (int k = 0; k < 2 * PerClass; ++k) {
            for (int i = 0; i < Entries; ++i) text += std::to_string(u(rng)) + " ";
            text += k % 2 ? "\nL\n" : "\nR\n";
        }
    }
    if (ptn) vesk::GetProblBook(book, Write(dir, "bench.pbl", text), ptn->EntrySize);
    vesk::LawnDraw(book);
    for (probl::Walk* w : {&walk, &bare}) {
        w->ptn = ptn;
        w->threads = pc::Threads();
    }
    walk.observers = {&screen};
}

Bench& TheBench() {
    static Bench b;
    if (!b.Ready()) std::abort();
    return b;
}

// Argument 0: all cores (pc::Threads()); otherwise that many threads.
int ThreadsOf(const benchmark::State& state) { return state.range(0) == 0 ? pc::Threads() : int(state.range(0)); }

// Walks of w, with gradient or without, on the threads of the argument.
void Walks(benchmark::State& state, probl::Walk& w, bool gradient) {
    Bench& b = TheBench();
    const int threads = ThreadsOf(state);
    for (auto _ : state) benchmark::DoNotOptimize(gradient ? w.TotalGOn(b.G, threads) : w.TotalHOn(threads));
    state.counters["threads"] = threads;
    state.SetItemsProcessed(state.iterations() * Examples);
}

// The walks on 1, 2, 4, 8 threads and on all cores (0).
void OnThreads(benchmark::internal::Benchmark* b) {
    for (int threads : {1, 2, 4, 8, 0}) b->Arg(threads);
    b->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_TotalG(benchmark::State& state) { Walks(state, TheBench().walk, true); }
BENCHMARK(BM_TotalG)->Apply(OnThreads);

void BM_TotalH(benchmark::State& state) { Walks(state, TheBench().walk, false); }
BENCHMARK(BM_TotalH)->Apply(OnThreads);

// The same walks without a screen: no observer is told of the walk.
void BM_TotalG_NoScreen(benchmark::State& state) { Walks(state, TheBench().bare, true); }
BENCHMARK(BM_TotalG_NoScreen)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TotalH_NoScreen(benchmark::State& state) { Walks(state, TheBench().bare, false); }
BENCHMARK(BM_TotalH_NoScreen)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// A walk with gradient and a trial, as the training calls them (all
// cores), without the training log (0) and with it (1): its rows' cost.
void BM_TrainingWalks(benchmark::State& state) {
    Bench& b = TheBench();
    probl::trainlog::Log log(pc::RunSeconds, "walk_bench");
    if (state.range(0)) {
        log.Start(b.dir + "/train.csv");
        b.walk.observers.push_back(&log);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.walk.TotalG(b.G));
        benchmark::DoNotOptimize(b.walk.TotalH());
    }
    b.walk.observers = {&b.screen};
    state.SetItemsProcessed(state.iterations() * 2 * Examples);
}
BENCHMARK(BM_TrainingWalks)->Arg(0)->Arg(1)->ArgName("log")->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference walk, one presentation at a time with the net's own passes,
// the screen drawn.
void BM_TotalG_Reference(benchmark::State& state) {
    Bench& b = TheBench();
    refwalk::Walk ref(b.net, b.book, b.ptn);
    for (auto _ : state) benchmark::DoNotOptimize(ref.TotalG(b.G));
    state.counters["threads"] = 1;
    state.SetItemsProcessed(state.iterations() * Examples);
}
BENCHMARK(BM_TotalG_Reference)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// What the screen and the keyboard take of the commit of one presentation
// of a walk with gradient, on the calling thread: the class counter, the
// keyboard poll, the step counter and the mark in the plot, the completed
// example's counter (every presentation completes its example here), and
// its statistics; the examples of the book in turn with made-up outputs,
// the totals once per walk of 1000 commits.
void BM_ScreenCommit(benchmark::State& state) {
    Bench& b = TheBench();
    probl::ScreenKeyboard keys;
    probl::Walk& w = b.walk;
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-0.99, 0.99);
    vesk::TExample* ex = b.book.FirstPage->FirstEx;
    b.screen.Started(w);
    for (auto _ : state) {
        const bool cls = ex->ExType;
        const net::RealType x = u(rng), y = u(rng);
        const net::RealType e = (x - y) * (x - y);
        b.screen.Passed(w, cls, true);
        benchmark::DoNotOptimize(keys.KeyPressed());
        vesk::TallyExample(w.tally, *ex, x, y, e);
        b.screen.Presented(w, probl::Presentation{*ex, x, y, e});
        ++w.tally.ExCount[cls];
        b.screen.Completed(w, cls);
        ex = ex->Next;
        if (!ex) {
            b.screen.Ended(w, probl::WalkEnd{0, true, true, false});
            w.tally = vesk::Tally{};
            ex = b.book.FirstPage->FirstEx;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenCommit);

}  // namespace

BENCHMARK_MAIN();
