// DecodeHeader: the four header values of the loaded map file checked and
// turned into the network's sizes and constants.
#include <cmath>
#include <cstring>

#include "net/net.h"
#include "net/real6.h"
#include "screen/tograph.h"

namespace net {

namespace {

// A header value stored as a single, as a RealType by value. A value the
// RealType cannot hold (infinity, NaN, beyond the 6-byte range) reads as 0,
// which every check of the header refuses.
RealType SingleValue(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    if (!std::isfinite(f) || std::fabs(double(f)) > real6::MaxValue) return RealType(0);
    return RealType(f);
}

RealType SixByteValue(const uint8_t* p) {
#if defined(NET_REAL6)
    return real6::FromBytes(p);
#else
    return float(real6::FromBytes(p).value());  // rounded to the nearest single
#endif
}

double ValueOf(RealType r) {
#if defined(NET_REAL6)
    return r.value();
#else
    return double(r);
#endif
}

// v rounded to a whole number: halves away from zero in Teacher, to the even
// neighbour in Mapsmith. False when v is too large to be rounded.
bool RoundWhole(double v, long& out) {
    if (!(std::fabs(v) < 2147483648.0)) return false;
#if defined(NET_REAL6)
    out = long(std::round(v));
#else
    double fl = std::floor(v);
    double d = v - fl;
    if (d > 0.5 || (d == 0.5 && std::fmod(fl, 2.0) != 0.0)) fl += 1.0;
    out = long(fl);
#endif
    return true;
}

}  // namespace

bool DecodeHeader() {
    RealType v[4];
    bool known = true;
    if (state.Prefix.MapTag == 0) {
        for (int i = 0; i < 4; ++i) v[i] = SingleValue(state.Prefix.MapHeader + 4 * i);
    } else if (state.Prefix.MapTag == 129) {
        for (int i = 0; i < 4; ++i) v[i] = SixByteValue(state.Prefix.MapHeader + 6 * i);
    } else {
        known = false;
    }
    bool ok = false;
    long size = 0, time = 0;
    if (known) {
        state.Characteristic = v[2];
        state.Step = v[3];
        ok = RoundWhole(ValueOf(v[0]), size) && RoundWhole(ValueOf(v[1]), time) &&
             state.Characteristic > RealType(0) && state.Step > RealType(0) && size >= 2 && size <= MaxSize &&
             time >= 1 && time <= MaxTime;
    }
    if (!ok) {
        tograph::ErrMess(" Incorrect map. ");
        state.Locked = true;
        return false;
    }
    state.Size = int16_t(size);
    state.Time = int16_t(time);
    state.SynapsCount = int16_t(size * size);
    return true;
}

}  // namespace net
