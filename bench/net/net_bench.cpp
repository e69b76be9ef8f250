// Speed of one presentation: Forw + Back for Size 64 and Time 10, on the
// global state and on private buffers.
#include <benchmark/benchmark.h>

#include <vector>

#include "net/net_private.h"
#include "net/passes.h"

namespace {

struct Network {
    Network() {
        net::Size = 64;
        net::Time = 10;
        net::SynapsCount = 64 * 64;
        net::Characteristic = 0.35;
        for (int t = 1; t <= net::Time; ++t) net::NewSV(net::Al[t]);
        for (net::SignalVector* v : {&net::SV, &net::WorkSV, &net::Example, &net::ErrVector}) net::NewSV(*v);
        net::NewMap(net::X);
        net::NewMap(net::G);
        net::RNDM(net::X);
        net::LCM(net::X, 0, net::X, 3, net::X);
        net::CLRM(net::G);
        uint32_t s = 7;
        for (int i = 0; i < 64; ++i) {
            s = s * 1103515245u + 12345u;
            net::Example[i] = double(s >> 8) / 16777216.0 * 4 - 2;
            net::ErrVector[i] = 0;
        }
        net::ErrVector[62] = 0.1;
        net::ErrVector[63] = -0.2;
    }
};

// Set up once, shared read-only by the threads of the private-buffer case.
void Setup() { static Network n; }

void BM_ForwBack(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        net::Forw(net::SV, net::Example);
        net::Back(net::SV, net::ErrVector);
        benchmark::DoNotOptimize(net::G[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForwBack);

void BM_Forw(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        net::Forw(net::SV, net::Example);
        benchmark::DoNotOptimize(net::SV[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Forw);

// Presentations on private buffers, as a walk running several at once does.
void BM_ForwBackPrivate(benchmark::State& state) {
    Setup();
    const int size = 64, time = 10;
    std::vector<std::vector<net::RealType>> al(time + 1, std::vector<net::RealType>(size));
    net::RealType* alp[net::MaxTime + 1] = {};
    for (int t = 1; t <= time; ++t) alp[t] = al[size_t(t)].data();
    std::vector<net::RealType> out(size), d(size), work(size), g(size * size);
    for (auto _ : state) {
        net::kernel::Forw(size, time, net::Characteristic, net::X, alp, out.data(), net::Example);
        net::kernel::Back(size, time, net::Characteristic, net::X, alp, d.data(), net::ErrVector, work.data(), g.data());
        benchmark::DoNotOptimize(g[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForwBackPrivate)->Threads(1)->Threads(4);

}  // namespace

BENCHMARK_MAIN();
