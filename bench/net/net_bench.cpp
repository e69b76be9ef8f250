// Speed of one presentation for Size 64 and Time 10: Forw + Back on a
// net and on private buffers, and the blocked kernels on a batch
// of presentations. items_per_second is presentations per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "net/blocked.h"
#include "net/blocked_elements.h"
#include "net/blocked_tile.h"
#include "net/checked.h"
#include "net/net.h"
#include "net/passes.h"

namespace {

// Teacher's net of Size 64 and Time 10 with its vectors, and a gradient map.
struct Network {
    Network() {
        net.Size = 64;
        net.Time = 10;
        net.SynapsCount = 64 * 64;
        net.Characteristic = 0.35;
        for (int t = 1; t <= net.Time; ++t) (void)net::NewSV(net, net.Al[t]);
        for (net::SignalVector* v : {&net.SV, &net.WorkSV, &net.Example, &net.ErrVector}) (void)net::NewSV(net, *v);
        (void)net::NewMap(net, net.X);
        (void)net::NewMap(net, G);
        net::RNDM(net, net.X);
        net::LCM(net, net.X, net::RealType(0), net.X, net::RealType(3), net.X);
        net::CLRM(net, G);
        uint32_t s = 7;
        for (int i = 0; i < 64; ++i) {
            s = s * 1103515245u + 12345u;
            net.Example[i] = double(s >> 8) / 16777216.0 * 4 - 2;
            net.ErrVector[i] = 0;
        }
        net.ErrVector[62] = 0.1;
        net.ErrVector[63] = -0.2;
    }
    ~Network() { net::DisposeMap(net, G); }

