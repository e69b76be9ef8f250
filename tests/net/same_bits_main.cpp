// A fixed run of the network core: load a map, fill, combine, present
// examples forward and back (one by one and in blocks), clip, and save.
// Built from the same sources with different optimisation flags; every
// build must leave the same bytes.
//
//   net_same_bits_* DIR   writes DIR/net.map (the saved map) and DIR/state.bin
//                         (the raw in-memory values of the weights, the
//                         gradient and the states).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "net/net.h"
#include "screen/tograph.h"
#if defined(NET_REAL6)
#include <memory>

#include "net/blocked.h"
#include "net/passes.h"
#include "net/real6.h"
#endif

namespace {

uint32_t seed = 5;
double Next() {
    seed = seed * 1103515245u + 12345u;
    return double(seed >> 1) / 2147483648.0 - 0.5;
}

void Put(std::vector<uint8_t>& b, const void* p, size_t n) {
    size_t at = b.size();
    b.resize(at + n);
    std::memcpy(b.data() + at, p, n);
}

void PutValues(std::vector<uint8_t>& b, const net::RealType* v, int n) {
    for (int i = 0; i < n; ++i) {
#if defined(NET_REAL6)
        double d = v[i].value();
#else
        float d = v[i];
#endif
        Put(b, &d, sizeof d);
    }
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    tograph::Init();

    // A 6-byte map of Size 64 and Time 10 (Teacher) or a single map (Mapsmith).
    const int n = 64, time = 10;
    std::vector<uint8_t> map;
#if defined(NET_REAL6)
    auto six = [&](double v) {
        uint8_t r[6];
        real6::ToBytes(real6::Real(v), r);
        Put(map, r, 6);
    };
    for (double v : {double(n), double(time), 0.35, 0.01}) six(v);
    for (int k = 0; k < n * n; ++k) six(Next() * 1.6);
#else
    auto single = [&](float v) { Put(map, &v, 4); };
    for (float v : {float(n), float(time), 0.35f, 0.01f}) single(v);
    for (int k = 0; k < n * n; ++k) single(float(Next() * 1.6));
#endif
    const int32_t count = 1000;
    Put(map, &count, 4);
    const std::string path = dir + "/net.map";
    if (!WriteAll(path, map)) return 1;

    net::BUILDNET(path);
    if (!net::state.X) return 1;
    net::SynapsMap r = nullptr;
    net::NewMap(r);
    if (!r) return 1;
    net::RNDM(r);
    net::LCM(net::state.X, 1, net::state.X, 0.25f, r);

    std::vector<uint8_t> state;
#if defined(NET_REAL6)
    net::NewMap(net::state.G);
    if (!net::state.G) return 1;
    net::CLRM(net::state.G);
    for (int ex = 0; ex < 24; ++ex) {
        for (int i = 0; i < n; ++i) net::state.Example[i] = Next() * 4;
        net::Forw(net::state.SV, net::state.Example);
        for (int i = 0; i < n; ++i) net::state.ErrVector[i] = 0;
        net::state.ErrVector[n - 2] = -(net::state.Al[time][n - 2] - 0.5) / 2;
        net::state.ErrVector[n - 1] = -(net::state.Al[time][n - 1] + 0.5) / 2;
        net::Back(net::state.SV, net::state.ErrVector);
        for (int t = 1; t <= time; ++t) PutValues(state, net::state.Al[t], n);
    }
    // The blocked kernels on 29 presentations (some without a backward
    // pass), once with the weights as they are (the plain form) and once
    // with every fifth weight tiny (the checked form where products flush),
    // the gradient in two row ranges.
    for (double tiny : {1.0, 1e-38}) {
        std::vector<net::RealType> x(net::state.X, net::state.X + n * n), g(size_t(n * n), net::RealType(0));
        for (size_t k = 0; k < x.size(); k += 5) x[k] = x[k] * tiny;
        auto w = std::make_unique<net::block::Weights>();
        w->Pack(n, x.data());
        net::block::Block block;
        const int count = 29;
        block.Shape(n, time, count);
        for (int b = 0; b < count; ++b) {
            for (int i = 0; i < n; ++i) block.In(b)[i] = Next() * 4;
            for (int i = 0; i < n; ++i) block.Err(b)[i] = i >= n - 2 ? Next() : 0.0;
            block.SetBack(b, b % 4 != 3);
        }
        net::block::Forw(*w, net::state.Characteristic, block, count);
        net::block::Back(*w, net::state.Characteristic, block, count);
        std::vector<uint8_t> faults(count, 0);
        net::block::AccumG(block, count, net::block::Part{0, 23}, g.data(), faults.data());
        net::block::AccumG(block, count, net::block::Part{23, n}, g.data(), faults.data());
        for (int b = 0; b < count; ++b) {
            for (int t = 1; t <= time; ++t) PutValues(state, block.Al(b, t), n);
            for (int t = 2; t <= time && block.HasBack(b); ++t) PutValues(state, block.D(b, t), n);
            const uint8_t fault = uint8_t(block.Fault(b) | faults[size_t(b)] << 1);
            Put(state, &fault, 1);
        }
        PutValues(state, g.data(), n * n);
    }
    net::RealType g2 = net::SCPM(net::state.G, net::state.G);
    PutValues(state, &g2, 1);
    PutValues(state, net::state.G, n * n);
    net::LCM(net::state.X, 1, net::state.X, net::RealType(0.1) / g2, net::state.G);
    net::SUBM(r, net::state.X, r);
    net::ADDM(net::state.X, net::state.X, r);
    net::TRNCM(net::state.X);
    net::DisposeMap(net::state.G);
    net::state.G = nullptr;
#endif
    PutValues(state, net::state.X, n * n);
    net::DisposeMap(r);
    net::SAVENET(net::state.fNet);
    return WriteAll(dir + "/state.bin", state) ? 0 : 1;
}
