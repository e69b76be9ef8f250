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
    s.Prefix = net::Prefix;
    s.HeaderSize = net::HeaderSize;
    s.RealSize = net::RealSize;
    s.X = net::X;
    s.Count = net::Count;
    return s;
}

void PutBackCoreState(const SavedCoreState& S) {
    net::X = S.X;
    net::Prefix = S.Prefix;
    // The header's sizes go back with it, so that a network still loaded is
    // saved again in its own encoding.
    net::HeaderSize = S.HeaderSize;
    net::RealSize = S.RealSize;
    if (net::X) net::DecodeHeader();
    net::Count = S.Count;
}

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
    mix(M, size_t(net::SynapsCount) * sizeof(net::RealType));
    mix(&net::Count, sizeof net::Count);
    return h;
}

bool CreateMap(const NetParams& P, const std::string& Shown, uint64_t& Written) {
    using namespace net;
    const SavedCoreState saved = KeepCoreState();
    Written = 0;
    bool written = false;
    MakeNetPrefix(P.Size, P.Time, P.Char, NewMapStep);
    DecodeHeader();
    NewMap(X);
    if (!Locked) {
        RNDM(X);
        LCM(X, 0.0f, X, float(double(P.High) - double(P.Low)), X);
        SHM(X, float((double(P.High) + double(P.Low)) / 2));
        Count = 0;  // a new map has done no operations
        written = SAVENET(fNet);
        Written = MapFingerprint(X);
        DisposeMap(X);
    }
    PutBackCoreState(saved);
    if (Locked) {
        tograph::ErrMess(std::string("Not enough memory to create ") + Quote + Shown + Quote + ".");
        Locked = false;
        return false;
    }
    return written;
}

bool ReadBack(const std::string& MapPath, const NetParams& P, uint64_t Written) {
    using namespace net;
    BUILDNET(MapPath);
    if (Locked || !X) return false;
    bool same = Size == P.Size && Time == P.Time && Characteristic == P.Char && Step == NewMapStep &&
                MapFingerprint(X) == Written;
    net::FreeNetwork();
    if (!same) tograph::ErrMess(" Incorrect map. ");
    return same;
}

}  // namespace mapsmith