    net::Net6 net;
    net::SynapsMap G = nullptr;
};

// Set up once, shared read-only by the threads of the private-buffer case.
Network& Shared() {
    static Network n;
    return n;
}

void BM_ForwBack(benchmark::State& state) {
    Network& shared = Shared();
    net::Net6& net = shared.net;
    for (auto _ : state) {
        net::Forw(net, net.SV, net.Example);
        net::Back(net, net.SV, net.ErrVector, shared.G);
        benchmark::DoNotOptimize(shared.G[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForwBack);

void BM_Forw(benchmark::State& state) {
    net::Net6& net = Shared().net;
    for (auto _ : state) {
        net::Forw(net, net.SV, net.Example);
        benchmark::DoNotOptimize(net.SV[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Forw);

// Presentations on private buffers, as a walk running several at once does.
void BM_ForwBackPrivate(benchmark::State& state) {
    net::Net6& net = Shared().net;
    const int size = 64, time = 10;
    std::vector<std::vector<net::RealType>> al(time + 1, std::vector<net::RealType>(size));
    net::RealType* alp[net::MaxTime + 1] = {};
    for (int t = 1; t <= time; ++t) alp[t] = al[size_t(t)].data();
    std::vector<net::RealType> out(size), d(size), work(size), g(size * size);
    for (auto _ : state) {
        net::kernel::Forw(size, time, net.Characteristic, net.X, alp, out.data(), net.Example);
        net::kernel::Back(size, time, net.Characteristic, net.X, alp, d.data(), net.ErrVector, work.data(), g.data());
        benchmark::DoNotOptimize(g[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForwBackPrivate)->Threads(1)->Threads(4);

// A batch of range(0) presentations of the network above, laid out and
// run forward once, every one with a backward pass and an output error.
struct Batch {
    explicit Batch(int count) : count(count) {
        g.assign(size_t(net.Size * net.Size), net::RealType(0));
        faults.assign(size_t(count), 0);
        w->Pack(net.Size, net.X);
        block.Shape(net.Size, net.Time, count);
        uint32_t s = 11;
        for (int b = 0; b < count; ++b) {
            for (int i = 0; i < net.Size; ++i) {
                s = s * 1103515245u + 12345u;
                block.In(b)[i] = double(s >> 8) / 16777216.0 * 4 - 2;
                block.Err(b)[i] = i >= net.Size - 2 ? 0.1 * (i - net.Size + 1.5) : 0.0;
            }
            block.SetBack(b, true);
        }
        net::block::Forw(*w, net.Characteristic, block, count, &tally);
        net::block::Back(*w, net.Characteristic, block, count, &tally);
    }
    // Every product and pair of the batch ran plain (the figures are those
    // of the plain kernels).
    bool Plain() const { return tally.checkedSteps == 0 && tally.checkedPairs == 0; }

    const net::Net6& net = Shared().net;
    int count;
    std::unique_ptr<net::block::Weights> w = std::make_unique<net::block::Weights>();
    net::block::Block block;
    std::vector<net::RealType> g;
    std::vector<uint8_t> faults;
    net::block::Tally tally;
};

void Finish(benchmark::State& state, const Batch& b) {
    state.SetItemsProcessed(state.iterations() * b.count);
    if (!b.Plain()) state.SkipWithError("the batch did not run plain");
}

void BM_BlockForw(benchmark::State& state) {
    Batch b(int(state.range(0)));
    for (auto _ : state) {
        net::block::Forw(*b.w, b.net.Characteristic, b.block, b.count, &b.tally);
        benchmark::DoNotOptimize(b.block.Al(0, b.net.Time)[0]);
    }
    Finish(state, b);
}
BENCHMARK(BM_BlockForw)->Arg(6)->Arg(16)->Arg(64);

void BM_BlockBack(benchmark::State& state) {
    Batch b(int(state.range(0)));
    for (auto _ : state) {
        net::block::Back(*b.w, b.net.Characteristic, b.block, b.count, &b.tally);
        benchmark::DoNotOptimize(b.block.D(0, 2)[0]);
    }
    Finish(state, b);
}
BENCHMARK(BM_BlockBack)->Arg(6)->Arg(16)->Arg(64);

void BM_BlockAccumG(benchmark::State& state) {
    Batch b(int(state.range(0)));
    for (auto _ : state) {
        net::block::AccumG(b.block, b.count, net::block::Part{0, b.net.Size}, b.g.data(), b.faults.data(), &b.tally);
        benchmark::DoNotOptimize(b.g[0]);
    }
    Finish(state, b);
}
BENCHMARK(BM_BlockAccumG)->Arg(6)->Arg(16)->Arg(32)->Arg(64);

// Forward, backward and gradient: what a walk with gradient does for each
// presentation.
void BM_BlockForwBackG(benchmark::State& state) {
    Batch b(int(state.range(0)));
    for (auto _ : state) {
        net::block::Forw(*b.w, b.net.Characteristic, b.block, b.count, &b.tally);
        net::block::Back(*b.w, b.net.Characteristic, b.block, b.count, &b.tally);
        net::block::AccumG(b.block, b.count, net::block::Part{0, b.net.Size}, b.g.data(), b.faults.data(), &b.tally);
        benchmark::DoNotOptimize(b.g[0]);
    }
    Finish(state, b);
}
BENCHMARK(BM_BlockForwBackG)->Arg(6)->Arg(16)->Arg(32)->Arg(64)->Arg(256);

// The limit of the kernels: the 106496 multiply-adds of one presentation
// (Size 64, Time 10: 9 forward steps, 8 backward steps, 9 gradient terms)
// as the same register-blocked tiles on plain data, without range proofs,
// squash or slope: 26 products of a 64 x 64 matrix with the vectors of a
// batch of 60 presentations.
NET_LOOP void PlainTiles(int n, int count, double* const* in, double* const* out, const double* q) {
    namespace tile = net::block::tile;
    for (int step = 0; step < 26; ++step)
        for (int b = 0; b < count; b += tile::Rows)
            tile::Panel(tile::VectorsTimesPanels{in + b, out + b, q, n, 0}, tile::Rows, n, n);
}

void BM_PlainTiles(benchmark::State& state) {
    const int n = 64, count = 60;
    std::vector<double> data(size_t(2 * count * n), 0.01), x(size_t(n * n)), q(size_t(n * n));
    for (size_t k = 0; k < x.size(); ++k) x[k] = 0.02 + 0.001 * double(k % 7);
    net::block::tile::Panels(n, x.data(), q.data());
    std::vector<double*> in(count), out(count);
    for (int b = 0; b < count; ++b) {
        in[size_t(b)] = data.data() + 2 * b * n;
        out[size_t(b)] = in[size_t(b)] + n;
    }
    for (auto _ : state) {
        PlainTiles(n, count, in.data(), out.data(), q.data());
        benchmark::DoNotOptimize(data[size_t(n)]);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlainTiles);

// The squash and slope steps of one vector of Size 64, as the passes run
// them once per presentation and time step.
void BM_Elements(benchmark::State& state) {
    const int n = 64;
    std::vector<double> in(n), e(n), out(n);
    for (int i = 0; i < n; ++i) {
        in[size_t(i)] = 0.9 * std::sin(i + 1.0);
        e[size_t(i)] = 0.01 * std::cos(i + 1.0);
    }
    uint64_t bad = 0;
    const bool slope = state.range(0) != 0;
    for (auto _ : state) {
        const net::block::Range r = slope ? net::block::Slope(n, 0.35, out.data(), e.data(), in.data(), bad)
                                          : net::block::Squash(n, 0.35, out.data(), in.data(), bad);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(out[0]);
    }
    if (bad) state.SkipWithError("the steps left the range");
}
BENCHMARK(BM_Elements)->Arg(0)->Arg(1)->ArgName("slope");

}  // namespace

BENCHMARK_MAIN();
