// BUILDNET: the map file read, recognised, checked and built into the
// unit's state; the network freed again.
#include <cstring>
#include <vector>

#include "net/net.h"
#include "net/real6.h"
#include "pc/dos.h"
#include "screen/tograph.h"

namespace net {

void FreeNetwork() {
    for (int t = 1; t <= state.Time; ++t) {
        DisposeSV(state.Al[t]);
        state.Al[t] = nullptr;
    }
    for (SignalVector* v : {&state.ErrVector, &state.Example, &state.SV, &state.WorkSV}) {
        DisposeSV(*v);
        *v = nullptr;
    }
    DisposeMap(state.X);
    state.X = nullptr;
}

void Done() {
    FreeNetwork();
    state = State{};
}

namespace {

void AllocateNetwork() {
    for (int t = 1; t <= state.Time; ++t) NewSV(state.Al[t]);
    NewSV(state.ErrVector);
    if (state.ErrVector)
        for (int i = 0; i < state.Size; ++i) state.ErrVector[i] = RealType(0);
    NewSV(state.Example);
    if (state.Example)
        for (int i = 0; i < state.Size; ++i) state.Example[i] = RealType(0);
    NewSV(state.SV);
    NewSV(state.WorkSV);
    NewMap(state.X);
}

// One stored weight as the in-memory value.
RealType StoredValue(const uint8_t* p) {
    if (state.RealSize == 6) {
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
    state.Prefix.MapTag = uint16_t(w[0] | w[1] << 8);
    state.Prefix.SecondWord = uint16_t(w[2] | w[3] << 8);
    if (state.Prefix.MapTag == 0) {
        state.HeaderSize = 16;
        state.RealSize = 4;
    } else if (state.Prefix.MapTag >= 129 && state.Prefix.MapTag <= 135) {
        if (state.Prefix.SecondWord != 0) return false;
        state.Prefix.MapTag = 129;
        state.HeaderSize = 24;
        state.RealSize = 6;
    } else {
        return true;  // DecodeHeader refuses it
    }
    std::memcpy(state.Prefix.MapHeader, w, 4);
    size_t rest = size_t(state.HeaderSize) - 4;
    return f.Read(state.Prefix.MapHeader + 4, rest) == rest;
}

}  // namespace

void BUILDNET(const std::string& path) {
    if (state.Locked) return;
    Assign(state.fNet, path);
    const MapPrefix saved = state.Prefix;
    // The header's sizes go back with it, so that a network still loaded
    // is saved in its own encoding after a refused attempt.
    const int16_t savedHeaderSize = state.HeaderSize, savedRealSize = state.RealSize;

    pc::dos::File f;
    if (!f.OpenRead(path) || !ReadPrefix(f)) {
        tograph::ErrMess(" Incorrect map. ");
        state.Locked = true;
        state.Prefix = saved;
        state.HeaderSize = savedHeaderSize;
        state.RealSize = savedRealSize;
        f.Close();
        return;
    }

    if (state.X) FreeNetwork();

    if (DecodeHeader()) {
        AllocateNetwork();
        if (!state.Locked) {
            size_t n = size_t(state.SynapsCount) * size_t(state.RealSize);
            std::vector<uint8_t> bytes(n);
            if (f.Read(bytes.data(), n) < n) {
                tograph::ErrMess(" Incorrect map. ");
                state.Locked = true;
            } else {
                for (int k = 0; k < state.SynapsCount; ++k)
                    state.X[k] = StoredValue(bytes.data() + size_t(k) * size_t(state.RealSize));
            }
        }
    }

    state.LongMapFile.clear();
    if (state.Locked) {
        FreeNetwork();
    } else {
        uint8_t c[4];
        if (f.Read(c, 4) == 4) {
            state.Count = int32_t(uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24);
            // More bytes than the map: a save must not drop them unseen.
            uint8_t more;
            if (f.Read(&more, 1) == 1) state.LongMapFile = path;
        } else {
            state.Count = 0;
        }
        state.NetName = path.substr(0, 72);
    }
    f.Close();
}

}  // namespace net
