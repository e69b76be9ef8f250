/*
 * Makes a new map with random weights, writes it and proves the file by reading it back. CreateMap
 * borrows the caller's network core, puts its state back and hands out a fingerprint, which
 * ReadBack compares with that of the file. MakeMap runs the whole sequence on a net of its own,
 * after SkipStarts has moved the generator on.
 */
#include "generator/creation.h"

#include <cstdio>
#include <cstring>

#include "generator/net_additions.h"

namespace mapsmith {

namespace {

constexpr char Quote = '"';

}  // namespace

SavedCoreState KeepCoreState(const net::Net4& net) {
    SavedCoreState s;
    s.Prefix = net.Prefix;
    s.HeaderSize = net.HeaderSize;
    s.RealSize = net.RealSize;
    // Only the pointer is kept, so the weights behind it must stay allocated until the state is
    // put back.
    s.X = net.X;
    s.Count = net.Count;
    return s;
}

void PutBackCoreState(net::Net4& net, const SavedCoreState& S) {
    net.X = S.X;
    net.Prefix = S.Prefix;
    // The header's sizes go back with it, so that a network still loaded is
    // saved again in its own encoding.
    net.HeaderSize = S.HeaderSize;
    net.RealSize = S.RealSize;
    if (net.X) (void)net::DecodeHeader(net);
    net.Count = S.Count;
}

uint64_t MapFingerprint(const net::Net4& net, const float* M) {
    // FNV-1a over the bytes of the weights and of Count.
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 0x100000001b3ull;
        }
    };
    // The raw bytes are hashed, so even 0 and -0 count as different weights.
    mix(M, size_t(net.SynapsCount) * sizeof(float));
    mix(&net.Count, sizeof net.Count);
    return h;
}

bool CreateMap(net::Net4& net, const NetParams& P, const std::string& Shown, uint64_t& Written,
               std::vector<net::Error>& shown) {
    const SavedCoreState saved = KeepCoreState(net);
    Written = 0;
    bool written = false;
    net::MakeNetPrefix(net, P.Size, P.Time, P.Char, NewMapStep);
    if (net::Error e = net::DecodeHeader(net)) shown.push_back(std::move(e));
    if (net::Error e = net::NewMap(net, net.X)) shown.push_back(std::move(e));
    if (!net.Locked) {
        net::RNDM(net, net.X);
        // Scales by the width of the range, then shifts by its midpoint: Low -0.01 and High 0.03
        // give the factor 0.04 and the shift 0.01.
        net::LCM(net, net.X, 0.0f, net.X, float(double(P.High) - double(P.Low)), net.X);
        net::SHM(net, net.X, float((double(P.High) + double(P.Low)) / 2));
        net.Count = 0;  // a new map has done no operations
        net::Error e = net::SAVENET(net, net.fNet);
        // Read before e is moved from below.
        written = !e;
        if (e) shown.push_back(std::move(e));
        // Needs the weights, so it comes before DisposeMap.
        Written = MapFingerprint(net, net.X);
        net::DisposeMap(net, net.X);
    }
    // Done before the Locked test, so that success and failure both leave the caller's state
    // restored.
    PutBackCoreState(net, saved);
    if (net.Locked) {
        shown.push_back(net::Failure(std::string("Not enough memory to create ") + Quote + Shown + Quote + ".",
                                     "no memory for the map", net.fNet.Name));
        net.Locked = false;
        return false;
    }
    return written;
}

bool ReadBack(net::Net4& net, const std::string& MapPath, const NetParams& P, uint64_t Written, net::Error& err) {
    err = net::BUILDNET(net, MapPath);
    if (net.Locked || !net.X) return false;
    // Characteristic can be compared exactly because CharAccepted admits only values the header
    // holds unchanged. The comparison comes before FreeNetwork, as it reads the loaded weights.
    const bool same = net.Size == P.Size && net.Time == P.Time && net.Characteristic == P.Char &&
                      net.Step == NewMapStep && MapFingerprint(net, net.X) == Written;
    net::FreeNetwork(net);
    if (!same) err = net::Failure(" Incorrect map. ", "the map read back is not the one written", MapPath);
    return same;
}

bool SkipStarts(net::Net4& net, uint32_t k) {
    if (k == 0) return true;
    const int16_t keep = net.SynapsCount;
    // Each fill has the largest size whatever map follows, so start 3 begins after 3 * 4096 =
    // 12288 draws. The old count returns only after DisposeMap, so the scratch map is made and
    // released under the same count.
    net.SynapsCount = net::MaxSize * net::MaxSize;
    float* scratch = nullptr;
    (void)net::NewMap(net, scratch);
    if (scratch) {
        for (uint32_t i = 0; i < k; ++i) net::RNDM(net, scratch);
        net::DisposeMap(net, scratch);
    }
    net.SynapsCount = keep;
    net.Count = 0;
    return scratch != nullptr;
}

net::Error MakeMap(const NetParams& P, uint32_t k, const std::string& path) {
    net::Net4 net;
    if (!SkipStarts(net, k)) return net::Failure("   Out of memory!   ", "no memory to draw the start", path);
    net::Assign(net.fNet, path);
    uint64_t written = 0;
    std::vector<net::Error> shown;
    if (!CreateMap(net, P, path, written, shown))
        return shown.empty() ? net::Failure("the map was not made", "", path) : shown.back();
    net::Error e;
    // A map that fails the check is erased. ReadBack can return false with e empty, when no
    // network was loaded and no error given, hence the general message.
    if (!ReadBack(net, path, P, written, e)) {
        std::remove(path.c_str());
        return e ? e : net::Failure("the map was not made", "the map could not be read back", path);
    }
    return {};
}

}  // namespace mapsmith
