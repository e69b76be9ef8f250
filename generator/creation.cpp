/*
 * Builds a new map inside the one global network state and then checks the file on disk. CreateMap
 * borrows that state, so it keeps the old one first and puts it back before it returns; the
 * fingerprint it hands out is what ReadBack later compares with the reloaded weights.
 */
#include "generator/creation.h"

#include <cstring>

#include "generator/net_additions.h"
#include "screen/tograph.h"

namespace mapsmith {

namespace {

constexpr char Quote = '"';

}  // namespace

SavedCoreState KeepCoreState() {
    SavedCoreState s;
    s.Prefix = net::state.Prefix;
    s.HeaderSize = net::state.HeaderSize;
    s.RealSize = net::state.RealSize;
    s.X = net::state.X;
    s.Count = net::state.Count;
    return s;
}

void PutBackCoreState(const SavedCoreState& S) {
    net::state.X = S.X;
    net::state.Prefix = S.Prefix;
    // The header's sizes go back with it, so that a network still loaded is
    // saved again in its own encoding.
    net::state.HeaderSize = S.HeaderSize;
    net::state.RealSize = S.RealSize;
    if (net::state.X) net::DecodeHeader();
    net::state.Count = S.Count;
}

// Takes its length from the current SynapsCount, so M must be the map that the decoded header
// describes.
uint64_t MapFingerprint(net::SynapsMap M) {
    // FNV-1a over the bytes of the weights and of Count.
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 0x100000001b3ull;
        }
    };
    mix(M, size_t(net::state.SynapsCount) * sizeof(net::RealType));
    mix(&net::state.Count, sizeof net::state.Count);
    return h;
}

bool CreateMap(const NetParams& P, const std::string& Shown, uint64_t& Written) {
    using namespace net;
    const SavedCoreState saved = KeepCoreState();
    Written = 0;
    bool written = false;
    MakeNetPrefix(P.Size, P.Time, P.Char, NewMapStep);
    DecodeHeader();
    NewMap(net::state.X);
    if (!net::state.Locked) {
        RNDM(net::state.X);
        // Scales by the width of the range, then shifts to its middle: for bounds -0.01 and 0.03,
        // by 0.04 and 0.01.
        LCM(net::state.X, 0.0f, net::state.X, float(double(P.High) - double(P.Low)), net::state.X);
        SHM(net::state.X, float((double(P.High) + double(P.Low)) / 2));
        net::state.Count = 0;  // a new map has done no operations
        written = SAVENET(net::state.fNet);
        // Reads the weights, so it must come before DisposeMap.
        Written = MapFingerprint(net::state.X);
        DisposeMap(net::state.X);
    }
    PutBackCoreState(saved);
    // Locked is not among the kept values, so it still tells here whether the new map could be
    // made.
    if (net::state.Locked) {
        tograph::ErrMess(std::string("Not enough memory to create ") + Quote + Shown + Quote + ".");
        net::state.Locked = false;
        return false;
    }
    return written;
}

bool ReadBack(const std::string& MapPath, const NetParams& P, uint64_t Written) {
    using namespace net;
    BUILDNET(MapPath);
    const State& s = net::state;
    if (s.Locked || !s.X) return false;
    // Char can be compared exactly because CharAccepted lets through only values that the header
    // holds unchanged.
    bool same = s.Size == P.Size && s.Time == P.Time && s.Characteristic == P.Char && s.Step == NewMapStep &&
                MapFingerprint(s.X) == Written;
    net::FreeNetwork();
    if (!same) tograph::ErrMess(" Incorrect map. ");
    return same;
}

}  // namespace mapsmith
