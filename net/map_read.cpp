// BUILDNET: the map file read, recognised, checked and built into the net.
#include <cstring>
#include <vector>

#include "net/net.h"
#include "net/real6.h"
#include "pc/dos.h"

namespace net {

namespace {

// The vectors and the weights of a net of the decoded size; the first
// failure comes back (the later allocations then fail silently, Locked).
template <class R>
Error AllocateNetwork(Net<R>& net) {
    Error first;
    const auto take = [&first](Error e) {
        if (e && !first) first = std::move(e);
    };
    for (int t = 1; t <= net.Time; ++t) take(NewSV(net, net.Al[t]));
    take(NewSV(net, net.ErrVector));
    if (net.ErrVector)
        for (int i = 0; i < net.Size; ++i) net.ErrVector[i] = R(0);
    take(NewSV(net, net.Example));
    if (net.Example)
        for (int i = 0; i < net.Size; ++i) net.Example[i] = R(0);
    take(NewSV(net, net.SV));
    take(NewSV(net, net.WorkSV));
    take(NewMap(net, net.X));
    return first;
}

// One stored weight as the in-memory value.
template <class R>
R StoredValue(const Net<R>& net, const uint8_t* p) {
    if (net.RealSize == 6) {
        if constexpr (IsReal6<R>) return real6::FromBytes(p);
        else return float(real6::FromBytes(p).value());
    }
    if constexpr (IsReal6<R>) {
        uint8_t r[6];
        real6::SingleToReal(p, r);
        return real6::FromBytes(r);
    } else {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
}

// Stage 1: the encoding and the header. An empty text when it was read (or
// is left to DecodeHeader to refuse), else why the map is refused.
template <class R>
std::string ReadPrefix(Net<R>& net, pc::dos::File& f) {
    uint8_t w[4];
    if (f.Read(w, 4) < 4) return "the file is shorter than a map's first word";
    net.Prefix.MapTag = uint16_t(w[0] | w[1] << 8);
    net.Prefix.SecondWord = uint16_t(w[2] | w[3] << 8);
    if (net.Prefix.MapTag == 0) {
        net.HeaderSize = 16;
        net.RealSize = 4;
    } else if (net.Prefix.MapTag >= 129 && net.Prefix.MapTag <= 135) {
        if (net.Prefix.SecondWord != 0) return "the 6-byte encoding's second word is not 0";
        net.Prefix.MapTag = 129;
        net.HeaderSize = 24;
        net.RealSize = 6;
    } else {
        return {};  // DecodeHeader refuses it
    }
    std::memcpy(net.Prefix.MapHeader, w, 4);
    size_t rest = size_t(net.HeaderSize) - 4;
    if (f.Read(net.Prefix.MapHeader + 4, rest) != rest) return "the file ends inside the map's header";
    return {};
}

}  // namespace

template <class R>
Error BUILDNET(Net<R>& net, const std::string& path) {
    if (net.Locked) return Quiet("the network core refuses to load after an earlier failure", path);
    Assign(net.fNet, path);
    const MapPrefix saved = net.Prefix;
    // The header's sizes go back with it, so that a network still loaded
    // is saved in its own encoding after a refused attempt.
    const int16_t savedHeaderSize = net.HeaderSize, savedRealSize = net.RealSize;

    pc::dos::File f;
    const bool opened = f.OpenRead(path);
    const int openErr = opened ? 0 : errno;
    std::string refused = opened ? ReadPrefix(net, f) : "the file cannot be opened for reading";
    if (!refused.empty()) {
        net.Locked = true;
        net.Prefix = saved;
        net.HeaderSize = savedHeaderSize;
        net.RealSize = savedRealSize;
        f.Close();
        Error e = Failure(" Incorrect map. ", refused, path);
        e.Errno = openErr;
        return e;
    }

    if (net.X) FreeNetwork(net);

    Error error = DecodeHeader(net);
    if (!error) {
        error = AllocateNetwork(net);
        if (!net.Locked) {
            size_t n = size_t(net.SynapsCount) * size_t(net.RealSize);
            std::vector<uint8_t> bytes(n);
            if (f.Read(bytes.data(), n) < n) {
                error = Failure(" Incorrect map. ",
                                "the file ends before the last of its " + std::to_string(net.SynapsCount) + " weights");
                net.Locked = true;
            } else {
                for (int k = 0; k < net.SynapsCount; ++k)
                    net.X[k] = StoredValue(net, bytes.data() + size_t(k) * size_t(net.RealSize));
            }
        }
    }

    net.LongMapFile.clear();
    if (net.Locked) {
        FreeNetwork(net);
    } else {
        uint8_t c[4];
        if (f.Read(c, 4) == 4) {
            net.Count = int32_t(uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24);
            // More bytes than the map: a save must not drop them unseen.
            uint8_t more;
            if (f.Read(&more, 1) == 1) net.LongMapFile = path;
        } else {
            net.Count = 0;
        }
        net.NetName = path.substr(0, 72);
    }
    f.Close();
    error.Path = path;
    return error;
}

template Error BUILDNET<RealType>(Net<RealType>&, const std::string&);
template Error BUILDNET<Single>(Net<Single>&, const std::string&);

}  // namespace net
