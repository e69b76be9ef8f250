// DecodeHeader: the four header values of the loaded map file checked and
// turned into the network's sizes and constants.
#include <cmath>
#include <cstring>

#include "net/net.h"
#include "net/real6.h"

namespace net {

namespace {

// A header value stored as a single, as an R by value. A value the real
// cannot hold (infinity, NaN, beyond the 6-byte range) reads as 0, which
// every check of the header refuses.
template <class R>
R SingleValue(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    if (!std::isfinite(f) || std::fabs(double(f)) > real6::MaxValue) return R(0);
    return R(f);
}

template <class R>
R SixByteValue(const uint8_t* p) {
    if constexpr (IsReal6<R>) return real6::FromBytes(p);
    else return float(real6::FromBytes(p).value());  // rounded to the nearest single
}

// v rounded to a whole number: halves away from zero in Teacher, to the even
// neighbour in Mapsmith. False when v is too large to be rounded.
template <class R>
bool RoundWhole(double v, long& out) {
    if (!(std::fabs(v) < 2147483648.0)) return false;
    if constexpr (IsReal6<R>) {
        out = long(std::round(v));
    } else {
        double fl = std::floor(v);
        double d = v - fl;
        if (d > 0.5 || (d == 0.5 && std::fmod(fl, 2.0) != 0.0)) fl += 1.0;
        out = long(fl);
    }
    return true;
}

// Why a decoded header is refused.
std::string HeaderFault(long size, long time, double c, bool whole) {
    if (!whole) return "the header's Size or Time is no whole number of a sensible size";
    if (size < 2 || size > MaxSize) return "the header's Size is " + std::to_string(size) + "; expected 2 to 64";
    if (time < 1 || time > MaxTime) return "the header's Time is " + std::to_string(time) + "; expected 1 to 10";
    if (!(c > 0)) return "the header's Characteristic is not above 0";
    return "the header's Step is not above 0";
}

}  // namespace

template <class R>
Error DecodeHeader(Net<R>& net) {
    R v[4];
    bool known = true;
    if (net.Prefix.MapTag == 0) {
        for (int i = 0; i < 4; ++i) v[i] = SingleValue<R>(net.Prefix.MapHeader + 4 * i);
    } else if (net.Prefix.MapTag == 129) {
        for (int i = 0; i < 4; ++i) v[i] = SixByteValue<R>(net.Prefix.MapHeader + 6 * i);
    } else {
        known = false;
    }
    bool ok = false;
    long size = 0, time = 0;
    bool whole = false;
    if (known) {
        net.Characteristic = v[2];
        net.Step = v[3];
        whole = RoundWhole<R>(ValueOf(v[0]), size) && RoundWhole<R>(ValueOf(v[1]), time);
        ok = whole && net.Characteristic > R(0) && net.Step > R(0) && size >= 2 && size <= MaxSize && time >= 1 &&
             time <= MaxTime;
    }
    if (!ok) {
        net.Locked = true;
        return Failure(" Incorrect map. ", known ? HeaderFault(size, time, ValueOf(net.Characteristic), whole)
                                                 : "the file begins with neither encoding of a map");
    }
    net.Size = int16_t(size);
    net.Time = int16_t(time);
    net.SynapsCount = int16_t(size * size);
    return {};
}

template Error DecodeHeader<RealType>(Net<RealType>&);
template Error DecodeHeader<Single>(Net<Single>&);

}  // namespace net
