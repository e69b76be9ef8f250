// A fixed run of the network core on a net of reals R: load a map, fill,
// combine, (Teacher's net) present examples forward and back, one by one
// and in blocks, clip, and save. Each variant is built from the core's
// sources with different optimisation flags; every build of a variant must
// leave the same bytes.
//
//   net_same_bits_VARIANT_OPT DIR   writes DIR/net.map (the saved map) and
//                                   DIR/state.bin (the raw in-memory values
//                                   of the weights, the gradient and the
//                                   states).
#pragma once
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/blocked.h"
#include "net/net.h"
#include "net/passes.h"
#include "net/real6.h"

namespace samebits {

// The run's numbers in [-0.5, 0.5), the same in every build.
struct Numbers {
    uint32_t seed = 5;
    double Next() {
        seed = seed * 1103515245u + 12345u;
        return double(seed >> 1) / 2147483648.0 - 0.5;
    }
};

inline void Put(std::vector<uint8_t>& b, const void* p, size_t n) {
    size_t at = b.size();
    b.resize(at + n);
    std::memcpy(b.data() + at, p, n);
}

// The values as they lie in memory: the double inside a 6-byte real, a
// single as it is.
template <class R>
void PutValues(std::vector<uint8_t>& b, const R* v, int n) {
    for (int i = 0; i < n; ++i) {
        if constexpr (net::IsReal6<R>) {
            const double d = v[i].value();
            Put(b, &d, sizeof d);
        } else {
            Put(b, &v[i], sizeof v[i]);
        }
    }
}

inline bool WriteAll(const std::string& path, const std::vector<uint8_t>& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

// Teacher's part of the run: 24 presentations forward and back, then the
// blocked kernels, the step along the gradient and the clip.
inline bool Passes(net::Net6& net, net::SynapsMap r, Numbers& num, std::vector<uint8_t>& state) {
    using net::RealType;
    const int n = net.Size, time = net.Time;
    net::SynapsMap G = nullptr;
    if (net::NewMap(net, G) || !G) return false;
    net::CLRM(net, G);
    for (int ex = 0; ex < 24; ++ex) {
        for (int i = 0; i < n; ++i) net.Example[i] = num.Next() * 4;
        net::Forw(net, net.SV, net.Example);
        for (int i = 0; i < n; ++i) net.ErrVector[i] = 0;
        net.ErrVector[n - 2] = -(net.Al[time][n - 2] - 0.5) / 2;
        net.ErrVector[n - 1] = -(net.Al[time][n - 1] + 0.5) / 2;
        net::Back(net, net.SV, net.ErrVector, G);
        for (int t = 1; t <= time; ++t) PutValues(state, net.Al[t], n);
    }
    // The blocked kernels on 29 presentations (some without a backward
    // pass), once with the weights as they are (the plain form) and once
    // with every fifth weight tiny (the checked form where products flush),
    // the gradient in two row ranges.
    for (double tiny : {1.0, 1e-38}) {
        std::vector<RealType> x(net.X, net.X + n * n), g(size_t(n * n), RealType(0));
        for (size_t k = 0; k < x.size(); k += 5) x[k] = x[k] * tiny;
        auto w = std::make_unique<net::block::Weights>();
        w->Pack(n, x.data());
        net::block::Block block;
        const int count = 29;
        block.Shape(n, time, count);
        for (int b = 0; b < count; ++b) {
            for (int i = 0; i < n; ++i) block.In(b)[i] = num.Next() * 4;
            for (int i = 0; i < n; ++i) block.Err(b)[i] = i >= n - 2 ? num.Next() : 0.0;
            block.SetBack(b, b % 4 != 3);
        }
        net::block::Forw(*w, net.Characteristic, block, count);
        net::block::Back(*w, net.Characteristic, block, count);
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
    RealType g2 = net::SCPM(net, G, G);
    PutValues(state, &g2, 1);
    PutValues(state, G, n * n);
    net::LCM(net, net.X, RealType(1), net.X, RealType(0.1) / g2, G);
    net::SUBM(net, r, net.X, r);
    net::ADDM(net, net.X, net.X, r);
    net::TRNCM(net, net.X);
    net::DisposeMap(net, G);
    return true;
}

// The run on a net of reals R: a 6-byte map of Size 64 and Time 10 in
// Teacher's net, a single map in Mapsmith's.
template <class R>
int Main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    Numbers num;
    const int n = 64, time = 10;
    std::vector<uint8_t> map;
    if constexpr (net::IsReal6<R>) {
        auto six = [&](double v) {
            uint8_t r[6];
            real6::ToBytes(real6::Real(v), r);
            Put(map, r, 6);
        };
        for (double v : {double(n), double(time), 0.35, 0.01}) six(v);
        for (int k = 0; k < n * n; ++k) six(num.Next() * 1.6);
    } else {
        auto single = [&](float v) { Put(map, &v, 4); };
        for (float v : {float(n), float(time), 0.35f, 0.01f}) single(v);
        for (int k = 0; k < n * n; ++k) single(float(num.Next() * 1.6));
    }
    const int32_t count = 1000;
    Put(map, &count, 4);
    const std::string path = dir + "/net.map";
    if (!WriteAll(path, map)) return 1;

    net::Net<R> net;
    if (net::BUILDNET(net, path) || !net.X) return 1;
    R* r = nullptr;
    if (net::NewMap(net, r) || !r) return 1;
    net::RNDM(net, r);
    net::LCM(net, net.X, R(1), net.X, R(0.25f), r);

    std::vector<uint8_t> state;
    if constexpr (net::IsReal6<R>)
        if (!Passes(net, r, num, state)) return 1;
    PutValues(state, net.X, n * n);
    net::DisposeMap(net, r);
    if (net::SAVENET(net, net.fNet)) return 1;
    return WriteAll(dir + "/state.bin", state) ? 0 : 1;
}

}  // namespace samebits
