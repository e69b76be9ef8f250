#include "net/blocked_range.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "net/checked.h"

namespace net::block {

NET_LOOP Range RangeOf(int n, const double* v) {
    Magnitudes m;
    for (int i = 0; i < n; ++i) m.Add(v[i]);
    return m.Result();
}

NET_LOOP bool StartsExact(int n, const double* s, double* hi) {
    uint64_t top = 0, bad = 0;
    for (int i = 0; i < n; ++i) {
        uint64_t bits;
        __builtin_memcpy(&bits, s + i, sizeof bits);
        const uint64_t a = bits & INT64_MAX;
        top = top < a ? a : top;
        bad |= uint64_t(bits == uint64_t(INT64_MIN));  // -0
        // Below 2^-76: a multiple of 2^-128 iff a * 2^128 (exact) is a
        // whole number, which adding and taking away 2^52 keeps.
        const double m = std::fabs(s[i]);
        const double t = m * 0x1p128;
        bad |= uint64_t(m < Coarse) & uint64_t((t + 0x1p52) - 0x1p52 != t);
    }
    bad |= uint64_t(top > Magnitudes::Top);  // beyond a Real's range, or NaN
    *hi = bad ? std::numeric_limits<double>::infinity() : std::bit_cast<double>(top);
    return !bad;
}

}  // namespace net::block
