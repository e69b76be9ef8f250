// BUILDNET: the map file read, recognised, checked and built into the
// global state.
#include <cstring>
#include <vector>

#include "net/net_private.h"
#include "net/real6.h"
#include "pc/dos.h"
#include "screen/tograph.h"

namespace net {

void FreeNetwork() {
    for (int t = 1; t <= Time; ++t) {
        DisposeSV(Al[t]);
        Al[t] = nullptr;
    }
    for (SignalVector* v : {&ErrVector, &Example, &SV, &WorkSV}) {
        DisposeSV(*v);
        *v = nullptr;
    }
    DisposeMap(X);
    X = nullptr;
}

namespace {

void AllocateNetwork() {
    for (int t = 1; t <= Time; ++t) NewSV(Al[t]);
    NewSV(ErrVector);
    if (ErrVector)
        for (int i = 0; i < Size; ++i) ErrVector[i] = RealType(0);
    NewSV(Example);
    if (Example)
        for (int i = 0; i < Size; ++i) Example[i] = RealType(0);
    NewSV(SV);
    NewSV(WorkSV);
    NewMap(X);
}

// One stored weight as the in-memory value.
RealType StoredValue(const uint8_t* p) {
    if (RealSize == 6) {
#if defined(NET_REAL6)
        return real6::FromBytes(p);
#else
        return float(real6::FromBytes(p).value());
#endif
    }
#if defined(NET_REAL6)
    uint8_t r[6];
    real6::SingleToReal(p, r);
    return real6::FromBytes(r);
#else
    float f;
    std::memcpy(&f, p, 4);
    return f;
#endif
}

// Stage 1: the encoding and the header. False when the map is refused.
bool ReadPrefix(pc::dos::File& f) {
    uint8_t w[4];
    if (f.Read(w, 4) < 4) return false;
    MapTag = uint16_t(w[0] | w[1] << 8);
    SecondWord = uint16_t(w[2] | w[3] << 8);
    if (MapTag == 0) {
        HeaderSize = 16;
        RealSize = 4;
    } else if (MapTag >= 129 && MapTag <= 135) {
        if (SecondWord != 0) return false;
        MapTag = 129;
        HeaderSize = 24;
        RealSize = 6;
    } else {
        return true;  // DecodeHeader refuses it
    }
    std::memcpy(MapHeader, w, 4);
    size_t rest = size_t(HeaderSize) - 4;
    return f.Read(MapHeader + 4, rest) == rest;
}

}  // namespace

void BUILDNET(const std::string& path) {
    if (Locked) return;
    Assign(fNet, path);
    const MapPrefix saved = Prefix;
    // The header's sizes go back with it, so that a network still loaded
    // is saved in its own encoding after a refused attempt.
    const int16_t savedHeaderSize = HeaderSize, savedRealSize = RealSize;

    pc::dos::File f;
    if (!f.OpenRead(path) || !ReadPrefix(f)) {
        tograph::ErrMess(" Incorrect map. ");
        Locked = true;
        Prefix = saved;
        HeaderSize = savedHeaderSize;
        RealSize = savedRealSize;
        f.Close();
        return;
    }

    if (X) FreeNetwork();

    if (DecodeHeader()) {
        AllocateNetwork();
        if (!Locked) {
            size_t n = size_t(SynapsCount) * size_t(RealSize);
            std::vector<uint8_t> bytes(n);
            if (f.Read(bytes.data(), n) < n) {
                tograph::ErrMess(" Incorrect map. ");
                Locked = true;
            } else {
                for (int k = 0; k < SynapsCount; ++k) X[k] = StoredValue(bytes.data() + size_t(k) * size_t(RealSize));
            }
        }
    }

    LongMapFile.clear();
    if (Locked) {
        FreeNetwork();
    } else {
        uint8_t c[4];
        if (f.Read(c, 4) == 4) {
            Count = int32_t(uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24);
            // More bytes than the map: a save must not drop them unseen.
            uint8_t more;
            if (f.Read(&more, 1) == 1) LongMapFile = path;
        } else {
            Count = 0;
        }
        NetName = path.substr(0, 72);
    }
    f.Close();
}

}  // namespace net
